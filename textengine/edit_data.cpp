/*
 * Keeps an editable text as an array of lines, together with a caret, an undo store, per-line
 * change marks and a reference to the widest line. Every edit first obtains a writable record with
 * OwnLine, changes the text, copies what changed into the open undo record with RecordText, marks
 * the touched lines with MarkLine, and ends with NotifyChanged, which tells the listener and
 * reports changes to the modified state. In undo records every line break is stored as a single
 * CR, and m_charCount never counts breaks. Undo and Redo replay a group of records with
 * m_replayDirection set, so RecordText records nothing and MarkLine moves marks relative to the
 * saved point.
 */
#include "textengine/edit_data.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "textengine/invariant.h"
#include "textengine/platform_hooks.h"
#include "textengine/syntax_rules.h"
#include "textengine/utf16.h"

namespace {

// Shared by every CEditData in the process; when set, TypeChar calls it instead of
// CopyIndentation.
CEditData::IndentHook g_indentHook = nullptr;

// Returns nullptr for both null and empty input, so a stored confinement string is either null or
// non-empty, and it is owned by the caller with delete[]. The count n includes the terminator.
char16_t* copy_string(const char16_t* s) {
    if (!s || !*s) return nullptr;
    const std::size_t n = utf16_length(s) + 1;
    auto* copy = new char16_t[n];
    std::memcpy(copy, s, n * sizeof(char16_t));
    return copy;
}

// Null and the empty string are the same: neither sets anything.
bool same_string(const char16_t* a, const char16_t* b) {
    // Both unset compares equal; exactly one unset compares unequal.
    if (!a || !*a || !b || !*b) return (!a || !*a) && (!b || !*b);
    return utf16_compare(a, b) == 0;
}

// Returns the index of the first CR or LF in [from, count), or count if there is none.
int find_break(const char16_t* text, int from, int count) {
    for (int i = from; i < count; ++i)
        if (text[i] == u'\r' || text[i] == u'\n') return i;
    return count;
}

// A CR directly followed by an LF inside the range is one break of 2 units; any other CR or LF is
// 1 unit. For "a\r\nb" at 1 the result is 2.
int break_length(const char16_t* text, int at, int count) {
    return text[at] == u'\r' && at + 1 < count && text[at + 1] == u'\n' ? 2 : 1;
}

}  // namespace

void CEditData::SetIndentHook(IndentHook hook) { g_indentHook = hook; }

// The default rule: a fixed set of whitespace and punctuation code points, including NUL.
bool CEditData::IsDefaultBreakChar(char32_t cp) {
    switch (cp) {
    case 0: case u'\t': case u'\n': case u'\r': case u' ':
    case 0x3000: case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E:
        return true;
    default:
        return false;
    }
}

bool CEditData::IsBreakChar(char32_t cp) const {
    // TypeChar uses this to decide whether a typed char may continue the current typing record.
    return m_syntaxRules ? m_syntaxRules->IsBreakChar(cp) : IsDefaultBreakChar(cp);
}

// Construction and state -----------------------------------------------------

CEditData::CEditData() : m_disp(this) {
    m_undo = new CUndoData(CUndoData::kDefaultGroups);
    // Clear leaves exactly one empty line. It does not touch the undo store, which starts with the
    // default group count.
    Clear();
}

CEditData::~CEditData() {
    delete m_undo;
    delete[] m_lastConfinement;
    delete[] m_firstConfinement;
    FreeLines(0, m_lines.Count());
}

// Removes n lines starting at at. The widest line is held as a reference, so it must be moved off
// any removed line or it would dangle.
void CEditData::FreeLines(int at, int n) {
    bool widestGone = false;
    for (int i = at; i < at + n; ++i) widestGone |= m_lines.RefAt(i) == m_widestLine;
    m_lines.Remove(at, n);
    if (widestGone) {
        // The control re-measures; until then name a line that still exists,
        // of no known width.
        m_widestLine = GetLineRef(at > 0 ? at - 1 : 0);
        m_widestWidth = 0;
    }
}

// Restores the invariant that the text has at least one line, and throws bad_alloc if that line
// cannot be created. A maximum length of -1 turns the limit off, because CheckMaxLength ignores
// values up to 0.
void CEditData::Clear() {
    FreeLines(0, m_lines.Count());
    m_lines.ReleaseText();  // no line holds a loaded text now
    CEditLine* line = CEditLine::Create();
    if (!line) throw std::bad_alloc();
    if (m_lines.Insert(0, &line, 1) != 0) {
        CEditLine::Destroy(line);
        throw std::bad_alloc();
    }
    m_charCount = 0;
    m_maxLength = -1;
    m_caret = {0, 0};
    m_widestLine = m_lines.RefAt(0);
    m_widestWidth = 0;
    m_caretX = 0;
    m_editCounter = 0;
    SetLineEndType(LineEndType::CRLF);
}

// Selection first, then the text, then the history. ResetUndo also marks the empty text as saved.
void CEditData::Reset() {
    m_disp.ResetSelection();
    Clear();
    ResetUndo();
}

