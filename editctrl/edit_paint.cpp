// Painting of the editing window: the client area is composed off screen,
// row by row in runs of equal attributes, and copied out in one BitBlt.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "editctrl/edit_ctrl.h"
#include "editctrl/text_drawer.h"
#include "framework/wide.h"
#include "textengine/utf16.h"

// Paints one frame into a DC from the control's state. Scroll positions, metrics and colours are
// read once at construction. DrawAll then walks the visible lines, and each line is drawn as runs
// of equal attributes, split where its rows wrap. The destructor releases the measuring DC that
// measure_ uses, so a painter lasts for one paint only.
class CEditPainter {
public:
    CEditPainter(CEditCtrl& c, CDC& dc, const CRect& clip)
        : ctrl_(c), dc_(dc), clip_(clip), disp_(c.Disp()), data_(*c.GetEditData()), measure_(c.Measure()),
          res_(c.GetPaintResources()), style_(c.GetStyleWord()) {
        client_ = c.GetScrollClientRect();
        // Painting goes into a memory DC starting at (0, 0), so the client rectangle is moved to
        // the origin.
        client_.OffsetRect(-client_.left, -client_.top);
        hScroll_ = c.GetScrollPos(SB_HORZ);
        vScroll_ = c.GetScrollPos(SB_VERT);
        charWidth_ = c.GetCharWidth();
        rowHeight_ = c.GetRowHeight();
        textHeight_ = c.GetTextHeight();
        bodyBottom_ = client_.bottom - c.GetBottomMargin();
        // With a left margin of 40, a horizontal scroll of 3 and 8-px characters, column 0 sits at
        // x 16, left of the margin.
        textLeft_ = c.GetLeftMargin() - hScroll_ * charWidth_;
        xCell_ = measure_.Advance('x');
        background_ = disp_.GetColor(BG_COLOR);
    }
    ~CEditPainter() { disp_.MeasuringDC().Release(); }

    void DrawAll();

private:
    // Only what meets the clip rectangle is painted.
    bool Visible(const RECT& r) const {
        RECT out;
        return ::IntersectRect(&out, &r, &clip_) != 0;
    }
    void FillBackground(const RECT& r, COLORREF color);
    void FillBackground(int l, int t, int r, int b, COLORREF color) { FillBackground(CRect(l, t, r, b), color); }
    // Selecting a font is not free (the display driver may look up its
    // settings each time): a run in the font already selected skips it.
    void SelectFont(HFONT font) {
        if (font == font_) return;
        dc_.SelectObject(font);
        font_ = font;
    }
    void Line(int x1, int y1, int x2, int y2) {
        dc_.MoveTo(x1, y1);
        dc_.LineTo(x2, y2);
    }
    int DrawLine(int line, int y);
    void DrawLineRows(LineAttrSlot* slot, int line, int y);
    int DrawRun(const char16_t* text, int from, int to, int x, int y);
    void DrawRowEnd(LineAttrSlot* slot, int line, int rowOffset, int y, int x);
    void DrawRuler();
    int DrawTabbedText(const char16_t* text, int n, int x, int y, int clipRight, bool opaque);
    int DrawSmoothText(const char16_t* text, int n, int x, int y);
    void InvertBracket(const EditPos& p);
    bool IsCaretLine(int line) const { return data_.GetCaretPos().line == line; }
    // XOR flips every colour bit, so black text turns white on the selection colour. With
    // ECS_KEEP_SELECTED_COLORS the colour is kept.
    COLORREF Inverted(COLORREF c) const { return (style_ & ECS_KEEP_SELECTED_COLORS) ? c : (c ^ 0xFFFFFF); }

    CEditCtrl& ctrl_;
    CDC& dc_;
    CRect clip_;
    CEditDispGdi& disp_;
    CEditData& data_;
    CMeasure measure_;
    const CEditCtrl::PaintResources res_;
    const DWORD style_;
    CRect client_;
    int hScroll_, vScroll_;  // scroll positions in columns and rows
    int charWidth_, rowHeight_, textHeight_, bodyBottom_;
    int textLeft_;  // x of column 0 with the horizontal scroll applied
    int xCell_;     // advance of an 'x'
    COLORREF background_;
    // Compared with the caret's row to highlight that row's line number.
    int row_ = 0;  // display row being drawn
    // Starts null, so the first SelectFont of a real font selects it.
    HFONT font_ = nullptr;  // the font selected into dc_ by this painter
};

