// The application's own commands on the running editor: the open dialog's
// encoding choice (through the file-dialog seam and once through the real
// common dialog, driven from a timer inside its modal loop), the save
// form's encoding and line end reaching the saved bytes, edit modes with
// their menu, toolbar and prompts, the toggles and fonts saved at once,
// programs started by quoted full paths, help documents, macro runs, the
// about box and always-on-top.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <dde.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/about_dlg.h"
#include "app/doccore/doc_text.h"
#include "app/app_resource.h"
#include "app/editor_fonts_win.h"
#include "app/file_bookmark_dlg.h"
#include "app/file_dialogs.h"
#include "app/macro_calls.h"
#include "app/main_frame.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "app/profile/ini_profile.h"
#include "assist/code_assist_edit_ctrl.h"
#include "editctrl/syntax/editmode.h"
#include "program/pavin_app.h"
#include "app/resource.h"
#include "app/base/winutil.h"
#include "framework/seams.h"
#include "editctrl/edit_ctrl.h"
#include "framework/wide.h"
#include "tests/support/clipboard.h"
#include "tests/support/editor_program.h"
#include "tests/support/shell_open_client.h"
#include "tests/support/system_dialog.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "textengine/kanjicode.h"
#include "util/pathutil.h"
#include "view/pavin_view.h"

namespace {

// The UTF-16LE settings file as narrow ASCII (enough to look for keys).
std::string IniText(const std::wstring& path) { return wtest::AsciiOfUtf16(wtest::ReadBytes(path)); }

// One intercepted message box: its text and caption. The handler SetUp installs appends these in
// the order shown, so tests can check what the user would have been told and how many times.
struct Box {
    std::wstring text, caption;
};

// A macro host that runs nothing. It reports no key procedure and no event handler, and it only
// records file and text runs in `runs`. File runs get a "file " prefix so both kinds can be told
// apart in one list.
class RecordingMacros : public CMacroCalls {
public:
    bool RunKeyProcedure(DWORD) override { return false; }
    bool HasEventHandler(const char*) override { return false; }
    void FireEvent(const char*) override {}
    void RunFile(const std::wstring& path) override { runs.push_back(L"file " + path); }
    void RunText(const std::wstring& text) override { runs.push_back(text); }
    // Kept in call order: the macro test expects the file run at index 0 and the clipboard text at
    // index 1.
    std::vector<std::wstring> runs;
};

// The description of a filter's entry, counted from 1 as the dialog does.
std::wstring FilterEntry(const std::wstring& filter, int index) {
    // The filter is a chain of description and pattern pairs, each part ended by a NUL. Each loop
    // step skips one whole pair: the inner find reaches the end of the description, the outer one
    // the end of the pattern, and +1 steps past it. For "A\0*.a\0B\0*.b\0" with index 2, the first
    // NUL is at 1, the next at 5, so at becomes 6 and the result is "B".
    std::size_t at = 0;
    for (int i = 1; i < index && at < filter.size(); ++i) at = filter.find(L'\0', filter.find(L'\0', at) + 1) + 1;
    return at < filter.size() ? std::wstring(filter.c_str() + at) : L"<none>";
}

// On Windows wchar_t is two bytes, so the string's raw memory is its UTF-16LE form. With a leading
// U+FEFF this writes a settings file in the same form IniText reads back.
std::string Utf16Bytes(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// One editor for the whole program (the framework keeps one application).
class Commands : public ::testing::Test {
protected:
    // Runs once for the whole suite. The folder and the local settings file must exist before
    // StartEditor, because the recent-file list is read at start-up.
    static void SetUpTestSuite() {
        // A blank in the program folder: started programs must be quoted.
        dir = wtest::MakeProgramFolder(L"wendrel cmds ");
        // A recent-file list left by an earlier run.
        wtest::WriteBytes(dir + L"recent & old.txt", "recent\r\n");
        // The ampersand in "recent & old.txt" is deliberate: the recent-file test expects it
        // doubled to "&&" in the menu text.
        wtest::WriteBytes(dir + L"wendrel_local.ini",
                          Utf16Bytes(L"\xFEFF[Recent File List]\r\nFile1=" + dir + L"recent & old.txt\r\n"));
        // One application for every test. Whatever a test leaves behind (open files, edit mode,
        // fonts) is seen by the next, so several tests restore what they change.
        app = new CPavinApp;
        // The frame is shown without being activated.
        app->m_nCmdShow = SW_SHOWNOACTIVATE;
        // A fatal assertion here only returns from this function. frame then stays null, and the
        // check in SetUp fails every test instead of letting them run against no editor.
        ASSERT_TRUE(wtest::StartEditor(*app, dir, L""));
        frame = wtest::WindowsOf(*app).frame;
        ASSERT_NE(frame, nullptr);
    }

    // Each test starts with message boxes captured into `boxes` and answered IDOK, so no box
    // blocks the test. The open encoding is reset to detection, which the open-dialog test expects
    // to be offered.
    void SetUp() override {
        ASSERT_NE(frame, nullptr);
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back({r.text, r.caption});
            return IDOK;
        });
        app->Context().openKanjiCode = KanjiCode::Detect;
    }
    // Every seam handler a test may set is removed here, so the next test sees the real behaviour.
    // The modal-dialog handler is not among them: tests that set it clear it themselves.
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        SetFileDialogHandler(nullptr);
        SetProcessStartHandler(nullptr);
        SetFontDialogHandler(nullptr);
        app->Context().macros.Install(nullptr);
    }

    // The frame's active document, or null when it is not a CPavinDoc.
    static CPavinDoc* Doc() { return dynamic_cast<CPavinDoc*>(frame->GetActiveDocument()); }
    // Routes the command as a menu choice would. Passing no CCmdUI makes the route run the handler
    // rather than its update.
    static void Run(UINT id) { frame->RouteCmdMsg(id, nullptr); }
    // The menu state the route gives the command: MF_CHECKED, MF_GRAYED.
    static UINT MenuState(UINT id) {
        HMENU menu = ::CreatePopupMenu();
        ::AppendMenuW(menu, MF_STRING, id, L"item");
        CCmdUI ui = CCmdUI::ForMenuItem(menu, 0, id);
        ui.DoUpdate(nullptr);  // unknown to nobody: starts disabled
        ::EnableMenuItem(menu, 0, MF_BYPOSITION | MF_ENABLED);
        frame->RouteCmdMsg(id, &ui);
        // The state is read before the menu is destroyed, because afterwards the handle is gone.
        const UINT state = ::GetMenuState(menu, 0, MF_BYPOSITION);
        ::DestroyMenu(menu);
        return state;
    }
    // Writes the bytes under the suite folder and returns the full path. An existing name is
    // overwritten with the new content.
    std::wstring File(const std::wstring& name, const std::string& bytes) {
        wtest::WriteBytes(dir + name, bytes);
        return dir + name;
    }
    // Lists only records with an id above zero, in the file list's order. The tests read the files
    // opened last at the end of this list.
    static std::vector<std::wstring> OpenPaths() {
        std::vector<std::wstring> paths;
        for (const auto& r : Doc()->Files().Records())
            if (r->id > 0) paths.push_back(ToWide(r->path));
        return paths;
    }
    // Lines are joined with '|' and carry no line ends: a file with lines "a" and "b" gives "a|b".
    static std::u16string CurrentText() {
        CEditData& d = Doc()->Current().data;
        std::u16string t;
        for (int i = 0; i < d.GetLineCount(); ++i) {
            if (i) t += u'|';
            t += d.GetLineText(i);
        }
        return t;
    }

    // Static so they live across tests. The fixture object, and with it `boxes`, is made fresh for
    // each test.
    static inline std::wstring dir;
    static inline CPavinApp* app = nullptr;
    static inline CMainFrame* frame = nullptr;
    std::vector<Box> boxes;
};