// CRLF gives "\r\n" with length 2, LF gives "\n", and any other type gives "\r", both with length
// 1. CheckMaxLength charges each line break at this length.
void CEditData::SetLineEndType(LineEndType type) {
    m_lineEndType = type;
    m_lineEndChars[0] = type == LineEndType::LF ? u'\n' : u'\r';
    m_lineEndChars[1] = type == LineEndType::CRLF ? u'\n' : 0;
    m_lineEndLength = type == LineEndType::CRLF ? 2 : 1;
}

void CEditData::SetLastConfinementStr(const char16_t* s) {
    // The layout is invalidated only when the string really changes, so null and "" count as the
    // same.
    if (!same_string(m_lastConfinement, s)) m_lines.CountChange();
    delete[] m_lastConfinement;
    m_lastConfinement = copy_string(s);
    // Break adjustment is needed when word wrapping is on or either confinement string is set.
    m_breakAdjust = m_wordWrap || m_lastConfinement || m_firstConfinement;
}

void CEditData::SetFirstConfinementStr(const char16_t* s) {
    if (!same_string(m_firstConfinement, s)) m_lines.CountChange();
    delete[] m_firstConfinement;
    m_firstConfinement = copy_string(s);
    m_breakAdjust = m_wordWrap || m_lastConfinement || m_firstConfinement;
}

void CEditData::SetWordWrapAtWordEnds(bool on) {
    if (m_wordWrap != on) m_lines.CountChange();
    m_wordWrap = on;
    m_breakAdjust = m_wordWrap || m_lastConfinement || m_firstConfinement;
}

bool CEditData::IsEmpty() const { return m_lines.Count() == 1 && m_lines.ViewAt(0).length == 0; }

bool CEditData::IsModified() const { return m_undo->GetCurrentSerial() != m_savedPoint; }

// Change marks of -1 mean that a line is unchanged since the save.
void CEditData::MarkSaved() {
    // Lines without records were never marked.
    for (int i = 0, n = m_lines.Count(); i < n; ++i)
        if (CEditLine* rec = m_lines.RecordAt(i)) rec->changeMark = -1;
    m_savedPoint = m_undo->GetCurrentSerial();
    ReportModifiedChange();
}

// This is the common end of every edit and replay.
void CEditData::NotifyChanged() {
    m_lines.CountChange();  // whatever changed, a layout taken before it is not trusted
    if (m_listener) m_listener->OnEditDataChanged();
    ReportModifiedChange();
}

// The listener hears only transitions, so repeated edits in an already modified text send nothing.
void CEditData::ReportModifiedChange() {
    const bool modified = IsModified();
    if (modified == m_reportedModified) return;
    m_reportedModified = modified;
    if (m_listener) m_listener->OnModifiedChanged(modified);
}

// A reference is stored instead of an index, so it still names the same line after lines are
// inserted or removed above it.
void CEditData::SetWidestLine(int line, int width) {
    m_widestWidth = width;
    m_widestLine = GetLineRef(line);
}

void CEditData::SetLineFlags(int i, int mask, int value) const {
    if (i < 0 || i >= m_lines.Count()) return;
    // Only the masked bits change. For example, flags 1010b with mask 0011b and value 0001b gives
    // 1001b. An out-of-range index is ignored.
    m_lines.SetFlagsAt(i, (m_lines.ViewAt(i).flags & ~mask) | (value & mask));
}

// Obtaining a writable record can change the line's reference. The widest-line reference is read
// again so it keeps naming this line.
CEditLine* CEditData::OwnLine(int i) {
    const CEditLineArray::Ref before = m_lines.RefAt(i);
    CEditLine* rec = m_lines.OwnRecordAt(i);
    if (rec && before == m_widestLine) m_widestLine = m_lines.RefAt(i);
    return rec;
}

CEditLine* CEditData::GetLine(int i) {
    CEditLine* rec = i >= 0 && i < m_lines.Count() ? OwnLine(i) : nullptr;
    // Never returns null: an out-of-range index, or a failure to get the record, gives
    // CEditLine::Dummy().
    return rec ? rec : CEditLine::Dummy();
}

// Caret and positions --------------------------------------------------------

char32_t CEditData::GetCharAt(int line, int column) const {
    // Returns 0 outside the text or at or past the line end.
    if (column < 0 || line < 0 || line >= m_lines.Count()) return 0;
    const CEditLineArray::View rec = m_lines.ViewAt(line);
    return column < rec.length ? utf16_get_code_point(rec.text + column) : 0;
}

char32_t CEditData::GetCaretChar() const {
    const CEditLineArray::View rec = GetLineView(m_caret.line);
    const int col = m_caret.column;
    if (col >= rec.length) return 0;
    // If the caret sits between the halves of a pair, the whole code point starting one unit
    // earlier is returned.
    if (col > 0 && utf16_is_low_surrogate(rec.text[col]) && utf16_is_high_surrogate(rec.text[col - 1]))
        return utf16_get_code_point(rec.text + col - 1);
    return utf16_get_code_point(rec.text + col);
}

