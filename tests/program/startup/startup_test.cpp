// The editor's start-up and shutdown through its application object: the
// steps in their order, the settings files made on a first start, the named
// file shown in the view with the editor's own window text, the placement
// and ZOOMED taken up, and what only exit writes; a damaged edit-mode list
// and saved sizes that leave no room for text never keep the file from
// showing.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/pavin_doc.h"
#include "app/resource.h"
#include "program/pavin_app.h"
#include "editctrl/edit_ctrl.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "tests/framework/window_test_support.h"
#include "tests/support/editor_program.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "util/pathutil.h"
#include "view/pavin_view.h"

namespace {

TEST(Startup, RunsItsStepsInOrderShowsTheFileAndSavesAtExit) {
    const std::wstring dir = wtest::MakeProgramFolder(L"wendrel_startup_");
    const std::wstring file = dir + L"memo.txt";
    wtest::WriteBytes(file, "first line\r\nsecond");
    // A saved placement, maximised.
    const char16_t ini[] = u"\uFEFF[WINDOW]\nZOOMED=1\n[TEXT_EDITOR]\nLINE_MODE=0\n";
    wtest::WriteBytes(dir + L"wendrel.ini", ini, sizeof(ini) - 2);

    CPavinApp app;
    const std::wstring commandLine = L"\"" + file + L"\"";
    ASSERT_TRUE(wtest::StartEditor(app, dir, commandLine.c_str()));
    const std::vector<std::string> expected = {"ole",      "macro", "settings files", "edit modes",   "settings",
                                               "fonts",    "template",       "command line", "main window"};
    EXPECT_EQ(app.startupLog, expected);
    EXPECT_NE(::GetFileAttributesW((dir + L"wendrel_local.ini").c_str()), INVALID_FILE_ATTRIBUTES);

    const wtest::EditorWindows windows = wtest::WindowsOf(app);
    CMainFrame* frame = windows.frame;
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(::IsZoomed(frame->m_hWnd));
    // The document shows the path in its long form (this test program has
    // no string table, so no program title follows it).
    const std::wstring title = frame->GetWindowText().str();
    const std::wstring ending = L"\\memo.txt";
    EXPECT_TRUE(title.size() > ending.size() && title.compare(title.size() - ending.size(), ending.size(), ending) == 0)
        << std::string(title.begin(), title.end());
    EXPECT_GT(frame->GetAccelTable().GetCount(), 0);
    CPavinView* view = windows.view;
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetWindowText(), CString(L"WENDREL_VIEW_WINDOWNAME"));
    CEditCtrl* editor = windows.editor;
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->GetStyle() & WS_VISIBLE);
    ASSERT_EQ(editor->GetEditData()->GetLineCount(), 2);
    EXPECT_EQ(std::u16string(editor->GetEditData()->GetLineText(0)), u"first line");

    // The editor fills the view below the file's tab.
    const CRect viewRect = view->GetClientRect();
    const CRect editorRect = editor->GetWindowRect();
    EXPECT_GT(view->Tabs().StripHeight(), 0);
    EXPECT_EQ(view->Tabs().Strip().GetItemText(0), L"memo.txt");
    EXPECT_EQ(editorRect.Width(), viewRect.Width());
    EXPECT_EQ(editorRect.Height(), viewRect.Height() - view->Tabs().StripHeight());

    frame->DestroyWindow();
    app.ExitInstance();
    const std::string saved = wtest::AsciiOfUtf16(wtest::ReadBytes(dir + L"wendrel.ini"));
    for (const char* key : {"LINE_MODE=", "EDIT_MODE=", "KB_MACRO_DIR=", "ZOOMED=1", "WIDTH="})
        EXPECT_NE(saved.find(key), std::string::npos) << key;
}

// Starts an editor on a program folder of its own holding memo.txt, after
// prepare filled the folder; the message boxes of the start are recorded.
struct StartedEditor {
    CPavinApp app;
    std::wstring dir, commandLine;
    std::vector<std::wstring> boxes;
    bool started = false;

    // file: the one file named on the command line, written there; empty
    // starts untitled.
    StartedEditor(const wchar_t* name, const std::function<void(const std::wstring& dir)>& prepare,
                  const std::wstring& file = L"memo.txt") {
        dir = wtest::MakeProgramFolder(name);
        if (!file.empty()) {
            wtest::WriteBytes(dir + file, "first line\r\nsecond");
            commandLine = wtest::QuotedPath(dir + file);
        }
        prepare(dir);
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            EXPECT_EQ(r.caption, L"Error");
            return IDOK;
        });
        started = wtest::StartEditor(app, dir, commandLine.c_str());
        SetMessageBoxHandler(nullptr);
    }
    ~StartedEditor() {
        if (app.m_pMainWnd) app.m_pMainWnd->DestroyWindow();
        app.ExitInstance();
    }
};

void WriteIni(const std::wstring& dir, const std::u16string& body) {
    const std::u16string text = u"\uFEFF" + body;
    wtest::WriteBytes(dir + L"wendrel.ini", text.data(), text.size() * 2);
}

// Twenty lines where the list allows fifteen: the list cannot be read.
void DamageModeList(const std::wstring& dir) {
    std::string junk;
    for (int i = 0; i < 20; ++i) junk += "junk line " + std::to_string(i) + "\r\n";
    wtest::WriteBytes(dir + L"data\\languages_default.txt", junk);
}