// The file menu lists the files of the recent-file list read at start-up,
// numbered, and choosing one opens it.
TEST_F(Commands, TheRecentFileListFromTheLocalSettingsIsListedAndOpens) {
    // The first top-level menu is the File menu. WM_INITMENUPOPUP lets the frame fill in the
    // recent-file items before they are read.
    HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    ASSERT_NE(file, nullptr);
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    wchar_t text[512] = {};
    ::GetMenuStringW(file, ID_FILE_MRU_FILE1, text, 512, MF_BYCOMMAND);
    // "&1 " is the numbered mnemonic. The file name's ampersand is doubled so the menu shows it
    // literally instead of underlining the next letter.
    EXPECT_EQ(std::wstring(text), L"&1 " + dir + L"recent && old.txt");
    EXPECT_FALSE(::GetMenuState(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);
    // Choosing the item by its command id opens the file.
    Run(ID_FILE_MRU_FILE1);
    const std::vector<std::wstring> open = OpenPaths();
    EXPECT_NE(std::find(open.begin(), open.end(), dir + L"recent & old.txt"), open.end());
}

TEST_F(Commands, OpenDialogOpensEveryChosenFileInTheChosenEncodingForThatOpenOnly) {
    const std::wstring euc = File(L"euc.txt", "\xC6\xFC\xCB\xDC");  // 日本 in EUC-JP
    const std::wstring plain = File(L"plain.txt", "plain");
    // Every request the command makes is recorded, so the test can check there was exactly one and
    // what it offered.
    std::vector<FileDialogRequest> asked;
    SetFileDialogHandler([&](FileDialogRequest& r) {
        asked.push_back(r);
        r.paths = {euc, plain};
        // The dialog exchanges encodings as numbers. KanjiCodeNumber gives the number for an enum
        // value.
        r.encoding = KanjiCodeNumber(KanjiCode::EUC);
        return true;
    });
    Run(ID_FILE_OPEN);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].caption, L"開く");
    EXPECT_TRUE(asked[0].flags & OFN_ALLOWMULTISELECT);
    // What is offered is the context's open encoding, which SetUp reset to detection.
    EXPECT_EQ(asked[0].encoding, KanjiCodeNumber(KanjiCode::Detect));  // the open encoding offered
    EXPECT_EQ(asked[0].lineEnd, 0);                 // the open form has no line-end box
    // The explicit length 19 keeps the embedded NULs. It covers the 14-character description, its
    // NUL, "*.*" and the final NUL; a literal without a length would stop at the first NUL.
    const std::wstring all(L"すべてのファイル (*.*)\0*.*\0", 19);
    EXPECT_EQ(asked[0].filter.substr(0, all.size()), all);
    // 22 characters: the 15-character description, a NUL, "*.txt" and a NUL. Found anywhere in the
    // filter.
    EXPECT_NE(asked[0].filter.find(std::wstring(L"Textファイル(*.txt)\0*.txt\0", 22)), std::wstring::npos);

    const auto paths = OpenPaths();
    ASSERT_GE(paths.size(), 2u);
    // Both chosen files open, at the end of the list and in the order the dialog returned them.
    EXPECT_EQ(paths[paths.size() - 2], euc);
    EXPECT_EQ(paths.back(), plain);
    ASSERT_TRUE(Doc()->ActivateFileByPath(euc));
    EXPECT_EQ(CurrentText(), u"日本");
    EXPECT_EQ(Doc()->Current().kanjiCode, KanjiCode::EUC);
    // The chosen encoding applies to this open only: the context's default is still detection
    // afterwards.
    EXPECT_EQ(app->Context().openKanjiCode, KanjiCode::Detect);

    // The current file chosen again is read again in the new encoding, not
    // opened twice.
    SetFileDialogHandler([&](FileDialogRequest& r) {
        r.paths = {euc};
        r.encoding = KanjiCodeNumber(KanjiCode::SJIS);
        return true;
    });
    Run(ID_FILE_OPEN);
    // The same list as before: no second record for a path already open.
    EXPECT_EQ(OpenPaths(), paths);
    EXPECT_EQ(Doc()->Current().kanjiCode, KanjiCode::SJIS);
    EXPECT_EQ(CurrentText(), u"ﾆ?ﾜ");  // the same bytes read as Shift_JIS
}

TEST_F(Commands, SaveFormOffersTheFileFormatAndItsChoiceReachesTheBytes) {
    const std::wstring source = File(L"sjis.txt", "\x82\xA0\r\n\x82\xA2");  // あ / い
    // Opening makes this file current, so Save As starts from its detected format, Shift_JIS with
    // CRLF.
    ASSERT_NE(app->OpenDocumentFile(source.c_str()), nullptr);
    const std::wstring target = dir + L"saved.txt";
    FileDialogRequest seen{};
    SetFileDialogHandler([&](FileDialogRequest& r) {
        seen = r;
        r.path = target;
        r.encoding = KanjiCodeNumber(KanjiCode::UTF8);
        // Line end 2 means LF. The saved bytes below show "\n" where the source had CRLF.
        r.lineEnd = 2;
        return true;
    });
    Run(ID_FILE_SAVE_AS);
    EXPECT_TRUE(seen.save);
    EXPECT_EQ(seen.caption, L"名前を付けて保存");
    EXPECT_EQ(seen.encoding, KanjiCodeNumber(KanjiCode::SJIS));
    // The CRLF of the source is offered as 1. The real-dialog test shows 2 for LF and 3 for CR.
    EXPECT_EQ(seen.lineEnd, 1);
    // "すべてのファイル (*.*)" once, and the current edit mode's own type
    // preselected.
    const std::wstring all(L"すべてのファイル (*.*)\0*.*\0", 19);
    // Searching from position 1 skips an entry at the very start, so any later copy of the
    // all-files entry would be found.
    EXPECT_EQ(seen.filter.find(all, 1), std::wstring::npos) << "listed twice";
    const CEditModeEntry& mode = app->Context().editModeTable->Entry(app->Context().editModes->Current());
    // filterIndex counts from 1. FilterEntry turns it into the entry's description, which must be
    // the current mode's name, "ファイル(", its patterns and ")".
    EXPECT_EQ(FilterEntry(seen.filter, seen.filterIndex), ToWide(mode.name + u"ファイル(" + mode.patterns + u")"));
    EXPECT_TRUE(seen.flags & OFN_OVERWRITEPROMPT);
    // The UTF8 choice writes the three-byte signature first, and the CRLF between the lines became
    // a single LF.
    EXPECT_EQ(wtest::ReadBytes(target), "\xEF\xBB\xBF\xE3\x81\x82\n\xE3\x81\x84");
    EXPECT_EQ(Doc()->Current().kanjiCode, KanjiCode::UTF8);
    EXPECT_EQ(Doc()->Current().lineEnd, LineEndType::LF);

    // Detection is no format to save in: Shift_JIS with CRLF is offered.
    CExtFileDialog dialog(false, L"x.txt", 0, L"", nullptr);
    dialog.m_kanjiCode = KanjiCode::Detect;
    dialog.m_lineEnd = LineEndType::CR;
    SetFileDialogHandler([&](FileDialogRequest& r) {
        seen = r;
        return false;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(seen.encoding, KanjiCodeNumber(KanjiCode::SJIS));
    EXPECT_EQ(seen.lineEnd, 1);
}

// ---- The real common dialog, answered from a timer inside its modal loop.

INT_PTR RunRealDialog(CPlacesBarFileDlg& dialog, std::function<void(HWND)> script) {
    // The script gets the dialog window while DoModal is still inside its modal loop. Each script
    // here ends the dialog, by OK or by cancel, so that DoModal can return.
    return wtest::AnswerSystemDialog([&] { return dialog.DoModal(); }, std::move(script));
}

// Callback for EnumChildWindows. It stops at the first child that itself holds the encoding combo
// box, which is the application's template child inside the common dialog. Returning FALSE ends
// the enumeration.
BOOL CALLBACK FindTemplateChild(HWND hwnd, LPARAM out) {
    if (::GetDlgItem(hwnd, IDC_FILE_KANJI_CODE)) {
        *reinterpret_cast<HWND*>(out) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Null when no child holds the encoding box. The scripts then cancel the dialog.
HWND TemplateChild(HWND dialog) {
    HWND child = nullptr;
    ::EnumChildWindows(dialog, FindTemplateChild, reinterpret_cast<LPARAM>(&child));
    return child;
}

// The item data of each entry, in list order. For the encoding box these are the KanjiCodeNumber
// values.
std::vector<int> ComboData(HWND combo) {
    std::vector<int> data;
    const int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) data.push_back(static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0)));
    return data;
}

int SelectedData(HWND combo) {
    const LRESULT i = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected, which is reported as -1.
    return i < 0 ? -1 : static_cast<int>(::SendMessageW(combo, CB_GETITEMDATA, i, 0));
}

// Selects every entry whose data matches, so the last match wins. With no match the selection is
// left as it was.
void SelectData(HWND combo, int data) {
    const std::vector<int> all = ComboData(combo);
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == data) ::SendMessageW(combo, CB_SETCURSEL, i, 0);
}

