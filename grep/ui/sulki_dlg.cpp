/*
 * Runs the search dialog. OnInitDialog fills the encoding list, loads the options and histories
 * from the profile, applies the command line, creates the result view below a placeholder control
 * and sizes the window from the profile or from the extent of the controls. The three combos
 * (text, file type, folder) decide whether the search button is enabled, checked again on each
 * edit or selection; dropping a file on the folder field counts as typing. Results are taken on
 * kTakeResultsTimer, and a double-clicked line is handed off with the last search to the editor
 * detected at start. Options and the window rectangle are saved on cancel and close, histories on
 * destroy.
 */
#include "grep/ui/sulki_dlg.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

#include "app/profile/ini_profile.h"
#include "app/base/torka_win_app.h"
#include "app/base/winutil.h"
#include "framework/app.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "grep/engine/grep_cmdline.h"
#include "grep/ui/result_view_settings.h"
#include "grep/ui/sulki_resource.h"
#include "util/pathutil.h"

namespace {

constexpr wchar_t kGrep[] = L"GREP";
constexpr wchar_t kWindow[] = L"WINDOW";
constexpr wchar_t kTextHistory[] = L"search_text";
constexpr wchar_t kTypeHistory[] = L"file_type";
constexpr wchar_t kFolderHistory[] = L"search_folder";
// Each history uses keys "0" to "9" of its section; LoadHistory reads exactly these, and
// SaveHistory writes exactly these.
constexpr int kHistoryKeys = 10;
// The smallest window size in pixels, applied by PlaceWindow, FirstWindowSize and
// WM_GETMINMAXINFO.
constexpr int kMinWidth = 560, kMinHeight = 300;

struct EncodingItem {
    const wchar_t* name;
    KanjiCode code;
};
// Each item carries its code as item data, so SelectedEncoding goes by the code and not by the
// displayed name.
constexpr EncodingItem kEncodings[] = {
    {L"自動判別", KanjiCode::Detect},
    {L"SJIS", KanjiCode::SJIS},
    {L"EUC", KanjiCode::EUC},
    {L"JIS", KanjiCode::JIS},
    {L"UNICODE", KanjiCode::Unicode},
    {L"UNICODE(no signature)", KanjiCode::UnicodeNoSig},
    {L"UTF16BE", KanjiCode::UTF16BE},
    {L"UTF16BE(no signature)", KanjiCode::UTF16BENoSig},
    {L"UTF8", KanjiCode::UTF8},
    {L"UTF8(no signature)", KanjiCode::UTF8NoSig},
};

// Written as the file type history when its key "0" is empty: eight entries, matching the loop
// count in LoadOptions.
constexpr const wchar_t* kDefaultFileTypes[] = {
    L"*.txt;*.htm;*.html;*.c;*.cpp;*.h;*.java;*.pl;*.cgi;*.sql;*.ora;*.log",
    L"*.*", L"*.txt", L"*.htm;*.html", L"*.c;*.cpp;*.h", L"*.java", L"*.pl;*.cgi", L"*.sql;*.ora;*.log",
};

CWinApp& App() { return *AfxGetApp(); }

std::wstring Key(int i) { return std::to_wstring(i); }

// Returns empty for an index the list rejects (CB_ERR). The buffer holds the length plus the
// terminator and is then cut at the first zero.
std::wstring ItemText(HWND combo, int index) {
    const LRESULT n = ::SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    if (n == CB_ERR) return {};
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    ::SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(wcslen(s.c_str()));
    return s;
}

// The length GetWindowTextLengthW reports can be more than what is copied, so the string is cut to
// the count GetWindowTextW returns.
std::wstring WindowText(HWND hwnd) {
    const int n = ::GetWindowTextLengthW(hwnd);
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    s.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, s.data(), n + 1)));
    return s;
}