TEST(Startup, ADamagedModeListIsToldByNameAndTheBuiltinModesOpenTheFile) {
    std::wstring list;
    StartedEditor e(L"wendrel_startup_modes_", [&](const std::wstring& dir) {
        list = dir + L"data\\languages_default.txt";
        DamageModeList(dir);
    });
    ASSERT_TRUE(e.started);
    ASSERT_EQ(e.boxes.size(), 1u);
    EXPECT_EQ(e.boxes[0], L"設定可能な編集モードの最大数を超えています(" + ToWide(PathForMessage(ToU16(list))) +
                              L")\n組み込みの編集モードで起動します。");
    const CEditModeTable* modes = e.app.Context().editModeTable;
    ASSERT_NE(modes, nullptr);
    ASSERT_EQ(modes->Count(), 6);
    EXPECT_EQ(ToWide(modes->Entry(2).name), L"C++");
    const wtest::EditorWindows windows = wtest::WindowsOf(e.app);
    ASSERT_NE(windows.editor, nullptr);
    ASSERT_EQ(windows.editor->GetEditData()->GetLineCount(), 2);
    EXPECT_EQ(std::u16string(windows.editor->GetEditData()->GetLineText(0)), u"first line");
}

// What exit leaves in wendrel.ini under [APPLICATION] EDIT_MODE; "" when nothing.
std::string StoredEditMode(const std::wstring& dir) {
    const std::string saved = wtest::AsciiOfUtf16(wtest::ReadBytes(dir + L"wendrel.ini"));
    const std::size_t at = saved.find("EDIT_MODE=");
    if (at == std::string::npos) return "";
    const std::size_t from = at + 10;
    return saved.substr(from, saved.find_first_of("\r\n", from) - from);
}

TEST(Startup, ExitWritesTheEditModeThatWasCurrentWhenItBegan) {
    struct Case {
        const char* name;
        const wchar_t* file;  // named on the command line; empty: untitled
        const char16_t* ini;
        bool damageList;
        int chosen;  // a mode the user picks during the run, or -1
        int current;  // the mode current when exit begins
        const char* written;
    } cases[] = {
        {"untitled", L"", u"[APPLICATION]\nEDIT_MODE=3\n", false, -1, 3, "3"},
        {"a file open in its own mode", L"memo.cpp", u"[APPLICATION]\nEDIT_MODE=3\n", false, -1, 2, "2"},
        {"a mode chosen during the run", L"", u"[APPLICATION]\nEDIT_MODE=3\n", false, 4, 4, "4"},
        // The built-in modes stand in for a list that cannot be read: the
        // user's mode 7 they lack is kept.
        {"a damaged mode list", L"", u"[APPLICATION]\nEDIT_MODE=7\n", true, -1, 0, "7"},
        {"beyond a list that was read", L"", u"[APPLICATION]\nEDIT_MODE=7\n", false, -1, 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring dir;
        {
            StartedEditor e(L"wendrel_startup_exit_mode_", [&](const std::wstring& d) {
                WriteIni(d, c.ini);
                if (c.damageList) DamageModeList(d);
            }, c.file);
            dir = e.dir;
            ASSERT_TRUE(e.started);
            EXPECT_EQ(e.boxes.size(), c.damageList ? 1u : 0u);
            const wtest::EditorWindows windows = wtest::WindowsOf(e.app);
            ASSERT_NE(windows.frame, nullptr);
            if (c.chosen >= 0) windows.frame->RouteCmdMsg(ID_EDIT_MODE_FIRST + static_cast<UINT>(c.chosen), nullptr);
            EXPECT_EQ(e.app.Context().settings.editMode, c.current);
            // ファイル > 終了: the frame closes every file on its way out.
            windows.frame->RouteCmdMsg(ID_APP_EXIT, nullptr);
            EXPECT_TRUE(wtest::WaitUntil([&] { return e.app.m_pMainWnd == nullptr; }));
        }
        EXPECT_EQ(StoredEditMode(dir), c.written);
    }
}

TEST(Startup, SavedSizesThatLeaveNoRoomStillShowLinesOfText) {
    struct Case {
        const char* name;
        const char* file;  // of the picture
        const char16_t* window;
    } cases[] = {
        {"one pixel", "one_pixel", u"[WINDOW]\nLEFT=10\nTOP=10\nWIDTH=1\nHEIGHT=1\n"},
        {"sums past the numbers", "past_the_numbers",
         u"[WINDOW]\nLEFT=2147483647\nTOP=2147483647\nWIDTH=2147483647\nHEIGHT=2147483647\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartedEditor e(L"wendrel_startup_sizes_", [&](const std::wstring& dir) { WriteIni(dir, c.window); });
        ASSERT_TRUE(e.started);
        EXPECT_TRUE(e.boxes.empty());
        const wtest::EditorWindows windows = wtest::WindowsOf(e.app);
        ASSERT_NE(windows.editor, nullptr);
        EXPECT_FALSE(::IsZoomed(windows.frame->m_hWnd));
        // Whole rows of text (the last row counted may show in part).
        EXPECT_GE(windows.editor->GetVisibleRows() - 1, CMainFrame::kMinTextLines);
        wtest::Pump(200);
        wtest::WriteBmp((std::string(TEST_OUTPUT_DIR "/startup_small_") + c.file + ".bmp").c_str(),
                        wtest::CaptureWindow(windows.frame->m_hWnd));
    }
}

}  // namespace