void TypeNameAndOk(HWND dialog, const std::wstring& name) {
    // 1148 is the common dialog's file-name combo box. 1152 is the plain file-name edit used when
    // that combo is absent.
    HWND edit = ::GetDlgItem(dialog, 1148);  // the file-name box
    if (!edit) edit = ::GetDlgItem(dialog, 1152);
    ::SetWindowTextW(edit, name.c_str());
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

// Screen coordinates, so controls with different parents (the template child and the dialog
// itself) can be compared directly.
int LeftEdge(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.left;
}

TEST_F(Commands, RealOpenDialogShowsTheEncodingBoxUnderTheFileTypeBox) {
    const std::wstring file = File(L"real open.txt", "x");
    // The filter comes from the edit modes, and the frame is the owner window.
    CExtFileDialog dialog(true, nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, EditModeFileFilter(&app->EditModes()),
                          frame->m_hWnd);
    dialog.SetInitialDir(dir);
    // JIS is set beforehand to show that the box starts on the member's value rather than on a
    // fixed default.
    dialog.m_kanjiCode = KanjiCode::JIS;
    std::vector<int> listed;
    int offered = 0, boxLeft = 0, typeLeft = -1;
    bool lineEndBox = true;
    const INT_PTR result = RunRealDialog(dialog, [&](HWND d) {
        HWND child = TemplateChild(d);
        HWND combo = child ? ::GetDlgItem(child, IDC_FILE_KANJI_CODE) : nullptr;
        // A missing box cancels the dialog, so the modal loop ends and the IDOK assertion reports
        // the fault instead of the test hanging.
        if (!combo) {
            ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        listed = ComboData(combo);
        offered = SelectedData(combo);
        lineEndBox = ::GetDlgItem(child, IDC_FILE_LINE_END) != nullptr;
        boxLeft = LeftEdge(combo);
        // 1136 is the common dialog's file-type combo box. The encoding box is expected to share
        // its left edge.
        typeLeft = LeftEdge(::GetDlgItem(d, 1136));
        SelectData(combo, KanjiCodeNumber(KanjiCode::UTF16BE));
        TypeNameAndOk(d, file);
    });
    ASSERT_EQ(result, IDOK);
    // The open list begins with 9. The save list checked in the next test is the same list without
    // that first entry.
    EXPECT_EQ(listed, (std::vector<int>{9, 1, 2, 3, 5, 7, 10, 11, 6, 8}));
    EXPECT_EQ(offered, KanjiCodeNumber(KanjiCode::JIS));
    EXPECT_FALSE(lineEndBox);
    EXPECT_EQ(boxLeft, typeLeft);
    EXPECT_EQ(dialog.m_kanjiCode, KanjiCode::UTF16BE);
    // The typed full path comes back unchanged as the chosen file.
    EXPECT_EQ(dialog.GetPathName(), file);
}

TEST_F(Commands, RealSaveDialogOffersNoDetectionAndReturnsTheLineEnd) {
    CExtFileDialog dialog(false, nullptr, OFN_HIDEREADONLY, EditModeFileFilter(&app->EditModes()), frame->m_hWnd);
    dialog.SetInitialDir(dir);
    // The encoding box is left untouched, so the member keeps UTF8NoSig after OK.
    dialog.m_kanjiCode = KanjiCode::UTF8NoSig;
    dialog.m_lineEnd = LineEndType::LF;
    std::vector<int> codes, ends;
    int offeredEnd = 0;
    const INT_PTR result = RunRealDialog(dialog, [&](HWND d) {
        HWND child = TemplateChild(d);
        HWND code = child ? ::GetDlgItem(child, IDC_FILE_KANJI_CODE) : nullptr;
        HWND end = child ? ::GetDlgItem(child, IDC_FILE_LINE_END) : nullptr;
        if (!code || !end) {
            ::PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        codes = ComboData(code);
        ends = ComboData(end);
        offeredEnd = SelectedData(end);
        // Data 3 comes back as CR in m_lineEnd. The box started on 2, matching the LF set before
        // the dialog.
        SelectData(end, 3);
        TypeNameAndOk(d, dir + L"real save.txt");
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 5, 7, 10, 11, 6, 8}));
    EXPECT_EQ(ends, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(offeredEnd, 2);
    EXPECT_EQ(dialog.m_kanjiCode, KanjiCode::UTF8NoSig);
    EXPECT_EQ(dialog.m_lineEnd, LineEndType::CR);
    EXPECT_EQ(dialog.GetPathName(), dir + L"real save.txt");
}

TEST_F(Commands, ALongMultipleSelectionComesBackWhole) {
    // Forty names of 120 characters: far more than a path's worth.
    const std::wstring folder = dir + L"many";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::wstring> expected;
    std::wstring typed;
    for (int i = 0; i < 40; ++i) {
        // Each name is 3 digits, 113 'n's and ".txt": 120 characters. Quoted and followed by a
        // blank, the forty names make 4920 typed characters, far beyond MAX_PATH.
        std::wstring name = std::to_wstring(100 + i) + std::wstring(113, L'n') + L".txt";
        wtest::WriteBytes(folder + L"\\" + name, "x");
        expected.push_back(folder + L"\\" + name);
        typed += L"\"" + name + L"\" ";
    }
    CExtFileDialog dialog(true, nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_ALLOWMULTISELECT, L"", frame->m_hWnd);
    dialog.SetInitialDir(folder);
    // The buffer is sized for a long selection, so all forty names must come back, not just those
    // that fit a path.
    dialog.SetBufferSize(kMultiSelectBufferUnits);
    const INT_PTR result = RunRealDialog(dialog, [&](HWND d) { TypeNameAndOk(d, typed); });
    ASSERT_EQ(result, IDOK);
    std::vector<std::wstring> got = dialog.GetPathNames();
    // The dialog's order may differ. Sorting suffices because the names start 100 to 139, so
    // sorted order equals the order of `expected`.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
}

// ---- Edit modes.

TEST_F(Commands, EditModesSelectTheirLanguageAndABadIndexKeepsTheMode) {
    const CEditModeTable& modes = app->EditModes();
    // Indices 0, 1 and 2 are used below.
    ASSERT_GE(modes.Count(), 3);
    ASSERT_NE(app->OpenDocumentFile(File(L"modes.txt", "x").c_str()), nullptr);
    auto* view = dynamic_cast<CPavinView*>(frame->GetActiveView());
    ASSERT_TRUE(view && view->CurrentEditor());
    CEditCtrl& editor = *view->CurrentEditor();
    Run(ID_EDIT_MODE_FIRST + 2);  // C++
    EXPECT_EQ(app->Context().settings.editMode, 2);
    EXPECT_EQ(Doc()->Current().editMode, 2);
    // A nonzero answer means the single quote is a quote character in the C++ language.
    EXPECT_NE(app->Context().modeLanguage.IsQuoteChar(u"'"), 0);
    EXPECT_FALSE(editor.GetStyleWord() & 0x80);   // it has comments
    EXPECT_FALSE(editor.GetStyleWord() & 0x100);  // no tag language
    Run(ID_EDIT_MODE_FIRST + 1);  // Html
    EXPECT_TRUE(editor.GetStyleWord() & 0x100);
    Run(ID_EDIT_MODE_FIRST + 2);
    // Only the current mode is checked.
    EXPECT_TRUE(MenuState(ID_EDIT_MODE_FIRST + 2) & MF_CHECKED);
    EXPECT_FALSE(MenuState(ID_EDIT_MODE_FIRST) & MF_CHECKED);
    EXPECT_TRUE(MenuState(ID_EDIT_MODE_LAST) & MF_GRAYED);  // the 16th id is never a mode

    // Each is rejected: a negative index, one past the last mode, the index of the sixteenth id,
    // and a large number. Each leaves mode 2 in place.
    for (int bad : {-1, modes.Count(), 15, 99}) {
        EXPECT_FALSE(app->SetEditMode(bad)) << bad;
        EXPECT_EQ(app->Context().settings.editMode, 2) << bad;
    }
    // The sixteenth id is routed but changes nothing.
    Run(ID_EDIT_MODE_LAST);
    EXPECT_EQ(app->Context().settings.editMode, 2);

    Run(ID_EDIT_MODE_FIRST);  // Text: no quotes, no comments
    EXPECT_EQ(app->Context().settings.editMode, 0);
    EXPECT_EQ(app->Context().modeLanguage.IsQuoteChar(u"'"), 0);
    EXPECT_TRUE(editor.GetStyleWord() & 0x80);

    // A language that cannot be read is told with the loader's text.
    CEditModeEntry& entry = app->EditModes().Entry(1);
    const std::u16string kept = entry.language;
    entry.language = AsU16((dir + L"missing_lang.txt").c_str());
    Run(ID_EDIT_MODE_FIRST + 1);
    entry.language = kept;
    ASSERT_EQ(boxes.size(), 1u);
    // The loader's text wraps the path, as shaped by PathForMessage, in parentheses.
    EXPECT_EQ(boxes[0].text, L"言語設定ファイルが開けません(" + ToWide(PathForMessage(ToU16(dir + L"missing_lang.txt"))) + L")");
    // Back to Text, so later tests start from mode 0.
    app->SetEditMode(0);
}

TEST_F(Commands, EditModeMenuToolbarAndPromptsFollowTheList) {
    const CEditModeTable& modes = app->EditModes();
    // Mode 1 is set so the check mark must land on position 1.
    app->SetEditMode(1);
    // Starts with two stale "old" items carrying mode ids. WM_INITMENUPOPUP must rebuild it into
    // one item per mode, with each mode's name and ID_EDIT_MODE_FIRST plus its index.
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuW(popup, MF_STRING, ID_EDIT_MODE_FIRST, L"old");
    ::AppendMenuW(popup, MF_STRING, ID_EDIT_MODE_FIRST + 1, L"old");
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    ASSERT_EQ(::GetMenuItemCount(popup), modes.Count());
    for (int i = 0; i < modes.Count(); ++i) {
        wchar_t text[64] = {};
        ::GetMenuStringW(popup, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(text), ToWide(modes.Entry(i).name));
        EXPECT_EQ(::GetMenuItemID(popup, i), static_cast<UINT>(ID_EDIT_MODE_FIRST + i));
        EXPECT_EQ((::GetMenuState(popup, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0, i == 1);
    }
    ::DestroyMenu(popup);

    CEditModeBar& bar = frame->m_wndEditModeBar;
    // One button more than there are modes. The loop checks only the first Count buttons, which
    // must carry the mode commands in order.
    ASSERT_EQ(bar.GetButtonCount(), modes.Count() + 1);
    for (int i = 0; i < modes.Count(); ++i) {
        TBBUTTON b{};
        bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(b.idCommand, ID_EDIT_MODE_FIRST + i);
    }
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(MenuState(ID_VIEW_EDIT_MODE_BAR) & MF_CHECKED);
    // Toggling twice leaves the bar visible again, as the other tests expect.
    Run(ID_VIEW_EDIT_MODE_BAR);
    EXPECT_FALSE(bar.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(MenuState(ID_VIEW_EDIT_MODE_BAR) & MF_CHECKED);
    Run(ID_VIEW_EDIT_MODE_BAR);
    EXPECT_TRUE(bar.GetStyle() & WS_VISIBLE);

    const std::wstring name = ToWide(modes.Entry(2).name);
    // A prompt is the status-bar text, a newline and the tooltip text. The sixteenth id has no
    // mode and gets a generic text numbered 15.
    EXPECT_EQ(std::wstring(app->GetCommandPrompt(ID_EDIT_MODE_FIRST + 2)), L"編集モードを" + name + L"にする\n" + name);
    EXPECT_EQ(std::wstring(app->GetCommandPrompt(ID_EDIT_MODE_LAST)), L"編集モードを変更する(15)\n編集モード(15)");
    EXPECT_EQ(std::wstring(frame->GetMessageString(ID_EDIT_MODE_FIRST + 2)), L"編集モードを" + name + L"にする");
    // The frame answers TTN_GETDISPINFOW for the command in idFrom by pointing lpszText at the
    // tooltip half of the prompt: the mode's name alone.
    NMTTDISPINFOW tip{};
    tip.hdr.code = TTN_GETDISPINFOW;
    tip.hdr.idFrom = ID_EDIT_MODE_FIRST + 2;
    frame->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    EXPECT_EQ(std::wstring(tip.lpszText), name);
    app->SetEditMode(0);
}

// ---- Settings the commands change and save at once.

TEST_F(Commands, LineAndColumnNumberTogglesFlipAndAreSaved) {
    // Each case ties a command to the setting it flips and the settings-file key written for it.
    struct Case {
        UINT id;
        int* value;
        const char* key;
    } cases[] = {{ID_VIEW_ROW_NUM, &app->Context().settings.showRowNum, "SHOW_ROW_NUM="},
                 {ID_VIEW_COL_NUM, &app->Context().settings.showColNum, "SHOW_COL_NUM="}};
    for (const Case& c : cases) {
        const int before = *c.value;
        EXPECT_EQ((MenuState(c.id) & MF_CHECKED) != 0, before != 0) << c.key;
        Run(c.id);
        EXPECT_EQ(*c.value, before ? 0 : 1) << c.key;
        // The file is written at each toggle. For a setting that was 0 it must now hold, for
        // example, "SHOW_ROW_NUM=1".
        EXPECT_NE(IniText(dir + L"wendrel.ini").find(c.key + std::to_string(*c.value)), std::string::npos) << c.key;
        // Run again so the setting ends as it started.
        Run(c.id);
        EXPECT_EQ(*c.value, before) << c.key;
    }
}

TEST_F(Commands, FontDialogsStoreTheChoiceAndSaveIt) {
    // Two files open: the new font reaches both.
    Doc()->OnOpenDocument(File(L"font1.txt", "one").c_str());
    Doc()->OnOpenDocument(File(L"font2.txt", "two").c_str());
    // The dialog starts on the face the editor really draws with, at its size.
    app->Context().settings.fontFaceName = u"ＭＳ ゴシック";
    app->Context().settings.fontPoint = 140;
    ASSERT_TRUE(CreateEditorFont(app->Context()));
    const std::wstring realFace = RealFaceName(app->Context().editorFont);
    EXPECT_NE(realFace, L"ＭＳ ゴシック");
    EXPECT_FALSE(realFace.empty());
    LOGFONTW offered{};
    FontDialogRequest asked{};
    SetFontDialogHandler([&](FontDialogRequest& r) {
        offered = r.font;
        asked = r;
        lstrcpyW(r.font.lfFaceName, L"Tahoma");
        r.font.lfWeight = FW_BOLD;
        r.font.lfItalic = TRUE;
        r.pointSize = 120;
        return true;
    });
    Run(ID_VIEW_FONT);
    EXPECT_EQ(std::wstring(offered.lfFaceName), realFace);
    HDC screen = ::GetDC(nullptr);
    // fontPoint is in tenths of a point, hence 720 rather than 72. At 96 dots per inch, 140 × 96 /
    // 720 = 18.67, which MulDiv rounds to 19, so lfHeight is -19.
    EXPECT_EQ(offered.lfHeight, -::MulDiv(140, ::GetDeviceCaps(screen, LOGPIXELSY), 720));
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(asked.minPoint, kMinFontPoint);
    EXPECT_EQ(asked.maxPoint, kMaxFontPoint);
    EXPECT_EQ(app->Context().settings.fontFaceName, u"Tahoma");
    EXPECT_EQ(app->Context().settings.fontPoint, 120);
    EXPECT_EQ(app->Context().settings.fontWeight, FW_BOLD);
    EXPECT_EQ(app->Context().settings.fontItalic, 1);
    // Counts only records with an id of at least 1 and a live editor window. Each must now draw
    // with Tahoma.
    int editors = 0;
    for (const auto& r : Doc()->Files().Records()) {
        CEditCtrl& editor = static_cast<CDocFile&>(*r).editor;
        if (r->id < 1 || !editor.IsWindow()) continue;
        LOGFONTW shown{};
        ::GetObjectW(editor.GetNormalFont(), sizeof shown, &shown);
        EXPECT_STREQ(shown.lfFaceName, L"Tahoma") << ToWide(r->path);
        ++editors;
    }
    EXPECT_GE(editors, 2);
    // A size beyond what a screen shows is held to the largest.
    SetFontDialogHandler([](FontDialogRequest& r) {
        // pointSize is in tenths like the setting (120 is stored as 120). So 20000 is held to
        // kMaxFontPoint × 10, while the dialog's limits are given in whole points.
        r.pointSize = 20000;
        return true;
    });
    Run(ID_VIEW_FONT);
    EXPECT_EQ(app->Context().settings.fontPoint, kMaxFontPoint * 10);
    // Set back to Tahoma at 120, so the saved file can be checked for those values.
    SetFontDialogHandler([&](FontDialogRequest& r) {
        lstrcpyW(r.font.lfFaceName, L"Tahoma");
        r.font.lfWeight = FW_BOLD;
        r.font.lfItalic = TRUE;
        r.pointSize = 120;
        return true;
    });
    Run(ID_VIEW_FONT);
    const std::string ini = IniText(dir + L"wendrel.ini");
    EXPECT_NE(ini.find("FACENAME=Tahoma"), std::string::npos);
    EXPECT_NE(ini.find("POINT=120"), std::string::npos);

    SetFontDialogHandler([&](FontDialogRequest& r) {
        offered = r.font;
        lstrcpyW(r.font.lfFaceName, L"Arial");
        r.pointSize = 90;
        return true;
    });
    // The tab font has settings of its own: the editor face stays Tahoma.
    Run(ID_VIEW_TAB_FONT);
    EXPECT_EQ(app->Context().settings.tabFontFaceName, u"Arial");
    EXPECT_EQ(app->Context().settings.tabFontPoint, 90);
    EXPECT_EQ(app->Context().settings.fontFaceName, u"Tahoma");

    // Cancel changes nothing.
    SetFontDialogHandler([](FontDialogRequest&) { return false; });
    // Cancel leaves the size set before it, 120.
    Run(ID_VIEW_FONT);
    EXPECT_EQ(app->Context().settings.fontPoint, 120);
}

TEST_F(Commands, FontSizeStepsAlongTheFacesSizesAndStopsAtTheEnds) {
    // A TrueType face offers 8, 9, 10, 11, 12, 14, ... 48, 72.
    app->Context().settings.fontFaceName = u"IPAGothic";
    struct Case {
        int point;
        UINT id;
        int expected;  // 0: unchanged and nothing written
    } cases[] = {{100, ID_VIEW_FONT_LARGER, 110}, {100, ID_VIEW_FONT_SMALLER, 90}, {120, ID_VIEW_FONT_LARGER, 140},
                 {-140, ID_VIEW_FONT_SMALLER, 120}, {720, ID_VIEW_FONT_LARGER, 0},  {80, ID_VIEW_FONT_SMALLER, 0},
                 {130, ID_VIEW_FONT_LARGER, 0}};
    const std::wstring ini = dir + L"wendrel.ini";
    for (const Case& c : cases) {
        app->Context().settings.fontPoint = c.point;
        ::DeleteFileW(ini.c_str());
        Run(c.id);
        if (c.expected) {
            EXPECT_EQ(app->Context().settings.fontPoint, c.expected) << c.point;
            EXPECT_NE(IniText(ini).find("POINT=" + std::to_string(c.expected)), std::string::npos) << c.point;
        } else {
            EXPECT_EQ(app->Context().settings.fontPoint, c.point) << c.point;
            EXPECT_EQ(::GetFileAttributesW(ini.c_str()), INVALID_FILE_ATTRIBUTES) << c.point;
        }
    }
    // Restores the size the font test left.
    app->Context().settings.fontPoint = 140;
}

// ---- Other programs and documents.

// ---- Shell open: the conversation a file association holds with a
// running editor, from a client window of the test's own.

TEST_F(Commands, ShellOpenByDdeOpensTheNamedFilesAndRefusesOtherCommands) {
    // A DDE client window of the test's own.
    wtest::ShellOpenClient client;
    ASSERT_NE(client.Window(), nullptr);
    // The program's own name (this test program's here), in any case.
    std::wstring service = app->ShellOpenName();
    ASSERT_FALSE(service.empty());
    ::CharUpperW(service.data());
    // A wrong topic or a wrong service gets no conversation.
    EXPECT_FALSE(client.Initiate(frame->m_hWnd, service.c_str(), L"other topic"));
    EXPECT_FALSE(client.Initiate(frame->m_hWnd, L"another program", L"system"));

    // Names with blanks and parentheses, so the quoting inside the commands matters.
    const std::wstring one = File(L"dde one.txt", "one"), two = File(L"dde two.txt", "two");
    const std::wstring three = File(L"dde (3).txt", "three");
    // Cases: one open; two opens, the second in capitals, opened in order; a print, refused; a
    // missing closing bracket, refused; no brackets, refused. Each refusal has an ack of 0 and
    // opens nothing.
    struct Case {
        std::wstring commands;
        int ack;
        std::vector<std::wstring> opened;  // the last ones open, in order
    } cases[] = {
        {L"[open(\"" + one + L"\")]", 1, {one}},
        {L"[open(\"" + two + L"\")] [OPEN(\"" + three + L"\")]", 1, {two, three}},
        {L"[print(\"" + one + L"\")]", 0, {}},
        {L"[open(\"" + one + L"\")", 0, {}},
        {L"open " + one, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wtest::Utf8(c.commands));
        // A fresh conversation for each case, ended at the bottom of the loop.
        ASSERT_TRUE(client.Initiate(frame->m_hWnd, service.c_str(), L"System"));
        const std::vector<std::wstring> before = OpenPaths();
        EXPECT_EQ(client.Execute(c.commands), c.ack);
        const std::vector<std::wstring> after = OpenPaths();
        if (c.opened.empty()) {
            EXPECT_EQ(after, before);
        } else {
            ASSERT_GE(after.size(), c.opened.size());
            // Compares only the tail of the list, since earlier tests left other files open. The
            // last file opened becomes current.
            EXPECT_EQ(std::vector<std::wstring>(after.end() - c.opened.size(), after.end()), c.opened);
            EXPECT_EQ(Doc()->GetCurrentPath(), c.opened.back());
        }
        EXPECT_TRUE(client.Terminate());
    }
    EXPECT_TRUE(boxes.empty());
}

// A shell open's file gets the checks of a file named on the command line:
// a name in a missing folder or too long to be a new file is refused and
// told, and no tab is made for it; a new name in a folder that exists opens
// as an empty file of that name, as from the command line.
TEST_F(Commands, ShellOpenGivesItsFileTheCommandLinesChecks) {
    wtest::ShellOpenClient client;
    const std::wstring fresh = dir + L"dde fresh.txt";
    // The long case builds a path of exactly 255 characters: the folder, enough 'x's to reach 251,
    // then ".txt".
    struct Case {
        std::wstring path;
        int ack;
        const wchar_t* told;  // null: no box
    } cases[] = {
        {dir + L"no such folder\\a.txt", 0, L"無効なパスが指定されました"},
        {dir + std::wstring(251 - dir.size(), L'x') + L".txt", 0, L"ファイル名が長すぎます"},
        {fresh, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wtest::Utf8(c.path));
        boxes.clear();
        ASSERT_TRUE(client.Initiate(frame->m_hWnd, app->ShellOpenName().c_str(), L"system"));
        const std::vector<std::wstring> before = OpenPaths();
        // OpenCommand builds the open command for the path.
        EXPECT_EQ(client.Execute(wtest::OpenCommand(c.path)), c.ack);
        EXPECT_TRUE(client.Terminate());
        if (c.told) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.told);
            EXPECT_EQ(OpenPaths(), before);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Doc()->GetCurrentPath(), c.path);
            // A new name opens as an empty file: one line of length zero.
            EXPECT_TRUE(Doc()->Current().data.GetLineCount() == 1 && Doc()->Current().data.GetLineLength(0) == 0);
        }
    }
}

TEST_F(Commands, NewWindowAndAssociationToolStartByQuotedFullPaths) {
    // The new window starts this same program, so the module's own path is expected.
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    // The association tool is looked for in the suite's program folder, whose name has a blank.
    const std::wstring tool = dir + L"quembal.exe";
    std::vector<ProcessStartRequest> started;
    bool succeed = true;
    SetProcessStartHandler([&](const ProcessStartRequest& r) {
        started.push_back(r);
        return succeed;
    });
    Run(ID_FILE_NEW_WINDOW);
    Run(ID_TOOL_ASSOCIATE);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].kind, ProcessStartRequest::Process);
    EXPECT_EQ(started[0].application, module);
    // The parameters hold only the quoted program path, the same as the application.
    EXPECT_EQ(started[0].parameters, L"\"" + std::wstring(module) + L"\"");
    EXPECT_EQ(started[1].application, tool);
    EXPECT_EQ(started[1].parameters, L"\"" + tool + L"\"");
    EXPECT_TRUE(boxes.empty());

    // With starts failing, each command reports its own box, in command order.
    succeed = false;
    Run(ID_FILE_NEW_WINDOW);
    Run(ID_TOOL_ASSOCIATE);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"新しいウィンドウの作成に失敗しました");
    EXPECT_EQ(boxes[1].text, L"起動に失敗しました");

    // The association tool is not part of this system: here it is missing,
    // and the real start says so.
    SetProcessStartHandler(nullptr);
    boxes.clear();
    Run(ID_TOOL_ASSOCIATE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"起動に失敗しました");
}

