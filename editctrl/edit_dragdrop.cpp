// OLE drag and drop of text out of and into the control, box text included.
#include <algorithm>

#include "editctrl/core/caret_geometry.h"
#include "editctrl/core/transfer_text.h"
#include "editctrl/edit_ctrl.h"
#include "editctrl/edit_transfer.h"

// Returns false, starting nothing, when the style lacks ECS_DRAG_DROP_EDIT or nothing is selected,
// so OnLButtonDown falls back to a plain click. The selection is offered as CF_UNICODETEXT plus a
// marker block in the box clipboard format, filled from the box flag, so that a receiving control
// can paste it back as a box.
bool CEditCtrl::StartDrag() {
    if (!(m_style & ECS_DRAG_DROP_EDIT) || !m_model.HasSelection()) return false;
    const bool box = DispData().boxSelection != 0;
    const std::u16string text = m_model.SelectedText();
    char marker[transfer::kBoxMarkerBytes];
    transfer::FillMarker(marker, box);
    COleDataSource source;
    // The byte count includes the terminating null: a two-unit selection "ab" gives (2 + 1) * 2 =
    // 6 bytes.
    source.CacheGlobalData(CF_UNICODETEXT, GlobalFromBytes(text.c_str(), (text.size() + 1) * sizeof(char16_t)));
    source.CacheGlobalData(GetBoxClipboardFormat(), GlobalFromBytes(marker, sizeof(marker)));
    CEditDispGdi& disp = Disp();
    // Set before DoDragDrop because a drop into this same control runs inside that call: Drop
    // reads dragRunning to tell its own drag from a foreign one, and it writes droppedIntoSameText
    // back.
    disp.dragRunning = true;
    disp.droppedIntoSameText = false;
    const DWORD effect = source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    disp.dragRunning = false;
    // Drop has already carried out a move into this control through DropText's move flag, so the
    // source is deleted here only when the text went elsewhere.
    if (effect == DROPEFFECT_MOVE && !disp.droppedIntoSameText && !m_model.IsReadOnly()) m_model.DeleteSelection();
    return effect != DROPEFFECT_NONE;
}

