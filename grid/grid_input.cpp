// Moving the current cell, selecting, scrolling cells into view, resizing
// and fitting columns, and the grid's keys, mouse buttons, timers and tips.
#include <algorithm>
#include <climits>

#include "editctrl/edit_ctrl.h"
#include "grid/core/grid_navigation.h"
#include "grid/grid_ctrl.h"
#include "grid/tip_wnd.h"
#include "framework/wide.h"

// Drives the grid's current cell and selection from keys, mouse buttons and timers. Shift is down
// when the high bit of the key state is set, which makes the value negative. SetCurrentCell is the
// hub: key moves, clicks, drags and whole-row or whole-column picks all pass through it. It uses
// Shift or a drag in progress to decide whether to grow the selection from its anchor or clear it.
// A press sets shared state: m_resizeState goes from 0 to 1 on a border press and to 2 on the
// first move, and m_data->m_dragState goes from idle to pressed to running, with mouse capture
// held throughout. Mouse moves and the drag and resize timers advance this state, and OnLButtonUp
// resets it through EndResize and EndDrag.
bool CGridCtrl::ShiftHeld() const { return ::GetKeyState(VK_SHIFT) < 0; }

void CGridCtrl::SetCurrentCell(GridCell cell) {
    // An open editor is ended before the cell it sits on changes.
    if (IsEditing()) EndEdit();
    const GridCell old = m_data->m_curCell;
    // Each negative coordinate is raised to 0 on its own, so {-1, 5} becomes {0, 5}; ResolveMove
    // then picks the cell the move actually reaches.
    const GridCell to = cell.col < 0 || cell.row < 0 ? GridCell{std::max(cell.col, 0), std::max(cell.row, 0)} : cell;
    const GridCell at = ResolveMove(*m_data, old, to);
    // A held Shift or a mouse drag in progress makes the move grow the selection instead of
    // replacing it.
    const bool extending = ShiftHeld() || m_data->m_dragState != GRID_DRAG_IDLE;
    if (!extending)
        ClearSelection(true);
    else if (!m_data->m_sel.IsMultiCell())
        m_data->m_sel.anchor = old;
    // This return comes after the selection handling, so a move that lands where it started still
    // clears or anchors the selection but repaints and notifies nothing.
    if (at == old) return;
    ResetEditorIme();

    // In the records-as-columns layout a record's header is indexed by column, so the header to
    // repaint is picked from col instead of row.
    const bool byColumn = (m_style & GRID_RECORDS_AS_COLUMNS) != 0;
    if (m_style & (GRID_REDRAW_ROW_HEADERS | GRID_SHADE_CURRENT)) {
        RedrawRowHeader(byColumn ? old.col : old.row);
        RedrawRowHeader(byColumn ? at.col : at.row);
    }
    if (m_style & GRID_SHADE_CURRENT) {
        InvalidateColumnTitle(old.col);
        InvalidateColumnTitle(at.col);
    }
    if (m_style & GRID_ROW_CURSOR) {
        if (byColumn) {
            // In the column layout the cursor is repainted as the range from the old cell to the
            // new one, not as two rows.
            RedrawRange(old, at);
        } else {
            RedrawRow(old.row);
            RedrawRow(at.row);
        }
    }
    // After ClearCurrentCell the old cell is {-1, -1}, so there is no previous cell to repaint.
    if (old.row >= 0) RedrawCell(old.row, old.col);
    // The new cell is stored before RevealCell and the repaint, so both work on the new current
    // cell.
    m_data->m_curCell = at;
    RevealCell(at);
    RedrawCell(at.row, at.col);
    // ExtendSelection does nothing without GRID_SELECTIONS or for a cell outside the model.
    if (extending) ExtendSelection(at.col, at.row);
    PlaceEditor();
    // The parent gets the column in WPARAM and the row in LPARAM.
    NotifyParent(WM_GRID_CURCELLCHANGED, WPARAM(at.col), LPARAM(at.row));
}

void CGridCtrl::MoveCurrentCell(int dcol, int drow) {
    const GridCell cur = m_data->m_curCell;
    // A relative move. From row 0 with drow -1 the target row is -1, which SetCurrentCell raises
    // to 0.
    SetCurrentCell({cur.col + dcol, cur.row + drow});
}

