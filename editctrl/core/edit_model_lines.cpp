// The editor model's line commands: deleting, pasting, reordering,
// de-duplicating and selecting whole lines, bookmarks, width conversion,
// and the selection's end kept across edits inside it.
#include <algorithm>

#include "editctrl/core/caret_motion.h"
#include "editctrl/core/command_rules.h"
#include "editctrl/core/edit_model.h"
#include "textengine/duplicate_lines.h"
#include "textengine/undo_data.h"

// The caret's pixel x is taken before the line goes, and the caret is recorded before and after
// inside one undo group, so an undo restores the line and puts the caret back.
void CEditModel::DeleteLine() {
    if (m_readOnly || !m_data) return;
    // A text of one empty line has no line to delete.
    if (m_data->GetLineCount() == 1 && m_data->GetLineLength(0) == 0) return;
    const EditPos caret = m_data->GetCaretPos();
    const int x = m_view.ColumnX(caret);
    ClearSelection(true);
    {
        CUndoGroupGuard group(m_data->GetUndo(), 0);
        m_data->RecordCaretForUndo();
        EditPos from, to;
        m_data->GetLineRange(caret.line, caret.line, from, to);
        m_data->DeleteText(from, to, 1);
        const int line = std::min(caret.line, m_data->GetLineCount() - 1);
        m_data->SetCaretPos(line, m_view.ColumnAtX(line, x));
        m_data->RecordCaretForUndo();
    }
    m_view.LinesChanged(true);
}

// Above: a line break at the caret line's start, then the caret back at column 0 so the text fills
// the new empty line. Below: a break at the line's end, which leaves the caret on the new line.
void CEditModel::PasteLines(const std::u16string& text, bool above) {
    // Nothing to paste: no empty line is left behind either.
    if (m_readOnly || !m_data || text.empty()) return;
    ClearSelection(true);
    {
        CUndoGroupGuard group(m_data->GetUndo(), 0);
        m_data->RecordCaretForUndo();
        const int line = m_data->GetCaretPos().line;
        if (above) {
            m_data->SetCaretPos(line, 0);
            m_data->InsertText(u"\n", 1);
            m_data->SetCaretPos(line, 0);
        } else {
            m_data->SetCaretPos(line, m_data->GetLineLength(line));
            m_data->InsertText(u"\n", 1);
        }
        m_data->InsertText(text.c_str(), 1);
        // Text that ended with a line end leaves one line end too many.
        if (m_data->GetCaretPos().column == 0) m_data->Backspace();
        m_data->RecordCaretForUndo();
    }
    m_view.LinesChanged(true);
}

void CEditModel::SelectedLines(int& first, int& last) const {
    const CEditDispData& d = Sel();
    if (d.boxSelection) {
        // Every row of a box is one of its lines, whatever column it ends at.
        first = d.selStart.line;
        last = d.selEnd.line;
    } else {
        SelectedLineSpan(d.selStart, d.selEnd, first, last);
    }
}

// first and last are read before any edit, and the caret is recorded before the reorder inside the
// group.
void CEditModel::ReorderSelectedLines(LineOrder order) {
    if (m_readOnly || !m_data || !HasSelection()) return;
    int first, last;
    SelectedLines(first, last);
    {
        CUndoGroupGuard group(m_data->GetUndo(), 0);
        m_data->RecordCaretForUndo();
        switch (order) {
        case LineOrder::Reversed:
            for (int a = first, b = last; a < b; ++a, --b) m_data->SwapLines(a, b, 1);
            break;
        case LineOrder::Ascending:
            m_data->SortLinesAscending(first, last);
            break;
        case LineOrder::Descending:
            m_data->SortLinesDescending(first, last);
            break;
        }
    }
    ClearSelection(true);
    // The caret goes to motion::PastLine of the last reordered line.
    const EditPos after = motion::PastLine(*m_data, last);
    m_data->SetCaretPos(after.line, after.column);
    m_view.LinesChanged(true);
}

void CEditModel::SelectWholeLines() {
    if (!m_data) return;
    int first, last;
    if (HasSelection()) {
        SelectedLines(first, last);
    } else {
        first = last = m_data->GetCaretPos().line;
    }
    // The end is the last line's length, so its line end stays outside the selection.
    SelectLineRange({0, first}, {m_data->GetLineLength(last), last});
}