char32_t CEditData::GetCharBeforeCaret() const {
    const int col = m_caret.column;
    // At column 0 the line break before the caret is reported as CR. At the very start of the text
    // it returns 0.
    if (col == 0) return m_caret.line > 0 ? u'\r' : 0;
    const char16_t* text = GetLineText(m_caret.line);
    if (col >= 2 && utf16_is_low_surrogate(text[col - 1]) && utf16_is_high_surrogate(text[col - 2]))
        return utf16_get_code_point(text + col - 2);
    return text[col - 1];
}

bool CEditData::IsCaretAtLineEnd() const { return m_caret.column >= GetLineLength(m_caret.line); }

bool CEditData::IsCaretAtTextEnd() const { return m_caret.line >= m_lines.Count() - 1 && IsCaretAtLineEnd(); }

// A column equal to the line length is a valid position, the end of that line.
bool CEditData::Holds(EditPos pos) const {
    return pos.line >= 0 && pos.line < m_lines.Count() && pos.column >= 0 &&
           pos.column <= m_lines.ViewAt(pos.line).length;
}

// EditPos braces take the column first, then the line.
EditPos CEditData::ClampPos(EditPos pos) const {
    const int last = m_lines.Count() - 1;
    pos.line = pos.line < 0 ? 0 : pos.line > last ? last : pos.line;
    const CEditLineArray::View rec = m_lines.ViewAt(pos.line);
    const int len = rec.length;
    pos.column = pos.column < 0 ? 0 : pos.column > len ? len : pos.column;
    // A position is never left between a high and a low surrogate. For units [a, H, L], column 2
    // moves back to 1.
    if (pos.column > 0 && utf16_is_high_surrogate(rec.text[pos.column - 1]) &&
        utf16_is_low_surrogate(rec.text[pos.column]))
        --pos.column;
    return pos;
}

EditPos CEditData::MovePos(EditPos pos, int n) const {
    pos = ClampPos(pos);
    const int last = m_lines.Count() - 1;
    long long rest = n < 0 ? -(long long)n : n;
    if (n < 0) {
        while (rest > 0) {
            if (rest <= pos.column) {
                pos.column -= int(rest);
                break;
            }
            rest -= pos.column;
            if (pos.line == 0) {
                pos.column = 0;
                break;
            }
            --pos.line;
            --rest;
            pos.column = m_lines.ViewAt(pos.line).length;
        }
    } else {
        while (rest > 0) {
            const int len = m_lines.ViewAt(pos.line).length;
            if (rest <= len - pos.column) {
                pos.column += int(rest);
                break;
            }
            rest -= len - pos.column;
            if (pos.line == last) {
                pos.column = len;
                break;
            }
            ++pos.line;
            --rest;
            pos.column = 0;
        }
    }
    const char16_t* text = m_lines.ViewAt(pos.line).text;
    // Landing inside a pair moves one more unit in the direction of travel, so a step covers the
    // whole code point.
    if (pos.column > 0 && utf16_is_high_surrogate(text[pos.column - 1]) && utf16_is_low_surrogate(text[pos.column]))
        pos.column += n < 0 ? -1 : 1;
    return pos;
}

void CEditData::SetCaretPos(int line, int column) {
    m_caret = ClampPos({column, line});
    // Closing coalescing makes the next keystroke open a new undo record. m_caretX = -1 drops the
    // remembered horizontal position.
    m_undo->CloseCoalescing();
    m_caretX = -1;
}

void CEditData::MoveCaretChars(int n) {
    if (n == 0) return;
    m_undo->CloseCoalescing();
    m_caret = MovePos(m_caret, n);
    m_caretX = -1;
}

// Keeps the column, clamped to the target line. It leaves coalescing and m_caretX alone, so
// vertical moves keep the remembered horizontal position.
void CEditData::MoveCaretLines(int n) {
    m_caret = ClampPos({m_caret.column, m_caret.line + n});
}

void CEditData::MoveCaretLinesHome(int n) {
    if (n == 0) return;
    m_undo->CloseCoalescing();
    MoveCaretLines(n);
    m_caret.column = 0;
    m_caretX = -1;
}

// Change marks and recording -------------------------------------------------

void CEditData::MarkLine(CEditLine* line) {
    const int s = m_replaySerial;
    switch (m_replayDirection) {
    case 0:
        if (line->changeMark == -1) line->changeMark = m_undo->GetCurrentSerial();
        break;
    case 1:  // undoing group s: towards the saved state when it lies below s
    case 2: {
        // Example: saved at 3 and redoing group 5 is away, so the touched lines take mark 5.
        // Undoing group 5 later has 3 < 5, which is towards the save, so marks equal to 5 are
        // cleared.
        const bool away = m_replayDirection == 1 ? m_savedPoint >= s : m_savedPoint < s;
        if (away) {
            if (line->changeMark == -1) line->changeMark = s;
        } else if (line->changeMark == s) {
            line->changeMark = -1;
        }
        break;
    }
    }
}

bool CEditData::MarkLineAt(int i) {
    CEditLine* rec = OwnLine(i);
    if (rec) MarkLine(rec);
    return rec != nullptr;
}