void CGridCtrl::GoLastCell() { SetCurrentCell(LastCell(*m_data, (m_style & GRID_ROW_CURSOR) != 0)); }

void CGridCtrl::SelectRow(int row) {
    // Does nothing until the window exists; the row is entered at column 0.
    if (m_hWnd) SetCurrentCell({0, row});
}

void CGridCtrl::ClearCurrentCell() {
    const GridCell old = m_data->m_curCell;
    // The cell is reset before the early return, so the state is cleared even when there is
    // nothing to repaint.
    m_data->m_curCell = {-1, -1};
    if (old.row < 0) return;
    if (m_style & GRID_ROW_CURSOR) RedrawRow(old.row);
    RedrawCell(old.row, old.col);
    if (m_style & (GRID_REDRAW_ROW_HEADERS | GRID_SHADE_CURRENT)) RedrawRowHeader(old.row);
    if (m_style & GRID_SHADE_CURRENT) InvalidateColumnTitle(old.col);
}

void CGridCtrl::ClearSelection(bool notify) {
    GridSelection& sel = m_data->m_sel;
    // Recorded before the clear, so clearing an empty selection sends no WM_GRID_SELCHANGED.
    const bool had = !sel.IsNone();
    // Only a multi-cell selection repaints its range here.
    if (sel.IsMultiCell()) RedrawRange(sel.first, sel.second);
    ClearSelectionState(sel);
    if (notify && had) NotifyParent(WM_GRID_SELCHANGED);
}

void CGridCtrl::ExtendSelection(int col, int row) {
    if (!(m_style & GRID_SELECTIONS)) return;
    if (col < 0 || row < 0 || col >= m_data->GetColCount() || row >= m_data->GetRowCount()) return;
    // A snapshot is taken so that only the rows whose selection state changed are repainted. An
    // empty span has first > last and repaints nothing.
    const GridSelection before = m_data->m_sel;
    ExtendSelectionTo(*m_data, {col, row});
    const GridRowSpan changed = ChangedSelectionRows(before, m_data->m_sel);
    if (changed.first <= changed.last) RedrawRange({0, changed.first}, {0, changed.last});
    // The parent is notified even when no row changed.
    NotifyParent(WM_GRID_SELCHANGED);
}

void CGridCtrl::SelectWholeRow(int row) {
    if (row < 0 || row >= m_data->GetRowCount()) return;
    // The clear is silent, and it leaves nothing for SetCurrentCell's own clear to report, so only
    // the notification at the end goes out.
    ClearSelection(false);
    // The current column is kept, or 0 when there is none. The whole-row selection is set after
    // the move so the move cannot replace it.
    SetCurrentCell({std::max(m_data->m_curCell.col, 0), row});
    SelectWholeRows(*m_data, row);
    RedrawRow(row);
    NotifyParent(WM_GRID_SELCHANGED);
}

void CGridCtrl::SelectWholeColumn(int col) {
    if (col < 0 || col >= m_data->GetColCount()) return;
    ClearSelection(false);
    SetCurrentCell({col, std::max(m_data->m_curCell.row, 0)});
    SelectWholeColumns(*m_data, col);
    // A column selection touches every row, so the whole grid is repainted.
    RedrawAll();
    NotifyParent(WM_GRID_SELCHANGED);
}

void CGridCtrl::SelectAll() {
    // An empty grid has nothing to select, so no notification is sent.
    if (m_data->GetRowCount() <= 0 || m_data->GetColCount() <= 0) return;
    SelectEverything(*m_data);
    RedrawAll();
    NotifyParent(WM_GRID_SELCHANGED);
}

void CGridCtrl::EnsureCellVisible(GridCell cell) {
    if (!m_hWnd || cell.row < 0 || cell.col < 0) return;
    const GridLayout g = Layout();
    // Computes the first row and first column that bring the cell into view and scrolls by the
    // difference. For example, with firstRow 10 and a target top of 4, the grid scrolls by -6. It
    // invalidates only when OnScrollBy reports a scroll.
    const int top = ScrollRowFor(g, cell.row, m_style);
    const int left = ScrollColumnFor(*m_data, g, cell.col);
    if (OnScrollBy(left - g.firstCol, top - g.firstRow, FALSE)) Invalidate(FALSE);
}