TEST_F(Commands, HelpDocumentsOpenFromTheDocFolderOrAreReportedMissing) {
    const struct {
        UINT id;
        const wchar_t* name;
    } docs[] = {{ID_HELP_REGEX, L"regexp.txt"}, {ID_HELP_SCHEME, L"macro_ref.txt"},
                {ID_HELP_MACRO, L"macro_wendrel.txt"}};
    std::vector<ProcessStartRequest> opened;
    SetProcessStartHandler([&](const ProcessStartRequest& r) {
        opened.push_back(r);
        return true;
    });
    // The documents are looked for in a "doc" folder beside the module.
    const std::wstring docDir = GetModuleDir() + L"doc\\";
    // Deleted first so that all three start missing, whatever an earlier run left.
    for (const auto& d : docs) ::DeleteFileW((docDir + d.name).c_str());
    for (const auto& d : docs) Run(d.id);
    ASSERT_EQ(boxes.size(), 3u);
    for (const Box& b : boxes) {
        EXPECT_EQ(b.text, L"ファイルが見つかりません");
        // Every missing document is reported the same way, under the caption "Error".
        EXPECT_EQ(b.caption, L"Error");
    }
    EXPECT_TRUE(opened.empty());

    ::CreateDirectoryW(docDir.c_str(), nullptr);
    for (const auto& d : docs) wtest::WriteBytes(docDir + d.name, "help");
    for (const auto& d : docs) Run(d.id);
    ASSERT_EQ(opened.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(opened[i].verb, L"open");
        // Each document is opened with the "open" verb by its full path, in command order.
        EXPECT_EQ(opened[i].file, docDir + docs[i].name);
    }
    // Removed again so the next run starts from missing documents.
    for (const auto& d : docs) ::DeleteFileW((docDir + d.name).c_str());
    ::RemoveDirectoryW(docDir.c_str());
}