// Succeeds without recording during replay, for an empty run, or when the open record is not of a
// kind from insert through delete. It fails only when the append fails.
bool CEditData::RecordText(const char16_t* text, int count) {
    if (m_replayDirection != 0 || count <= 0) return true;
    const int kind = m_undo->GetOpenKind();
    if (kind < UndoKindInsert || kind > UndoKindDelete) return true;
    return m_undo->AppendRecordText(text, count) == 0;
}

// Trims the last unit of an open insert record. InputChar uses this when it takes back the high
// half of a pair whose low half was refused.
void CEditData::RemoveLastRecordedUnit(char16_t unit) {
    UndoRecord* rec = m_undo->GetCurrentRecord();
    if (m_replayDirection == 0 && rec && m_undo->GetOpenKind() == UndoKindInsert && rec->length > 0 &&
        rec->text[rec->length - 1] == unit)
        --rec->length;
}

bool CEditData::OpenRecord(int kind, EditPos pos) {
    // The stored position is where ReplayRecord starts applying the record.
    if (m_undo->NewRecord(kind, 0) != 0) return false;
    UndoRecord* rec = m_undo->GetCurrentRecord();
    rec->line = pos.line;
    rec->column = pos.column;
    return true;
}

// Editing --------------------------------------------------------------------

int CEditData::CheckMaxLength(char16_t ch) const {
    if (m_maxLength <= 0) return 0;
    const long long used = (long long)(m_lines.Count() - 1) * m_lineEndLength + m_charCount;
    return m_maxLength < used + (ch == u'\r' ? m_lineEndLength : 1);
}

bool CEditData::InputChar(char16_t ch) {
    // A lone LF is ignored; line breaks come in as CR.
    if (ch == u'\n') return true;
    // Typing goes in at the caret, which every edit leaves inside the text.
    WENDREL_ASSERT(Holds(m_caret));
    CEditLine* line = OwnLine(m_caret.line);
    if (!line) return false;
    if (CheckMaxLength(ch)) {
        te_message_beep(kBeepExclamation);
        // Never leave half a pair behind.
        const int col = m_caret.column;
        // The high half was already inserted, counted and recorded by the previous call, so all
        // three are taken back.
        if (utf16_is_low_surrogate(ch) && col > 0 && utf16_is_high_surrogate(line->text[col - 1])) {
            const char16_t high = line->text[col - 1];
            line->DeleteChars(col - 1, 1);
            --m_caret.column;
            --m_charCount;
            RemoveLastRecordedUnit(high);
        }
        return false;
    }
    if (ch == u'\r') return NewLine();
    // Text is inserted before recording, and the insertion is undone if recording fails, so the
    // text and the history never disagree.
    if (line->InsertChars(m_caret.column, &ch, 1) != 0) return false;
    if (!RecordText(&ch, 1)) {
        line->DeleteChars(m_caret.column, 1);
        return false;
    }
    ++m_caret.column;
    ++m_charCount;
    MarkLine(line);
    return true;
}

bool CEditData::NewLine() {
    // Slots are reserved first, so the Insert below cannot fail after the caret line has been cut.
    if (m_lines.Reserve(1) != 0 || !m_lines.ReserveRecords(1)) return false;
    CEditLine* line = OwnLine(m_caret.line);
    CEditLine* fresh = line ? CEditLine::Create() : nullptr;
    if (!fresh) return false;
    const int col = m_caret.column;
    // The part of the caret line after the caret moves to the new line. m_charCount does not
    // change, because breaks are not counted.
    const int tail = line->Length() - col;
    if (tail > 0 && fresh->InsertChars(0, line->text + col, tail) != 0) {
        CEditLine::Destroy(fresh);
        return false;
    }
    if (!RecordText(u"\r", 1)) {
        CEditLine::Destroy(fresh);
        return false;
    }
    line->DeleteChars(col, tail);
    // The new line carries the old flags. The line that was cut keeps only the text-changed flag.
    fresh->flags = line->flags | CEditLine::FlagTextChanged;
    line->flags = CEditLine::FlagTextChanged;
    m_lines.Insert(m_caret.line + 1, &fresh, 1);  // room reserved above
    MarkLine(line);
    MarkLine(fresh);
    m_caret = {0, m_caret.line + 1};
    return true;
}

// Copies the leading blanks of the previous line through InputChar, so they go into the open
// record and obey the length limit. It stops at the first other char or at the first refusal.
void CEditData::CopyIndentation() {
    const CEditLineArray::View prev = GetLineView(m_caret.line - 1);
    for (int i = 0; i < prev.length; ++i) {
        const char16_t u = prev.text[i];
        if (u != u'\t' && u != u' ' && u != 0x3000) break;
        if (!InputChar(u)) break;
    }
}