// False for a missing path and for a folder, so a dropped folder is used as it is.
bool IsExistingFile(const wchar_t* path) {
    const DWORD a = ::GetFileAttributesW(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder combo's edit field takes dropped files: the first one's
// folder (or the folder itself) becomes the field's text.
LRESULT CALLBACK FolderEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // SubclassFolderEdit put the edit's previous procedure in GWLP_USERDATA; every message,
    // dropped or not, goes on to it at the end.
    const auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_DROPFILES) {
        const auto drop = reinterpret_cast<HDROP>(wParam);
        wchar_t path[MAX_PATH] = {};
        // Only the first dropped item is used.
        if (::DragQueryFileW(drop, 0, path, MAX_PATH)) {
            std::u16string p = AsU16(path);
            // A file is cut back to its folder by CutLastPathElement; a folder is kept whole.
            if (IsExistingFile(path)) CutLastPathElement(p);
            ::SetWindowTextW(hwnd, AsWide(p.c_str()));
            // The combo hears of it as of typing, so the search button follows.
            const HWND combo = ::GetParent(hwnd);
            ::SendMessageW(::GetParent(combo), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(combo), CBN_EDITCHANGE),
                           reinterpret_cast<LPARAM>(combo));
        }
    }
    return ::CallWindowProcW(old, hwnd, msg, wParam, lParam);
}

}  // namespace

// programDir_ is later used to find the editor's settings file and to hand off lines.
CSulkiDlg::CSulkiDlg() : CDialog(IDD_SULKI_DIALOG), programDir_(GetModuleDir()) {}

CSulkiDlg::~CSulkiDlg() {
    if (IsWindow()) DestroyWindow();
}

// Selects the item whose code equals encoding_code_; with no match nothing is selected, and
// SelectedEncoding then gives Detect.
void CSulkiDlg::FillEncodings() {
    for (const EncodingItem& e : kEncodings) {
        const LRESULT i = ::SendMessageW(encoding_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.name));
        ::SendMessageW(encoding_, CB_SETITEMDATA, i, KanjiCodeNumber(e.code));
        if (e.code == encoding_code_) ::SendMessageW(encoding_, CB_SETCURSEL, i, 0);
    }
}

KanjiCode CSulkiDlg::SelectedEncoding() const {
    const LRESULT i = ::SendMessageW(encoding_, CB_GETCURSEL, 0, 0);
    if (i == CB_ERR) return KanjiCode::Detect;
    const auto number = static_cast<int>(::SendMessageW(encoding_, CB_GETITEMDATA, i, 0));
    // A number with no known code also falls back to Detect.
    return KanjiCodeFromNumber(number).value_or(KanjiCode::Detect);
}

// Any nonzero stored option counts as checked. An empty key "0" in the file type history is taken
// to mean no history yet, and the defaults are written before the histories are loaded, so the
// file type combo starts filled.
void CSulkiDlg::LoadOptions() {
    CheckDlgButton(IDC_SULKI_CASE, App().GetProfileInt(kGrep, L"DISTINCT_LWR_UPR", 0) ? BST_CHECKED : 0);
    CheckDlgButton(IDC_SULKI_WIDTH, App().GetProfileInt(kGrep, L"DISTINCT_WIDTH_ASCII", 0) ? BST_CHECKED : 0);
    CheckDlgButton(IDC_SULKI_REGEXP, App().GetProfileInt(kGrep, L"REGEXP", 0) ? BST_CHECKED : 0);
    CheckDlgButton(IDC_SULKI_SUBFOLDER, App().GetProfileInt(kGrep, L"SEARCH_SUB_FOLDER", 0) ? BST_CHECKED : 0);
    if (App().GetProfileString(kTypeHistory, L"0").IsEmpty())
        for (int i = 0; i < 8; ++i) App().WriteProfileString(kTypeHistory, Key(i).c_str(), kDefaultFileTypes[i]);
    LoadHistory(text_, kTextHistory);
    LoadHistory(fileType_, kTypeHistory);
    LoadHistory(folder_, kFolderHistory);
}

