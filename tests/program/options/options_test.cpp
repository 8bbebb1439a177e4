// The options sheet and the file-format dialog on the running editor: the
// sheet answered through the modal-dialog seam inside its real modal loop
// (each page's controls, the preview, OK reaching the settings file and
// every open editor, Cancel changing nothing, checks when a page is left),
// and the file format chosen for a file reaching its saved bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/app_resource.h"
#include "app/main_frame.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "program/pavin_app.h"
#include "app/resource.h"
#include "editctrl/edit_ctrl.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "tests/framework/window_test_support.h"
#include "tests/support/editor_program.h"
#include "tests/support/test_files.h"
#include "textengine/kanjicode.h"
#include "view/option_sheet.h"
#include "view/options_resource.h"

namespace {

// The bit of an editor's style word that the tests read for row numbers; each test ties it to the
// state of check 2045 on the editor page.
constexpr DWORD kRowNumberBit = 0x20;

// What the window shows, as it paints itself into a bitmap.
std::vector<uint32_t> Picture(CEditCtrl& editor) {
    const CRect rc = editor.GetClientRect();
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The height is negative, so the section is top-down: pixel (x, y) sits at index y × Width +
    // x, and a 100 × 20 client gives 2000 pixels.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.Width(), -rc.Height(), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // The editor paints into the memory DC that holds the section, so the picture is read from the
    // bits and not from the screen.
    editor.PaintTo(dc);
    ::GdiFlush();
    // The GdiFlush above lets batched GDI drawing reach the bits before they are copied; without
    // it the copy could miss part of the paint.
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + rc.Width() * rc.Height());
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    // The pixels were copied out, so the vector stays valid after the section is deleted.
    return pixels;
}

// One editor serves the whole suite: dir, app and frame are static and set once, while boxes and
// boxAnswer start anew for each test.
class Options : public ::testing::Test {
protected:
    // The editor starts in a fresh folder and shows without taking activation; the two files each
    // hold a tab-indented line, so the tab stop changes what their editors measure.
    static void SetUpTestSuite() {
        dir = wtest::MakeProgramFolder(L"wendrel options ");
        app = new CPavinApp;
        app->m_nCmdShow = SW_SHOWNOACTIVATE;
        ASSERT_TRUE(wtest::StartEditor(*app, dir, L""));
        frame = wtest::WindowsOf(*app).frame;
        ASSERT_NE(frame, nullptr);
        // Two files, so that "every open editor" means more than one.
        for (const wchar_t* name : {L"one.txt", L"two.txt"}) {
            wtest::WriteBytes(dir + name, "text\r\n\tindented\r\n");
            ASSERT_NE(app->OpenDocumentFile((dir + name).c_str()), nullptr);
        }
    }

