// The editor model's side of find, replace, filter and the TAB over lines:
// where a find goes on from, the match selected, and the selection kept
// through edits made by pattern. The searches themselves run in the text.
#include <algorithm>

#include "editctrl/core/command_rules.h"
#include "editctrl/core/edit_model.h"
#include "editctrl/core/regex_cache.h"
#include "textengine/buffer_search.h"
#include "textengine/undo_data.h"

// Forward from a selection starts one position past its start, so the selected match is not found
// again but an overlapping one can be. Backward starts one position before the end when the
// selection is on one line, else at its start. Without a selection, a forward regex search
// standing on the last empty match steps one position on, wrapping to {0, 0} at the text's end, so
// the same empty match is not returned forever.
EditPos CEditModel::FindStart(int direction, bool useRegex) const {
    const EditPos caret = m_data->GetCaretPos();
    if (HasSelection()) {
        const CEditDispData& d = Sel();
        if (direction == 1) return m_data->MovePos(d.selStart, 1);
        return d.selStart.line == d.selEnd.line ? m_data->MovePos(d.selEnd, -1) : d.selStart;
    }
    if (useRegex && direction == 1 && caret == m_emptyMatchAt)
        return m_data->IsCaretAtTextEnd() ? EditPos{0, 0} : m_data->MovePos(caret, 1);
    return caret;
}

// An empty match records its position for FindStart; any other match resets it to {-1, -1}. The
// caret goes to the match's start and is scrolled into view before the range is selected.
void CEditModel::SelectMatch(EditPos at, int length) {
    const EditPos end = AdvancePos(*m_data, at, length);
    m_emptyMatchAt = length == 0 ? at : EditPos{-1, -1};
    m_data->SetCaretPos(at.line, at.column);
    m_view.CaretMoved(true, true, false);
    SelectRange(at, end, false);
}

// A box selection, or one whose ends differ from at and at plus length, never counts, so a match
// is replaced only while it is still exactly what is selected.
bool CEditModel::SelectionIsMatch(EditPos at, int length) const {
    if (!HasSelection()) return false;
    const CEditDispData& d = Sel();
    return !d.boxSelection && d.selStart == at && d.selEnd == AdvancePos(*m_data, at, length);
}

// Returns false and changes nothing when read-only or when the selection no longer equals the
// match. After a backward replace the caret sits at the replacement's start, so the next backward
// search goes on before it.
bool CEditModel::ReplaceSelectedMatch(EditPos at, int length, const std::u16string& text, int direction) {
    if (m_readOnly || !SelectionIsMatch(at, length)) return false;
    const EditPos end = AdvancePos(*m_data, at, length);
    ClearSelection(true);
    m_data->ReplaceRange(at, end, text.c_str());
    if (direction == -1) m_data->SetCaretPos(at.line, at.column);
    m_view.LinesChanged(true);
    return true;
}

// Returns 1 when read-only or without text. kSearchFailed and kSearchDeclined reset count to 0 and
// skip the repaint. Inside a selection, the bounds and box flag are copied first because d refers
// to the selection that the replacement changes. The selection end is kept as its distance from
// the text's end, so it still lands right after the text grows or shrinks.
int CEditModel::ReplaceMatches(CompiledRegex* re, const char16_t* with, bool expand, bool inSelection, int& count) {
    count = 0;
    if (m_readOnly || !m_data) return 1;
    int result;
    if (!(inSelection && HasSelection())) {
        result = ::ReplaceAll(*m_data, with, expand, nullptr, nullptr, &count, re, 0);
        if (result == 0) ClearSelection(true);
    } else {
        const CEditDispData& d = Sel();
        const EditPos start = d.selStart, end = d.selEnd;
        const bool box = d.boxSelection;
        const EndFromTextEnd mark = SelectionEndFromTextEnd();
        auto edit = [&] { result = ::ReplaceAll(*m_data, with, expand, &start, &end, &count, re, box); };
        if (box)
            m_view.MeasuredInWindowFont(edit);
        else
            edit();
        if (result == 0) KeepSelectionEnd(mark);
    }
    if (result == kSearchFailed || result == kSearchDeclined) {
        count = 0;
        return result;
    }
    m_view.LinesChanged(true);
    return result;
}

// With no usable selection the range stays 0 to -1 and the mark stays zero. The selection end is
// restored only when lines were filtered and its restored line is still at or after the
// selection's start line. Otherwise, a filter over the whole text or one that filtered lines
// clears the selection, and a filter inside a selection that matched nothing leaves it.
int CEditModel::FilterMatchingLines(CompiledRegex* re, bool inSelection, bool deleteMatching, int& count) {
    count = 0;
    if (m_readOnly || !m_data) return 1;
    const CEditDispData& d = Sel();
    const bool within = inSelection && HasSelection();
    int first = 0, last = -1;
    if (within) SelectedLines(first, last);
    const EndFromTextEnd mark = within ? SelectionEndFromTextEnd() : EndFromTextEnd{0, 0};
    const int result = ::FilterLines(*m_data, FilterLinesArgs{first, last, &count, re, deleteMatching ? 1 : 0});
    if (result == kSearchFailed || result == kSearchDeclined) {
        count = 0;
        return result;
    }
    if (within && count > 0 && m_data->GetLineCount() - 1 - mark.lines >= d.selStart.line)
        KeepSelectionEnd(mark);
    else if (!within || count > 0)
        ClearSelection(true);
    m_view.LinesChanged(true);
    return result;
}

// Each line start matched by the pattern gets insertion, or nothing when unindenting; the box form
// of the pattern differs. Unindenting makes the caret records and the replacement one undo step.
// When SelectionShiftsLines was false, the caret moves left by the units its line lost, stopping
// at column 0: column 6 losing 4 gives 2, and column 2 gives 0. A pattern that fails to compile
// returns 1.
int CEditModel::ShiftLines(bool unindent, const std::u16string& insertion, int tabSize) {
    if (m_readOnly || !m_data) return 1;
    const bool linesSelected = SelectionShiftsLines();
    const bool box = linesSelected && Sel().boxSelection;
    const std::u16string pattern = unindent ? UnindentPattern(tabSize, box) : std::u16string(box ? u"\\=^" : u"^");
    RegexHolder re{CompileSearchPattern(pattern, true, true, true)};
    if (!re.regex) return 1;
    int count = 0, result;
    if (!unindent) {
        if (!box) SelectWholeLines();
        result = ReplaceMatches(re.regex, insertion.c_str(), true, true, count);
    } else {
        const EditPos caret = m_data->GetCaretPos();
        const int lengthBefore = m_data->GetLineLength(caret.line);
        CUndoGroupGuard group(m_data->GetUndo(), 0);
        m_data->RecordCaretForUndo();
        if (!box) SelectWholeLines();
        result = ReplaceMatches(re.regex, u"", true, true, count);
        if (!linesSelected) {
            // The caret stays on its character.
            ClearSelection(true);
            const int removed = lengthBefore - m_data->GetLineLength(caret.line);
            m_data->SetCaretPos(caret.line, std::max(0, caret.column - removed));
            m_view.CaretMoved(true, true, false);
        }
        m_data->RecordCaretForUndo();
    }
    regex_holder_free(&re);
    return result;
}