void CGridCtrl::RevealCell(GridCell cell) {
    if (!m_hWnd || cell.row < 0 || cell.col < 0) return;
    const GridLayout g = Layout();
    // The page counts as at least 1 row. With firstRow 10 and m_vertPage 20, rows 10 to 29 count
    // as inside.
    const bool rowOutside = cell.row < g.firstRow || cell.row >= g.firstRow + std::max(m_vertPage, 1);
    // A column is outside when it lies left of the first visible column or its right edge passes
    // the client width.
    const bool colOutside = cell.col < g.firstCol || ColumnX(*m_data, g, cell.col + 1) > g.clientWidth;
    // Unlike EnsureCellVisible, this scrolls only when the cell is not already shown.
    if (rowOutside || colOutside) EnsureCellVisible(cell);
}

void CGridCtrl::ScrollToOrigin() {
    if (!m_hWnd) return;
    // Set rather than scrolled by: a bar disabled for a smaller model would
    // refuse the scroll and keep the old position.
    SetScrollPos(SB_VERT, GetMinRow(), FALSE);
    SetScrollPos(SB_HORZ, GetMinColumn(), FALSE);
    OnScrolled(0, 0, FALSE);
    Invalidate(FALSE);
}

void CGridCtrl::AutoFitColumn(int col, bool includeTitle, bool noLimit) {
    // Columns out of range or hidden with width 0 are left as they are.
    if (col < 0 || col >= m_data->GetColCount() || m_data->GetColWidth(col) == 0) return;
    const GridLayout g = Layout();
    // The limit is the width of the cell area, the client width minus the left strip and never
    // negative, unless noLimit is set.
    const int limit = noLimit ? INT_MAX : std::max(g.clientWidth - g.leftStrip, 0);
    // Trimmed measuring applies only with GRID_FIT_TRIMMED and when the column's row-0 cell is of
    // the padded type.
    const bool trimmed = (m_style & GRID_FIT_TRIMMED) && m_data->GetCellType(0, col) == GRID_CELL_PADDED;
    const int measured = trimmed ? m_data->CalcColWidthTrimmed(col, limit, &m_metrics, nullptr)
                                 : m_data->CalcColWidth(col, limit, &m_metrics, nullptr);
    // The value -1 tells FitColumnWidth that the title was not measured.
    int title = -1;
    if (includeTitle) {
        const std::wstring text = TitleText(col);
        title = m_data->MeasureText(AsU16(text.c_str()), INT_MAX, &m_metrics);
    }
    m_data->SetColWidth(col, FitColumnWidth(measured, title, kMinColWidth, noLimit, g));
}

void CGridCtrl::OnKeyDown(UINT key) {
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    // MapGridKey turns the key and modifiers into one action, and m_endMode carries its mode from
    // one key press to the next.
    const GridKeyAction a = MapGridKey(*m_data, key, ctrl, shift, m_endMode, m_style, m_vertPage);
    m_endMode = a.endMode;
    switch (a.kind) {
    case GridKeyAction::Move:
        // With no current cell, the first move goes to the top-left cell instead of the mapped
        // target.
        if (m_data->m_curCell.row < 0 && m_data->GetRowCount() > 0) {
            SetCurrentCell({0, 0});
            break;
        }
        SetCurrentCell(a.target);
        // The clear comes after the move, so it also drops any selection the move extended.
        if (a.clearSelection) ClearSelection(true);
        break;
    case GridKeyAction::Scroll:
        OnScrollBy(a.scrollCols, a.scrollRows, FALSE);
        break;
    case GridKeyAction::ClearSelection:
        ClearSelection(true);
        break;
    case GridKeyAction::DeleteCells:
        DeleteCells();
        break;
    case GridKeyAction::BeginEdit:
        BeginEdit(false);
        break;
    default:
        break;
    }
}

void CGridCtrl::OnSysKeyDown(UINT key) {
    // System keys arrive with Alt held, so Alt+End and Alt+Home go to the bottom and top of the
    // column.
    if (key == VK_END) GoColumnBottom();
    if (key == VK_HOME) GoColumnTop();
}