    // OK in one test leaves openKanjiCode at EUC; resetting it to Detect keeps files opened later
    // read by detection. Each message box is recorded and answered with boxAnswer, so a test sees
    // what was asked and picks the reply.
    void SetUp() override {
        ASSERT_NE(frame, nullptr);
        app->Context().openKanjiCode = KanjiCode::Detect;
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return boxAnswer;
        });
    }
    // Every seam is cleared, so a handler that holds a finished test's locals by reference is
    // never called later.
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        SetModalDialogHandler(nullptr);
        SetColorDialogHandler(nullptr);
        SetFolderDialogHandler(nullptr);
        SetFileDialogHandler(nullptr);
    }

    // The frame's active document; dynamic_cast gives null if it isn't a CPavinDoc.
    static CPavinDoc* Doc() { return dynamic_cast<CPavinDoc*>(frame->GetActiveDocument()); }
    // Sends the command id straight through the frame's command routing, with no menu involved.
    static void Run(UINT id) { frame->RouteCmdMsg(id, nullptr); }
    static std::string Ini() { return wtest::ReadBytes(dir + L"wendrel.ini"); }
    // Only records with an id above zero are taken as files with an editor, and each is cast to
    // CDocFile on that basis.
    static std::vector<CEditCtrl*> Editors() {
        std::vector<CEditCtrl*> editors;
        for (const auto& r : Doc()->Files().Records())
            if (r->id > 0) editors.push_back(&static_cast<CDocFile*>(r.get())->editor);
        return editors;
    }

    // Runs the options command; inside its modal loop the sheet goes to
    // drive, which ends it.
    void RunOptions(const std::function<void(COptionSheet&)>& drive) {
        // Counts the handler's calls: exactly one means the command opened one modal dialog. drive
        // must end the sheet with a button, or the modal loop goes on.
        int answered = 0;
        SetModalDialogHandler([&](const ModalDialogRequest& r) {
            ++answered;
            COptionSheet* sheet = WndCast<COptionSheet>(r.dialog);
            ASSERT_NE(sheet, nullptr);
            drive(*sheet);
        });
        Run(ID_TOOL_OPTION);
        SetModalDialogHandler(nullptr);
        EXPECT_EQ(answered, 1);
        // A modal loop disables its owner; after it the frame must be enabled again.
        EXPECT_EQ(::IsWindowEnabled(frame->m_hWnd), TRUE);
    }

    // Builds WM_COMMAND as a control notifying its parent does: id and code in wParam, the
    // control's window in lParam.
    static void Command(HWND page, int id, WORD code) {
        ::SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(::GetDlgItem(page, id)));
    }
    // BM_SETCHECK alone sends no notification, so BN_CLICKED follows to let the page react to the
    // new state.
    static void SetCheck(HWND page, int id, bool on) {
        ::SendMessageW(::GetDlgItem(page, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        Command(page, id, BN_CLICKED);
    }
    // An indeterminate check counts as unchecked.
    static bool Checked(HWND page, int id) {
        return ::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // SetWindowText sends the field's EN_CHANGE as typing does.
    static void Type(HWND page, int id, const wchar_t* text) { ::SetWindowTextW(::GetDlgItem(page, id), text); }
    // Reads at most MAX_PATH − 1 characters; longer text comes back cut.
    static std::wstring Text(HWND page, int id) {
        wchar_t text[MAX_PATH] = {};
        ::GetWindowTextW(::GetDlgItem(page, id), text, MAX_PATH);
        return text;
    }
    // Selects the item whose item data equals data; when several match the last one stays
    // selected, and when none does the selection is left as it was.
    static void SelectData(HWND page, int id, LPARAM data) {
        HWND combo = ::GetDlgItem(page, id);
        const int n = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            if (::SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data)
                ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    // A property-sheet page gets its window when it is first shown, so the page is activated
    // before its handle is read.
    static HWND ShowPage(COptionSheet& sheet, int index) {
        sheet.SetActivePage(index);
        return sheet.GetPage(index)->m_hWnd;
    }

    static inline std::wstring dir;
    static inline CPavinApp* app = nullptr;
    static inline CMainFrame* frame = nullptr;
    std::vector<std::wstring> boxes;
    int boxAnswer = IDOK;
};

TEST_F(Options, TheSheetShowsFourPagesInOrderAndThePreviewFollowsTheEditorPage) {
    RunOptions([&](COptionSheet& sheet) {
        EXPECT_EQ(sheet.GetWindowText(), CString(L"オプション"));
        // The sheet hands back its tab control, whose items are the page titles.
        HWND tabs = reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETTABCONTROL));
        ASSERT_EQ(TabCtrl_GetItemCount(tabs), 4);
        const wchar_t* titles[] = {L"エディタ", L"編集", L"設定", L"設定(2)"};
        for (int i = 0; i < 4; ++i) {
            wchar_t text[32] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = 32;
            TabCtrl_GetItem(tabs, i, &item);
            EXPECT_EQ(std::wstring(text), titles[i]);
        }
        // Control 0x3021 of the sheet must be absent or hidden.
        EXPECT_EQ(::GetDlgItem(sheet.m_hWnd, 0x3021) && ::IsWindowVisible(::GetDlgItem(sheet.m_hWnd, 0x3021)),
                  false);

        HWND page = sheet.m_editorPage.m_hWnd;
        CEditCtrl& preview = sheet.m_editorPage.Preview();
        ASSERT_TRUE(preview.IsWindow());
        // The preview holds its own sample text of four lines, not any open file.
        EXPECT_EQ(preview.GetEditData()->GetLineCount(), 4);
        // The search colour shows on "body" from the start.
        EXPECT_TRUE(preview.IsSearchHighlightOn());
        const std::vector<uint32_t> shown = Picture(preview);
        // The check is flipped twice; each flip must move the style bit with it and change the
        // picture, the second compared with the first flip's picture.
        SetCheck(page, 2045, !Checked(page, 2045));
        EXPECT_EQ((preview.GetStyleWord() & kRowNumberBit) != 0, Checked(page, 2045));
        const std::vector<uint32_t> toggled = Picture(preview);
        EXPECT_NE(toggled, shown);
        SetCheck(page, 2045, !Checked(page, 2045));
        EXPECT_EQ((preview.GetStyleWord() & kRowNumberBit) != 0, Checked(page, 2045));
        EXPECT_NE(Picture(preview), toggled);
        // A colour chosen shows in the preview at once.
        SetColorDialogHandler([](ColorDialogRequest& r) {
            r.color = RGB(255, 255, 0);
            return true;
        });
        Command(page, IDC_COLOR_BG, BN_CLICKED);
        const std::vector<uint32_t> yellow = Picture(preview);
        // A 32-bit BI_RGB pixel read as uint32 is 0x00RRGGBB, so RGB(255, 255, 0) shows as
        // 0xFFFF00.
        EXPECT_NE(std::count(yellow.begin(), yellow.end(), 0xFFFF00u), 0);
        // The preview shows numbers clamped as it can show them.
        Type(page, 2016, L"500");
        EXPECT_EQ(sheet.m_editorPage.PreviewData().GetDispData().widths.TabSize(), 200);
        Type(page, 2016, L"8");
        EXPECT_EQ(sheet.m_editorPage.PreviewData().GetDispData().widths.TabSize(), 8);
        const int rowHeight = preview.GetRowHeight();
        // Typing 6 into 2051 makes a row 6 pixels taller than before.
        Type(page, 2051, L"6");
        EXPECT_EQ(preview.GetRowHeight(), rowHeight + 6);
        // Cancel ends the modal loop, so RunOptions returns.
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_TRUE(boxes.empty());
}

// In the Japanese locale the pages' font is wider than the one the system
// sizes a sheet in: the sheet must still hold every control of every page,
// as each page is shown by its tab, and a group box every control that
// reaches into it, clear of its frame.
BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
    // EnumChildWindows calls this for every descendant, grandchildren included; returning TRUE
    // keeps it going.
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// Sixteen characters hold "Button"; a longer class name is cut and then doesn't match.
bool IsGroupBox(HWND window) {
    wchar_t kind[16] = {};
    ::GetClassNameW(window, kind, 16);
    // The type bits of the style pick out a group box among the kinds of button.
    return _wcsicmp(kind, L"Button") == 0 && (::GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

// The pixels a control keeps from its group box's frame (a little more than
// the frame's own two lines).
constexpr int kGroupMargin = 4;

// The caption is drawn in the group box's own font, so its height is measured with that font
// selected.
int CaptionHeight(HWND group) {
    HDC dc = ::GetDC(group);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(group, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(group, dc);
    return tm.tmHeight;
}

TEST_F(Options, EveryControlOfEveryPageLiesInsideTheSheet) {
    RunOptions([&](COptionSheet& sheet) {
        HWND tabs = reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETTABCONTROL));
        // The client rectangle is mapped to the screen, since GetWindowRect gives screen
        // coordinates for the pages and controls it is compared with.
        RECT client{};
        ::GetClientRect(sheet.m_hWnd, &client);
        ::MapWindowPoints(sheet.m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
        const auto inside = [](const RECT& inner, const RECT& outer) {
            return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
                   inner.bottom <= outer.bottom;
        };
        for (int i = 0; i < sheet.GetPageCount(); ++i) {
            ::SendMessageW(tabs, TCM_SETCURFOCUS, static_cast<WPARAM>(i), 0);
            HWND page = sheet.GetPage(i)->m_hWnd;
            ASSERT_TRUE(page && ::IsWindowVisible(page)) << "page " << i;
            RECT pageRect{};
            ::GetWindowRect(page, &pageRect);
            EXPECT_TRUE(inside(pageRect, client)) << "page " << i;
            std::vector<HWND> children;
            ::EnumChildWindows(page, CollectChild, reinterpret_cast<LPARAM>(&children));
            EXPECT_GT(children.size(), 5u);
            for (HWND child : children) {
                // Hidden controls are skipped; the sheet need not make room for them.
                if (!::IsWindowVisible(child)) continue;
                RECT rc{};
                ::GetWindowRect(child, &rc);
                EXPECT_TRUE(inside(rc, pageRect) && inside(rc, client))
                    << "page " << i << " control " << ::GetDlgCtrlID(child) << " at " << rc.left << "," << rc.top
                    << "-" << rc.right << "," << rc.bottom << " outside " << pageRect.right << "," << pageRect.bottom;
            }
            for (HWND group : children) {
                if (!IsGroupBox(group) || !::IsWindowVisible(group)) continue;
                RECT frame{};
                ::GetWindowRect(group, &frame);
                // Below the caption, which sits on the frame's top line.
                RECT room = frame;
                ::InflateRect(&room, -kGroupMargin, -kGroupMargin);
                // The room is the frame shrunk by kGroupMargin on each side, then its top set
                // below the caption: a frame whose top is 100 with a 15-pixel caption gives
                // room.top 115.
                room.top = frame.top + CaptionHeight(group);
                for (HWND child : children) {
                    if (child == group || !::IsWindowVisible(child)) continue;
                    RECT rc{}, overlap{};
                    ::GetWindowRect(child, &rc);
                    // Only controls that overlap the frame belong to it; those wholly outside are
                    // some other group's.
                    if (!::IntersectRect(&overlap, &rc, &frame)) continue;
                    char text[64] = {};
                    ::GetWindowTextA(child, text, 64);  // Shift_JIS in the Japanese locale
                    EXPECT_TRUE(inside(rc, room))
                        << "page " << i << ": control " << ::GetDlgCtrlID(child) << " \"" << text << "\" at " << rc.left - frame.left << "," << rc.top - frame.top << "-"
                        << rc.right - frame.left << "," << rc.bottom - frame.top << " of its group box, "
                        << frame.right - frame.left << " x " << frame.bottom - frame.top;
                }
            }
            // Each page is redrawn and captured to a bitmap in TEST_OUTPUT_DIR, so its layout can
            // be looked at after the run.
            char name[64];
            std::snprintf(name, sizeof name, "%s/options_page%d.bmp", TEST_OUTPUT_DIR, i);
            ::RedrawWindow(sheet.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            wtest::WriteBmp(name, wtest::CaptureWindow(sheet.m_hWnd));
        }
        // The sheet's own OK and Cancel buttons must lie inside the client area as well.
        for (int id : {IDOK, IDCANCEL}) {
            RECT rc{};
            ::GetWindowRect(::GetDlgItem(sheet.m_hWnd, id), &rc);
            EXPECT_TRUE(inside(rc, client)) << "button " << id;
        }
        sheet.PressButton(PSBTN_CANCEL);
    });
}

TEST_F(Options, OkStoresEveryPageSavesTheFileAndReachesEveryOpenEditor) {
    // The settings are copied here and put back at the end, so later tests start from the same
    // values.
    const CAppSettings before = app->Context().settings;
    // The check is set to the opposite of what the settings hold, so OK has a change to store.
    const bool rowNumbers = app->Context().settings.showRowNum != 0;
    RunOptions([&](COptionSheet& sheet) {
        HWND page = sheet.m_editorPage.m_hWnd;
        SetCheck(page, 2045, !rowNumbers);
        Type(page, 2016, L"8");
        SetColorDialogHandler([](ColorDialogRequest& r) {
            r.color = RGB(1, 2, 3);
            return true;
        });
        Command(page, IDC_COLOR_BG, BN_CLICKED);
        // The colour chosen lands at index 3 of the preview's display colours.
        EXPECT_EQ(sheet.m_editorPage.Preview().Disp().GetColor(3), RGB(1, 2, 3));

        page = ShowPage(sheet, 1);
        ::SendMessageW(::GetDlgItem(page, IDC_INDENT_MODE), CB_SETCURSEL, 1, 0);
        SetCheck(page, IDC_DRAG_DROP_EDIT, true);
        Type(page, 1213, L"250");

        page = ShowPage(sheet, 2);
        Type(page, IDC_BROWSER_FIREFOX, L"C:\\fx\\firefox.exe");
        // Combo items are chosen by their item data, the stored code number, not by their place in
        // the list.
        SelectData(page, IDC_DEFAULT_KANJI_CODE, KanjiCodeNumber(KanjiCode::UTF8));
        SelectData(page, IDC_DEFAULT_LINE_TYPE, 2);
        SelectData(page, IDC_FILE_OPEN_KANJI_CODE, KanjiCodeNumber(KanjiCode::EUC));
        ::SendMessageW(::GetDlgItem(page, IDC_DEFAULT_EDIT_MODE), CB_SETCURSEL, 0, 0);  // "前回起動時の設定"

        page = ShowPage(sheet, 3);
        // The test expects maxMru at 16 after 20 is typed into 2015, and the settings file to say
        // MAX_MRU=16.
        SetCheck(page, 2065, true);  // tabs on several rows
        Type(page, 2015, L"20");
        sheet.PressButton(PSBTN_OK);
    });
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(app->Context().settings.showRowNum, rowNumbers ? 0 : 1);
    EXPECT_EQ(app->Context().settings.tabStop, 8);
    EXPECT_EQ(app->Context().settings.bgColor, RGB(1, 2, 3));
    EXPECT_EQ(app->Context().settings.indentMode, 1);
    EXPECT_EQ(app->Context().settings.dragDropEdit, 1);
    EXPECT_EQ(app->Context().settings.bracketsBlinkTime, 250);
    EXPECT_TRUE(app->Context().settings.browserFirefox == u"C:\\fx\\firefox.exe");
    EXPECT_EQ(app->Context().settings.defaultKanjiCode, KanjiCodeNumber(KanjiCode::UTF8));
    EXPECT_EQ(app->Context().settings.defaultLineType, 2);
    EXPECT_EQ(app->Context().settings.fileOpenKanjiCode, KanjiCodeNumber(KanjiCode::EUC));
    // The encoding chosen for opening files also becomes the one used for the next open.
    EXPECT_EQ(app->Context().openKanjiCode, KanjiCode::EUC);
    // Index 0 of the edit-mode list is stored as "NONE".
    EXPECT_TRUE(app->Context().settings.defaultEditModeStr == u"NONE");
    EXPECT_EQ(app->Context().settings.tabMultiRow, 1);
    EXPECT_EQ(app->Context().settings.maxMru, 16);
    // What the sheet doesn't show is kept.
    EXPECT_EQ(app->Context().settings.lineMode, before.lineMode);
    EXPECT_TRUE(app->Context().settings.fontFaceName == before.fontFaceName);

    // The settings file is read as UTF-16 and narrowed to ASCII before searching it.
    const std::string ini = wtest::AsciiOfUtf16(Ini());
    EXPECT_NE(ini.find(rowNumbers ? "SHOW_ROW_NUM=0" : "SHOW_ROW_NUM=1"), std::string::npos);
    EXPECT_NE(ini.find("TABSTOP=8"), std::string::npos);
    EXPECT_NE(ini.find("MAX_MRU=16"), std::string::npos);
    // Two editors at least, so the settings must reach more than the shown one.
    ASSERT_GE(Editors().size(), 2u);
    for (CEditCtrl* editor : Editors()) {
        EXPECT_EQ((editor->GetStyleWord() & kRowNumberBit) != 0, !rowNumbers);
        EXPECT_EQ(editor->Disp().GetColor(3), RGB(1, 2, 3));
        EXPECT_EQ(editor->GetEditData()->GetDispData().widths.TabSize(), 8);
    }
    // Only the settings in memory are put back; the settings file keeps the values OK wrote.
    app->Context().settings = before;
}

// Settings, the settings file's bytes and every editor's style word are taken before the sheet,
// and must match after Cancel, even with both defaults buttons pressed.
TEST_F(Options, CancelChangesNoSettingNoFileAndNoEditor) {
    const CAppSettings before = app->Context().settings;
    const std::string ini = Ini();
    std::vector<DWORD> styles;
    for (CEditCtrl* editor : Editors()) styles.push_back(editor->GetStyleWord());
    RunOptions([&](COptionSheet& sheet) {
        HWND page = sheet.m_editorPage.m_hWnd;
        SetCheck(page, 2045, !Checked(page, 2045));
        Type(page, 2016, L"12");
        Command(page, IDC_DEFAULT_COLORS, BN_CLICKED);
        page = ShowPage(sheet, 3);
        SetCheck(page, 2065, !Checked(page, 2065));
        Command(page, IDC_DEFAULT_COLORS, BN_CLICKED);
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(app->Context().settings, before);
    EXPECT_EQ(Ini(), ini);
    std::vector<DWORD> after;
    for (CEditCtrl* editor : Editors()) after.push_back(editor->GetStyleWord());
    EXPECT_EQ(after, styles);
}

TEST_F(Options, NumbersAreCheckedWhenThePageIsLeftNotWhileTyping) {
    const CAppSettings before = app->Context().settings;
    RunOptions([&](COptionSheet& sheet) {
        HWND page = sheet.m_editorPage.m_hWnd;
        // Clearing a field to type anew raises nothing.
        for (const wchar_t* typing : {L"", L"-", L"x", L"0"}) Type(page, 2016, typing);
        EXPECT_TRUE(boxes.empty());
        struct Case {
            int id;
            const wchar_t* typed;
            const wchar_t* box;
        } refused[] = {
            {2016, L"0", L"1 から 200 までの整数を入力してください。"},
            {2016, L"abc", L"整数を入力してください。"},
            {2051, L"-1", L"0 から 20 までの整数を入力してください。"},
            {2059, L"5", L"20 から 200 までの整数を入力してください。"},
        };
        // Each refused value must keep the sheet on page 0, raise exactly one box with its range,
        // and put focus back on the field; a valid value (80 for 2059, whose range starts at 20)
        // then clears the way for the next case.
        for (const Case& c : refused) {
            boxes.clear();
            Type(page, c.id, c.typed);
            EXPECT_FALSE(sheet.SetActivePage(1));
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], c.box);
            EXPECT_EQ(::GetFocus(), ::GetDlgItem(page, c.id));
            Type(page, c.id, c.id == 2059 ? L"80" : L"4");
        }
        boxes.clear();
        // OK checks the page it is on as well.
        page = ShowPage(sheet, 1);
        EXPECT_EQ(sheet.GetActiveIndex(), 1);
        // 6000 exceeds 5000, so OK raises a box and leaves the sheet open; Cancel then ends it.
        Type(page, 1213, L"6000");
        sheet.PressButton(PSBTN_OK);
        EXPECT_EQ(boxes, std::vector<std::wstring>{L"0 から 5000 までの整数を入力してください。"});
        EXPECT_TRUE(::IsWindow(sheet.m_hWnd));
        sheet.PressButton(PSBTN_CANCEL);
    });
    // OK was refused, so nothing reached the settings.
    EXPECT_EQ(app->Context().settings, before);
}

TEST_F(Options, DefaultsButtonsResetOnlyTheColoursAndEnabledStatesFollowTheChecks) {
    RunOptions([&](COptionSheet& sheet) {
        HWND page = sheet.m_editorPage.m_hWnd;
        SetCheck(page, 2019, false);
        Type(page, 2016, L"7");
        // The sheet keeps its working values in m_values, so they are set directly to see what the
        // defaults button resets.
        sheet.m_values.textColor = RGB(255, 0, 0);
        Command(page, IDC_DEFAULT_COLORS, BN_CLICKED);
        // The defaults give text colour 0 and ruled-line colour 0xb4b4b4, while the unchecked box
        // and the typed 7 stay.
        EXPECT_EQ(sheet.m_values.textColor, 0u);
        EXPECT_EQ(sheet.m_values.ruledLineColor, 0xb4b4b4u);
        EXPECT_FALSE(Checked(page, 2019));
        EXPECT_EQ(Text(page, 2016), L"7");

        page = ShowPage(sheet, 1);
        // The confinement check enables both its fields; the drag-and-drop check works the other
        // way, disabling the text-drop check when on.
        SetCheck(page, IDC_ENABLE_CONFINEMENT, false);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_FIRST_CONFINEMENT)));
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_LAST_CONFINEMENT)));
        SetCheck(page, IDC_ENABLE_CONFINEMENT, true);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_FIRST_CONFINEMENT)));
        SetCheck(page, IDC_DRAG_DROP_EDIT, true);
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page, IDC_TEXT_DROP_EDIT)));
        SetCheck(page, IDC_DRAG_DROP_EDIT, false);
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page, IDC_TEXT_DROP_EDIT)));

        page = ShowPage(sheet, 3);
        sheet.m_values.fileTabTextColor = RGB(9, 9, 9);
        SetCheck(page, 2065, true);
        Command(page, IDC_DEFAULT_COLORS, BN_CLICKED);
        // The defaults on this page are system colours, and the multi-row check stays as set.
        EXPECT_EQ(sheet.m_values.fileTabTextColor, ::GetSysColor(COLOR_WINDOWTEXT));
        EXPECT_EQ(sheet.m_values.fileTabActiveBkColor, ::GetSysColor(COLOR_BTNFACE));
        EXPECT_TRUE(Checked(page, 2065));
        sheet.PressButton(PSBTN_CANCEL);
    });
}

