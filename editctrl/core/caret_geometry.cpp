/*
 * Pure conversions between a line's units, its wrapped rows and pixel offsets, plus the scroll and
 * view-anchor arithmetic used around relayouts; nothing here keeps state.
 */
#include "editctrl/core/caret_geometry.h"

#include <algorithm>

namespace caretgeom {

int RowStart(const LineRows& rec, int row) { return rec.Start(row); }

int RowEnd(const LineRows& rec, int row) { return rec.End(row); }

int RowOfColumn(const LineRows& rec, int column, bool preferPreviousRow) {
    // The scan stops at the line's last row, and it stays on row 0 when the line has no row
    // starts.
    int row = 0;
    while (row + 1 < rec.count && rec.starts && rec.starts[row] <= column) ++row;
    if (preferPreviousRow && row > 0 && RowStart(rec, row) == column) --row;
    return row;
}

int PixelInRow(const LineRows& rec, int row, int column, const CCharWidthTable& table, CTextMetrics* m) {
    const int start = RowStart(rec, row);
    // Columns past the line's length count as its end; a column at or before the row's start gives
    // 0.
    const int n = std::min(column, rec.length) - start;
    return n > 0 ? CalcTextWidth(rec.text + start, table, m, n) : 0;
}

int ColumnAtPixel(const LineRows& rec, int row, int pixel, const CCharWidthTable& table, CTextMetrics* m) {
    const int start = RowStart(rec, row);
    const int column = start + CalcCharIndexAtX(rec.text + start, table, m, std::max(pixel, 0));
    return row + 1 < rec.count ? std::min(column, RowEnd(rec, row)) : column;
}

int BottomRowMargin(int visibleRows, bool extraLastRow) {
    // A view of one row keeps a margin of one row; a view of more than two rows with the extra
    // last row keeps three; every other view keeps two.
    if (visibleRows < 2) return 1;
    return extraLastRow && visibleRows > 2 ? 3 : 2;
}

ScrollDelta EnsureVisibleDelta(int column, int row, int hpos, int vpos, int visibleColumns, int visibleRows,
                               bool extraLastRow) {
    ScrollDelta d;
    // The caret is kept two columns inside the right edge: with hpos 10 and 20 visible columns,
    // column 29 exceeds 28 and gives dx = 29 - 10 - 20 + 2 = 1.
    if (column < hpos)
        d.dx = column - hpos;
    else if (column > hpos + visibleColumns - 2)
        d.dx = column - hpos - visibleColumns + 2;
    const int m = BottomRowMargin(visibleRows, extraLastRow);
    if (row < vpos)
        d.dy = row - vpos;
    else if (row > vpos + visibleRows - m)
        d.dy = row + m - vpos - visibleRows;
    return d;
}

ViewAnchor AnchorView(int caretRow, int topRow, int visibleRows, int topLine, int topLineFirstRow) {
    if (caretRow >= topRow && caretRow < topRow + std::max(visibleRows, 1)) return {true, 0, caretRow - topRow};
    return {false, topLine, topRow - topLineFirstRow};
}

int TopRowOfAnchor(const ViewAnchor& anchor, int caretRow, int lineFirstRow, int lineRows, int maxTop) {
    // The offset is capped at the anchored line's last row, and the result is clamped into
    // 0..maxTop.
    const int top = anchor.onCaret ? caretRow - anchor.offset
                                   : lineFirstRow + std::min(anchor.offset, std::max(lineRows, 1) - 1);
    return std::max(0, std::min(top, maxTop));
}

}  // namespace caretgeom