void CGridCtrl::StartDrag(int kind) {
    if (!(m_style & GRID_SELECTIONS)) return;
    // The kind of the selection being dragged is recorded, and the pressed state waits for the
    // first move or timer tick to become running.
    m_data->m_sel.kind = kind;
    m_data->m_dragState = GRID_DRAG_PRESSED;
    // Capture keeps the mouse messages coming when the pointer leaves the window, and the 100 ms
    // timer keeps extending the selection while the pointer rests outside.
    if (!m_data->m_sel.IsMultiCell()) m_data->m_sel.anchor = m_data->m_curCell;
    ::SetCapture(m_hWnd);
    SetTimer(kGridTimerDrag, 100);
}

void CGridCtrl::OnLButtonDown(UINT flags, CPoint p) {
    // When the editor refuses to end, the click is dropped.
    if (IsEditing() && !EndEdit()) return;
    if (::GetFocus() != m_hWnd) SetFocus();
    const GridHit hit = GridHitTest(*m_data, Layout(), p.x, p.y);
    const bool selections = (m_style & GRID_SELECTIONS) != 0;
    switch (hit.kind) {
    case GridHit::ColumnBorder:
        // State 1 means pressed on a border but not yet moved, and OnMouseMove turns it into 2.
        // m_pressPoint is the origin of the width change.
        m_resizeState = 1;
        m_resizeCol = hit.col;
        m_pressPoint = p;
        ::SetCapture(m_hWnd);
        SetTimer(kGridTimerResize, 100);
        break;
    case GridHit::RowHeader:
        // Without selections a row-header click only moves the current cell to that row.
        if (!selections) {
            SetCurrentCell({std::max(m_data->m_curCell.col, 0), hit.row});
            break;
        }
        SelectWholeRow(hit.row);
        StartDrag(GRID_SEL_ROWS);
        break;
    case GridHit::ColumnTitle:
        if (!selections) break;
        SelectWholeColumn(hit.col);
        StartDrag(GRID_SEL_COLUMNS);
        break;
    case GridHit::Corner:
        if (selections) SelectAll();
        break;
    case GridHit::Cell:
        // With Shift held the previous kind is kept, so a Shift-click extends a row or column
        // selection in the same kind.
        if (!ShiftHeld()) m_data->m_sel.kind = GRID_SEL_CELLS;
        SetCurrentCell({hit.col, hit.row});
        StartDrag(m_data->m_sel.kind);
        break;
    default:
        break;
    }
}

// Invalidates the one-pixel strip at the old line position and then at the new one; x = -1 removes
// the line.
void CGridCtrl::DrawResizeLine(int x) {
    const CRect client = CWnd::GetClientRect();
    if (m_resizeLineX >= 0) {
        CRect old(m_resizeLineX, 0, m_resizeLineX + 1, client.bottom);
        InvalidateRect(&old, FALSE);
    }
    m_resizeLineX = x;
    if (x >= 0) {
        CRect now(x, 0, x + 1, client.bottom);
        InvalidateRect(&now, FALSE);
    }
}

void CGridCtrl::EndResize(bool apply, CPoint p) {
    if (!m_resizeState) return;
    KillTimer(kGridTimerResize);
    m_resizeState = 0;
    // The line is removed and the state cleared even when the resize is cancelled.
    DrawResizeLine(-1);
    const int col = m_resizeCol;
    m_resizeCol = -1;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (!apply || col < 0) return;
    // The new width is the old width plus the horizontal drag, raised to kMinColWidth. For
    // example, a width of 80 pressed at x 200 and released at 150 gives 30, and kMinColWidth
    // replaces it if that is larger.
    const int width = std::max<int>(m_data->GetColWidth(col) + (p.x - m_pressPoint.x), kMinColWidth);
    m_data->SetColWidth(col, width);
    RelayoutAllPanes();
    // Keeps the resized column in view at the current first row.
    EnsureCellVisible({col, std::max(Layout().firstRow, 0)});
}