void CEditPainter::FillBackground(const RECT& r, COLORREF color) {
    // Empty and clipped-out rectangles are skipped. When a back buffer exists, background is
    // copied from the same spot in it so the ruled lines show through; any other colour is filled
    // solid.
    if (r.right <= r.left || r.bottom <= r.top || !Visible(r)) return;
    if (res_.backBuffer.IsCreated() && color == background_) {
        dc_.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, res_.backBuffer, r.left, r.top);
        return;
    }
    dc_.FillSolidRect(r, color);
}

int CEditPainter::DrawTabbedText(const char16_t* text, int n, int x, int y, int clipRight, bool opaque) {
    // The rectangle covers the whole row, from its top (y is the text origin, textOffset below the
    // row top) to clipRight. Tab stops are counted from textLeft_.
    const CRect rows(x, y - res_.textOffset, clipRight, y - res_.textOffset + rowHeight_);
    return CTextDrawer().DrawTabbedText(dc_, clip_, text, n, rows, measure_, x, y, textLeft_,
                                        ETO_CLIPPED | (opaque ? ETO_OPAQUE : 0));
}

// Draws antialiased text itself from each glyph's 8-bit grey bitmap, one code point at a time,
// blending the current text colour into the background colour per pixel. Returns the x after the
// last character.
int CEditPainter::DrawSmoothText(const char16_t* text, int n, int x, int y) {
    const COLORREF t = ::GetTextColor(dc_), g = dc_.GetBkColor();
    TEXTMETRICW tm{};
    dc_.GetTextMetrics(&tm);
    // Each FIXED is {fraction, value}, so {0, 1} is 1.0: this is the identity matrix, and glyphs
    // are not transformed.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    std::vector<BYTE> heap;
    // Glyph bitmaps of up to 8192 bytes use the stack and larger ones use the heap vector, which
    // is kept across characters.
    BYTE stack[8192];
    for (int i = 0; i < n;) {
        int u;
        const char32_t cp = utf16_decode(text, std::size_t(i), std::size_t(n), &u);
        const int tab = measure_.TabStop();
        // A tab spans to the next stop, measured from textLeft_: a stop of 32 at 40 px past
        // textLeft_ gives 32 - 8 = 24. max(1, tab) keeps a zero tab stop from dividing by zero.
        const int w = cp == '\t' ? tab - (x - textLeft_) % std::max(1, tab) : measure_.Advance(cp);
        // The cell is filled first, so pixels the glyph leaves unset show the background colour.
        FillBackground(x, y - res_.textOffset, x + w, y - res_.textOffset + rowHeight_, g);
        if (cp != ' ' && cp != '\t') {
            GLYPHMETRICS gm{};
            // A call with size 0 only asks for the bitmap's size; a result of 0 means the glyph
            // has no pixels.
            const DWORD size = ::GetGlyphOutlineW(dc_, cp, GGO_GRAY8_BITMAP, &gm, 0, nullptr, &identity);
            if (size != GDI_ERROR && size > 0) {
                BYTE* buf = stack;
                if (size > sizeof(stack)) {
                    heap.resize(size);
                    buf = heap.data();
                }
                if (::GetGlyphOutlineW(dc_, cp, GGO_GRAY8_BITMAP, &gm, size, buf, &identity) != GDI_ERROR) {
                    // Bitmap rows are padded to 4 bytes, so a glyph 5 px wide has a pitch of 8.
                    const int pitch = (static_cast<int>(gm.gmBlackBoxX) + 3) & ~3;
                    for (UINT row = 0; row < gm.gmBlackBoxY; ++row) {
                        for (UINT col = 0; col < gm.gmBlackBoxX; ++col) {
                            const int v = buf[row * pitch + col];
                            // GGO_GRAY8_BITMAP gives grey levels 0 to 64; a level of 0 leaves the
                            // background as filled.
                            if (v < 1 || v > 64) continue;
                            // A linear blend by v/64: red 255 text over a black background at v 32
                            // gives 32 * 255 / 64 = 127.
                            auto mix = [v](int a, int b) { return v * a / 64 + (64 - v) * b / 64; };
                            const COLORREF px = RGB(mix(GetRValue(t), GetRValue(g)), mix(GetGValue(t), GetGValue(g)),
                                                    mix(GetBValue(t), GetBValue(g)));
                            // y + tmAscent is the baseline. The glyph origin is the bitmap's top
                            // left relative to the pen on the baseline, with y counted upward.
                            dc_.SetPixel(x + gm.gmptGlyphOrigin.x + static_cast<int>(col),
                                         y + tm.tmAscent - gm.gmptGlyphOrigin.y + static_cast<int>(row), px);
                        }
                    }
                }
            }
        }
        x += w;
        // u is 2 for a surrogate pair and 1 otherwise.
        i += u;
    }
    return x;
}