void CSulkiDlg::SaveOptions() {
    App().WriteProfileInt(kGrep, L"DISTINCT_LWR_UPR", IsDlgButtonChecked(IDC_SULKI_CASE) == BST_CHECKED);
    App().WriteProfileInt(kGrep, L"DISTINCT_WIDTH_ASCII", IsDlgButtonChecked(IDC_SULKI_WIDTH) == BST_CHECKED);
    App().WriteProfileInt(kGrep, L"REGEXP", IsDlgButtonChecked(IDC_SULKI_REGEXP) == BST_CHECKED);
    App().WriteProfileInt(kGrep, L"SEARCH_SUB_FOLDER", IsDlgButtonChecked(IDC_SULKI_SUBFOLDER) == BST_CHECKED);
}

// Empty keys are skipped, so gaps leave no blank items; selecting item 0 puts the newest entry in
// the edit field.
void CSulkiDlg::LoadHistory(HWND combo, const wchar_t* section) {
    ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kHistoryKeys; ++i) {
        const CString value = App().GetProfileString(section, Key(i).c_str());
        if (!value.IsEmpty()) ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(value.GetString()));
    }
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// Every existing copy is removed, scanning downward so that deletions do not shift indexes still
// to be checked; the text then becomes item 0, the newest.
void CSulkiDlg::AddHistory(HWND combo, const std::wstring& text) {
    for (int i = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0)) - 1; i >= 0; --i)
        if (ItemText(combo, i) == text) ::SendMessageW(combo, CB_DELETESTRING, i, 0);
    ::SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

// Empty items are skipped, and keys after the last one written are deleted with a null value, so
// entries from an older, longer history do not return.
void CSulkiDlg::SaveHistory(HWND combo, const wchar_t* section) {
    // Only the ten entries the next start loads are kept.
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    int written = 0;
    for (int i = 0; i < count && written < kHistoryKeys; ++i) {
        const std::wstring text = ItemText(combo, i);
        if (text.empty()) continue;
        App().WriteProfileString(section, Key(written++).c_str(), text.c_str());
    }
    for (int k = written; k < kHistoryKeys; ++k) App().WriteProfileString(section, Key(k).c_str(), nullptr);
}

// Only fields the command line gives overwrite those loaded from the history, and a line that does
// not parse changes nothing; the current directory is passed to the parser with the line.
void CSulkiDlg::ApplyCommandLine() {
    wchar_t current[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    SulkiCommandLine line;
    if (!ParseSulkiCommandLine(ToU16(commandLine_), ToU16(current), line)) return;
    if (!line.searchText.empty()) ::SetWindowTextW(text_, AsWide(line.searchText.c_str()));
    if (!line.folder.empty()) ::SetWindowTextW(folder_, AsWide(line.folder.c_str()));
    if (!line.encodingName.empty()) {
        const LRESULT i = ::SendMessageW(encoding_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(AsWide(line.encodingName.c_str())));
        // The exact text only: the list's search ignores case.
        if (i != CB_ERR && ItemText(encoding_, static_cast<int>(i)) == ToWide(line.encodingName))
            ::SendMessageW(encoding_, CB_SETCURSEL, i, 0);
    }
}

// The placeholder's rectangle in this dialog's client coordinates; the result view sits below it.
CRect CSulkiDlg::PlaceholderRect() const {
    RECT r{};
    ::GetWindowRect(GetDlgItem(IDC_SULKI_VIEW_PLACE), &r);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return CRect(r.left, r.top, r.right, r.bottom);
}

void CSulkiDlg::CreateResultView() {
    const CRect client = GetClientRect();
    const CRect place = PlaceholderRect();
    // The bottom is kept at least at place.bottom + 10, so a small client gives a zero height
    // rather than a negative one.
    const CRect r(10, place.bottom + 10, client.right - 10, std::max<int>(place.bottom + 10, client.bottom - 10));
    resultView_.Create(CEditCtrl::kClassName, kSulkiWindowName, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL,
                       r, m_hWnd, IDC_SULKI_VIEW_PLACE + 1000);
    resultView_.SetEditData(&resultData_);
    // The editor's display settings, read from its file and never written.
    CIniProfile empty;
    const CIniProfile* settings = &empty;
    if (auto* app = dynamic_cast<CTorkaWinApp*>(AfxGetApp())) {
        // The file chosen follows the editor that DetectEditor found, so this must run after
        // editorProtocol_ is set.
        const wchar_t* file = editorProtocol_ == kCurrentEditor ? L"wendrel.ini" : L"pavin.ini";
        if (app->LoadSettingsFile(programDir_ + file)) settings = app->m_pIniProfile.get();
    }
    ApplyEditorDisplaySettings(resultView_, resultFont_, *settings);
}

// Fills the client below the placeholder with 10-pixel side margins, 15 below the placeholder and
// 5 at the bottom; for example, a 600x400 client with the placeholder's bottom at 100 gives a view
// at (10,115) of 580x280. WM_SIZE can call this before the view exists.
void CSulkiDlg::LayoutResultView() {
    if (!resultView_.IsWindow()) return;
    const CRect client = GetClientRect();
    const int top = static_cast<int>(PlaceholderRect().bottom) + 15;
    resultView_.MoveWindow(10, top, std::max(0, static_cast<int>(client.right) - 20), std::max(0, static_cast<int>(client.bottom) - top - 5));
}

// The previous procedure is saved in GWLP_USERDATA before FolderEditProc is installed, because
// FolderEditProc reads it from there for every message; DragAcceptFiles makes WM_DROPFILES arrive
// at all.
void CSulkiDlg::SubclassFolderEdit() {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!::GetComboBoxInfo(folder_, &info) || !info.hwndItem) return;
    const HWND edit = info.hwndItem;
    ::SetWindowLongPtrW(edit, GWLP_USERDATA, ::GetWindowLongPtrW(edit, GWLP_WNDPROC));
    ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FolderEditProc));
    ::DragAcceptFiles(edit, TRUE);
}