void CGridCtrl::EndDrag() {
    KillTimer(kGridTimerDrag);
    m_data->m_dragState = GRID_DRAG_IDLE;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void CGridCtrl::OnLButtonUp(CPoint p) {
    if (m_resizeState) EndResize(true, p);
    if (m_data->m_dragState != GRID_DRAG_IDLE) EndDrag();
}

void CGridCtrl::DragTo(CPoint p) {
    const GridLayout g = Layout();
    GridCell cell = GridCellFromPoint(*m_data, g, p.x, p.y, true);
    // A point that maps to no row is ignored.
    if (cell.row < 0) return;
    // Outside the window one row or column a step.
    cell.row = std::clamp(cell.row, g.firstRow - 1, g.firstRow + std::max(m_vertPage, 1));
    // Left of the cell area, the drag targets the column before the first visible one, but never
    // below 0.
    if (p.x < g.leftStrip) cell.col = std::max(g.firstCol - 1, 0);
    const GridCell cur = m_data->m_curCell;
    // A row drag keeps the current column and a column drag keeps the current row, so only one
    // axis moves.
    if (m_data->m_sel.kind == GRID_SEL_ROWS) cell.col = cur.col;
    if (m_data->m_sel.kind == GRID_SEL_COLUMNS) cell.row = cur.row;
    // The drag state is not idle here, so SetCurrentCell extends the selection.
    SetCurrentCell(cell);
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint p) {
    // The first move after a border press switches to sizing and sets the sizing cursor.
    if (m_resizeState == 1) {
        m_resizeState = 2;
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
    }
    if (m_resizeState == 2) {
        DrawResizeLine(p.x);
        return;
    }
    // The first move after a press starts the drag.
    if (m_data->m_dragState == GRID_DRAG_PRESSED) m_data->m_dragState = GRID_DRAG_RUNNING;
    if (m_data->m_dragState == GRID_DRAG_RUNNING) {
        DragTo(p);
        return;
    }
    if (m_style & GRID_TITLE_TIPS) {
        const GridHit hit = GridHitTest(*m_data, Layout(), p.x, p.y);
        // The tip timer restarts only on entering a different column title. Leaving the titles
        // resets m_hoverCol, so coming back to the same column starts it again.
        if (hit.kind == GridHit::ColumnTitle && hit.col != m_hoverCol) {
            m_hoverCol = hit.col;
            m_hoverPoint = p;
            SetTimer(kGridTimerTip, 200);
        } else if (hit.kind != GridHit::ColumnTitle) {
            m_hoverCol = -1;
        }
    }
}

void CGridCtrl::OnTimer(UINT_PTR id) {
    // Timer messages carry no point, so the cursor position is read and mapped to client
    // coordinates.
    POINT screen;
    ::GetCursorPos(&screen);
    CPoint p(screen);
    ScreenToClient(&p);
    const CRect client = CWnd::GetClientRect();
    if (id == kGridTimerResize) {
        // Inside the client area mouse moves draw the line. Outside it the timer does, with x held
        // to the client width.
        if (m_resizeState == 2 && !client.PtInRect(p)) DrawResizeLine(std::clamp<int>(p.x, 0, client.right - 1));
    } else if (id == kGridTimerDrag) {
        // Only when the pointer is outside the cell area does each tick drag one step further, so
        // holding still beyond an edge keeps scrolling.
        const CRect cells(m_leftStrip, m_topStrip, client.right, client.bottom);
        if (!cells.PtInRect(p)) {
            if (m_data->m_dragState == GRID_DRAG_PRESSED) m_data->m_dragState = GRID_DRAG_RUNNING;
            if (m_data->m_dragState == GRID_DRAG_RUNNING) DragTo(p);
        }
    } else if (id == kGridTimerTip) {
        // The tip timer fires once.
        KillTimer(kGridTimerTip);
        // The tip shows only if the pointer has not moved since the hover began, a title is
        // hovered, and no drag is running.
        if (p != m_hoverPoint || m_hoverCol < 0 || m_data->m_dragState != GRID_DRAG_IDLE) return;
        CTipWnd* tip = Tip();
        if (!tip) return;
        // The title rectangle in screen coordinates takes the column's horizontal extent and the
        // height of the top strip.
        const CRect cell = GetCellRect(0, m_hoverCol);
        POINT corner{cell.left, 0};
        ClientToScreen(&corner);
        const RECT title{corner.x, corner.y, corner.x + cell.Width() - 1, corner.y + m_topStrip - 1};
        tip->text = TitleText(m_hoverCol);
        tip->font = m_font;
        // Show compares the rectangle with textSize, so the size must be measured first.
        tip->CalcTextSize();
        tip->offset = {-1, 0};
        tip->Show(m_hoverCol, title);
    }
}

bool CGridCtrl::OnSetCursor() {
    POINT screen;
    ::GetCursorPos(&screen);
    CPoint p(screen);
    ScreenToClient(&p);
    // The sizing cursor shows during a resize or over a column border.
    const bool sizing =
        m_resizeState == 2 || GridHitTest(*m_data, Layout(), p.x, p.y).kind == GridHit::ColumnBorder;
    ::SetCursor(::LoadCursorW(nullptr, sizing ? IDC_SIZEWE : IDC_ARROW));
    return true;
}

void CGridCtrl::OnLButtonDblClk(CPoint p) {
    const GridHit hit = GridHitTest(*m_data, Layout(), p.x, p.y);
    const GridSelection& sel = m_data->m_sel;
    switch (hit.kind) {
    case GridHit::ColumnBorder: {
        const bool withTitle = !(m_style & GRID_FIT_WITHOUT_TITLE);
        // When the border belongs to a selected column range, every column in that range is
        // fitted.
        if (sel.kind == GRID_SEL_COLUMNS && sel.IsMultiCell() && hit.col >= sel.Left() && hit.col <= sel.Right()) {
            for (int col = sel.Left(); col <= sel.Right(); ++col) AutoFitColumn(col, withTitle, false);
        } else {
            AutoFitColumn(hit.col, withTitle, false);
        }
        // The panes are laid out once after all the fitting.
        RelayoutAllPanes();
        break;
    }
    case GridHit::Cell:
        if (BeginEdit(false)) {
            // All the text is selected before the click is injected.
            m_editor->Model().SelectAll();
            // The click that made the double-click places the caret in the editor.
            const bool swapped = ::GetSystemMetrics(SM_SWAPBUTTON) != 0;
            INPUT input[2] = {};
            input[0].type = input[1].type = INPUT_MOUSE;
            input[0].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
            input[1].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
            ::SendInput(2, input, sizeof(INPUT));
        }
        break;
    case GridHit::ColumnTitle:
        // In row layout a title double-click reports the selected column span, or the single
        // column twice when there is no multi-cell selection.
        if (!(m_style & GRID_RECORDS_AS_COLUMNS)) {
            const bool selected = sel.IsMultiCell();
            NotifyParent(WM_GRID_DBLCLK, WPARAM(selected ? sel.Left() : hit.col), LPARAM(selected ? sel.Right() : hit.col));
        }
        break;
    case GridHit::RowHeader:
        // In column layout a row-header double-click reports the row span, or the single row.
        if (m_style & GRID_RECORDS_AS_COLUMNS) {
            const bool selected = sel.IsMultiCell();
            NotifyParent(WM_GRID_DBLCLK, WPARAM(selected ? sel.first.row : hit.row),
                         LPARAM(selected ? sel.second.row : hit.row));
        }
        break;
    default:
        break;
    }
}

void CGridCtrl::OnRightButtonDown(CPoint p) {
    const GridHit hit = GridHitTest(*m_data, Layout(), p.x, p.y);
    const GridSelection& sel = m_data->m_sel;
    switch (hit.kind) {
    case GridHit::RowHeader:
        // A right-click inside a selected row range keeps that range; otherwise the clicked row
        // becomes the selection.
        if (!(sel.kind == GRID_SEL_ROWS && sel.IsMultiCell() && hit.row >= sel.first.row && hit.row <= sel.second.row))
            SelectWholeRow(hit.row);
        break;
    case GridHit::ColumnTitle:
        // A column counts as selected when the current row's cell is in the selection and the kind
        // is columns.
        if (!m_data->IsInSelection(std::max(m_data->m_curCell.row, 0), hit.col) || sel.kind != GRID_SEL_COLUMNS)
            SelectWholeColumn(hit.col);
        break;
    case GridHit::Corner:
        SelectAll();
        break;
    case GridHit::Cell:
        // A right-click inside the selection keeps it; outside, it moves the current cell and
        // switches to cell selection.
        if (!m_data->IsInSelection(hit.row, hit.col)) {
            m_data->m_sel.kind = GRID_SEL_CELLS;
            SetCurrentCell({hit.col, hit.row});
        }
        break;
    default:
        break;
    }
}