// Refuses with DROPEFFECT_NONE when there is no data, when the control is read-only, when neither
// drag style is set or when the object offers no text. The point is turned into a text position
// and back into pixels, so the 2-px drop caret sits on a character boundary rather than under the
// pointer.
DWORD CEditCtrl::OnDragOver(IDataObject* data, DWORD keys, CPoint point) {
    if (!m_data || m_model.IsReadOnly() || !(m_style & (ECS_DRAG_DROP_EDIT | ECS_TEXT_DROP_EDIT)) ||
        !DataOffersText(data))
        return DROPEFFECT_NONE;
    const EditPos pos = PosFromPoint(point.x, point.y, true);
    const RowPos rp = LinePosToRowPos(pos.column, pos.line);
    const CPoint cell = PointFromRowPos(rp.xColumn, rp.row);
    CRect caret(cell.x, cell.y, cell.x + 2, cell.y + m_rowHeight);
    const CRect client = GetScrollClientRect();
    // True when the cell falls into a margin; the caret is then hidden and the view scrolls toward
    // the cell.
    const bool outside = cell.x < m_leftMargin || cell.x > client.Width() - m_rightMargin || cell.y < m_topMargin ||
                         cell.y + m_rowHeight > client.Height() - m_bottomMargin;
    if (outside) caret = CRect(0, 0, 0, 0);
    // DSTINVERT undoes itself, so painting the old rectangle again erases it. Skipping an
    // unchanged rectangle keeps the caret from flickering.
    if (caret != m_dropCaret) {
        CClientDC dc(m_hWnd);
        if (!m_dropCaret.IsRectEmpty()) ::PatBlt(dc, m_dropCaret.left, m_dropCaret.top, 2, m_dropCaret.Height(), DSTINVERT);
        if (!caret.IsRectEmpty()) ::PatBlt(dc, caret.left, caret.top, 2, caret.Height(), DSTINVERT);
        m_dropCaret = caret;
    }
    // EnsureVisible takes x in text pixels: cell.x 30, left margin 40 and a scroll of 5 columns of
    // 8 px give 30 - 40 + 40 = 30.
    if (outside) EnsureVisible(cell.x - m_leftMargin + GetScrollPos(SB_HORZ) * m_charWidth, rp.row);
    // Ctrl, taken from the key state OLE passes or from the live keyboard, selects copy; anything
    // else is a move.
    return ((keys & MK_CONTROL) || ::GetAsyncKeyState(VK_CONTROL) < 0) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CEditCtrl::OnDragLeave() {
    // Erases by repainting instead of inverting. The rectangle is emptied so that the next
    // OnDragOver inverts nothing stale.
    if (!m_dropCaret.IsRectEmpty()) InvalidateRect(&m_dropCaret, FALSE);
    m_dropCaret = CRect(0, 0, 0, 0);
}

bool CEditCtrl::Drop(IDataObject* data, DWORD effect, CPoint point) {
    OnDragLeave();
    if (!m_data || m_model.IsReadOnly()) return false;
    CEditDispGdi& disp = Disp();
    CEditDispData& d = DispData();
    // True only while this control's own StartDrag is inside DoDragDrop.
    const bool internal = disp.dragRunning;
    // Moving a selection onto itself does nothing except place the caret, as a click would.
    if (internal && effect != DROPEFFECT_COPY && IsPointInSelection(point.x, point.y)) {
        ClickAt(false, point.x, point.y);
        return false;
    }
    std::u16string text;
    bool box = false;
    if (!ReadDataText(data, text, box)) return false;
    const EditPos target = m_model.DropText(PosFromPoint(point.x, point.y, true), text, box,
                                            internal && effect == DROPEFFECT_MOVE);
    const EditPos caret = m_data->GetCaretPos();
    Relayout(1);
    if (box) {
        // The pasted box: its rows from the target's line, as wide as its widest row.
        int rows = 0, widest = 0;
        // Rows are split on '\n' and a trailing '\r' is dropped: "ab\r\ncde" gives 2 rows and the
        // width of the wider of "ab" and "cde". A final '\n' adds no row and empty text gives
        // none, hence the max(rows, 1) below.
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = text.find(u'\n', at);
            if (end == std::u16string::npos) end = text.size();
            std::size_t cut = end > at && text[end - 1] == u'\r' ? end - 1 : end;
            const CMeasure m = Measure();
            widest = std::max(widest, m.TextWidth(text.c_str() + at, int(cut - at)));
            ++rows;
            at = end + 1;
        }
        Disp().MeasuringDC().Release();
        const int left = GetColumnX(target.line, target.column);
        // Clamped so that a box reaching past the document's end stops at its last line.
        const int lastLine = std::min(target.line + std::max(rows, 1) - 1, m_data->GetLineCount() - 1);
        d.boxRequest = 1;
        m_model.BeginSelection({target.column, target.line});
        d.boxX[0] = left;
        d.boxX[1] = left + widest;
        m_model.ExtendSelectionTo({m_data->GetLineLength(lastLine), lastLine}, true);
        int from, to;
        // The selection end and the caret take the right-edge column the box covers on its last
        // line, so the caret ends at the box's lower right.
        m_data->GetBoxColumns(lastLine, from, to);
        d.selEnd.column = to;
        m_data->SetCaretPos(lastLine, to);
        UpdateCaret(1, true);
    } else {
        m_model.SelectRange({target.column, target.line}, {caret.column, caret.line}, false);
    }
    // StartDrag reads this once DoDragDrop returns, and skips deleting the source a second time.
    disp.droppedIntoSameText = internal;
    if (HWND root = ::GetAncestor(m_hWnd, GA_ROOT)) ::SetForegroundWindow(root);
    return true;
}