// The stored position is clamped to non-negative. A missing width or height (0) comes from
// FirstWindowSize, and both are then raised to the minimums. For example, left 1500 with width 600
// on a screen 1920 wide passes the edge and moves to the work area's top left; the size is finally
// cut to the screen.
void CSulkiDlg::PlaceWindow() {
    int left = static_cast<int>(App().GetProfileInt(kWindow, L"LEFT", 0));
    int top = static_cast<int>(App().GetProfileInt(kWindow, L"TOP", 0));
    int width = static_cast<int>(App().GetProfileInt(kWindow, L"WIDTH", 0));
    int height = static_cast<int>(App().GetProfileInt(kWindow, L"HEIGHT", 0));
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (width == 0 || height == 0) {  // none stored yet
        const SIZE first = FirstWindowSize();
        if (width == 0) width = first.cx;
        if (height == 0) height = first.cy;
    }
    width = std::max(width, kMinWidth);
    height = std::max(height, kMinHeight);
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    if (left + width > cx || top + height > cy) {
        RECT work{};
        if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
            left = work.left;
            top = work.top;
        } else {
            left = top = 0;
        }
    }
    width = std::min(width, cx);
    height = std::min(height, cy);
    SetWindowPos(nullptr, left, top, width, height, SWP_NOZORDER);
}

// Width reaches the rightmost visible child other than the result view, plus the placeholder's
// left as the right margin; height is what LayoutResultView needs to show kFirstResultLines rows.
// AdjustWindowRectEx turns this client size into a window size, which is then raised to the
// minimums.
SIZE CSulkiDlg::FirstWindowSize() {
    // As wide as the fields reach in the dialog's font, with the template's
    // margin on both sides.
    const CRect place = PlaceholderRect();
    int right = 0;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child == resultView_.m_hWnd || !(::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        right = std::max(right, static_cast<int>(r.right));
    }
    // The view's frame and scroll bars (the horizontal one counted when it
    // is not shown yet: a long hit line brings it) around the lines.
    int viewFrame = 0;
    if (resultView_.IsWindow()) {
        RECT outer{}, inner{};
        ::GetWindowRect(resultView_.m_hWnd, &outer);
        ::GetClientRect(resultView_.m_hWnd, &inner);
        // Outer height less client height is the border plus any horizontal bar that is already
        // shown.
        viewFrame = (outer.bottom - outer.top) - inner.bottom;
        if (!(::GetWindowLongW(resultView_.m_hWnd, GWL_STYLE) & WS_HSCROLL)) viewFrame += ::GetSystemMetrics(SM_CYHSCROLL);
    }
    const int lines =
        kFirstResultLines * resultView_.GetRowHeight() + resultView_.GetTopMargin() + resultView_.GetBottomMargin();
    // As LayoutResultView places the view.
    RECT r{0, 0, right + static_cast<int>(place.left), static_cast<int>(place.bottom) + 15 + viewFrame + lines + 5};
    ::AdjustWindowRectEx(&r, static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)));
    return SIZE{std::max<LONG>(r.right - r.left, kMinWidth), std::max<LONG>(r.bottom - r.top, kMinHeight)};
}