// Indent mode 1 indents after a CR. Mode 2 also indents after '{', '}' and ':'.
bool CEditData::TypeChar(char32_t ch) {
    ++m_editCounter;
    const bool indent = ((m_indentMode == 1 || m_indentMode == 2) && ch == u'\r') ||
                        (m_indentMode == 2 && (ch == u'{' || ch == u'}' || ch == u':'));
    // The indentation added after the char belongs to the same undo step.
    CUndoGroupGuard group(indent ? m_undo : nullptr, 0);
    // A typing record replays as one run of text, so it continues only where
    // the last typed char ended (a vertical caret move leaves it open).
    const bool coalesce = m_undo->GetOpenKind() == UndoKindInsert && m_caret == m_typedEnd &&
                          (ch == m_lastTyped || (!IsBreakChar(ch) && !IsBreakChar(m_lastTyped)));
    // Example: typing "ab" stays in one record. A following space opens a new one, since it is a
    // break char unlike 'b'. A second space continues that record, because it is the same char.
    if (!coalesce && !OpenRecord(UndoKindInsert, m_caret)) return false;
    bool ok;
    // A supplementary code point goes in as two units. If the low half is refused, InputChar
    // removes the high half again.
    if (ch >= 0x10000) {
        char16_t pair[2];
        utf16_put_code_point(pair, ch);
        ok = InputChar(pair[0]);
        if (ok) ok = InputChar(pair[1]);
    } else {
        ok = InputChar(char16_t(ch));
    }
    m_lastTyped = ch;
    if (ok && indent) {
        if (g_indentHook) g_indentHook(*this, ch);
        else if (m_indentMode == 1) CopyIndentation();
    }
    // The next keystroke continues this record only if the caret is still here.
    m_typedEnd = m_caret;
    m_caretX = -1;
    group.Release();
    NotifyChanged();
    return ok;
}

// With tabs as spaces, enough spaces are typed to reach the first tab stop at or past caretX +
// blankWidth. Example with caretX 10, blankWidth 4 and stop width 32: reach 14, target 32, so (32
// - 10) / 4 = 5 spaces. Each space is its own TypeChar call, and they coalesce because the char
// repeats.
bool CEditData::InsertTab(int caretX, int blankWidth, int tabStopWidth) {
    if (!m_tabAsSpace || blankWidth <= 0 || tabStopWidth <= 0) return TypeChar(u'\t');
    if (caretX < 0) caretX = 0;
    const long long reach = (long long)caretX + blankWidth;
    const long long target = (reach + tabStopWidth - 1) / tabStopWidth * tabStopWidth;
    bool ok = true;
    if ((long long)caretX + blankWidth / 2 < target) {
        for (long long n = (target - caretX) / blankWidth; n > 0 && ok; --n) ok = TypeChar(u' ');
    }
    m_caretX = -1;
    return ok;
}

bool CEditData::InsertText(const char16_t* text, int updateCaretX) {
    ++m_editCounter;
    // Empty input opens no record but still notifies.
    if (!text || !*text) {
        NotifyChanged();
        return true;
    }
    if (!OpenRecord(UndoKindInsert, m_caret)) return false;
    bool ok = true;
    // Without a limit the text goes in as one block. With a limit it goes char by char, so
    // insertion stops exactly at the limit. CRLF collapses to one break and a lone LF becomes CR.
    if (m_maxLength <= 0) {
        ok = InsertBlock(text);
    } else {
        for (const char16_t* p = text; *p && ok; ++p) {
            if (*p == u'\n' && p > text && p[-1] == u'\r') continue;
            ok = InputChar(*p == u'\n' ? u'\r' : *p);
        }
    }
    // Typing after a paste starts its own undo record.
    m_undo->CloseCoalescing();
    if (!ok || updateCaretX) m_caretX = -1;
    // Also after a refusal at the limit: what was inserted stays and the
    // layout must see it.
    NotifyChanged();
    return ok;
}

bool CEditData::InsertBlock(const char16_t* text) { return text ? InsertBlock(text, int(utf16_length(text))) : true; }