TEST_F(Options, SetupPageBrowsesFromTheFieldsAndListsTheCurrentFilterFirst) {
    RunOptions([&](COptionSheet& sheet) {
        HWND page = ShowPage(sheet, 2);
        std::vector<std::wstring> folders;
        // The folder dialog is answered with a fixed folder, and each request's title and start
        // folder are recorded.
        SetFolderDialogHandler([&](FolderDialogRequest& r) {
            folders.push_back(r.title + L"|" + r.folder);
            r.folder = L"D:\\chosen";
            return true;
        });
        Type(page, IDC_INITIAL_DIR, L"C:\\start\\here\\");
        Command(page, IDC_BROWSE_INITIAL_DIR, BN_CLICKED);
        // The field's trailing backslash is dropped before the path is offered: "C:\start\here\"
        // starts the dialog at "C:\start\here".
        EXPECT_EQ(folders, std::vector<std::wstring>{L"起動時のディレクトリの選択|C:\\start\\here"});
        EXPECT_EQ(Text(page, IDC_INITIAL_DIR), L"D:\\chosen");

        // Each browser's button browses for its own field, from its path.
        struct Browse {
            int button, field;
        } browses[] = {{IDC_BROWSE_FIREFOX, IDC_BROWSER_FIREFOX},
                       {IDC_BROWSE_IE, IDC_BROWSER_IE},
                       {IDC_BROWSE_NS, IDC_BROWSER_NS}};
        // Each browse button must offer its own field's path and write the chosen file back into
        // that same field.
        for (const Browse& b : browses) {
            std::wstring offered;
            SetFileDialogHandler([&](FileDialogRequest& r) {
                offered = r.path;
                r.path = L"C:\\programs\\browser" + std::to_wstring(b.button) + L".exe";
                return true;
            });
            Type(page, b.field, L"C:\\old\\browser.exe");
            Command(page, b.button, BN_CLICKED);
            EXPECT_EQ(offered, L"C:\\old\\browser.exe");
            EXPECT_EQ(Text(page, b.field), L"C:\\programs\\browser" + std::to_wstring(b.button) + L".exe");
        }

        HWND filter = ::GetDlgItem(page, IDC_FILE_LIST_FILTER);
        // The filter list holds 9 entries and shows the current filter as its text.
        EXPECT_EQ(::SendMessageW(filter, CB_GETCOUNT, 0, 0), 9);
        EXPECT_EQ(Text(page, IDC_FILE_LIST_FILTER), AsWide(app->Context().settings.fileListFilter.c_str()));
        sheet.PressButton(PSBTN_CANCEL);
    });
}