TEST_F(Commands, MacroFilesAndClipboardTextRunThroughTheMacroHost) {
    // Both macro commands are greyed while no macro host is installed.
    EXPECT_TRUE(MenuState(ID_MACRO_RUN_FILE) & MF_GRAYED);
    EXPECT_TRUE(MenuState(ID_MACRO_RUN_CLIPBOARD) & MF_GRAYED);
    RecordingMacros macros;
    app->Context().macros.Install(&macros);
    EXPECT_FALSE(MenuState(ID_MACRO_RUN_FILE) & MF_GRAYED);

    // The current directory is recorded, to show the file dialog for macros leaves it as it was.
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    FileDialogRequest seen{};
    SetFileDialogHandler([&](FileDialogRequest& r) {
        seen = r;
        r.path = L"C:\\my macros\\edit.scm";
        return true;
    });
    Run(ID_MACRO_RUN_FILE);
    EXPECT_EQ(seen.caption, L"マクロの実行");
    EXPECT_EQ(seen.defaultExt, L"scm");
    // 53 characters: two description and pattern pairs with their NULs.
    EXPECT_EQ(seen.filter, std::wstring(L"Scheme Macro Files (*.scm)\0*.scm\0All Files (*.*)\0*.*\0", 53));
    wchar_t after[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, after);
    EXPECT_STREQ(after, before);

    const std::wstring source = L"(editor-paste-string \"x\")";
    // The clipboard text becomes the macro source run by the next command.
    ASSERT_TRUE(wtest::SetClipboardText(source.c_str(), frame->m_hWnd));
    Run(ID_MACRO_RUN_CLIPBOARD);

    ASSERT_EQ(macros.runs.size(), 2u);
    EXPECT_EQ(macros.runs[0], L"file C:\\my macros\\edit.scm");
    EXPECT_EQ(macros.runs[1], source);

    // Cancel runs nothing.
    SetFileDialogHandler([](FileDialogRequest&) { return false; });
    Run(ID_MACRO_RUN_FILE);
    EXPECT_EQ(macros.runs.size(), 2u);
}