// A run without breaks is inserted into the caret line directly. Otherwise each further piece
// becomes a new line, and the last one also receives the caret line's old tail. Example: inserting
// "ab\r\ncd\nef" at column 3 of "xyzW" gives "xyzab", "cd", "efW", adds 6 chars and leaves the
// caret at column 2 two lines down.
bool CEditData::InsertBlock(const char16_t* text, int count) {
    if (!text || count <= 0) return true;
    WENDREL_ASSERT(Holds(m_caret));
    CEditLine* line = OwnLine(m_caret.line);
    if (!line) return false;
    const int col = m_caret.column;
    const int firstBreak = find_break(text, 0, count);
    if (firstBreak == count) {
        if (line->InsertChars(col, text, count) != 0) return false;
        if (!RecordText(text, count)) {
            line->DeleteChars(col, count);
            return false;
        }
        m_caret.column += count;
        m_charCount += count;
        MarkLine(line);
        return true;
    }

    // Build every new line first, so that running out of memory leaves the
    // text as it was.
    const int tail = line->Length() - col;
    // The array of new lines starts at 256 entries and doubles as needed. Its entries are
    // destroyed if any later step fails.
    int n = 0, cap = 256;
    auto* fresh = static_cast<CEditLine**>(std::malloc(std::size_t(cap) * sizeof(CEditLine*)));
    bool failed = !fresh;
    // Counts only text units, never breaks, to match m_charCount.
    long long units = firstBreak;
    int lastLen = 0;
    for (int at = firstBreak; !failed && at < count;) {
        const int start = at + break_length(text, at, count);
        const int end = find_break(text, start, count);
        const bool last = end == count;
        const int len = end - start;
        if (n == cap) {
            cap *= 2;
            auto* grown = static_cast<CEditLine**>(std::realloc(fresh, std::size_t(cap) * sizeof(CEditLine*)));
            if (!grown) { failed = true; break; }
            fresh = grown;
        }
        CEditLine* rec = CEditLine::Create();
        if (!rec) { failed = true; break; }
        fresh[n++] = rec;
        const int total = len + (last ? tail : 0);
        if (total > 0) {
            if (rec->SetCapacity((total + 1) * int(sizeof(char16_t))) != 0) { failed = true; break; }
            std::memcpy(rec->text, text + start, std::size_t(len) * sizeof(char16_t));
            if (last) std::memcpy(rec->text + len, line->text + col, std::size_t(tail) * sizeof(char16_t));
            rec->text[total] = 0;
            rec->length = total + 1;
        }
        rec->flags = CEditLine::FlagTextChanged;
        units += len;
        lastLen = len;
        at = end;
    }
    // Both line slots and record slots are reserved before the caret line is touched.
    if (!failed && (m_lines.Reserve(n) != 0 || !m_lines.ReserveRecords(n))) failed = true;
    if (!failed && line->InsertChars(col, text, firstBreak) != 0) failed = true;
    if (!failed) {
        // Record the inserted text with every break as one CR.
        bool recorded = true;
        // Each break, whether CR, LF or CRLF, is written as a single CR, the unit that MovePos and
        // DeleteForward count.
        for (int at = 0; at < count && recorded;) {
            const int end = find_break(text, at, count);
            recorded = RecordText(text + at, end - at) && (end == count || RecordText(u"\r", 1));
            at = end == count ? count : end + break_length(text, end, count);
        }
        // The first piece was already added to the caret line, so it is removed again before
        // failing.
        if (!recorded) {
            line->DeleteChars(col, firstBreak);
            failed = true;
        }
    }
    if (failed) {
        for (int i = 0; i < n; ++i) CEditLine::Destroy(fresh[i]);
        std::free(fresh);
        return false;
    }
    // The caret line keeps its head and the first piece; its old tail now
    // ends the last new line.
    line->DeleteChars(col + firstBreak, tail);
    m_lines.Insert(m_caret.line + 1, fresh, n);
    MarkLine(line);
    for (int i = 0; i < n; ++i) MarkLine(fresh[i]);
    std::free(fresh);
    m_charCount += int(units);
    m_caret = {lastLen, m_caret.line + n};
    return true;
}

// Appends line index to the line before it. The joined line takes over the flags of the removed
// line.
bool CEditData::JoinWithPrevious(int index) {
    CEditLine* prev = OwnLine(index - 1);
    if (!prev) return false;
    const CEditLineArray::View line = m_lines.ViewAt(index);
    if (prev->InsertChars(prev->Length(), line.text, line.length) != 0) return false;
    prev->flags = line.flags | CEditLine::FlagTextChanged;
    // Holding its text, the line before is as wide at least until re-measured.
    if (m_widestLine == m_lines.RefAt(index)) m_widestLine = m_lines.RefAt(index - 1);
    FreeLines(index, 1);
    MarkLine(prev);
    return true;
}

// Does nothing at the very start of the text. A backspace record continues only while the caret is
// where the previous backspace left it.
bool CEditData::Backspace() {
    ++m_editCounter;
    m_caret = ClampPos(m_caret);
    if (m_caret.column == 0 && m_caret.line == 0) return true;
    if ((m_undo->GetOpenKind() != UndoKindBackspace || m_caret != m_typedEnd) &&
        !OpenRecord(UndoKindBackspace, m_caret))
        return false;
    bool ok = true;
    if (m_caret.column > 0) {
        CEditLine* line = OwnLine(m_caret.line);
        if (!line) return false;
        // A pair goes as a whole: low half first, so undo types it back in order.
        const int col = m_caret.column;
        const int n = col >= 2 && utf16_is_low_surrogate(line->text[col - 1]) &&
                              utf16_is_high_surrogate(line->text[col - 2]) ? 2 : 1;
        // Removed units are recorded last first, so a run of backspaces over "abc" records "cba";
        // replay walks it backwards.
        const char16_t removed[2] = {line->text[col - 1], n == 2 ? line->text[col - 2] : u'\0'};
        ok = RecordText(removed, n);
        if (ok) {
            line->DeleteChars(col - n, n);
            m_caret.column -= n;
            m_charCount -= n;
            MarkLine(line);
        }
    } else {
        // At column 0 the line break is removed. The caret goes to the old end of the previous
        // line, and m_charCount is left alone.
        const EditPos joined{m_lines.ViewAt(m_caret.line - 1).length, m_caret.line - 1};
        ok = RecordText(u"\r", 1);
        if (ok) ok = JoinWithPrevious(m_caret.line);
        if (ok) m_caret = joined;
    }
    // The record position follows the caret left, so redo deletes forward from the leftmost point
    // and undo retypes from there.
    if (UndoRecord* rec = m_undo->GetCurrentRecord(); rec && m_undo->GetOpenKind() == UndoKindBackspace) {
        rec->line = m_caret.line;
        rec->column = m_caret.column;
    }
    m_typedEnd = m_caret;
    m_caretX = -1;
    NotifyChanged();
    return ok;
}