int CEditPainter::DrawRun(const char16_t* text, int from, int to, int x, int y) {
    // y is the top of the row, and the text is drawn textOffset below it.
    const int ty = y + res_.textOffset;
    if (res_.trueType && (style_ & ECS_SMOOTH_TEXT)) return DrawSmoothText(text + from, to - from, x, ty);
    // Drawing opaque would cover the ruled lines copied from the back buffer, so when a back
    // buffer exists, text on the plain background is drawn transparent. Any other background
    // colour is drawn opaque.
    const bool opaque = !(res_.backBuffer.IsCreated() && dc_.GetBkColor() == background_);
    return DrawTabbedText(text + from, to - from, x, ty, client_.right, opaque);
}

// Draws the ruler first, then each line from the one holding the top scroll row, until the last
// visible row or the body's bottom. It then draws the caret row's rule and fills the background
// below the text and above topBase.
void CEditPainter::DrawAll() {
    SelectFont(res_.font);
    dc_.SetBkColor(background_);
    if (style_ & ECS_SHOW_COL_NUM) DrawRuler();
    const int rows = data_.GetDispData().displayRows;
    const int firstLine = ctrl_.GetLineOfRow(vScroll_);
    const int lastRow = vScroll_ + ctrl_.GetVisibleRows() - 1;
    // When the view reaches past the last display row, drawing goes on to the document's last
    // line.
    const int lastLine = lastRow < rows ? ctrl_.GetLineOfRow(lastRow) : data_.GetLineCount() - 1;
    // A wrapped line may begin above the view. First row 98, scroll 100, row height 16 and top
    // margin 20 give y = 20 - 32 = -12, and DrawLineRows skips the rows above.
    int y = ctrl_.GetTopMargin() + (ctrl_.GetFirstRowOfLine(firstLine) - vScroll_) * rowHeight_;
    for (int line = firstLine; line <= lastLine && y < bodyBottom_; ++line) y = DrawLine(line, y);
    if (style_ & ECS_SHOW_ROW_LINE) {
        // The rule sits on the caret row's last pixel row. With top margin 20, the caret 3 rows
        // below the scroll and rows of 16, y is 20 + 64 - 1 = 83.
        const int ly = ctrl_.GetTopMargin() + (ctrl_.GetCaretRow() - vScroll_ + 1) * rowHeight_ - 1;
        int right = client_.right;
        if (data_.GetDispData().wrapMode == WrapMode::FixedColumns) {
            // Computed in 64 bits, so a large wrapColumns times charWidth_ cannot overflow int
            // before the comparison with right.
            const long long wrapColumns = data_.GetDispData().wrapColumns;
            const long long wrapRight = ctrl_.GetLeftMargin() + (wrapColumns - hScroll_) * charWidth_;
            if (wrapRight < right) right = static_cast<int>(wrapRight);
        }
        if (ly > ctrl_.GetTopMargin() && ly < client_.bottom) {
            dc_.SelectObject(disp_.GetRulerPen());
            Line(ctrl_.GetLeftMargin(), ly, right, ly);
        }
    }
    FillBackground(0, std::max(y, ctrl_.GetTopMargin()), client_.right, client_.bottom, background_);
    FillBackground(0, 0, client_.right, res_.topBase, background_);
}

int CEditPainter::DrawLine(int line, int y) {
    // The next line's y is returned even for a line that is not drawn, so the walk stays in step.
    const int next = y + data_.GetLineRowCount(line) * rowHeight_;
    const int bottom = std::min(bodyBottom_, next);
    if (bottom > ctrl_.GetTopMargin() && Visible(CRect(0, y, client_.right, bottom))) {
        // A line without attributes is not drawn.
        if (LineAttrSlot* slot = ctrl_.GetLineAttributes(line)) DrawLineRows(slot, line, y);
    }
    return next;
}