// An icon's picture and outline, as 32-bit pixels.
struct IconBits {
    // Picture size, then colour and mask pixels as 32-bit values.
    int width = 0, height = 0;
    std::vector<uint32_t> colour, mask;
};

// A negative height asks for top-down rows, 32 bits per pixel. The vector is empty when the bitmap
// is null or cannot be read.
std::vector<uint32_t> PixelsOf(HBITMAP bitmap, int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = ::GetDC(nullptr);
    if (!bitmap || !::GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS)) pixels.clear();
    ::ReleaseDC(nullptr, dc);
    return pixels;
}

IconBits BitsOf(HICON icon) {
    IconBits bits;
    ICONINFO info{};
    // GetIconInfo hands back bitmaps that the caller must delete, which is done below.
    if (!::GetIconInfo(icon, &info)) return bits;
    BITMAP mask{};
    ::GetObjectW(info.hbmMask, sizeof mask, &mask);
    bits.width = mask.bmWidth;
    // A monochrome icon keeps its picture under its outline in one bitmap.
    bits.height = info.hbmColor ? mask.bmHeight : mask.bmHeight / 2;
    bits.colour = PixelsOf(info.hbmColor, bits.width, bits.height);
    // The mask is read at its full height, both halves for a monochrome icon.
    bits.mask = PixelsOf(info.hbmMask, mask.bmWidth, mask.bmHeight);
    if (info.hbmColor) ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    return bits;
}

TEST_F(Commands, AboutBoxShowsTheVersionAndOpensItsLink) {
    CAboutDlg about;
    ASSERT_TRUE(about.Create(IDD_ABOUTBOX, frame->m_hWnd));
    // The text shown and VersionLineOf with an empty string agree. A given version is put into the
    // same line.
    EXPECT_EQ(std::wstring(about.GetDlgItemText(IDC_ABOUT_VERSION)), L"wendrel Version 0.1.0.0");
    EXPECT_EQ(CAboutDlg::VersionLineOf(L""), L"wendrel Version 0.1.0.0");
    EXPECT_EQ(CAboutDlg::VersionLineOf(L"2.3.4.5"), L"wendrel Version 2.3.4.5");
    // The program's own icon, also the main window's: the same picture, at
    // the size of a large icon.
    HICON shown = reinterpret_cast<HICON>(::SendMessageW(about.GetDlgItem(IDC_ABOUT_ICON), STM_GETICON, 0, 0));
    ASSERT_NE(shown, nullptr);
    // Loaded at the large-icon size, so both icons are compared at the same size.
    HICON own = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_WENDREL), IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON), 0));
    ASSERT_NE(own, nullptr);
    const IconBits shownBits = BitsOf(shown), ownBits = BitsOf(own);
    ::DestroyIcon(own);
    EXPECT_EQ(shownBits.width, ::GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(shownBits.width, ownBits.width);
    EXPECT_EQ(shownBits.height, ownBits.height);
    EXPECT_FALSE(shownBits.colour.empty());
    EXPECT_TRUE(shownBits.colour == ownBits.colour) << "the box shows another picture";
    EXPECT_TRUE(shownBits.mask == ownBits.mask) << "the box shows another outline";
    // The frame's class icon is not the stock application icon.
    EXPECT_NE(::GetClassLongPtrW(frame->m_hWnd, GCLP_HICON), reinterpret_cast<ULONG_PTR>(::LoadIconW(nullptr, IDI_APPLICATION)));
    std::vector<ProcessStartRequest> opened;
    SetProcessStartHandler([&](const ProcessStartRequest& r) {
        opened.push_back(r);
        return true;
    });
    // STN_CLICKED from the link control. It must start exactly one open of the link's own text.
    about.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ABOUT_LINK, STN_CLICKED),
                      reinterpret_cast<LPARAM>(about.GetDlgItem(IDC_ABOUT_LINK)));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].file, std::wstring(about.GetDlgItemText(IDC_ABOUT_LINK)));
    about.DestroyWindow();
}

