/*
 * Drives the key-assignment dialog through three linked list views: categories, then commands,
 * then keys. Choosing a category fills the commands list, and each row keeps its command id as row
 * data. Choosing a command fills the keys list from m_table. The key edit is subclassed so that
 * each key pressed replaces its text with that key's name. Assign and Remove change only m_table,
 * then refill the keys list and the commands list's key column. UpdateButtons and
 * UpdateInformation follow every change of selection or key text.
 */
#include "app/accel_dlg.h"

#include <commctrl.h>

#include <algorithm>

#include "app/accel_dlg_resource.h"
#include "app/keycore/command_catalogue.h"
#include "app/base/torka_win_app.h"
#include "framework/seams.h"
#include "framework/wide.h"

namespace {

// The cast returns null when the running application is not a CTorkaWinApp. The prompt is then
// empty, so the command's name and description come from an empty text.
std::u16string Prompt(UINT command) {
    auto* app = dynamic_cast<CTorkaWinApp*>(AfxGetApp());
    return app ? ToU16(app->LoadPromptString(command).str()) : std::u16string();
}

void AddColumn(HWND list, int index, const wchar_t* title, int width) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = width;
    column.pszText = const_cast<wchar_t*>(title);
    ::SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
}

// Each row goes in at index equal to the current row count, so rows keep the order they were added
// in. The lParam holds a category id or a command id, which RowData reads back later. The returned
// value is the new row's index.
int AddRow(HWND list, const std::wstring& text, LPARAM data) {
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = data;
    return static_cast<int>(::SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
}

// LVM_SETITEMTEXTW reads only iSubItem and pszText, so no mask is set. Column 1 is the description
// and column 2 the key list.
void SetCell(HWND list, int row, int column, const std::wstring& text) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    ::SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// The last column takes what the others leave of the list's width (at
// least its own), so its text is not cut beside free room and no empty
// header shows after it. Again after every fill: a scroll bar that came or
// went changed the width.
void FillLastColumn(HWND list, int atLeast) {
    // The columns are counted through the header, because the list view itself does not report a
    // column count.
    HWND header = reinterpret_cast<HWND>(::SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int last = static_cast<int>(::SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) - 1;
    if (last < 0) return;
    RECT client{};
    ::GetClientRect(list, &client);
    int free = client.right;
    // Worked example: with a client width of 500 and command columns of 170 and 240, 90 is left.
    // That is below kCommandKeysWidth of 100, so the key column is set to 100. With a width of 600
    // it would get 190.
    for (int c = 0; c < last; ++c) free -= static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, c, 0));
    ::SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(last), MAKELPARAM(std::max(free, atLeast), 0));
}

// Searching from -1 returns the first selected row, or -1 when no row is selected.
int Selected(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED)); }

LPARAM RowData(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}

// Reads column 0 of the row, up to 255 characters. In the keys list that column is the whole key
// text.
std::wstring CellText(HWND list, int row) {
    wchar_t text[256] = {};
    LVITEMW item{};
    item.pszText = text;
    item.cchTextMax = 256;
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return text;
}

// The modifiers as they were when the key came, not as they are now: keys
// typed ahead or played by a macro arrive after their modifiers are let go.
bool Down(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

}  // namespace

std::wstring GetCommandName(UINT command) { return ToWide(PromptName(Prompt(command))); }
std::wstring GetCommandDescription(UINT command) { return ToWide(PromptDescription(Prompt(command))); }

// The list-view class is registered here, before the dialog template creates its three list
// controls.
CAcceleratorDlg::CAcceleratorDlg() : CDialog(IDD_ACCELERATOR) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&classes);
}

// OnInitDialog stores the edit's original window procedure in GWLP_USERDATA. Asking for all keys
// keeps Tab, Enter and Esc in the field instead of letting them move focus or close the dialog.
// System keys are taken too, so Alt combinations and F10 are captured. The caret is set to the end
// of the new text.
LRESULT CALLBACK CAcceleratorDlg::KeyEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        const std::wstring text =
            KeyToString(static_cast<WORD>(wParam), Down(VK_MENU), Down(VK_CONTROL), Down(VK_SHIFT));
        ::SetWindowTextW(hwnd, text.c_str());
        ::SendMessageW(hwnd, EM_SETSEL, text.size(), text.size());
        return 0;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        return 0;  // the key's text is already there
    }
    return ::CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