// Walks the attribute items as runs. Ordinary items merge while their colour, kind and flags
// match; spaces, tabs and full-width spaces are taken one at a time, each with its mark. A run
// that crosses a row end is split, each finished row gets DrawRowEnd, and the last row gets it
// after the loop.
void CEditPainter::DrawLineRows(LineAttrSlot* slot, int line, int y) {
    const LineRows rows = data_.GetLineRows(line);
    const char16_t* text = rows.text;
    const int count = slot->count;
    const int rowCount = rows.count;
    int x = textLeft_;
    int rowOff = 0;
    int i = 0;
    if (y < ctrl_.GetTopMargin()) {
        // Rows above the top margin are skipped. y -12, top margin 20 and rows of 16 give (20 + 12
        // + 15) / 16 = 2 rows, and y becomes 20.
        rowOff = std::min(rowCount - 1, (ctrl_.GetTopMargin() - y + rowHeight_ - 1) / rowHeight_);
        i = rows.Start(rowOff);
        y += rowOff * rowHeight_;
    }
    row_ = ctrl_.GetFirstRowOfLine(line) + rowOff;
    // The last row ends at count, the end of the text.
    auto rowEnd = [&]() { return rowOff + 1 < rowCount ? rows.Start(rowOff + 1) : count; };
    auto nextRow = [&]() {
        // A run that goes on past the row end keeps its colours and font:
        // the row end draws the line number with its own.
        const int saved = ::SaveDC(dc_.GetSafeHdc());
        const HFONT font = font_;
        DrawRowEnd(slot, line, rowOff, y, x);
        ::RestoreDC(dc_.GetSafeHdc(), saved);
        // RestoreDC brings back the DC's font, so the cached font_ is restored too; otherwise
        // SelectFont could skip a selection that is needed.
        font_ = font;
        ++rowOff;
        ++row_;
        y += rowHeight_;
        x = textLeft_;
    };
    const LineAttrItem* items = slot->items;
    const COLORREF selected = disp_.GetColor(SELECTED_COLOR), hit = disp_.GetColor(SEARCH_COLOR);
    // A '\n' ends the line's text, and rows below the body stop the loop.
    while (i < count && text[i] != '\n' && y < bodyBottom_) {
        // On the last row, text beyond the client's right edge cannot show.
        if (x > client_.right && rowOff == rowCount - 1) break;
        if (i >= rowEnd() && rowOff + 1 < rowCount) {
            nextRow();
            continue;
        }
        const LineAttrItem& a = items[i];
        int j = i + 1;
        if (a.kind == kAttrOrdinary) {
            while (j < count && items[j].color == a.color && items[j].kind == a.kind && items[j].flags == a.flags) ++j;
            // A run never ends between the two halves of a surrogate pair.
            if (j < count && utf16_is_high_surrogate(text[j - 1])) ++j;  // a pair stays whole
        }
        // Selected text is drawn on the selection colour with its own colour inverted; search hits
        // get the search colour behind them.
        if (a.flags & kAttrSelected) {
            dc_.SetBkColor(selected);
            dc_.SetTextColor(Inverted(a.color));
        } else {
            dc_.SetBkColor((a.flags & kAttrSearchHit) ? hit : background_);
            dc_.SetTextColor(a.color);
        }
        // A link's underline font takes precedence over the bold bracket font.
        SelectFont((a.flags & kAttrLink)          ? res_.underlineFont
                   : (a.flags & kAttrBoldBracket) ? res_.boldFont
                                                  : res_.font);
        // The bottom pixel row of the text, which is the base of the space mark.
        const int mb = y + textHeight_ - 1;
        // Marks are drawn only inside the text body, never over the margins.
        const bool inBody = x >= ctrl_.GetLeftMargin() && x < res_.body.right;
        switch (a.kind) {
        case kAttrSpace: {
            const int w = measure_.Advance(' ');
            // The mark is a low hook along the bottom of the space's cell, from its left edge to
            // two pixels short of its right edge.
            x = DrawRun(u" ", 0, 1, x, y);
            if ((style_ & ECS_SHOW_SPACE) && inBody) {
                dc_.SelectObject(disp_.GetMarkPen());
                const POINT pts[4] = {{x - w, mb - 1}, {x - w, mb}, {x - w + w - 2, mb}, {x - w + w - 2, mb - 2}};
                dc_.Polyline(pts, 4);
            }
            break;
        }
        case kAttrTab: {
            const int start = x;
            // The two strokes meet on the right to form an arrowhead sized from the 'x' advance
            // rather than the tab's width; with xCell_ 8 they run from start + 5 back to start +
            // 2.
            x = DrawRun(text, i, i + 1, x, y);
            if ((style_ & ECS_SHOW_TAB) && inBody) {
                dc_.SelectObject(disp_.GetMarkPen());
                const int cc = xCell_, mid = y + textHeight_ / 2;
                Line(start + cc - cc / 4 - 1, mid, start + cc / 4, mid + textHeight_ / 4);
                Line(start + cc - cc / 4 - 1, mid, start + cc / 4, mid - textHeight_ / 4);
            }
            break;
        }
        case kAttrFullWidthSpace: {
            const int start = x;
            // U+3000 is the ideographic space; its mark is a box outline inside its cell.
            const int w = measure_.Advance(0x3000);
            x = DrawRun(text, i, i + 1, x, y);
            if ((style_ & ECS_SHOW_2BYTE_SPACE) && inBody) {
                dc_.SelectObject(disp_.GetMarkPen());
                const int l = start + 1, t = y + 2, r = start + 1 + w - 3, b = y + textHeight_ - 2;
                const POINT pts[5] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
                dc_.Polyline(pts, 5);
            }
            break;
        }
        default:
            // The run may cross row ends: each part on its own row.
            for (int from = i; from < j;) {
                // cut is the end of the current row, or j on the last row. Stepping back keeps a
                // surrogate pair together, and a cut at or before from takes the rest of the run.
                int cut = std::min(j, rowOff + 1 < rowCount ? rowEnd() : j);
                if (cut > from && cut < j && utf16_is_high_surrogate(text[cut - 1])) --cut;
                if (cut <= from) cut = j;
                x = DrawRun(text, from, cut, x, y);
                from = cut;
                if (from < j) nextRow();
                // Stops once the rows pass the body's bottom; the outer loop then ends as well.
                if (y >= bodyBottom_) break;
            }
            break;
        }
        i = j;
    }
    // The row end is drawn with the plain background and font.
    dc_.SetBkColor(background_);
    SelectFont(res_.font);
    if (y < bodyBottom_) DrawRowEnd(slot, line, rowOff, y, x);
    // Bracket flashes invert the finished pixels, so they must come after the text.
    for (const EditPos& p : disp_.flashBracket)
        if (p.line == line) InvertBracket(p);
}