// ---- Favourites.

using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

// Writes the count, then a 1-based FILE and FOLDER pair for each row.
void PutBookmarks(CIniProfile& profile, const Rows& rows) {
    profile.WriteInt(u"BOOKMARK", u"BOOKMARK_CNT", static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::u16string n = ToU16(std::to_wstring(i + 1));
        profile.WriteString(u"BOOKMARK", u"BOOKMARK_FILE_" + n, ToU16(rows[i].first));
        profile.WriteString(u"BOOKMARK", u"BOOKMARK_FOLDER_" + n, ToU16(rows[i].second));
    }
}

// Index -1 with a zero state clears the selection of every item. Then each given row is selected.
void SelectRows(HWND list, std::initializer_list<int> rows) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED;
    ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
    item.state = LVIS_SELECTED;
    for (int row : rows) ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Handlers are keyed on the control id, so no control handle is passed.
void Click(CDialog& dialog, int id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// The second and third entries lack a folder or a file and are left out of the list. The rows are
// chosen in the order 2, 0, 1, yet the paths come back in list order, each folder joined to its
// file by a backslash.
TEST_F(Commands, FavouritesSkipIncompleteEntriesAndOpenEveryChosenRowInListOrder) {
    CIniProfile profile;
    PutBookmarks(profile, {{L"a.txt", L"C:\\x"}, {L"", L"C:\\y"}, {L"b.txt", L""}, {L"c.txt", L"C:\\z"},
                           {L"d.txt", L"C:\\w"}});
    CFileBookMarkDlg dialog(profile);
    dialog.m_multiSelect = true;
    ASSERT_TRUE(dialog.Create(IDD_FILE_BOOKMARK, frame->m_hWnd));
    EXPECT_EQ(dialog.Rows(), (Rows{{L"a.txt", L"C:\\x"}, {L"c.txt", L"C:\\z"}, {L"d.txt", L"C:\\w"}}));
    HWND list = dialog.GetDlgItem(IDC_BOOKMARK_LIST);
    EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)));  // nothing chosen yet
    SelectRows(list, {2, 0, 1});
    EXPECT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDOK)));
    // With several rows chosen, delete stays disabled while OK is enabled.
    EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDC_BOOKMARK_DELETE)));
    Click(dialog, IDOK);
    EXPECT_EQ(dialog.m_paths, (std::vector<std::wstring>{L"C:\\x\\a.txt", L"C:\\z\\c.txt", L"C:\\w\\d.txt"}));
    // Nothing changed: the incomplete entries stay where they were.
    EXPECT_EQ(profile.GetInt(u"BOOKMARK", u"BOOKMARK_CNT", 0), 5);
    dialog.DestroyWindow();

    // A count far beyond the entries stops at the first one missing.
    profile.WriteInt(u"BOOKMARK", u"BOOKMARK_CNT", 2000000000);
    CFileBookMarkDlg damaged(profile);
    ASSERT_TRUE(damaged.Create(IDD_FILE_BOOKMARK, frame->m_hWnd));
    EXPECT_EQ(damaged.Rows().size(), 3u);
    damaged.DestroyWindow();
}

TEST_F(Commands, FavouritesAddRemoveAndReorderAndKeepTheListWhenClosed) {
    CIniProfile profile;
    PutBookmarks(profile, {{L"a.txt", L"C:\\x"}, {L"b.txt", L"C:\\y"}});
    std::wstring answer;
    // Each add asks the file dialog; `answer` is changed between clicks to pick the file returned.
    SetFileDialogHandler([&](FileDialogRequest& r) {
        r.path = answer;
        return true;
    });
    {
        CFileBookMarkDlg dialog(profile);
        ASSERT_TRUE(dialog.Create(IDD_FILE_BOOKMARK, frame->m_hWnd));
        HWND list = dialog.GetDlgItem(IDC_BOOKMARK_LIST);
        // The same file in other letter case is the same file.
        answer = L"c:\\Y\\B.TXT";
        Click(dialog, IDC_BOOKMARK_ADD);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"このファイルは既に登録されています");
        EXPECT_EQ(boxes[0].caption, L"Message");
        answer = L"C:\\new\\e.txt";
        Click(dialog, IDC_BOOKMARK_ADD);
        // A new file is split into name and folder and appended at the end.
        EXPECT_EQ(dialog.Rows(), (Rows{{L"a.txt", L"C:\\x"}, {L"b.txt", L"C:\\y"}, {L"e.txt", L"C:\\new"}}));

        SelectRows(list, {0});
        Click(dialog, IDC_BOOKMARK_UP);  // the first row stays
        EXPECT_EQ(dialog.Rows()[0].first, L"a.txt");
        Click(dialog, IDC_BOOKMARK_DOWN);
        EXPECT_EQ(dialog.Rows(), (Rows{{L"b.txt", L"C:\\y"}, {L"a.txt", L"C:\\x"}, {L"e.txt", L"C:\\new"}}));
        // The selection follows the moved row to index 1, so the delete below removes a.txt.
        EXPECT_EQ(::SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
        Click(dialog, IDC_BOOKMARK_DELETE);  // the moved row
        // Cancel still keeps the additions, moves and deletions: the profile then holds two rows,
        // b and e.
        Click(dialog, IDCANCEL);
        dialog.DestroyWindow();
    }
    EXPECT_EQ(profile.GetInt(u"BOOKMARK", u"BOOKMARK_CNT", 0), 2);
    CFileBookMarkDlg again(profile);
    ASSERT_TRUE(again.Create(IDD_FILE_BOOKMARK, frame->m_hWnd));
    EXPECT_EQ(again.Rows(), (Rows{{L"b.txt", L"C:\\y"}, {L"e.txt", L"C:\\new"}}));
    again.DestroyWindow();
}