BOOL CAcceleratorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    HWND edit = GetDlgItem(IDC_ACCEL_KEY_EDIT);
    ::SetWindowLongPtrW(edit, GWLP_USERDATA, ::GetWindowLongPtrW(edit, GWLP_WNDPROC));
    ::SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&KeyEditProc));
    for (HWND list : {Categories(), Commands(), Keys()})
        ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    AddColumn(Categories(), 0, L"分類", kCategoryWidth);
    AddColumn(Commands(), 0, L"機能", 170);
    AddColumn(Commands(), 1, L"説明", 240);
    // The key list must stay the last column of Commands, because FillLastColumn widens only the
    // last column.
    AddColumn(Commands(), 2, L"キー", kCommandKeysWidth);
    AddColumn(Keys(), 0, L"キー", kKeyWidth);
    FillCategories();
    // Nothing is selected yet, so both Assign and Remove start disabled.
    UpdateButtons();
    return TRUE;
}

// The lists are cleared from the most dependent one up. After the refill no category is selected,
// so the commands and keys lists stay empty until the user picks one.
void CAcceleratorDlg::FillCategories() {
    ::SendMessageW(Keys(), LVM_DELETEALLITEMS, 0, 0);
    ::SendMessageW(Commands(), LVM_DELETEALLITEMS, 0, 0);
    ::SendMessageW(Categories(), LVM_DELETEALLITEMS, 0, 0);
    for (const CommandCategory& c : CommandCategories()) AddRow(Categories(), AsWide(c.name), c.id);
    FitLastColumns();
}

void CAcceleratorDlg::FitLastColumns() {
    FillLastColumn(Categories(), kCategoryWidth);
    FillLastColumn(Commands(), kCommandKeysWidth);
    FillLastColumn(Keys(), kKeyWidth);
}

// The category's id is read from its row data. Each command row then keeps its command id as row
// data. The keys list is emptied because the refilled commands list has no selected row.
void CAcceleratorDlg::FillCommands() {
    ::SendMessageW(Keys(), LVM_DELETEALLITEMS, 0, 0);
    ::SendMessageW(Commands(), LVM_DELETEALLITEMS, 0, 0);
    const int row = Selected(Categories());
    if (row >= 0) {
        for (uint16_t command : CommandsOfCategory(static_cast<int>(RowData(Categories(), row)))) {
            const int at = AddRow(Commands(), GetCommandName(command), command);
            SetCell(Commands(), at, 1, GetCommandDescription(command));
        }
    }
    RefreshKeyColumn();
}