// Removes [from, to) (ordered, clamped); with record the removed text goes to
// the open record first.
bool CEditData::DeleteRange(EditPos from, EditPos to, int record) {
    // Lines from.line + 1 through to.line are removed. Their break count is not subtracted,
    // because m_charCount holds no breaks.
    if (!(from < to)) return true;
    WENDREL_ASSERT(Holds(from) && Holds(to));
    CEditLine* first = OwnLine(from.line);
    if (!first) return false;
    if (from.line == to.line) {
        const int n = to.column - from.column;
        if (record && !RecordText(first->text + from.column, n)) return false;
        first->DeleteChars(from.column, n);
        m_charCount -= n;
        MarkLine(first);
        return true;
    }
    const CEditLineArray::View last = m_lines.ViewAt(to.line);
    // The text is recorded in order: the tail of the first line, CR, each middle line followed by
    // CR, then the head of the last line.
    if (record) {
        bool ok = RecordText(first->text + from.column, first->Length() - from.column) &&
                  RecordText(u"\r", 1);
        for (int i = from.line + 1; ok && i < to.line; ++i) {
            const CEditLineArray::View mid = m_lines.ViewAt(i);
            ok = RecordText(mid.text, mid.length) && RecordText(u"\r", 1);
        }
        if (!ok || !RecordText(last.text, to.column)) return false;
    }
    long long removed = first->Length() - from.column + to.column;
    for (int i = from.line + 1; i < to.line; ++i) removed += m_lines.ViewAt(i).length;
    // Append the rest of the last line before cutting, so a failure changes nothing.
    const int oldLen = first->Length();
    if (first->InsertChars(oldLen, last.text + to.column, last.length - to.column) != 0) return false;
    first->DeleteChars(from.column, oldLen - from.column);
    FreeLines(from.line + 1, to.line - from.line);
    m_charCount -= int(removed);
    MarkLine(first);
    return true;
}

// Deletes one code point forward. At a line end this is the break, so the next line is joined.
bool CEditData::DeleteCharAtCaret() {
    ++m_editCounter;
    const EditPos from = ClampPos(m_caret);
    const EditPos to = MovePos(from, 1);
    m_caret = from;
    if (from == to) return true;
    // Never appended to a typing record: a deletion is its own step.
    if ((m_undo->GetOpenKind() != UndoKindDelete || from != m_typedEnd) && !OpenRecord(UndoKindDelete, from))
        return false;
    const bool ok = DeleteRange(from, to, 1);
    m_typedEnd = from;
    m_caretX = -1;
    NotifyChanged();
    return ok;
}

// Positions are clamped and then ordered, so callers may pass them in either order.
bool CEditData::DeleteText(EditPos from, EditPos to, int record) {
    ++m_editCounter;
    from = ClampPos(from);
    to = ClampPos(to);
    if (to < from) std::swap(from, to);
    if (from == to) record = 0;  // nothing removed: no undo step
    if (record && !OpenRecord(UndoKindDelete, from)) return false;
    const bool ok = DeleteRange(from, to, record);
    m_undo->CloseCoalescing();  // the caret moves: typing starts a new step
    if (ok) m_caret = from;
    m_caretX = -1;
    NotifyChanged();
    return ok;
}

// One group holds the caret record, the deletion and the insertion, so a single undo restores both
// the text and the caret. All three steps run even if one fails, and the result is true only if
// all succeed.
bool CEditData::ReplaceRange(EditPos from, EditPos to, const char16_t* text) {
    CUndoGroupGuard group(m_undo, 0);
    const bool recorded = RecordCaretForUndo();
    const bool deleted = DeleteText(from, to, 1);
    const bool inserted = InsertText(text, 1);
    return recorded && deleted && inserted;
}

// The record stores a as the line and b as the column, which is how ReplayRecord reads them back.
// A swap is its own inverse, so undo and redo replay it the same way.
bool CEditData::SwapLines(int a, int b, int record) {
    ++m_editCounter;
    const int n = m_lines.Count();
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    if (a == b) return true;
    // Both lines are marked: their records are had first.
    if (!OwnLine(a) || !OwnLine(b)) return false;
    if (record) {
        if (!OpenRecord(UndoKindSwap, {b, a})) return false;
    }
    m_lines.SwapLines(a, b);
    MarkLineAt(a);
    MarkLineAt(b);
    // Clamping matters because the caret's line may now hold different text.
    m_caret = ClampPos(m_caret);  // the caret's line may now be a shorter one
    NotifyChanged();
    return true;
}

