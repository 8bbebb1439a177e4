// The main frame's two toolbars: docked at the top in rows of their own,
// dragged by their grippers to any edge (stacked at the left and right),
// into another bar's row and into the open, docked again by a double click,
// their places kept in the local profile file across a restart; the main
// toolbar's fly-by prompts; the edit-mode toolbar still drawn after the
// file-list pane was shown and hidden and after the main toolbar moved.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/main_frame.h"
#include "app/resource.h"
#include "editctrl/syntax/editmode.h"
#include "../../framework/window_test_support.h"
#include "tests/support/recording_app.h"
#include "tests/support/test_files.h"

namespace {

wtest::RecordingApp theTestApp;

CMainFrame* MakeFrame(CAppContext& context, DWORD style = WS_OVERLAPPEDWINDOW) {
    auto* frame = new CMainFrame(context);
    EXPECT_TRUE(frame->LoadFrame(IDR_MAINFRAME, style));
    frame->MoveWindow(0, 0, 800, 600);
    return frame;
}

// A bar's window rectangle in the frame's client coordinates.
CRect InFrame(CMainFrame* frame, CWnd& bar) {
    CRect r = bar.GetWindowRect();
    POINT tl = r.TopLeft(), br = r.BottomRight();
    frame->ScreenToClient(&tl);
    frame->ScreenToClient(&br);
    return CRect(tl.x, tl.y, br.x, br.y);
}

POINT FrameToScreen(CMainFrame* frame, int x, int y) {
    POINT p{x, y};
    frame->ClientToScreen(&p);
    return p;
}

// A press on the bar's gripper, a move to a screen point and the release,
// as the mouse sends them.
// The outline shown at the last move is handed back.
CRect DragByGripper(CToolBar& bar, POINT screen) {
    const CRect w = bar.GetWindowRect();
    const CRect grip = bar.GetGripperRect();
    EXPECT_FALSE(grip.IsRectEmpty());
    const POINT at{w.left + (grip.left + grip.right) / 2, w.top + (grip.top + grip.bottom) / 2};
    const LRESULT hit = bar.SendMessage(WM_NCHITTEST, 0, CPoint(at).ToLParam());
    EXPECT_EQ(hit, HTCAPTION);
    bar.SendMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), CPoint(at).ToLParam());
    POINT to = screen;
    bar.ScreenToClient(&to);
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, CPoint(to).ToLParam());
    const CRect outline = bar.GetDragRect();
    bar.SendMessage(WM_LBUTTONUP, 0, CPoint(to).ToLParam());
    return outline;
}

// Every button lies inside the bar's client area.
void ExpectButtonsInside(CToolBar& bar, const char* where) {
    const CRect client = bar.GetClientRect();
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        TBBUTTON b{};
        bar.SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b));
        if (b.fsState & TBSTATE_HIDDEN) continue;
        RECT r{};
        bar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
            << where << ": button " << i << " at " << r.left << "," << r.top << "-" << r.right << "," << r.bottom
            << " in " << client.right << "x" << client.bottom;
    }
}

// The bar's buttons as they are on the screen once every pending paint is
// done: its client area, cut from a picture of the whole bar.
wtest::Pixels DrawnButtons(CMainFrame* frame, CToolBar& bar) {
    wtest::Pump();
    ::UpdateWindow(frame->m_hWnd);
    const wtest::Pixels whole = wtest::CaptureWindow(bar.m_hWnd);
    const CRect w = bar.GetWindowRect();
    POINT origin{0, 0};
    bar.ClientToScreen(&origin);
    const CRect client = bar.GetClientRect();
    wtest::Pixels buttons;
    buttons.width = client.Width();
    buttons.height = client.Height();
    for (int y = 0; y < buttons.height; ++y)
        for (int x = 0; x < buttons.width; ++x)
            buttons.px.push_back(whole.px[static_cast<size_t>(y + origin.y - w.top) * whole.width + x + origin.x - w.left] &
                                 0xFFFFFF);
    return buttons;
}

// Pixels of the same place that differ; all of them when the sizes differ.
int DifferingPixels(const wtest::Pixels& a, const wtest::Pixels& b) {
    if (a.width != b.width || a.height != b.height) return static_cast<int>(std::max(a.px.size(), b.px.size()));
    int differ = 0;
    for (size_t i = 0; i < a.px.size(); ++i) differ += (a.px[i] & 0xFFFFFF) != (b.px[i] & 0xFFFFFF);
    return differ;
}