void CEditModel::SelectLineRange(EditPos start, EditPos end) {
    CEditDispData& d = Sel();
    // ResetSelection runs first; then the anchor is set at end, so a later extend moves the start
    // end.
    d.ResetSelection();
    d.selAnchor = end;
    d.selStart = start;
    d.selEnd = end;
    m_data->SetCaretPos(start.line, start.column);
    m_view.RepaintAll();
    m_view.SelectionChanged();
}

// Returns false when no bookmarked line lies from from to to in step's direction, so that the
// caller can search again from the other end.
bool CEditModel::GoToBookmark(int from, int to, int step, bool extend) {
    const int line = FindBookmarkLine(*m_data, from, to, step);
    if (line < 0) return false;
    // This runs before the caret moves, so a new selection anchors at the old caret.
    BeginOrClearSelection(extend);
    m_data->SetCaretPos(line, 0);
    if (extend) ExtendSelectionTo({0, line});
    m_view.CaretMoved(true, true, false);
    return true;
}

void CEditModel::NextBookmark(int step, bool extend) {
    if (!m_data) return;
    const int caret = m_data->GetCaretPos().line;
    const int last = m_data->GetLineCount() - 1;
    if (step > 0) {
        if (!GoToBookmark(caret + 1, last, 1, extend)) GoToBookmark(0, caret, 1, extend);
    } else {
        if (!GoToBookmark(caret - 1, 0, -1, extend)) GoToBookmark(last, caret, -1, extend);
    }
}

int CEditModel::DeleteDuplicateLines(int& count) {
    count = 0;
    if (!m_data || m_readOnly) return 1;
    if (HasSelection() && Sel().boxSelection) {
        // The box's lines, each with its line end: a run on its last row is
        // inside it.
        int first, last;
        SelectedLines(first, last);
        const bool textEnd = last + 1 >= m_data->GetLineCount();
        SelectLineRange({0, first}, textEnd ? EditPos{m_data->GetLineLength(last), last} : EditPos{0, last + 1});
    }
    int result;
    if (!HasSelection()) {
        result = ::DeleteDuplicateLines(*m_data, nullptr, nullptr, &count);
        if (result == 0) ClearSelection(true);
    } else {
        const EditPos start = Sel().selStart, end = Sel().selEnd;
        // The mark is counted from the text's end, which lies after the selection and so keeps its
        // distance while lines inside it are removed.
        const EndFromTextEnd mark = SelectionEndFromTextEnd();
        result = ::DeleteDuplicateLines(*m_data, &start, &end, &count);
        if (result == 0) KeepSelectionEnd(mark);
    }
    m_view.LinesChanged(true);
    return result;
}

void CEditModel::ConvertSelectionWidth(bool ascii, bool kana, bool toFull) {
    if (m_readOnly || !m_data || !HasSelection() || Sel().boxSelection) return;
    const EndFromTextEnd mark = SelectionEndFromTextEnd();
    const int editsBefore = m_data->GetEditCounter();
    m_data->ConvertWidth(Sel().selStart, Sel().selEnd, ascii ? 1 : 0, kana ? 1 : 0, toFull ? 1 : 0);
    // An unchanged edit counter means nothing was converted, so the selection and the view are
    // left alone.
    if (m_data->GetEditCounter() == editsBefore) return;
    // The converted text may be longer or shorter.
    KeepSelectionEnd(mark);
    m_view.LinesChanged(true);
}

CEditModel::EndFromTextEnd CEditModel::SelectionEndFromTextEnd() const {
    const EditPos end = Sel().selEnd;
    return {m_data->GetLineCount() - 1 - end.line, m_data->GetLineLength(end.line) - end.column};
}

void CEditModel::KeepSelectionEnd(EndFromTextEnd mark) {
    CEditDispData& d = Sel();
    // Both values are clamped at 0, and an end that falls before the start collapses onto the
    // start. The anchor goes to the end.
    const int line = std::max(0, m_data->GetLineCount() - 1 - mark.lines);
    const int column = std::max(0, m_data->GetLineLength(line) - mark.units);
    d.selEnd = EditPos{column, line};
    if (d.selEnd < d.selStart) d.selEnd = d.selStart;
    d.selAnchor = d.selEnd;
}
