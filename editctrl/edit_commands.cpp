// The line commands that need the window (the row's end, the clipboard),
// visible lines, links and the host utilities of the editing window.
#include <algorithm>

#include "editctrl/core/caret_motion.h"
#include "editctrl/core/command_rules.h"
#include "editctrl/edit_ctrl.h"
#include "editctrl/edit_transfer.h"
#include "textengine/layout.h"
#include "textengine/text_metrics.h"

// Unwrapped text and single-row lines go to the line's end; a wrapped line goes to the end of the
// row the caret is shown on.
void CEditCtrl::MoveToRowEnd(bool extend) {
    if (!m_data) return;
    const EditPos caret = m_data->GetCaretPos();
    const LineRows rows = m_data->GetLineRows(caret.line);
    if (DispData().wrapMode == WrapMode::None || rows.count < 2) {
        m_model.MoveToLineEnd(extend);
        return;
    }
    // The row the caret is shown on: at a row's end it belongs to that row.
    int offset = GetCaretRow() - GetFirstRowOfLine(caret.line);
    // When the caret's row falls outside this line's rows, the row is found by scanning
    // rows.starts against the caret's column instead.
    if (offset < 0 || offset >= rows.count) {
        offset = 0;
        while (offset + 1 < rows.count && rows.starts[offset] <= caret.column) ++offset;
    }
    // Shown at the end of that row, not at the start of the next.
    m_model.MoveTo({rows.End(offset), caret.line}, extend, true);
}

void CEditCtrl::CopyLine() {
    if (!m_data) return;
    const int line = m_data->GetCaretPos().line;
    // Stream text from the line's first column up to the position motion::PastLine gives for it.
    CopyTextToClipboard({0, line}, motion::PastLine(*m_data, line), false);
}

void CEditCtrl::PasteLine(bool above) {
    if (!m_data || m_model.IsReadOnly()) return;
    std::u16string text;
    bool box = false;
    // The box flag read from the clipboard is not used here; the text is always pasted as lines,
    // above or below as asked.
    if (ReadClipboardText(m_hWnd, text, box)) m_model.PasteLines(text, above);
}

void CEditCtrl::ClearText() {
    if (!m_data || m_model.IsReadOnly()) return;
    m_model.ClearText();
    // Every line's cached attributes and rows belong to the removed text, so the cache is emptied
    // and the whole layout measured again.
    Disp().AttrCache().Clear();
    Relayout(1);
}

int CEditCtrl::GetFirstVisibleLine() { return GetLineOfRow(GetScrollPos(SB_VERT)); }

// The bottom row is the top row plus the visible rows less one; past the last display row the last
// line is returned, or 0 with no text attached.
int CEditCtrl::GetLastVisibleLine() {
    const int row = GetScrollPos(SB_VERT) + m_visibleRows - 1;
    if (!m_data || row >= DispData().displayRows) return m_data ? m_data->GetLineCount() - 1 : 0;
    return GetLineOfRow(row);
}

int CEditCtrl::GetLineTop(int line) {
    if (!m_data || line < 0 || line >= m_data->GetLineCount()) return 0;
    // Pixel top of the line's first row relative to the scroll position: first row 12, scrolled to
    // row 10, row height 16 and top margin 4 give (12 - 10) * 16 + 4 = 36.
    return (GetFirstRowOfLine(line) - GetScrollPos(SB_VERT)) * m_rowHeight + m_topMargin;
}

bool CEditCtrl::GetLinkRangeAtCaret(EditPos& start, EditPos& end) {
    if (!m_data || !(m_style & ECS_CLICKABLE_URL)) return false;
    const EditPos caret = m_data->GetCaretPos();
    // The cached attributes carry the link marks made while colouring, which exist only under
    // ECS_CLICKABLE_URL.
    const LineAttrSlot* slot = GetCachedLineAttributes(caret.line);
    if (!slot) return false;
    int from, to;
    if (!LinkRangeAt(slot->items, slot->count, caret.column, from, to)) return false;
    start = EditPos{from, caret.line};
    end = EditPos{to, caret.line};
    return true;
}

std::wstring CEditCtrl::GetLinkAtCaret() {
    EditPos start, end;
    if (!GetLinkRangeAtCaret(start, end)) return std::wstring();
    // The link's UTF-16 units are taken straight from the line's text, read as wchar_t.
    return std::wstring(reinterpret_cast<const wchar_t*>(m_data->GetLineText(start.line)) + start.column,
                        std::size_t(end.column - start.column));
}

bool CEditCtrl::IsUrlScheme(const wchar_t* text) {
    return text && ::IsUrlScheme(std::u16string_view(reinterpret_cast<const char16_t*>(text)));
}

