/*
 * Shows the completion table in a bordered, topmost tool popup, owned by the edit control. The
 * list object drives it as its view and calls ShowTable, CurrentRowChanged and Repaint on it. The
 * popup reports back only by posting WM_CODEASSIST_ACCEPT and WM_CODEASSIST_CLOSE to its owner.
 * Reposition sizes the popup from the shown table through PlaceCodeAssistList. Focus that reaches
 * the popup is handed back to the owner after a short timer.
 */
#include "assist/code_assist_wnd.h"

#include "editctrl/wait_cursor.h"
#include "grid/core/grid_style.h"

CCodeAssistWnd::CCodeAssistWnd() { m_list.SetView(this); }

CCodeAssistWnd::~CCodeAssistWnd() {
    if (IsWindow()) DestroyWindow();
}

BOOL CCodeAssistWnd::CreatePopup(HWND owner) {
    m_owner = owner;
    // The first size is a placeholder; Reposition sets the real size and position.
    const RECT rect{0, 0, 100, 100};
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP | WS_BORDER, rect, owner, nullptr))
        return FALSE;
    // A list of words: no titles, no row headers, no selections.
    SetGridStyle(GRID_SCROLL_ROW_TO_MIDDLE);
    return TRUE;
}

void CCodeAssistWnd::ShowTable(CCodeAssistData& table) {
    // The table is bound even before the window exists, and only when it changes.
    if (GetGridData() != &table) SetGridData(&table);
    if (!IsWindow()) return;
    // The same table shown again keeps the window's scroll position: a list
    // opens at its top.
    ScrollToOrigin();
    CWaitCursor wait;
    const bool titles = table.GetRowCount() == 0;
    for (int col = 0; col < table.GetColCount(); ++col)
        if (table.GetColWidth(col) > 0) AutoFitColumn(col, titles, true);
    Relayout();
}

void CCodeAssistWnd::SetRowHighlight(bool on) {
    const std::uint32_t style = GetGridStyle();
    // Only GRID_ROW_CURSOR changes; the other style bits are kept.
    SetGridStyle(on ? style | GRID_ROW_CURSOR : style & ~std::uint32_t(GRID_ROW_CURSOR));
}

void CCodeAssistWnd::Repaint() {
    if (IsWindow()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CCodeAssistWnd::CurrentRowChanged() {
    if (!IsWindow()) return;
    // The list has moved the table's current cell already: a grid move to
    // it would find nothing to do and leave the row off screen.
    const int row = m_list.CurrentRow();
    if (row >= 0) RevealCell({0, row});
    Repaint();
}

void CCodeAssistWnd::Reposition() {
    if (!IsWindow() || !m_list.Shown()) return;
    CCodeAssistData& table = *m_list.Shown();
    int columns = 0;
    for (int col = 0; col < table.GetColCount(); ++col) columns += table.GetColWidth(col);
    // The whole screen is the fallback when the work area cannot be read.
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CodeAssistPlacement at = m_placement;
    at.workBottom = work.bottom;
    RECT border{0, 0, 0, 0};
    ::AdjustWindowRectEx(&border, DWORD(GetStyle()), FALSE, DWORD(GetExStyle()));
    // The border is found by expanding an empty rectangle with the popup's styles. For example, 25
    // rows of 16 pixels with a 2×2 border give a height of 10 × 16 + 2 = 162 and add the scroll
    // bar's width.
    const CodeAssistFrame frame{border.right - border.left, border.bottom - border.top};
    const CodeAssistListRect r = PlaceCodeAssistList(at, table.GetRowCount(), GetRowHeight(), columns,
                                                     GetSystemMetrics(SM_CXVSCROLL), frame);
    ::SetWindowPos(m_hWnd, nullptr, r.x, r.y, r.width, r.height, SWP_NOACTIVATE | SWP_NOZORDER);
    Relayout();
    Repaint();
}

LRESULT CCodeAssistWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETFOCUS: {
        const LRESULT r = CGridCtrl::WindowProc(msg, wParam, lParam);
        // 100 ms after the popup gains focus, for example from a click, the timer gives the focus
        // back to the owner so typing stays in the editor.
        m_focusTimer = ::SetTimer(m_hWnd, kFocusTimer, 100, nullptr);
        return r;
    }
    case WM_TIMER:
        if (wParam == kFocusTimer) {
            ::KillTimer(m_hWnd, kFocusTimer);
            m_focusTimer = 0;
            if (m_owner && ::IsWindow(m_owner)) ::SetFocus(m_owner);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        // The grid moves its current cell first; a click on a row then marks it chosen.
        const LRESULT r = CGridCtrl::WindowProc(msg, wParam, lParam);
        const CGridData* data = GetGridData();
        if (data && data->m_curCell.row >= 0) m_list.SetChosen(true);
        return r;
    }
    case WM_LBUTTONDBLCLK: {
        const CGridData* data = GetGridData();
        if (!data || data->m_curCell.row < 0) break;
        // Posted, so the owner accepts after this message has been handled; a double-click off a
        // row goes to the grid.
        if (m_owner) ::PostMessageW(m_owner, WM_CODEASSIST_ACCEPT, 0, 0);
        return 0;
    }
    case WM_ACTIVATEAPP: {
        const LRESULT r = CGridCtrl::WindowProc(msg, wParam, lParam);
        // wParam is passed on unchanged: zero means another application became active.
        if (m_owner) ::PostMessageW(m_owner, WM_CODEASSIST_CLOSE, wParam, 0);
        return r;
    }
    default:
        break;
    }
    return CGridCtrl::WindowProc(msg, wParam, lParam);
}

void CCodeAssistWnd::OnDestroy() {
    // The focus timer is stopped before the window goes.
    if (m_focusTimer) ::KillTimer(m_hWnd, kFocusTimer);
    m_focusTimer = 0;
    CGridCtrl::OnDestroy();
}