// Every row is rewritten, not just the selected one. Assigning a key can take it away from another
// command shown in the same list.
void CAcceleratorDlg::RefreshKeyColumn() {
    const int n = static_cast<int>(::SendMessageW(Commands(), LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < n; ++row) {
        std::wstring keys;
        m_table.GetCommandKeys(static_cast<WORD>(RowData(Commands(), row)), keys);
        SetCell(Commands(), row, 2, keys);
    }
    FitLastColumns();
}

void CAcceleratorDlg::FillKeys() {
    ::SendMessageW(Keys(), LVM_DELETEALLITEMS, 0, 0);
    std::wstring text;
    const WORD command = SelectedCommand();
    // FindCommand returns the match's index + 1, so passing it back continues after the match, and
    // -1 ends the loop. Command 0 means nothing is selected, and the list stays empty. Rows carry
    // no data: OnRemove parses their text back into a binding.
    for (int next = command ? m_table.FindCommand(command, 0, text) : -1; next != -1;
         next = m_table.FindCommand(command, next, text))
        AddRow(Keys(), text, 0);
    FitLastColumns();
}

WORD CAcceleratorDlg::SelectedCommand() const {
    const int row = Selected(Commands());
    return row < 0 ? 0 : static_cast<WORD>(RowData(Commands(), row));
}

std::wstring CAcceleratorDlg::KeyFieldText() const { return GetDlgItemText(IDC_ACCEL_KEY_EDIT).str(); }

void CAcceleratorDlg::UpdateButtons() {
    ::EnableWindow(GetDlgItem(IDC_ACCEL_REMOVE), Selected(Keys()) >= 0);
    const std::wstring key = KeyFieldText();
    // An unfinished "Ctrl+" cannot be assigned; a lone "+" is a key.
    const bool finished = !key.empty() && (key.size() == 1 || key.back() != L'+');
    ::EnableWindow(GetDlgItem(IDC_ACCEL_ASSIGN), SelectedCommand() != 0 && finished);
}

// Shows which command already holds the typed key, with an exact match on the modifier bits. This
// warns the user before Assign moves the key. The text stays empty when the key is unbound, does
// not parse, or its command has an empty name.
void CAcceleratorDlg::UpdateInformation() {
    std::wstring info;
    BYTE fVirt;
    WORD key;
    if (StringToKey(KeyFieldText(), fVirt, key)) {
        const WORD command = m_table.FindKey(key, fVirt);
        const std::wstring name = command ? GetCommandName(command) : std::wstring();
        if (!name.empty()) info = L"現在の割り当て：" + name;
    }
    SetDlgItemText(IDC_ACCEL_INFO, info.c_str());
}

void CAcceleratorDlg::OnAssign() {
    const WORD command = SelectedCommand();
    BYTE fVirt;
    WORD key;
    if (!command || !StringToKey(KeyFieldText(), fVirt, key)) return;
    // One key names one command: a binding it had elsewhere moves here.
    while (m_table.FindKey(key, fVirt)) m_table.Remove(key, fVirt);
    m_table.Add(key, command, fVirt);
    SetDlgItemText(IDC_ACCEL_KEY_EDIT, L"");
    SetDlgItemText(IDC_ACCEL_INFO, L"");
    FillKeys();
    RefreshKeyColumn();
    UpdateButtons();
    // The button just pressed is disabled now: the next key can be typed.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(IDC_ACCEL_KEY_EDIT)), TRUE);
}

void CAcceleratorDlg::OnRemove() {
    const int row = Selected(Keys());
    BYTE fVirt;
    WORD key;
    // The row's own text is parsed back into a key and modifiers, because key rows carry no
    // binding data. Only the first binding that matches is removed.
    if (row < 0 || !StringToKey(CellText(Keys(), row), fVirt, key)) return;
    m_table.Remove(key, fVirt);
    FillKeys();
    RefreshKeyColumn();
    UpdateInformation();
    UpdateButtons();
    // FillKeys leaves no key selected, so Remove is disabled now; focus goes to the list so the
    // next key can be chosen.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Keys()), TRUE);
}

void CAcceleratorDlg::OnDefaults() {
    if (ShowMessageBox(m_hWnd, L"キー割り当てをデフォルトの設定に戻します。\nよろしいですか？", L"確認",
                       MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The working copy is replaced entirely. FillCategories then clears every list and selection.
    m_table.LoadDefault();
    FillCategories();
    UpdateInformation();
    UpdateButtons();
}

bool CAcceleratorDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    switch (LOWORD(wParam)) {
    case IDC_ACCEL_ASSIGN: OnAssign(); return true;
    case IDC_ACCEL_REMOVE: OnRemove(); return true;
    case IDC_ACCEL_DEFAULTS: OnDefaults(); return true;
    case IDC_ACCEL_KEY_EDIT:
        if (HIWORD(wParam) == EN_CHANGE) {
            UpdateButtons();
            UpdateInformation();
        }
        // The key edit's other notifications are marked handled and never reach the base class.
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CAcceleratorDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        if (change->hdr.code == LVN_ITEMCHANGED) {
            // "selection" means the change touched the selected flag. Only a row becoming selected
            // refills a list. The old row losing its selection arrives as a separate notification
            // and must not empty the lists.
            const bool selection = (change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED);
            const bool selected = change->uNewState & LVIS_SELECTED;
            switch (change->hdr.idFrom) {
            case IDC_CATEGORIES:
                if (selection && selected) FillCommands();
                break;
            case IDC_COMMANDS:
                if (selection && selected) FillKeys();
                // This runs on every change, deselection included, so Assign is disabled once no
                // command is chosen.
                UpdateButtons();
                break;
            case IDC_KEYS:
                UpdateButtons();
                break;
            }
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}