void CSulkiDlg::SaveWindowRect() {
    // A maximized or minimized rectangle is not stored, so the values from the last normal save
    // remain.
    if (::IsZoomed(m_hWnd) || ::IsIconic(m_hWnd)) return;
    const CRect r = GetWindowRect();
    App().WriteProfileInt(kWindow, L"LEFT", r.left);
    App().WriteProfileInt(kWindow, L"TOP", r.top);
    App().WriteProfileInt(kWindow, L"WIDTH", r.Width());
    App().WriteProfileInt(kWindow, L"HEIGHT", r.Height());
}

BOOL CSulkiDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (HMENU menu = ::GetSystemMenu(m_hWnd, FALSE)) {
        wchar_t about[128] = {};
        ::LoadStringW(::GetModuleHandleW(nullptr), IDS_SULKI_ABOUTBOX, about, 128);
        // The About item is added only when its string resource loads as non-empty.
        if (about[0]) {
            ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ::AppendMenuW(menu, MF_STRING, IDM_SULKI_ABOUTBOX, about);
        }
    }
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    bigIcon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDR_SULKI_MAINFRAME), IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
    smallIcon_ = static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDR_SULKI_MAINFRAME), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    if (bigIcon_) SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
    if (smallIcon_) SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));

    encoding_ = GetDlgItem(IDC_SULKI_ENCODING);
    text_ = GetDlgItem(IDC_SULKI_TEXT);
    folder_ = GetDlgItem(IDC_SULKI_FOLDER);
    fileType_ = GetDlgItem(IDC_SULKI_FILETYPE);
    // The combo handles must be fetched before FillEncodings and LoadOptions use them.
    FillEncodings();
    LoadOptions();
    // This comes after the histories are loaded, so command-line values win over them.
    ApplyCommandLine();
    // The editor must be detected before CreateResultView picks its settings file.
    editorProtocol_ = DetectEditor(programDir_);
    CreateResultView();
    SubclassFolderEdit();
    // The view must already exist here, since FirstWindowSize measures its frame and row height.
    PlaceWindow();
    LayoutResultView();
    UpdateSearchButton();
    return TRUE;
}

// During CBN_SELENDOK the edit field does not yet show the new choice, so the combo named by
// selectedCombo is read from its selected item and the others from their window text; the button
// is enabled only when all three are non-empty.
void CSulkiDlg::UpdateSearchButton(int selectedCombo) {
    bool ready = true;
    for (HWND combo : {text_, fileType_, folder_}) {
        const int id = ::GetDlgCtrlID(combo);
        std::wstring text;
        if (id == selectedCombo) {
            const LRESULT i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
            if (i != CB_ERR) text = ItemText(combo, static_cast<int>(i));
        } else {
            text = WindowText(combo);
        }
        ready = ready && !text.empty();
    }
    ::EnableWindow(GetDlgItem(IDC_SULKI_SEARCH), ready);
}

// Escape in the view closes the dialog as the Cancel button does, by posting IDCANCEL to the
// parent; the key never reaches the editor control.
LRESULT CSulkiResultView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ::PostMessageW(GetParentHandle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CEditCtrl::WindowProc(msg, wParam, lParam);
}