// Finishes a row. It fills from the text's end to the right edge and draws the selection or search
// cell and the line-feed or wrap mark after the text. It then draws the left margin with the
// bookmark and modified strips, the line number on a line's first row, and the separator.
void CEditPainter::DrawRowEnd(LineAttrSlot* slot, int line, int rowOffset, int y, int x) {
    if (y < ctrl_.GetTopMargin()) return;
    const int lineFlags = data_.GetLineFlags(line, CEditLine::FlagBookmark);
    const bool lastRow = rowOffset >= data_.GetLineRowCount(line) - 1;
    const CEditDispData& dd = data_.GetDispData();
    // The fill never reaches into the left margin.
    FillBackground(std::max(x, ctrl_.GetLeftMargin()), y, client_.right, y + rowHeight_, background_);
    if (x >= ctrl_.GetLeftMargin() && x < res_.body.right) {
        const int cc = xCell_, mid = y + textHeight_ / 2;
        if (lastRow) {
            const bool selected = !dd.boxSelection && dd.selStart.line >= 0 && dd.selStart != dd.selEnd &&
                                  dd.selStart.line <= line && line < dd.selEnd.line;
            if (selected)
                FillBackground(x, y, x + charWidth_, y + rowHeight_, disp_.GetColor(SELECTED_COLOR));
            else if (slot->items[slot->count].flags & kAttrSearchHit)
                FillBackground(x, y, x + charWidth_, y + rowHeight_, disp_.GetColor(SEARCH_COLOR));
            if (style_ & ECS_SHOW_LINE_FEED) {
                dc_.SelectObject(disp_.GetMarkPen());
                // The document's last line gets a left-pointing arrow, drawn only when two cells
                // fit before the body's right edge; every other line gets a downward arrow.
                if (line == data_.GetLineCount() - 1) {
                    if (x + 2 * cc <= res_.body.right) {
                        const int tipX = x + cc / 4 + 1;
                        Line(x + 2 * cc - charWidth_ / 4 - 3, mid, tipX, mid);
                        Line(tipX, mid, tipX + cc / 2, mid - textHeight_ / 4);
                        Line(tipX, mid, tipX + cc / 2, mid + textHeight_ / 4);
                    }
                } else {
                    const int g = textHeight_ / 8;
                    const int ax = x + cc / 2 + 1, b = y + textHeight_ - g - 2;
                    Line(ax, y + g + 2, ax, b);
                    Line(ax, b, ax + cc / 2, b - textHeight_ / 4);
                    Line(ax, b, x + 1, b - textHeight_ / 4);
                }
            }
        } else if (style_ & ECS_SHOW_LINE_END) {
            dc_.SelectObject(disp_.GetMarkPen());
            const int tail = x + cc - charWidth_ / 4 - 1;
            Line(x + cc / 4, mid, tail, mid + textHeight_ / 4);
            Line(x + cc / 4, mid, tail, mid - textHeight_ / 4);
        }
    }
    FillBackground(0, y, ctrl_.GetLeftMargin(), y + rowHeight_, background_);
    const int leftBase = res_.leftBase;
    // When the left margin has room, a bookmarked line's first row gets a strip in the quote
    // colour on the left half, and every row of a modified line gets a strip in the keyword colour
    // on the right half.
    if (leftBase > 1) {
        if (rowOffset == 0 && lineFlags)
            FillBackground(1, y, leftBase / 2 + 1, y + rowHeight_, disp_.GetColor(QUOTE_COLOR));
        if ((style_ & ECS_SHOW_EDIT_ROW) && data_.IsLineModified(line))
            FillBackground(leftBase / 2 + 1, y, leftBase, y + rowHeight_, disp_.GetColor(KEYWORD_COLOR));
    }
    if (style_ & ECS_SHOW_ROW_NUM) {
        const bool caretRow = row_ == ctrl_.GetCaretRow();
        // The caret's row shows its number area in the selection colour.
        if (caretRow)
            FillBackground(leftBase, y, ctrl_.GetLeftMargin() - ctrl_.GetDigitWidth(), y + rowHeight_,
                           disp_.GetColor(SELECTED_COLOR));
        if (rowOffset == 0) {
            wchar_t number[16];
            // Numbers are 1-based and right-aligned. With 4 digits, "12" of length 2, a digit
            // width of 7 and leftBase 5, nx = 3 * 7 + 5 = 26.
            const int len = std::swprintf(number, 16, L"%d", line + 1);
            const int nx = (ctrl_.GetLineNumberDigits() - len + 1) * ctrl_.GetDigitWidth() + leftBase;
            SelectFont(res_.font);
            dc_.SetBkMode(TRANSPARENT);
            dc_.SetTextColor(caretRow ? Inverted(disp_.GetColor(KEYWORD_COLOR)) : disp_.GetColor(RULER_COLOR));
            const CRect r(nx, y, ctrl_.GetLeftMargin(), y + rowHeight_);
            dc_.ExtTextOut(nx, y + res_.textOffset, ETO_CLIPPED, &r, number, len);
        }
        dc_.SelectObject(disp_.GetRulerPen());
        // The separator sits half a character left of the text.
        const int lx = ctrl_.GetLeftMargin() - charWidth_ / 2 - 1;
        Line(lx, y, lx, y + rowHeight_);
    }
}