// Undo -----------------------------------------------------------------------

void CEditData::ResetUndo() {
    m_undo->Reset();
    MarkSaved();
}

void CEditData::SetUndoUnlimited() {
    const bool modified = IsModified();
    // Deleting the old store discards its history, so earlier steps can no longer be undone.
    delete m_undo;
    m_undo = new CUndoData(CUndoData::kUnlimited);
    // Keep the modified state: a fresh store's serial 0 is the saved point
    // only when the text was unmodified.
    m_savedPoint = modified ? -1 : 0;
    ReportModifiedChange();
}

// The caret record lets UndoKindCaret replay restore the caret position.
bool CEditData::RecordCaretForUndo() {
    if (m_undo->NewRecord(UndoKindCaret, 1) != 0) return false;
    UndoRecord* rec = m_undo->GetCurrentRecord();
    rec->line = m_caret.line;
    rec->column = m_caret.column;
    // A caret record alone is a step: the text counts as modified from here.
    ReportModifiedChange();
    return true;
}

// Removes units code units from pos without recording, counting each line break as one unit, the
// same way records count them.
bool CEditData::DeleteForward(EditPos pos, int units) { return DeleteRange(pos, MovePos(pos, units), 0); }

// Direction 1 undoes and 2 redoes. Inserts and deletes are inverses of each other. A backspace
// record is retyped from its end because it was stored in reverse.
bool CEditData::ReplayRecord(UndoRecord* rec, int direction) {
    const EditPos pos = ClampPos({rec->column, rec->line});
    const bool undo = direction == 1;
    bool ok = true;
    switch (rec->kind) {
    case UndoKindInsert:
        m_caret = pos;
        ok = undo ? DeleteForward(pos, rec->length) : InsertBlock(rec->text, rec->length);
        break;
    case UndoKindBackspace:
        m_caret = pos;
        if (undo) {
            for (int i = rec->length - 1; i >= 0 && ok; --i) ok = InputChar(rec->text[i]);
        } else {
            ok = DeleteForward(pos, rec->length);
        }
        break;
    case UndoKindDelete:
        m_caret = pos;
        if (undo) {
            ok = InsertBlock(rec->text, rec->length);
            // Undoing a delete puts the caret back at the start of the restored text instead of
            // its end.
            m_caret = ClampPos(pos);
        } else {
            ok = DeleteForward(pos, rec->length);
        }
        break;
    case UndoKindCaret:
        m_caret = pos;
        break;
    case UndoKindSwap: {
        const int n = m_lines.Count();
        const int a = rec->line, b = rec->column;
        if (a >= 0 && b >= 0 && a < n && b < n && a != b) {
            m_lines.SwapLines(a, b);
            MarkLineAt(a);
            MarkLineAt(b);
            m_caret = ClampPos(m_caret);
        }
        break;
    }
    case UndoKindLineOrder:
        ok = ReplayLineOrder(rec, direction);
        break;
    case UndoKindLineTexts:
        ok = ReplayLineTexts(rec);
        break;
    case UndoKindLineRuns:
        ok = ReplayLineRuns(rec, direction);
        break;
    default:
        break;
    }
    return ok;
}

void CEditData::AfterReplay() {
    m_caret = ClampPos(m_caret);
    m_caretX = -1;
    // An exact return to the saved serial clears every mark, whatever MarkLine did along the way.
    if (m_undo->GetCurrentSerial() == m_savedPoint) MarkSaved();
    // The replay direction is reset before the listener runs, so edits made from the listener are
    // recorded normally.
    m_replayDirection = 0;
    NotifyChanged();
}

bool CEditData::Undo() {
    ++m_editCounter;
    CUndoData& u = *m_undo;
    u.CloseCoalescing();
    // While a lazily begun group is open the ring still holds the last step.
    UndoRecord* head = u.m_lazyHead ? u.Entry(u.m_top) : u.m_current;
    if (!head) return false;
    while (head->prev) head = head->prev;
    UndoRecord* newest = head;
    while (newest->next) newest = newest->next;
    m_replayDirection = 1;
    m_replaySerial = head->serial;
    // Records are undone newest first, then top steps back one ring slot.
    for (UndoRecord* r = newest; r; r = r->prev) ReplayRecord(r, 1);
    u.m_top = u.Prev(u.m_top);
    u.m_current = u.Entry(u.m_top);
    AfterReplay();
    return true;
}

bool CEditData::Redo() {
    ++m_editCounter;
    CUndoData& u = *m_undo;
    u.CloseCoalescing();
    // An empty next slot means there is nothing to redo.
    const int top = u.Next(u.m_top);
    UndoRecord* head = u.Entry(top);
    if (!head) return false;
    u.m_top = top;
    u.m_current = head;
    m_replayDirection = 2;
    m_replaySerial = head->serial;
    // Redo replays the group oldest first, the reverse of Undo.
    for (UndoRecord* r = head; r; r = r->next) ReplayRecord(r, 2);
    AfterReplay();
    return true;
}