// The frame shown above every other window, its bars drawn.
CMainFrame* ShownFrame(CAppContext& context) {
    CMainFrame* frame = MakeFrame(context, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    frame->SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::RedrawWindow(frame->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    wtest::Pump();
    return frame;
}

class Toolbars : public ::testing::Test {
protected:
    // Each test starts without saved bar state, with the built-in edit
    // modes on the edit-mode toolbar.
    void SetUp() override {
        const std::wstring ini = wtest::MakeTempFolder(L"toolbars") + L"\\toolbars_local.ini";
        theTestApp.SetProfileFile(ini.c_str());
        ::DeleteFileW(ini.c_str());
        std::u16string message;
        const std::wstring data = wtest::SourcePath("data/");
        ASSERT_TRUE(modes.LoadEditModeList(std::u16string(data.begin(), data.end()), message));
        context.editModeTable = &modes;
    }
    CEditModeTable modes;
    CAppContext context;
};

TEST_F(Toolbars, DockAtAnyEdgeFloatDockBackAndComeBackAfterARestart) {
    CMainFrame* frame = MakeFrame(context);
    CToolBar& main = frame->m_wndToolBar;
    CToolBar& modes = frame->m_wndEditModeBar;
    // Created: both at the top, the main toolbar first, each a row of its own.
    for (CToolBar* bar : {&main, &modes}) {
        EXPECT_EQ(bar->GetDockBarId(), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
        EXPECT_FALSE(bar->IsVertical());
    }
    EXPECT_EQ(InFrame(frame, main).top, 0);
    EXPECT_EQ(InFrame(frame, modes).top, InFrame(frame, main).bottom);
    EXPECT_EQ(frame->GetInnerArea().top, InFrame(frame, modes).bottom);
    ExpectButtonsInside(main, "at the top");

    // Dragged to each edge: docked there, stacked at the left and right.
    const CRect client = frame->GetClientRect();
    struct Edge {
        const char* name;
        POINT to;  // frame client coordinates
        UINT dockId;
    } edges[] = {
        {"left", {3, 300}, AFX_IDW_DOCKBAR_LEFT},
        {"right", {client.right - 3, 300}, AFX_IDW_DOCKBAR_RIGHT},
        {"bottom", {400, frame->GetInnerArea().bottom - 3}, AFX_IDW_DOCKBAR_BOTTOM},
        {"top", {400, 3}, AFX_IDW_DOCKBAR_TOP},
    };
    for (const Edge& e : edges) {
        DragByGripper(main, FrameToScreen(frame, e.to.x, e.to.y));
        EXPECT_EQ(main.GetDockBarId(), e.dockId) << e.name;
        const CRect r = InFrame(frame, main);
        const CRect inner = frame->GetInnerArea();
        const bool sideways = e.dockId == AFX_IDW_DOCKBAR_LEFT || e.dockId == AFX_IDW_DOCKBAR_RIGHT;
        EXPECT_EQ(main.IsVertical(), sideways) << e.name;
        EXPECT_EQ(r.Height() > r.Width(), sideways) << e.name;
        switch (e.dockId) {
        case AFX_IDW_DOCKBAR_LEFT: EXPECT_EQ(inner.left, r.right) << e.name; break;
        case AFX_IDW_DOCKBAR_RIGHT: EXPECT_EQ(r.right, client.right) << e.name; break;
        case AFX_IDW_DOCKBAR_BOTTOM: EXPECT_EQ(inner.bottom, r.top) << e.name; break;
        default: EXPECT_EQ(r.top, 0) << e.name; break;
        }
        ExpectButtonsInside(main, e.name);
    }
    // Dropped on the edit-mode bar's row, right of it: the two share the row.
    const CRect row = InFrame(frame, modes);
    DragByGripper(main, FrameToScreen(frame, row.right + 40, (row.top + row.bottom) / 2));
    EXPECT_EQ(InFrame(frame, main).top, InFrame(frame, modes).top);
    EXPECT_EQ(InFrame(frame, main).left, InFrame(frame, modes).right - 2);
    CDockBar* top = frame->GetDockBar(AFX_IDW_DOCKBAR_TOP);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->m_arrBars, (std::vector<CControlBar*>{&modes, &main}));

    // Into the open: floating in a frame that fits its buttons in one line.
    DragByGripper(main, FrameToScreen(frame, 300, 300));
    EXPECT_TRUE(main.IsFloating());
    ASSERT_TRUE(main.GetFloatingFrame());
    EXPECT_FALSE(main.IsVertical());
    EXPECT_EQ(main.GetFloatingFrame()->GetWindowText(), CString(L"ツールバー"));
    ExpectButtonsInside(main, "floating");
    EXPECT_EQ(top->m_arrBars, std::vector<CControlBar*>{&modes});
    // A double click on its caption docks it where it was last.
    main.GetFloatingFrame()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    EXPECT_EQ(main.GetDockBarId(), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    // A double click on the gripper floats it again.
    const CRect grip = main.GetGripperRect();
    const CRect w = main.GetWindowRect();
    main.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, CPoint(w.left + (grip.left + grip.right) / 2, w.top + 5).ToLParam());
    EXPECT_TRUE(main.IsFloating());

    // The edit-mode bar at the left, the main toolbar floating where it is:
    // both come back so after a restart.
    DragByGripper(modes, FrameToScreen(frame, 3, 300));
    ASSERT_EQ(modes.GetDockBarId(), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    const CPoint floatAt = main.GetFloatingFrame()->GetWindowRect().TopLeft();
    frame->DestroyWindow();
    CMainFrame* again = MakeFrame(context);
    EXPECT_EQ(again->m_wndEditModeBar.GetDockBarId(), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_TRUE(again->m_wndEditModeBar.IsVertical());
    ASSERT_TRUE(again->m_wndToolBar.IsFloating());
    EXPECT_EQ(again->m_wndToolBar.GetFloatingFrame()->GetWindowRect().TopLeft(), floatAt);
    // Both docked in one row at the top: the row and their order come back.
    again->m_wndToolBar.GetFloatingFrame()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    const CRect first = InFrame(again, again->m_wndToolBar);
    DragByGripper(again->m_wndEditModeBar, FrameToScreen(again, first.right + 40, (first.top + first.bottom) / 2));
    again->DestroyWindow();
    CMainFrame* third = MakeFrame(context);
    EXPECT_EQ(third->GetDockBar(AFX_IDW_DOCKBAR_TOP)->m_arrBars,
              (std::vector<CControlBar*>{&third->m_wndToolBar, &third->m_wndEditModeBar}));
    EXPECT_EQ(InFrame(third, third->m_wndToolBar).top, InFrame(third, third->m_wndEditModeBar).top);
    third->DestroyWindow();
}

// While dragged, the outline has the shape the bar takes where it would
// drop: stacked over the left edge, in a line over the top row and in the
// open, whichever shape it started from; the grab point stays inside it.
TEST_F(Toolbars, TheDragOutlineTakesTheShapeOfTheBarWhereItWouldDrop) {
    CMainFrame* frame = MakeFrame(context);
    CToolBar& main = frame->m_wndToolBar;
    struct Step {
        const char* name;
        POINT to;  // frame client coordinates
        bool floats;
    } steps[] = {
        {"to the left edge", {3, 300}, false},
        {"over the top row", {400, 3}, false},
        {"to the left edge again", {3, 300}, false},
        {"into the open", {300, 300}, true},
    };
    for (const Step& step : steps) {
        const POINT to = FrameToScreen(frame, step.to.x, step.to.y);
        const CRect outline = DragByGripper(main, to);
        EXPECT_TRUE(outline.PtInRect(to)) << step.name;
        ASSERT_EQ(main.IsFloating(), step.floats) << step.name;
        const CRect dropped = step.floats ? main.GetFloatingFrame()->GetWindowRect() : main.GetWindowRect();
        EXPECT_EQ(outline.Size(), dropped.Size()) << step.name << ": outline " << outline.Width() << "x"
                                                  << outline.Height() << ", dropped " << dropped.Width() << "x"
                                                  << dropped.Height();
    }
    frame->DestroyWindow();
}

TEST_F(Toolbars, PointingAtAMainToolbarButtonShowsItsPromptInTheStatusBar) {
    CMainFrame* frame = MakeFrame(context);
    CToolBar& bar = frame->m_wndToolBar;
    auto message = [&] { return std::wstring(frame->m_wndStatusBar.GetPaneText(0).GetString()); };
    auto pointAt = [&](UINT id) {
        const LRESULT index = bar.SendMessage(TB_COMMANDTOINDEX, id);
        RECT r{};
        bar.SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    };
    for (UINT id : {ID_FILE_OPEN, ID_SEARCH_FIND, ID_FILE_PRINT}) {
        pointAt(id);
        EXPECT_EQ(message(), std::wstring(frame->GetMessageString(id).GetString())) << id;
        EXPECT_FALSE(message().empty());
    }
    bar.SendMessage(WM_MOUSELEAVE);
    EXPECT_EQ(message(), std::wstring(frame->GetIdleMessage().GetString()));
    // Floating, it still tells the frame.
    frame->FloatControlBar(&bar, FrameToScreen(frame, 200, 200));
    pointAt(ID_FILE_OPEN);
    EXPECT_EQ(message(), std::wstring(frame->GetMessageString(ID_FILE_OPEN).GetString()));
    frame->DestroyWindow();
}

TEST_F(Toolbars, TheEditModeBarIsStillDrawnAfterTheFileListWasShownAndHidden) {
    CMainFrame* frame = ShownFrame(context);
    CToolBar& bar = frame->m_wndEditModeBar;
    ASSERT_GT(bar.GetButtonCount(), 1);
    const wtest::Pixels before = DrawnButtons(frame, bar);
    // The buttons' names are drawn: many dark pixels.
    int ink = 0;
    for (DWORD px : before.px) ink += ((px >> 16) & 0xFF) < 0x60 && ((px >> 8) & 0xFF) < 0x60 && (px & 0xFF) < 0x60;
    EXPECT_GE(ink, 10 * modes.Count());
    for (int round = 0; round < 2; ++round) {
        frame->RouteCmdMsg(ID_VIEW_FILE_LIST, nullptr);
        wtest::Pump();
        frame->RouteCmdMsg(ID_VIEW_FILE_LIST, nullptr);
        const wtest::Pixels after = DrawnButtons(frame, bar);
        wtest::WriteBmp((std::string(TEST_OUTPUT_DIR) + "/toolbars_edit_mode_bar.bmp").c_str(), after);
        EXPECT_EQ(DifferingPixels(before, after), 0) << "round " << round;
    }
    frame->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The frame stays up: unmapping a shown window costs seconds here.
}

TEST_F(Toolbars, TheEditModeBarIsStillDrawnWhereverTheMainToolbarMoves) {
    CMainFrame* frame = ShownFrame(context);
    CToolBar& main = frame->m_wndToolBar;
    CToolBar& bar = frame->m_wndEditModeBar;
    const wtest::Pixels before = DrawnButtons(frame, bar);
    auto doubleClickGripper = [&] {
        const CRect grip = main.GetGripperRect();
        const CRect w = main.GetWindowRect();
        main.SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION,
                         CPoint(w.left + (grip.left + grip.right) / 2, w.top + (grip.top + grip.bottom) / 2).ToLParam());
    };
    // The edit-mode bar moves up a row, along its row and stays put, in turn.
    struct Move {
        const char* name;
        std::function<void()> apply;
        bool movesTheBar;
    } moves[] = {
        {"main toolbar floated", doubleClickGripper, true},
        {"main toolbar docked back", [&] { main.GetFloatingFrame()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, 0); },
         false},
        {"main toolbar in front of it in its row", [&] { DragByGripper(main, FrameToScreen(frame, 3, 3)); }, true},
        {"main toolbar docked at the left", [&] { DragByGripper(main, FrameToScreen(frame, 3, 300)); }, true},
        {"main toolbar back at the top", [&] { DragByGripper(main, FrameToScreen(frame, 400, 3)); }, false},
    };
    for (const Move& move : moves) {
        const CPoint was = InFrame(frame, bar).TopLeft();
        move.apply();
        EXPECT_EQ(InFrame(frame, bar).TopLeft() != was, move.movesTheBar) << move.name;
        const wtest::Pixels after = DrawnButtons(frame, bar);
        wtest::WriteBmp((std::string(TEST_OUTPUT_DIR) + "/toolbars_edit_mode_bar_moved.bmp").c_str(), after);
        EXPECT_EQ(DifferingPixels(before, after), 0) << move.name;
    }
    frame->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

}  // namespace
