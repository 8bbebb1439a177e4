// The main frame: keys go to a macro procedure first, then to the bindings
// (a binding whose command nobody handles leaves the key to the focused
// window); menus show key texts; the placement comes back on a monitor and
// is written when the frame closes; dropped paths too long are skipped.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/macro_calls.h"
#include "app/main_frame.h"
#include "app/profile/ini_profile.h"
#include "app/resource.h"
#include "framework/bars.h"
#include "framework/seams.h"
#include "tests/support/recording_app.h"

namespace {

wtest::RecordingApp theTestApp;

class TestFrame : public CMainFrame {
public:
    using CMainFrame::CMainFrame;
    std::vector<UINT> ran;
    bool OnCmdMsg(UINT id, CCmdUI* ui) override {
        if (id == 32794 /* F3: find next */ || id == ID_SEARCH_FIND) {
            if (!ui) ran.push_back(id);
            return true;
        }
        return CMainFrame::OnCmdMsg(id, ui);
    }
};

class RecordingMacros : public CMacroCalls {
public:
    std::vector<DWORD> asked;
    // The key a procedure is bound to and runs. Modifiers are read from
    // the keyboard as it is (no test program that presses them through the
    // system runs beside this one): only the key is compared here.
    WORD takes = 0;
    bool RunKeyProcedure(DWORD binding) override {
        asked.push_back(binding);
        return LOWORD(binding) == takes;
    }
    bool HasEventHandler(const char*) override { return true; }
    void FireEvent(const char* event) override { events.push_back(event); }
    std::vector<std::string> events;
};

// A hidden frame (closing a shown one costs seconds under Wine).
TestFrame* MakeFrame(CAppContext& context) {
    auto* frame = new TestFrame(context);
    EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    return frame;
}

TEST(MainFrame, KeysGoToMacroProceduresThenToBindingsOfHandledCommands) {
    CAppContext context;
    TestFrame* frame = MakeFrame(context);
    frame->GetAccelTable().LoadDefault();
    frame->RebuildAccelerators();
    RecordingMacros macros;
    context.macros.Install(&macros);
    auto press = [&](WPARAM vk) {
        MSG msg{frame->m_hWnd, WM_KEYDOWN, vk, 1, 0, {}};
        return frame->PreTranslateMessage(&msg);
    };

    // No procedure runs for F3: its binding does.
    EXPECT_TRUE(press(VK_F3));
    EXPECT_EQ(frame->ran, std::vector<UINT>{32794});
    ASSERT_EQ(macros.asked.size(), 1u);
    EXPECT_EQ(LOWORD(macros.asked[0]), VK_F3);
    EXPECT_EQ(HIWORD(macros.asked[0]), kAccelBase) << "no modifier is held";
    // A procedure bound to F3 that runs wins over the binding.
    macros.takes = VK_F3;
    frame->ran.clear();
    EXPECT_TRUE(press(VK_F3));
    EXPECT_TRUE(frame->ran.empty());
    // F5 is bound to a command nothing handles here: the key stays a key.
    EXPECT_FALSE(press(VK_F5));
    // Without a macro host the bindings alone decide.
    context.macros.Install(nullptr);
    macros.asked.clear();
    EXPECT_TRUE(press(VK_F3));
    EXPECT_TRUE(macros.asked.empty());
    frame->DestroyWindow();
}

// The toolbar's find button clicked with the mouse runs 検索; the status
// bar's encoding pane holds the longest encoding text within its borders.
TEST(MainFrame, ToolbarFindButtonAndStatusPanesThatFitTheirTexts) {
    CAppContext context;
    TestFrame* frame = MakeFrame(context);
    frame->ShowWindow(SW_SHOW);
    HWND toolbar = nullptr;
    for (HWND w = ::FindWindowExW(frame->m_hWnd, nullptr, TOOLBARCLASSNAMEW, nullptr); w && !toolbar;
         w = ::FindWindowExW(frame->m_hWnd, w, TOOLBARCLASSNAMEW, nullptr))
        if (::SendMessageW(w, TB_COMMANDTOINDEX, ID_FILE_OPEN, 0) >= 0) toolbar = w;
    ASSERT_NE(toolbar, nullptr);
    const LRESULT index = ::SendMessageW(toolbar, TB_COMMANDTOINDEX, ID_SEARCH_FIND, 0);
    ASSERT_GE(index, 0) << "the toolbar has no 検索 button";
    RECT r{};
    ::SendMessageW(toolbar, TB_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageW(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(toolbar, WM_LBUTTONUP, 0, at);
    EXPECT_EQ(frame->ran, std::vector<UINT>{ID_SEARCH_FIND});

    CStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    // The pane holds the text in the bar's font, with its borders.
    auto fits = [&](int pane, const std::wstring& longest) {
        RECT part{};
        if (!::SendMessageW(bar->m_hWnd, SB_GETRECT, WPARAM(pane), reinterpret_cast<LPARAM>(&part))) return false;
        HDC dc = ::GetDC(bar->m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(bar->m_hWnd, WM_GETFONT, 0, 0)));
        SIZE text{};
        ::GetTextExtentPoint32W(dc, longest.c_str(), static_cast<int>(longest.size()), &text);
        ::SelectObject(dc, old);
        ::ReleaseDC(bar->m_hWnd, dc);
        return part.right - part.left >= text.cx + 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
    };
    EXPECT_TRUE(fits(bar->CommandToIndex(ID_INDICATOR_FORMAT), L"UNICODE(no sig.), CRLF(\\r\\n)"));
    // The caret's pane widens as a big file's positions gain digits.
    const int caret = bar->CommandToIndex(ID_INDICATOR_CARET_POS);
    for (const wchar_t* position : {L" 1408625 行，1 列", L" 123456789 行，1234567 列", L" 2 行，3 列"}) {
        bar->SetPaneText(caret, position);
        EXPECT_TRUE(fits(caret, position)) << position;
    }
    EXPECT_TRUE(fits(caret, L" 123456789 行，1234567 列")) << "a pane never narrows";
    frame->DestroyWindow();
}

TEST(MainFrame, MenuItemsShowTheirKeys) {
    CAppContext context;
    TestFrame* frame = MakeFrame(context);
    frame->GetAccelTable().LoadDefault();
    HMENU popup = ::CreatePopupMenu();
    ::AppendMenuW(popup, MF_STRING, ID_FILE_SAVE, L"上書き保存(&S)");
    ::AppendMenuW(popup, MF_STRING, ID_EDIT_COPY, L"コピー(&C)\t古いキー");
    ::AppendMenuW(popup, MF_STRING, 40000, L"キーなし\tCtrl+Q");
    ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    frame->UpdateMenuKeyTexts(popup);
    auto text = [&](UINT id) {
        wchar_t buf[128] = {};
        ::GetMenuStringW(popup, id, buf, 128, MF_BYCOMMAND);
        return std::wstring(buf);
    };
    EXPECT_EQ(text(ID_FILE_SAVE), L"上書き保存(&S)\tCtrl+S");
    EXPECT_EQ(text(ID_EDIT_COPY), L"コピー(&C)\tCtrl+C, Ctrl+INSERT");
    EXPECT_EQ(text(40000), L"キーなし");
    ::DestroyMenu(popup);
    frame->DestroyWindow();
}

TEST(MainFrame, SavedPlacementLandsOnTheWorkArea) {
    const RECT work{0, 0, 1280, 1000};
    constexpr int kMax = 2147483647;
    struct Case {
        int left, top, width, height;
        RECT expected;
    } cases[] = {
        {100, 50, 800, 600, {100, 50, 900, 650}},              // inside: kept
        {-3000, 50, 800, 600, {0, 50, 800, 650}},              // left of it
        {1200, 50, 800, 600, {0, 50, 800, 650}},               // past its right edge
        {100, 900, 800, 600, {100, 0, 900, 600}},              // past its bottom
        {0, 0, 3000, 2000, {0, 0, 1280, 1000}},                // bigger than it
        {100, 50, 800, -5, {100, 50, 900, 210}},               // a height below nothing: the smallest usable
        {100, 50, 3, 3, {100, 50, 340, 210}},                  // a few pixels: the same
        {2147483000, 2147483000, 647, 647, {0, 0, 647, 647}},  // at the end of the numbers
        {kMax, kMax, kMax, kMax, {0, 0, 1280, 1000}},          // past it: as big as the area, not the smallest
    };
    for (const Case& c : cases) {
        RECT r = CMainFrame::FitToWorkArea(c.left, c.top, c.width, c.height, work);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(MainFrame, PlacementIsReadAtCreationAndWrittenAtClose) {
    CIniProfile& ini = *theTestApp.m_pIniProfile;
    ini.WriteInt(u"WINDOW", u"LEFT", 40);
    ini.WriteInt(u"WINDOW", u"TOP", 30);
    ini.WriteInt(u"WINDOW", u"WIDTH", 500);
    ini.WriteInt(u"WINDOW", u"HEIGHT", 400);
    CAppContext context;
    TestFrame* frame = MakeFrame(context);
    CRect r = frame->GetWindowRect();
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.Width(), 500);
    // A second editor would open one caption lower and to the right.
    const int caption = ::GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(ini.GetInt(u"WINDOW", u"LEFT", 0), 40 + caption);
    frame->MoveWindow(60, 70, 300, 200);
    frame->DestroyWindow();
    EXPECT_EQ(ini.GetInt(u"WINDOW", u"LEFT", 0), 60);
    EXPECT_EQ(ini.GetInt(u"WINDOW", u"TOP", 0), 70);
    EXPECT_EQ(ini.GetInt(u"WINDOW", u"WIDTH", 0), 300);
    EXPECT_EQ(ini.GetInt(u"WINDOW", u"HEIGHT", 0), 200);
    EXPECT_EQ(ini.GetInt(u"WINDOW", u"ZOOMED", -1), 0);
}

TEST(MainFrame, ASavedPlacementNeverMakesTheWindowUnusable) {
    struct Case {
        int left, top, width, height;
    } cases[] = {{40, 30, 500, -5},
                 {40, 30, 3, 2},
                 {40, 30, 1, 1},
                 {-99999, 2147483647, 2147483647, 2147483647},
                 {2147483647, 2147483647, 2147483647, 2147483647}};
    CIniProfile& ini = *theTestApp.m_pIniProfile;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        ini.WriteInt(u"WINDOW", u"LEFT", c.left);
        ini.WriteInt(u"WINDOW", u"TOP", c.top);
        ini.WriteInt(u"WINDOW", u"WIDTH", c.width);
        ini.WriteInt(u"WINDOW", u"HEIGHT", c.height);
        CAppContext context;
        TestFrame* frame = MakeFrame(context);
        const CRect r = frame->GetWindowRect();
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        ::GetMonitorInfoW(::MonitorFromWindow(frame->m_hWnd, MONITOR_DEFAULTTONEAREST), &info);
        EXPECT_GE(r.Width(), CMainFrame::kMinWindowWidth);
        EXPECT_GE(r.Height(), CMainFrame::kMinWindowHeight);
        EXPECT_GE(r.left, info.rcWork.left);
        EXPECT_GE(r.top, info.rcWork.top);
        EXPECT_LE(r.right, info.rcWork.right);
        EXPECT_LE(r.bottom, info.rcWork.bottom);
        // The bars, wrapped as narrow as they may be, leave the text its lines.
        EXPECT_GE(frame->GetInnerArea().Height(), frame->MinTextAreaHeight());
        frame->DestroyWindow();
    }
}

TEST(MainFrame, ADamagedKeySectionIsToldOnceAndTheDefaultsTakeOver) {
    CIniProfile& ini = *theTestApp.m_pIniProfile;
    ini.WriteString(u"ACCELERATOR", u"ACCEL_CNT", u"3");
    for (const char16_t* key : {u"CMD_0000", u"KEY_0000", u"VIRT_0000", u"CMD_0001", u"CMD_0002"})
        ini.WriteString(u"ACCELERATOR", key, u"??");
    std::vector<std::wstring> told;
    SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        told.push_back(r.text);
        EXPECT_EQ(r.caption, L"Error");
        return IDOK;
    });
    CAppContext context;
    TestFrame* frame = MakeFrame(context);
    frame->LoadKeyBindings(ini);
    ASSERT_EQ(told.size(), 1u);
    // The box says what happened: the unreadable entries went, every key
    // no readable entry binds has its default, and the file is rewritten.
    EXPECT_EQ(told[0], L"キー割り当ての設定が壊れていました。\n読み取れない割り当ては使わず、読み取れた割り当てにないキーには"
                       L"デフォルトの割り当てを使います。\nこの内容で設定を保存し直します。");
    EXPECT_EQ(frame->GetAccelTable().FindKey(VK_LEFT, kAccelBase), 32906);
    // The bindings in use took the damage's place: the next start says nothing.
    EXPECT_EQ(ini.GetInt(u"ACCELERATOR", u"ACCEL_CNT", 0), 73);
    frame->LoadKeyBindings(ini);
    EXPECT_EQ(told.size(), 1u);
    SetMessageBoxHandler(nullptr);
    frame->DestroyWindow();
    ini.Erase(u"ACCELERATOR", u"ACCEL_CNT");
}