TEST_F(Commands, FavouritesCommandOpensTheChosenFilesAndAboutShowsItsBox) {
    const std::wstring first = File(L"fav one.txt", "1"), second = File(L"fav two.txt", "2");
    // No trailing backslash, since the dialog joins folder and file with one.
    std::wstring folder = dir.substr(0, dir.size() - 1);
    // The application's own profile, which the favourites command reads.
    PutBookmarks(*app->m_pIniProfile, {{L"fav one.txt", folder}, {L"fav two.txt", folder}});
    std::vector<UINT> shown;
    // Records which dialog appears, chooses both rows in the favourites list and presses OK. The
    // about box gets the same treatment and only needs its OK.
    SetModalDialogHandler([&](const ModalDialogRequest& r) {
        shown.push_back(r.templateId);
        SelectRows(::GetDlgItem(r.dialog, IDC_BOOKMARK_LIST), {0, 1});
        ::SendMessageW(r.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Run(ID_FILE_FAVORITES);
    Run(ID_APP_ABOUT);
    SetModalDialogHandler(nullptr);
    // Both commands showed their dialogs through the modal seam, in command order.
    EXPECT_EQ(shown, (std::vector<UINT>{IDD_FILE_BOOKMARK, IDD_ABOUTBOX}));
    const auto paths = OpenPaths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths[paths.size() - 2], first);
    EXPECT_EQ(paths.back(), second);
}

// The frame owns hidden popups (the search dialogs, the completion lists of
// its files' editors, tooltips), which lie above it: Wine 8 does not make
// such a window topmost by SetWindowPos(HWND_TOPMOST) alone.
TEST_F(Commands, AlwaysOnTopTogglesTheTopmostWindow) {
    // A .cpp file holding "re", so C++ completion at the end of that word has candidates.
    ASSERT_NE(app->OpenDocumentFile(File(L"topmost.cpp", "re").c_str()), nullptr);
    auto* view = dynamic_cast<CPavinView*>(frame->GetActiveView());
    auto* editor = view ? dynamic_cast<CCodeAssistEditCtrl*>(view->CurrentEditor()) : nullptr;
    ASSERT_TRUE(editor);
    const HWND list = editor->AssistWnd().m_hWnd;
    // Reads WS_EX_TOPMOST from the window's extended style.
    auto topmost = [](HWND w) { return (::GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; };
    Run(ID_EDIT_MODE_FIRST + 2);  // C++: register, reinterpret_cast, return
    // The caret is placed after "re", at column 2 of the first line, and shown there.
    editor->GetEditData()->SetCaretPos(0, 2);
    editor->UpdateCaret(1);

    EXPECT_FALSE(topmost(frame->m_hWnd));
    Run(ID_ALWAYS_ON_TOP);
    EXPECT_TRUE(topmost(frame->m_hWnd));
    EXPECT_TRUE(MenuState(ID_ALWAYS_ON_TOP) & MF_CHECKED);
    // The list shows above the window, and closing it leaves the window topmost.
    editor->KeywordComplete(false);
    ASSERT_TRUE(editor->IsAssistShown());
    EXPECT_TRUE(topmost(list));
    editor->HideAssistWnd();
    EXPECT_TRUE(topmost(frame->m_hWnd));
    Run(ID_ALWAYS_ON_TOP);
    EXPECT_FALSE(topmost(frame->m_hWnd));
    EXPECT_FALSE(MenuState(ID_ALWAYS_ON_TOP) & MF_CHECKED);
    // Over a window that is not topmost the list still shows on top, and
    // the window can be made topmost again once it is closed.
    editor->KeywordComplete(false);
    ASSERT_TRUE(editor->IsAssistShown());
    EXPECT_TRUE(topmost(list));
    editor->HideAssistWnd();
    Run(ID_ALWAYS_ON_TOP);
    EXPECT_TRUE(topmost(frame->m_hWnd));
    Run(ID_ALWAYS_ON_TOP);
    EXPECT_FALSE(topmost(frame->m_hWnd));
    // Back to Text for the tests that follow.
    Run(ID_EDIT_MODE_FIRST);
}

// The status bar speaks of the current file: a message of the file before
// goes when another file is opened or chosen, and while the close question
// asks about a file the panes show that file's encoding, not the last one's.
TEST_F(Commands, TheStatusBarFollowsTheCurrentFileAlsoDuringTheCloseQuestion) {
    const std::wstring euc = File(L"status euc.txt", "\xC6\xFC\xCB\xDC\r\n");  // 日本 in EUC-JP
    const std::wstring plain = File(L"status plain.txt", "plain\r\n");
    const std::wstring other = File(L"status other.txt", "other\r\n");
    ASSERT_NE(app->OpenDocumentFile(euc.c_str()), nullptr);
    ASSERT_NE(app->OpenDocumentFile(plain.c_str()), nullptr);
    CStatusBar& bar = frame->m_wndStatusBar;
    // A message set with SetMessageText must give way to this idle text when another file is
    // opened or chosen.
    const std::wstring idle = frame->GetIdleMessage().GetString();
    frame->SetMessageText(L"3件置換しました");
    ASSERT_NE(app->OpenDocumentFile(other.c_str()), nullptr);
    EXPECT_EQ(std::wstring(bar.GetPaneText(0).GetString()), idle) << "after another file was opened";
    frame->SetMessageText(L"3件置換しました");
    ASSERT_TRUE(Doc()->ActivateFileByPath(plain));
    EXPECT_EQ(std::wstring(bar.GetPaneText(0).GetString()), idle) << "after another tab was chosen";

    // Both modified, the plain file current: closing all asks about it
    // first (no: it goes) and later about the EUC-JP file (cancel); files
    // other tests left modified go unsaved.
    for (const std::wstring& path : {euc, plain}) {
        ASSERT_TRUE(Doc()->ActivateFileByPath(path));
        // Each file gets a change, and UpdateTitle refreshes what shows it as modified.
        Doc()->Current().data.InsertText(u"+", 1);
        Doc()->UpdateTitle();
    }
    // The index of the pane that shows the encoding and line end.
    const int format = bar.CommandToIndex(ID_INDICATOR_FORMAT);
    struct Asked {
        std::wstring question, pane, current;
    };
    std::vector<Asked> asked;
    SetModalDialogHandler([&](const ModalDialogRequest& r) {
        wchar_t text[1024] = {};
        ::GetDlgItemTextW(r.dialog, IDC_QUERY_CLOSE_TEXT, text, 1024);
        const CDocFile& file = Doc()->Current();
        // For each question the test records the question text, the pane's text and what the
        // current file's format would show. The two texts must be equal.
        asked.push_back({text, bar.GetPaneText(format).GetString(), ToWide(FormatStatusText(file.kanjiCode, file.lineEnd))});
        // The EUC-JP question is answered with cancel, which ends the close-all. Every other
        // question gets No, so those files close unsaved.
        const bool last = std::wstring(text).find(L"status euc.txt") != std::wstring::npos;
        ::SendMessageW(::GetDlgItem(r.dialog, last ? IDCANCEL : IDNO), BM_CLICK, 0, 0);
    });
    Run(ID_FILE_CLOSE_ALL);
    SetModalDialogHandler(nullptr);
    ASSERT_GE(asked.size(), 2u);
    EXPECT_NE(asked.front().question.find(L"status plain.txt"), std::wstring::npos) << asked.front().question;
    EXPECT_NE(asked.back().question.find(L"status euc.txt"), std::wstring::npos) << asked.back().question;
    // The two questions saw different formats, so the row-by-row equality is a real check.
    EXPECT_NE(asked.front().current, asked.back().current);
    for (const Asked& a : asked) EXPECT_EQ(a.pane, a.current) << a.question;
    // Undoes the '+' in the file still open and refreshes its title.
    Doc()->Current().data.Undo();
    Doc()->UpdateTitle();
}

// 次のウィンドウ and 前のウィンドウ follow one rule: both grey with one
// file, both enabled with two.
TEST_F(Commands, TheWindowMenuEnablesNextAndPreviousAlike) {
    // Every save question is answered with save-none, so all files close unsaved and the test
    // starts with none.
    SetModalDialogHandler([](const ModalDialogRequest& r) {
        ::SendMessageW(::GetDlgItem(r.dialog, IDC_QUERY_SAVE_NONE), BM_CLICK, 0, 0);
    });
    Run(ID_FILE_CLOSE_ALL);
    SetModalDialogHandler(nullptr);
    ASSERT_TRUE(OpenPaths().empty());
    ASSERT_NE(app->OpenDocumentFile(File(L"window one.txt", "1").c_str()), nullptr);
    HMENU popup = nullptr;
    HMENU bar = frame->GetMenu();
    // GetMenuState gives -1 for a command the popup lacks, so this finds the popup that holds
    // ID_WINDOW_NEXT.
    for (int i = 0; i < ::GetMenuItemCount(bar) && !popup; ++i)
        if (HMENU sub = ::GetSubMenu(bar, i); sub && ::GetMenuState(sub, ID_WINDOW_NEXT, MF_BYCOMMAND) != UINT(-1))
            popup = sub;
    ASSERT_NE(popup, nullptr);
    // WM_INITMENUPOPUP is sent again at each call, so the state read back reflects the files open
    // at that moment.
    auto grey = [&](UINT id) {
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
        return (::GetMenuState(popup, id, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    EXPECT_TRUE(grey(ID_WINDOW_NEXT));
    EXPECT_TRUE(grey(ID_WINDOW_PREV));
    ASSERT_NE(app->OpenDocumentFile(File(L"window two.txt", "2").c_str()), nullptr);
    EXPECT_FALSE(grey(ID_WINDOW_NEXT));
    EXPECT_FALSE(grey(ID_WINDOW_PREV));
}

}  // namespace
