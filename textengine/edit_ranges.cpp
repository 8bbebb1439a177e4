// Ranges of a buffer, their sizes and copies, and box selections.
#include <algorithm>
#include <string>
#include <vector>

#include "textengine/edit_data.h"
#include "textengine/utf16.h"

namespace {

// Characters in units [from, to) of a line: a pair counts once.
long long count_chars(const char16_t* text, int from, int to) {
    // A low surrogate is skipped only when the unit before it, inside the range, is a high
    // surrogate. For a high surrogate, its low surrogate and a letter, [0, 3) counts 2; [1, 3)
    // also counts 2, because the lone low surrogate counts.
    long long n = 0;
    for (int i = from; i < to; ++i)
        if (!(utf16_is_low_surrogate(text[i]) && i > from && utf16_is_high_surrogate(text[i - 1]))) ++n;
    return n;
}

// Each line's part of the range from..to (in either order), with lineEnd()
// called between two lines.
template <class Piece, class LineEnd>
void for_each_range_piece(const CEditData& data, EditPos from, EditPos to, Piece piece, LineEnd lineEnd) {
    if (to < from) std::swap(from, to);
    for (int line = from.line; line <= to.line; ++line) {
        // Only the first line starts mid-line and only the last ends mid-line; the lines between
        // are taken whole.
        const int start = line == from.line ? from.column : 0;
        const int end = line == to.line ? to.column : data.GetLineLength(line);
        piece(data.GetLineText(line) + start, end - start);
        if (line < to.line) lineEnd();
    }
}

}  // namespace

void CEditData::GetLineRange(int a, int b, EditPos& from, EditPos& to) const {
    const int last = m_lines.Count() - 1;
    if (a > b) std::swap(a, b);
    a = std::clamp(a, 0, last);
    b = std::clamp(b, 0, last);
    if (b < last) {
        from = {0, a};
        to = {0, b + 1};
        return;
    }
    // No line end follows the last line: take the one before the range.
    to = {GetLineLength(b), b};
    from = a > 0 ? EditPos{GetLineLength(a - 1), a - 1} : EditPos{0, 0};
}

long long CEditData::CountChars(EditPos from, EditPos to) const {
    from = ClampPos(from);
    to = ClampPos(to);
    if (to < from) std::swap(from, to);
    if (from.line == to.line) return count_chars(GetLineText(from.line), from.column, to.column);
    long long n = count_chars(GetLineText(from.line), from.column, GetLineLength(from.line));
    for (int i = from.line + 1; i < to.line; ++i) n += count_chars(GetLineText(i), 0, GetLineLength(i));
    n += count_chars(GetLineText(to.line), 0, to.column);
    return n + (long long)(to.line - from.line) * m_lineEndLength;
}

// Counts UTF-16 units, not characters, plus one unit for the terminator; e.g. columns 2 to 5 of
// one line give (3 + 1) * 2 = 8 bytes. CopyRange writes exactly this many bytes.
std::size_t CEditData::GetRangeSize(EditPos from, EditPos to) const {
    from = ClampPos(from);
    to = ClampPos(to);
    if (to < from) std::swap(from, to);
    std::size_t units;
    if (from.line == to.line) {
        units = std::size_t(to.column - from.column);
    } else {
        units = std::size_t(GetLineLength(from.line) - from.column) + std::size_t(to.column);
        for (int i = from.line + 1; i < to.line; ++i) units += std::size_t(GetLineLength(i));
        units += std::size_t(to.line - from.line) * std::size_t(m_lineEndLength);
    }
    return (units + 1) * sizeof(char16_t);
}

void CEditData::CopyRange(EditPos from, EditPos to, char16_t* buffer) const {
    char16_t* out = buffer;
    auto piece = [&](const char16_t* text, int length) { out = std::copy(text, text + length, out); };
    auto lineEnd = [&] { out = std::copy(m_lineEndChars, m_lineEndChars + m_lineEndLength, out); };
    for_each_range_piece(*this, ClampPos(from), ClampPos(to), piece, lineEnd);
    *out = 0;
}

std::u16string CEditData::GetTextRange(EditPos from, EditPos to) const {
    std::u16string s(GetRangeSize(from, to) / sizeof(char16_t) - 1, u'\0');
    CopyRange(from, to, s.data());  // writes the terminator into the string's own NUL slot
    return s;
}

// Every line end becomes one LF, whatever m_lineEndChars holds.
std::u16string CEditData::GetTextRangeWithLineFeeds(EditPos from, EditPos to) const {
    std::u16string s;
    auto piece = [&](const char16_t* text, int length) { s.append(text, std::size_t(length)); };
    for_each_range_piece(*this, ClampPos(from), ClampPos(to), piece, [&] { s += u'\n'; });
    return s;
}

std::u16string CEditData::GetText() const {
    const int last = m_lines.Count() - 1;
    return GetTextRange({0, 0}, {GetLineLength(last), last});
}

std::u16string CEditData::GetSelectedText() const {
    const EditPos a = m_disp.selStart, b = m_disp.selEnd;
    if (a.line < 0 || b.line < 0 || a == b) return {};
    return GetTextRange(a, b);
}

// Box selection ----------------------------------------------------------------

void CEditData::GetBoxColumns(int line, int& startCol, int& endCol) const {
    // The box is two x positions, in either order. Each line maps them to columns through its own
    // text's widths, so two lines can take different columns.
    const int left = std::min(m_disp.boxX[0], m_disp.boxX[1]);
    const int right = std::max(m_disp.boxX[0], m_disp.boxX[1]);
    const char16_t* text = GetLineText(line);
    startCol = CalcCharIndexAtX(text, m_disp.widths, m_disp.metrics, left);
    endCol = CalcCharIndexAtX(text, m_disp.widths, m_disp.metrics, right);
}