// ---- The file format of the current file.

struct FormatCase {
    // The encoding chosen in the file-format dialog.
    KanjiCode code;
    // The line-end choice, matched against the combo's item data.
    int lineEnd;
    std::string bytes;  // "あ", the line end, "b"
};

TEST_F(Options, FileFormatChoiceReachesTheSavedBytes) {
    // The cases run in order on one file, each starting from the previous case's format; the
    // UTF-16 ones are built with an explicit length of 8 because their bytes hold zeros that would
    // end a plain literal.
    const FormatCase cases[] = {
        {KanjiCode::UTF8NoSig, 2, "\xE3\x81\x82\nb"},
        {KanjiCode::UTF8, 1, "\xEF\xBB\xBF\xE3\x81\x82\r\nb"},
        {KanjiCode::SJIS, 3, "\x82\xA0\rb"},
        {KanjiCode::EUC, 2, "\xA4\xA2\nb"},
        {KanjiCode::JIS, 1, "\x1B$B$\"\x1B(J\r\nb"},
        {KanjiCode::Unicode, 2, std::string("\xFF\xFE\x42\x30\n\0b\0", 8)},
        {KanjiCode::UTF16BENoSig, 1, std::string("\x30\x42\0\r\0\n\0b", 8)},
    };
    const std::wstring path = dir + L"format.txt";
    // The file starts out as Shift_JIS bytes, so the first choice already changes the format.
    wtest::WriteBytes(path, "\x82\xA0\r\nb");
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    for (const FormatCase& c : cases) {
        int shown = 0;
        SetModalDialogHandler([&](const ModalDialogRequest& r) {
            ++shown;
            // The dialog shown must be the file-format template.
            EXPECT_EQ(r.templateId, static_cast<UINT>(IDD_FILE_FORMAT));
            SelectData(r.dialog, IDC_FILE_KANJI_CODE, KanjiCodeNumber(c.code));
            SelectData(r.dialog, IDC_FILE_LINE_END, c.lineEnd);
            ::SendMessageW(r.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Run(ID_FILE_FORMAT);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(Doc()->Current().kanjiCode, c.code);
        EXPECT_EQ(LineEndTypeNumber(Doc()->Current().lineEnd), c.lineEnd);
        // A new format marks the file modified though its text is the same; saving clears the
        // mark.
        EXPECT_TRUE(Doc()->Current().IsModified());
        Run(ID_FILE_SAVE);
        // The last message box, if any, is added to the failure to tell why the bytes differ.
        EXPECT_EQ(wtest::ReadBytes(path), c.bytes) << KanjiCodeNumber(c.code) << "/" << c.lineEnd << wtest::Utf8(boxes.empty() ? L"" : boxes.back());
        EXPECT_FALSE(Doc()->Current().IsModified());
    }
    EXPECT_EQ(boxes, std::vector<std::wstring>{});
}

TEST_F(Options, AFormatThatLosesTextAsksFirstAndTheOldFormatUndoesTheChange) {
    const std::wstring path = dir + L"lossy.txt";
    // Shift_JIS cannot hold this character, so choosing it must ask first.
    wtest::WriteBytes(path, "\xEF\xBB\xBF\xF0\x9F\x98\x80\n");  // an emoji in UTF-8
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    ASSERT_EQ(Doc()->Current().kanjiCode, KanjiCode::UTF8);
    auto choose = [&](KanjiCode code, int lineEnd) {
        // The handler copies code and lineEnd, since it stays set after this call returns.
        SetModalDialogHandler([=](const ModalDialogRequest& r) {
            SelectData(r.dialog, IDC_FILE_KANJI_CODE, KanjiCodeNumber(code));
            SelectData(r.dialog, IDC_FILE_LINE_END, lineEnd);
            ::SendMessageW(r.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Run(ID_FILE_FORMAT);
    };
    // Answering No keeps the file in UTF-8, unmodified, after one question that counts one
    // character.
    boxAnswer = IDNO;
    choose(KanjiCode::SJIS, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"表せない文字が 1 個"), std::wstring::npos);
    EXPECT_EQ(Doc()->Current().kanjiCode, KanjiCode::UTF8);
    EXPECT_FALSE(Doc()->Current().IsModified());

    // Answering Yes changes the format, marks the file modified and adds " *" to the title.
    boxAnswer = IDYES;
    choose(KanjiCode::SJIS, 2);
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(Doc()->Current().kanjiCode, KanjiCode::SJIS);
    EXPECT_TRUE(Doc()->Current().IsModified());
    EXPECT_NE(std::wstring(Doc()->GetTitle()).find(L" *"), std::wstring::npos);
    // Choosing the file's own format again takes the change back.
    choose(KanjiCode::UTF8, 2);
    EXPECT_FALSE(Doc()->Current().IsModified());
    EXPECT_EQ(std::wstring(Doc()->GetTitle()).find(L" *"), std::wstring::npos);
    EXPECT_EQ(boxes.size(), 2u);  // UTF-8 holds everything: no question
}

}  // namespace

// Each OK measures every open editor, the shown one first of all, with the
// tab stop it sets: the widest line is as wide as measuring it again says.
TEST_F(Options, EachOkMeasuresEveryOpenEditorWithTheNewTabStop) {
    // Settings are copied and put back at the end, as in the other OK tests.
    const CAppSettings before = app->Context().settings;
    // The stop goes back to 8 after 3, so a width left over from an earlier OK would show as a
    // mismatch.
    for (int stop : {8, 3, 8, 4}) {
        RunOptions([&](COptionSheet& sheet) {
            Type(sheet.m_editorPage.m_hWnd, 2016, std::to_wstring(stop).c_str());
            sheet.PressButton(PSBTN_OK);
        });
        for (CEditCtrl* editor : Editors()) {
            CEditData& d = *editor->GetEditData();
            const bool shown = editor == &Doc()->Current().editor;
            int widest = 0;
            // GetColumnX at each line's length gives where the line ends; the widest line is the
            // largest of these.
            for (int i = 0; i < d.GetLineCount(); ++i) widest = std::max(widest, editor->GetColumnX(i, d.GetLineLength(i)));
            EXPECT_EQ(d.GetDispData().widths.TabSize(), stop) << shown;
            // The width the editor holds must equal a fresh measure with the new stop, for shown
            // and hidden editors alike.
            EXPECT_EQ(editor->GetWidestWidth(), widest) << "tab stop " << stop << (shown ? ", shown" : "");
        }
    }
    // Only the settings in memory are put back; editors keep the last stop, 4.
    app->Context().settings = before;
}