void CEditPainter::InvertBracket(const EditPos& p) {
    // Positions out of range, including the -1 of a cleared flash, are ignored.
    if (p.line < 0 || p.line >= data_.GetLineCount() || p.column < 0 || p.column >= data_.GetLineLength(p.line)) return;
    const LineRows rows = data_.GetLineRows(p.line);
    int offset = 0;
    while (offset + 1 < rows.count && rows.starts[offset] <= p.column) ++offset;
    const int start = rows.Start(offset);
    // x is measured from the row's start; the horizontal scroll is already in textLeft_.
    const int x = textLeft_ + measure_.TextWidth(rows.text + start, p.column - start);
    const int row = ctrl_.GetFirstRowOfLine(p.line) + offset - vScroll_;
    const int y = ctrl_.GetTopMargin() + row * rowHeight_ + res_.textOffset;
    int u;
    const char32_t cp = utf16_decode(rows.text, std::size_t(p.column), std::size_t(rows.length), &u);
    // Inverts the code point's own advance by the text height.
    dc_.InvertRect(CRect(x, y, x + measure_.Advance(cp), y + textHeight_));
}

// Draws the column ruler in the strip above the text: a label every ten columns, the caret's
// column cell highlighted, and a tick for each column with a taller one at five. Drawing stops at
// the chunk holding the wrap column.
void CEditPainter::DrawRuler() {
    const int top = res_.topBase, bottom = ctrl_.GetTopMargin() - 2, base = bottom - 1;
    const int right = client_.right - ctrl_.GetRightMargin();
    const int wrapCols = data_.GetDispData().wrapColumns;
    const int caretX = ctrl_.GetLeftMargin() + ctrl_.GetCaretX() - hScroll_ * charWidth_;
    const CRect caretCell(caretX + 1, top, std::min(right, caretX + charWidth_), base);
    const COLORREF selected = disp_.GetColor(SELECTED_COLOR), ruler = disp_.GetColor(RULER_COLOR);
    dc_.SetBkMode(TRANSPARENT);
    // Chunks of ten columns, from the first one that shows.
    int count = std::max(0, (hScroll_ / 10) * 10);
    int x = textLeft_ + count * charWidth_;
    int lastX = x;
    for (; x < right; count += 10, x += 10 * charWidth_) {
        const int xr = std::min(x + 10 * charWidth_, right);
        FillBackground(x, top, xr, base + 1, background_);
        const bool caretHere = caretX >= x && caretX < xr;
        if (caretHere) FillBackground(caretCell, selected);
        wchar_t digits[16];
        const int len = std::swprintf(digits, 16, L"%d", count);
        for (int k = 0; k < len; ++k) {
            // The digit of column count + k, set 2 px into its cell.
            const int cellX = x + k * charWidth_, dx = cellX + 2;
            // Only the digit whose cell is the caret's column is drawn on the selection colour.
            if (caretHere && cellX == caretX) {
                dc_.SetBkColor(selected);
                dc_.SetTextColor(Inverted(disp_.GetColor(KEYWORD_COLOR)));
                dc_.ExtTextOut(dx, top, ETO_CLIPPED | ETO_OPAQUE, &caretCell, digits + k, 1);
            } else {
                dc_.SetTextColor(ruler);
                const CRect r(dx, top, std::min(dx + charWidth_, right), base);
                dc_.ExtTextOut(dx, top, ETO_CLIPPED, &r, digits + k, 1);
            }
        }
        dc_.SelectObject(disp_.GetRulerPen());
        // This is the chunk holding the wrap column. With wrapCols 25 and count 20, 30 > 25, so
        // the baseline stops 5 cells in and ticks go only to k = 5. With wrapCols 30 the wrap
        // falls in the next chunk, whose baseline is a single pixel.
        const bool passesWrap = static_cast<long long>(count) + 10 > wrapCols;
        const int baseEnd = passesWrap ? std::min(xr, x + (wrapCols % 10) * charWidth_ + 1) : xr;
        Line(x, base, baseEnd, base);
        Line(x, top, x, base);
        for (int k = 1; k <= 9 && count + k <= wrapCols && x + k * charWidth_ < right; ++k) {
            const int tx = x + k * charWidth_;
            Line(tx, base, tx, base - (k == 5 ? rowHeight_ / 2 : rowHeight_ / 4));
        }
        lastX = xr;
        if (passesWrap) break;  // the chunk holding the wrap column is the last
    }
    dc_.SetBkColor(background_);
    // Clears the gap below the baseline and the corner above the line-number area, covering ruler
    // parts drawn left of the margin.
    FillBackground(0, base + 1, client_.right, ctrl_.GetTopMargin(), background_);
    FillBackground(0, 0, ctrl_.GetLeftMargin(), ctrl_.GetTopMargin(), background_);
    dc_.SelectObject(disp_.GetRulerPen());
    Line(res_.leftBase, base, ctrl_.GetLeftMargin(), base);
    // Background to the right of the last chunk.
    FillBackground(lastX, top, client_.right, base + 1, background_);
}