std::size_t CEditData::GetBoxSelectionSize() const {
    // One unit for the terminator, then for each line from selStart to selEnd its box columns plus
    // m_lineEndLength units.
    std::size_t units = 1;
    if (m_disp.selStart.line >= 0) {
        for (int line = m_disp.selStart.line; line <= m_disp.selEnd.line; ++line) {
            int s, e;
            GetBoxColumns(line, s, e);
            units += std::size_t(e - s) + std::size_t(m_lineEndLength);
        }
    }
    return units * sizeof(char16_t);
}

void CEditData::CopyBoxSelection(char16_t* buffer) const {
    char16_t* out = buffer;
    if (m_disp.selStart.line >= 0) {
        for (int line = m_disp.selStart.line; line <= m_disp.selEnd.line; ++line) {
            int s, e;
            GetBoxColumns(line, s, e);
            out = std::copy(GetLineText(line) + s, GetLineText(line) + e, out);
            *out++ = u'\n';
        }
    }
    *out = 0;
}

std::u16string CEditData::GetBoxSelectionString() const {
    if (m_disp.selStart.line < 0) return {};
    std::u16string s;
    bool any = false;
    for (int line = m_disp.selStart.line; line <= m_disp.selEnd.line; ++line) {
        int s0, e0;
        GetBoxColumns(line, s0, e0);
        s.append(GetLineText(line) + s0, std::size_t(e0 - s0));
        s += u'\n';
        any |= e0 > s0;
    }
    // A box over no characters gives an empty string rather than LFs alone.
    return any ? s : std::u16string();
}

// One undo group holds every line's deletion, taken from the bottom line up. A line whose box is
// empty is skipped, and a failed line does not stop the rest but makes the result false.
bool CEditData::DeleteBoxSelection() {
    if (m_disp.selStart.line < 0) return true;
    CUndoGroupGuard group(m_undo, 0);
    RecordCaretForUndo();
    bool ok = true;
    for (int line = m_disp.selEnd.line; line >= m_disp.selStart.line; --line) {
        int s, e;
        GetBoxColumns(line, s, e);
        if (s >= e) continue;
        const bool r = DeleteText({s, line}, {e, line}, 1);
        if (ok) ok = r;
    }
    return ok;
}

// Moves the caret to the line's end even when no padding is needed, then adds spaces there until
// the display column reaches displayColumn.
bool CEditData::InsertSpacesTo(int line, int displayColumn) {
    if (line < 0 || line >= m_lines.Count()) return false;
    const int len = GetLineLength(line);
    SetCaretPos(line, len);
    const int have = GetDisplayColumn(line, len, m_disp.metrics);
    if (have >= displayColumn) return true;
    const std::u16string blanks(std::size_t(displayColumn - have), u' ');
    return InsertText(blanks.c_str(), 1);
}

bool CEditData::InsertBoxText(const char16_t* text) {
    if (!text) return false;
    // Rows end at LF; a CR before it goes, and a last LF ends the last row.
    std::vector<std::u16string> rows;
    // Example: "ab\r\ncd\n" gives rows "ab" and "cd", and "ab\n\ncd" gives "ab", "" and "cd". A CR
    // not followed by an LF stays in its row.
    for (const char16_t* p = text; *p;) {
        const char16_t* end = p;
        while (*end && *end != u'\n') ++end;
        const char16_t* cut = end > p && *end == u'\n' && end[-1] == u'\r' ? end - 1 : end;
        rows.emplace_back(p, cut);
        p = *end ? end + 1 : end;
    }
    if (rows.empty()) return true;

    // Without a box selection, the target is a zero-width box at the caret's x, on the caret's
    // line only.
    const bool box = m_disp.boxSelection && m_disp.selStart.line >= 0;
    int firstLine, lastLine, left, right;
    if (box) {
        firstLine = m_disp.selStart.line;
        lastLine = m_disp.selEnd.line;
        left = std::min(m_disp.boxX[0], m_disp.boxX[1]);
        right = std::max(m_disp.boxX[0], m_disp.boxX[1]);
    } else {
        const EditPos c = ClampPos(m_caret);
        firstLine = lastLine = c.line;
        left = right = CalcTextWidth(GetLineText(c.line), m_disp.widths, m_disp.metrics, c.column);
    }
    const int blank = m_disp.widths.Advance(m_disp.metrics, u' ');
    // The box's left x, rounded to the nearest whole number of spaces; e.g. spaces 8 wide and left
    // 21: (21 + 4) / 8 = 3.
    const int padColumn = blank > 0 ? (left + blank / 2) / blank : 0;

    CUndoGroupGuard group(m_undo, 0);
    RecordCaretForUndo();
    // Row k goes to line firstLine + k. Lines missing at the end are made by an LF after the last
    // line. Inside a box with width, the line's box columns are deleted first. An empty row
    // inserts nothing; any other row is padded with spaces to padColumn and inserted at x = left.
    // The first failure returns false.
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const int line = firstLine + int(k);
        if (line >= m_lines.Count()) {
            const int last = m_lines.Count() - 1;
            SetCaretPos(last, GetLineLength(last));
            if (!InsertText(u"\n", 1)) return false;
        } else if (line <= lastLine && right > left) {
            int s, e;
            GetBoxColumns(line, s, e);
            if (s < e && !DeleteText({s, line}, {e, line}, 1)) return false;
        }
        if (rows[k].empty()) continue;
        if (!InsertSpacesTo(line, padColumn)) return false;
        SetCaretPos(line, CalcCharIndexAtX(GetLineText(line), m_disp.widths, m_disp.metrics, left));
        if (!InsertText(rows[k].c_str(), 1)) return false;
    }
    return true;
}