// The folder field, without its trailing backslash, is the picker's starting folder. A chosen path
// already in the list is selected only when its text matches exactly, because CB_FINDSTRINGEXACT
// ignores case; otherwise the path is set as the field's text.
void CSulkiDlg::Browse() {
    std::u16string start = ToU16(WindowText(folder_));
    RemoveTrailingBackslash(start);
    FolderDialogRequest request{m_hWnd, L"検索フォルダの選択", ToWide(start)};
    if (!ShowFolderDialog(request)) return;
    const wchar_t* path = request.folder.c_str();
    const LRESULT i = ::SendMessageW(folder_, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(path));
    if (i != CB_ERR && ItemText(folder_, static_cast<int>(i)) == path)
        ::SendMessageW(folder_, CB_SETCURSEL, i, 0);
    else
        ::SetWindowTextW(folder_, path);
    UpdateSearchButton();
}

// Line numbers outside the view's lines are ignored; the text goes out with lastSearch_ and the
// editor detected at start.
void CSulkiDlg::HandOffLine(int line) {
    if (line < 0 || line >= resultData_.GetLineCount()) return;
    const std::u16string text(resultData_.GetLineText(line), static_cast<std::size_t>(resultData_.GetLineLength(line)));
    HandOffResultLine(ToWide(text), lastSearch_, editorProtocol_, programDir_);
}

void CSulkiDlg::ShowAbout() {
    CSulkiAboutDlg about;
    about.DoModal(m_hWnd);
}

// Saves the options and window placement, then ends; the histories are saved in WM_DESTROY.
void CSulkiDlg::OnCancel() {
    SaveOptions();
    SaveWindowRect();
    EndDialog(IDCANCEL);
}

bool CSulkiDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    switch (id) {
    case IDC_SULKI_SEARCH:
        if (code == BN_CLICKED) Search();
        return true;
    case IDC_SULKI_BROWSE:
        if (code == BN_CLICKED) Browse();
        return true;
    case IDC_SULKI_TEXT:
    case IDC_SULKI_FILETYPE:
    case IDC_SULKI_FOLDER:
        if (code == CBN_EDITCHANGE) UpdateSearchButton();
        if (code == CBN_SELENDOK) UpdateSearchButton(id);
        // Other notifications from these combos are reported as unhandled.
        return code == CBN_EDITCHANGE || code == CBN_SELENDOK;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CSulkiDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_TIMER:
        if (wParam == kTakeResultsTimer) {
            TakeResults();
            return 0;
        }
        break;
    // lParam carries the line number; the message still goes on to the base handler afterwards.
    case WM_EDIT_DBLCLK:
        HandOffLine(static_cast<int>(lParam));
        break;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_SULKI_ABOUTBOX) {
            ShowAbout();
            return 0;
        }
        break;
    case WM_PAINT:
        // Only while minimized with an icon loaded: the icon is drawn centred in the client area.
        if (::IsIconic(m_hWnd) && bigIcon_) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            const CRect r = GetClientRect();
            ::DrawIcon(dc, (r.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2,
                       (r.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2, bigIcon_);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        break;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(bigIcon_);
    case WM_SIZE:
        LayoutResultView();
        break;
    case WM_GETMINMAXINFO:
        // Keeps the user from dragging the window smaller than kMinWidth by kMinHeight.
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{kMinWidth, kMinHeight};
        return 0;
    case WM_CLOSE:
        // Saved before the base handler runs, while the window still exists.
        SaveWindowRect();
        break;
    case WM_DESTROY:
        // text_ is set only in OnInitDialog, so a window destroyed before that point writes no
        // history and the stored one is kept.
        if (text_) {
            SaveHistory(text_, kTextHistory);
            SaveHistory(fileType_, kTypeHistory);
            SaveHistory(folder_, kFolderHistory);
        }
        break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

CSulkiAboutDlg::CSulkiAboutDlg() : CDialog(IDD_SULKI_ABOUTBOX) {}

// Shows the running module's version string after a fixed prefix.
BOOL CSulkiAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring version;
    GetFileVersionString(module, version);
    SetDlgItemText(IDC_SULKI_VERSION, (L"Sulki Version " + version).c_str());
    return TRUE;
}