// False outside the margins, below the last display row, or right of the pointed row's text; the
// horizontal scroll is added in pixels as scrolled columns times the character width.
bool CEditCtrl::IsPointOnText(int x, int y) {
    if (!m_data) return false;
    const CRect rc = GetScrollClientRect();
    if (y < m_topMargin || y > rc.bottom - m_bottomMargin || x < m_leftMargin || x > rc.right - m_rightMargin)
        return false;
    const int row = GetScrollPos(SB_VERT) + (y - m_topMargin) / std::max(1, m_rowHeight);
    if (row >= DispData().displayRows) return false;
    const int line = GetLineOfRow(row);
    const int offset = GetRowOffset(row);
    const LineRows rows = m_data->GetLineRows(line);
    const int rowStart = rows.Start(offset);
    const int width = Measure().TextWidth(rows.text + rowStart, rows.End(offset) - rowStart);
    // The shared measuring DC still holds this window's font from Measure(), so it is released
    // once the width is known.
    Disp().MeasuringDC().Release();
    return GetScrollPos(SB_HORZ) * m_charWidth + x - m_leftMargin <= width;
}

namespace {

struct WideTest {
    const CCharWidthTable* table;
    CTextMetrics* metrics;
};

// A code point counts as wide when its measured width reaches the table's full width.
bool IsWideChar(char32_t cp, void* user) {
    const auto* t = static_cast<const WideTest*>(user);
    return t->table->GetWidth(t->metrics, cp) >= t->table->FullWidth();
}

}  // namespace

int CEditCtrl::ColumnFromDisplayColumn(int displayColumn, int line) {
    if (!m_data || line < 0 || line >= m_data->GetLineCount()) return 0;
    const CMeasure m = Measure();
    WideTest test{m.table, m.metrics};
    // Maps the display column to a character column over the line's text, using the table's tab
    // size and the wide test above.
    const int column = ::ColumnFromDisplayColumn(
        std::u16string_view(m_data->GetLineText(line), std::size_t(m_data->GetLineLength(line))), displayColumn,
        m.table->TabSize(), &IsWideChar, &test);
    Disp().MeasuringDC().Release();
    return column;
}

// An estimate: two edges plus SM_CYMENU less 6 for each separator and less 2 for each other item;
// items whose query fails add nothing. Edges of 2, items of 19 and three items with one separator
// give 4 + 17 + 17 + 13 = 51.
int CEditCtrl::GetMenuHeight(HMENU menu) {
    int height = 2 * ::GetSystemMetrics(SM_CYEDGE);
    const int itemHeight = ::GetSystemMetrics(SM_CYMENU);
    const int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_FTYPE;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        height += (info.fType & MFT_SEPARATOR) ? itemHeight - 6 : itemHeight - 2;
    }
    return height;
}

namespace {

struct FontSizeWalk {
    std::vector<int>* sizes;
    int logPixelsY;
};

// Scalable faces (TrueType, or anything that is not raster) fill the fixed size list once; each
// raster face adds its own point size, without duplicates.
int CALLBACK FontSizeProc(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM lParam) {
    auto* walk = reinterpret_cast<FontSizeWalk*>(lParam);
    std::vector<int>& sizes = *walk->sizes;
    if ((type & TRUETYPE_FONTTYPE) || !(type & RASTER_FONTTYPE)) {
        if (sizes.empty())
            for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72}) sizes.push_back(s);
        return 1;
    }
    // Points are (cell height - internal leading) * 72 / vertical dpi: 16 pixels at 96 dpi make
    // 12; the dpi is kept at 1 or more.
    const int points = ::MulDiv(tm->tmHeight - tm->tmInternalLeading, 72, std::max(1, walk->logPixelsY));
    if (std::find(sizes.begin(), sizes.end(), points) == sizes.end()) sizes.push_back(points);
    return 1;
}

}  // namespace

// Sizes are gathered for the face under the Shift-JIS character set and returned in ascending
// order.
void CEditCtrl::EnumFontSizes(HDC dc, const wchar_t* face, std::vector<int>& sizes) {
    sizes.clear();
    LOGFONTW lf{};
    lf.lfCharSet = SHIFTJIS_CHARSET;
    if (face) ::lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    FontSizeWalk walk{&sizes, ::GetDeviceCaps(dc, LOGPIXELSY)};
    ::EnumFontFamiliesExW(dc, &lf, FontSizeProc, reinterpret_cast<LPARAM>(&walk),
                          0);
    std::sort(sizes.begin(), sizes.end());
}