namespace {

// Bits a pixel of what a DC draws on: a compatible bitmap takes them.
int SurfaceBits(HDC dc) {
    // A memory DC's surface is its selected bitmap, whose depth can differ from the device's.
    if (::GetObjectType(dc) == OBJ_MEMDC) {
        BITMAP bm{};
        if (::GetObjectW(::GetCurrentObject(dc, OBJ_BITMAP), sizeof(bm), &bm))
            return bm.bmBitsPixel * bm.bmPlanes;
    }
    return ::GetDeviceCaps(dc, BITSPIXEL) * ::GetDeviceCaps(dc, PLANES);
}

// The off-screen picture the editing windows of a thread compose their
// paint in, kept from paint to paint: a fresh one cost every keystroke a
// new bitmap's pages. Only the painted rectangle is filled and copied out,
// so what another window left beyond it never shows.
class CPaintBuffer {
public:
    // The buffer, at least w by h and compatible with target; null when it
    // is in use (a paint inside a paint) or can't be had.
    CMemoryDC* Take(HDC target, int w, int h) {
        if (busy_) return nullptr;
        const CSize size = dc_.GetSize();
        const int bits = SurfaceBits(target);
        // Rebuilt when it is missing, too small or of a different bit depth. It grows to the
        // larger of the old and new sizes, and when that fails, to exactly w by h.
        if (!dc_.IsCreated() || bits != bits_ || size.cx < w || size.cy < h) {
            if (!dc_.Create(target, std::max<int>(w, size.cx), std::max<int>(h, size.cy)) &&
                !dc_.Create(target, w, h))
                return nullptr;
            bits_ = bits;
        }
        // SaveDC here and RestoreDC in Give undo whatever this paint selects into the DC.
        busy_ = true;
        saved_ = ::SaveDC(dc_.GetSafeHdc());
        return &dc_;
    }
    void Give() {
        // The next paint starts from a fresh DC's settings.
        ::RestoreDC(dc_.GetSafeHdc(), saved_);
        busy_ = false;
    }

private:
    CMemoryDC dc_;
    int bits_ = 0;
    int saved_ = 0;
    bool busy_ = false;
};

// There is one buffer per thread, so windows on different threads never share one.
thread_local CPaintBuffer t_paintBuffer;

// The shared buffer for one paint, given back however the paint ends.
struct CPaintBufferLease {
    CMemoryDC* dc;
    // dc is null when the buffer was busy or could not be made, and the destructor then gives
    // nothing back.
    CPaintBufferLease(HDC target, int w, int h) : dc(t_paintBuffer.Take(target, w, h)) {}
    ~CPaintBufferLease() {
        if (dc) t_paintBuffer.Give();
    }
    CPaintBufferLease(const CPaintBufferLease&) = delete;
    CPaintBufferLease& operator=(const CPaintBufferLease&) = delete;
};

}  // namespace