// A drop of these paths, as the shell hands it over.
HDROP MakeDrop(const std::vector<std::wstring>& paths) {
    size_t chars = 1;
    for (const auto& p : paths) chars += p.size() + 1;
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(mem));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* out = reinterpret_cast<wchar_t*>(drop + 1);
    for (const auto& p : paths) {
        std::copy(p.begin(), p.end(), out);
        out += p.size() + 1;
    }
    ::GlobalUnlock(mem);
    return static_cast<HDROP>(mem);
}

TEST(MainFrame, DroppedFilesOpenInOrderAndOverlongPathsAreSkipped) {
    CAppContext context;
    TestFrame* frame = MakeFrame(context);
    const std::wstring tooLong = L"C:\\" + std::wstring(300, L'長') + L".txt";
    theTestApp.opened.clear();
    frame->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({L"C:\\a.txt", tooLong, L"C:\\日本.txt"})));
    EXPECT_EQ(theTestApp.opened, (std::vector<std::wstring>{L"C:\\a.txt", L"C:\\日本.txt"}));
    frame->DestroyWindow();
}

TEST(MacroEvents, AnEventCausedByItsOwnHandlerDoesNotReenter) {
    CMacroLink link;
    struct Reentering : RecordingMacros {
        CMacroLink* link = nullptr;
        void FireEvent(const char* event) override {
            RecordingMacros::FireEvent(event);
            link->FireEvent(event);                   // the handler moves the caret again
            link->FireEvent("on-selection-changed");  // another event still fires
        }
    } macros;
    macros.link = &link;
    link.Install(&macros);
    link.FireEvent("on-cursor-moved");
    EXPECT_EQ(macros.events, (std::vector<std::string>{"on-cursor-moved", "on-selection-changed"}));
}

}  // namespace