// Composes the visible part of the client area in a memory DC and copies it to target. The shared
// per-thread buffer is used when it is free, and a DC of its own otherwise. Background comes from
// the ruled-line back buffer or a solid fill; the painter draws over it, and the idle frame goes
// on top.
void CEditCtrl::PaintTo(HDC target) {
    if (!m_data) return;
    const CRect client = GetScrollClientRect();
    const int w = client.Width(), h = client.Height();
    if (w <= 0 || h <= 0 || !::RectVisible(target, CRect(0, 0, w, h))) return;
    CRect clip;
    // An empty clip box is taken as the whole client area.
    if (::GetClipBox(target, &clip) == NULLREGION || clip.IsRectEmpty()) clip = CRect(0, 0, w, h);
    // What is drawn and copied: the target shows nothing beyond its clip.
    CRect area;
    if (!area.IntersectRect(clip, CRect(0, 0, w, h))) return;
    const CPaintBufferLease lease(target, w, h);
    CMemoryDC own;
    // Inside a nested paint the shared buffer is busy, so a DC is made for this paint alone.
    if (!lease.dc && !own.Create(target, w, h)) return;
    CMemoryDC& mem = lease.dc ? *lease.dc : own;
    mem.SetBkMode(TRANSPARENT);
    CEditDispGdi& disp = Disp();
    if (m_style & ECS_SHOW_RULED_LINE) {
        // Built only when the client size changes: the background colour with a rule on the bottom
        // pixel row of each row, down to the bottom margin.
        if (m_backBuffer.GetSize() != CSize(w, h)) {
            m_backBuffer.Create(target, w, h);
            m_backBuffer.FillSolidRect(CRect(0, 0, w, h), disp.GetColor(BG_COLOR));
            CPen pen;
            pen.CreatePen(PS_SOLID, 0, disp.GetColor(RULED_LINE_COLOR));
            m_backBuffer.SelectObject(pen.GetSafeHandle());
            const bool fixed = DispData().wrapMode == WrapMode::FixedColumns;
            const int right = fixed ? m_leftMargin + DispData().wrapWidth : w - m_rightMargin;
            for (int i = 1; i <= m_visibleRows; ++i) {
                // With a top margin of 20 and rows of 16, the rules sit at y 35, 51, 67 and so on.
                const int y = m_topMargin + i * m_rowHeight;
                if (y > h - m_bottomMargin) break;
                m_backBuffer.MoveTo(m_leftBase, y - 1);
                m_backBuffer.LineTo(right, y - 1);
            }
            m_backBuffer.SelectObject(::GetStockObject(BLACK_PEN));
        }
        mem.BitBlt(area.left, area.top, area.Width(), area.Height(), m_backBuffer, area.left, area.top);
    } else {
        mem.FillSolidRect(area, disp.GetColor(BG_COLOR));
    }
    {
        // Scoped so that the painter releases the measuring DC before the copy out.
        CEditPainter painter(*this, mem, clip);
        painter.DrawAll();
    }
    // While the idle countdown runs, a frame is drawn 10 px outside the text area.
    if ((m_style & ECS_IDLE_POINTER) && m_idleCountdown > 0) {
        CBrush brush(disp.GetColor(RULED_LINE_COLOR));
        const bool fixed = DispData().wrapMode == WrapMode::FixedColumns;
        const int right = (fixed ? m_leftBase + DispData().wrapWidth : w - m_rightMargin) + 10;
        mem.FrameRect(CRect(m_leftBase - 10, m_topBase - 10, right, h - m_bottomMargin + 10), brush);
    }
    ::BitBlt(target, area.left, area.top, area.Width(), area.Height(), mem, area.left, area.top, SRCCOPY);
}
