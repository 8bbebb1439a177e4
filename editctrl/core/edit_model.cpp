/*
 * Carries out caret moves, selection changes and edits on the text in m_data, keeps the selection
 * state reached through Sel(), and reports each change to m_view. Edits take a Snapshot first and
 * pass it, with the first changed line, to TextEdited or RangeDeleted. Steps that must undo
 * together run inside a CUndoGroupGuard. Most calls return at once without m_data, and most edits
 * also return at once when read-only. Most edits and selection changes reset m_completionStart to
 * -1.
 */
#include "editctrl/core/edit_model.h"

#include <algorithm>
#include <utility>

#include "editctrl/core/caret_motion.h"
#include "editctrl/core/selection_model.h"
#include "textengine/undo_data.h"

EditSnapshot CEditModel::Snapshot() const {
    const int line = m_data->GetCaretPos().line;
    // The caret line is most likely edited next: given its record now, it
    // keeps one name through the edit.
    m_data->GetLine(line);
    return {m_data->GetLineCount(), line, m_data->GetLineRef(line), m_data->GetLineRowCount(line)};
}

// Selection ----------------------------------------------------------------------

bool CEditModel::HasSelection() const { return m_data && selmodel::HasSelection(Sel()); }

bool CEditModel::IsMultiLineSelection() const { return HasSelection() && Sel().selStart.line != Sel().selEnd.line; }

bool CEditModel::IsLineInSelection(int line) const {
    return HasSelection() && Sel().selStart.line <= line && line <= Sel().selEnd.line;
}

void CEditModel::BeginSelection(EditPos pos) {
    if (!m_data) return;
    // Any earlier selection is dropped and repainted first. A pending boxRequest is consumed here,
    // so it turns only this one selection into a box.
    ClearSelection(true);
    CEditDispData& d = Sel();
    pos = m_data->ClampPos(pos);
    d.selAnchor = pos;
    d.boxSelection = d.boxRequest;
    d.boxRequest = 0;
    if (d.boxSelection) d.boxX[0] = d.boxX[1] = m_view.ColumnX(pos);
    d.initialRange[0] = pos;
    // {-1, -1} marks the second end of initialRange as unset until ExtendSelection fills it.
    d.initialRange[1] = {-1, -1};
    d.selStart = d.selEnd = pos;
}

void CEditModel::ExtendSelectionTo(EditPos pos, bool boxXKnown) {
    if (!m_data) return;
    CEditDispData& d = Sel();
    pos = m_data->ClampPos(pos);
    // Without an anchor the selection starts at pos, so this call leaves it empty.
    if (d.selAnchor.line < 0) BeginSelection(pos);
    if (d.boxSelection && !boxXKnown) d.boxX[1] = m_view.ColumnX(pos);
    // The old ends, and whether a selection existed before, go to SelectionMoved after the
    // extension.
    const bool had = HasSelection();
    const EditPos oldStart = d.selStart, oldEnd = d.selEnd;
    selmodel::ExtendTo(d, pos);
    m_view.SelectionMoved(had, oldStart, oldEnd);
    m_view.SelectionChanged();
}

void CEditModel::ExtendSelection(EditPos pos) {
    if (!m_data) return;
    ExtendSelectionTo(pos);
    CEditDispData& d = Sel();
    // initialRange keeps its ends ordered, smaller first, whichever way the selection ran.
    d.initialRange[1] = m_data->ClampPos(pos);
    if (d.initialRange[1] < d.initialRange[0]) std::swap(d.initialRange[0], d.initialRange[1]);
}

void CEditModel::BeginOrClearSelection(bool extend) {
    if (!m_data) return;
    // When extending, a new selection starts at the caret only if none is under way, so repeated
    // extended moves keep the first anchor.
    if (!extend)
        ClearSelection(true);
    else if (Sel().selAnchor.line < 0 || !HasSelection())
        BeginSelection(m_data->GetCaretPos());
    m_completionStart = -1;
}

void CEditModel::ClearSelection(bool redraw) {
    m_completionStart = -1;
    if (!m_data) return;
    CEditDispData& d = Sel();
    // An empty selection that still has an anchor is reset without any notice to the view.
    if (!HasSelection()) {
        if (d.selAnchor.line >= 0) d.ResetSelection();
        return;
    }
    // redraw only decides whether the selected lines are repainted; SelectionChanged fires either
    // way.
    if (redraw) m_view.SelectionLinesDropped(d.selStart.line, d.selEnd.line);
    d.ResetSelection();
    m_view.SelectionChanged();
}

// Unlike ClearSelection, this needs no m_data and takes the line range from the caller, so callers
// can pass the lines the selection held before their edit.
void CEditModel::DropSelection(int first, int last) {
    m_view.SelectionLinesDropped(first, last);
    Sel().ResetSelection();
    m_view.SelectionChanged();
}

void CEditModel::SelectRange(EditPos a, EditPos b, bool box) {
    if (!m_data) return;
    a = m_data->ClampPos(a);
    b = m_data->ClampPos(b);
    // A box request keeps even an empty range as a selection; otherwise an empty range only places
    // the caret.
    if (box || a != b) {
        // This must be set before BeginSelection, which consumes it.
        Sel().boxRequest = box ? 1 : 0;
        BeginSelection(a);
        ExtendSelectionTo(b);
        m_data->SetCaretPos(b.line, b.column);
    } else {
        ClearSelection(true);
        m_data->SetCaretPos(a.line, a.column);
    }
    m_view.CaretMoved(true, true, false);
}

void CEditModel::SelectAll() {
    if (!m_data) return;
    // The anchor goes to the text's end and the caret to its start, so the text is selected
    // backward.
    BeginSelection(motion::TextEnd(*m_data));
    ExtendSelection(motion::TextStart());
    m_data->SetCaretPos(0, 0);
    m_view.RepaintAll();
    m_view.CaretMoved(true, false, false);
}

void CEditModel::SelectLineAt(int line) {
    if (!m_data) return;
    // line is clamped into the text's lines. The selection runs to the position past the line, and
    // the caret ends there.
    line = std::clamp(line, 0, m_data->GetLineCount() - 1);
    const EditPos end = motion::PastLine(*m_data, line);
    BeginSelection({0, line});
    ExtendSelection(end);
    m_data->SetCaretPos(end.line, end.column);
    m_view.CaretMoved(true, false, false);
}

void CEditModel::SelectWordAt() {
    if (!m_data) return;
    const auto word = motion::WordAt(*m_data, m_data->GetCaretPos());
    BeginSelection(word.first);
    ExtendSelection(word.second);
    m_data->SetCaretPos(word.second.line, word.second.column);
    m_view.CaretMoved(true, false, false);
}

bool CEditModel::SelectionShiftsLines() const {
    if (!HasSelection()) return false;
    // True for a box or multi-line selection, and for a one-line selection that covers the whole
    // line from column 0 to its length.
    const CEditDispData& d = Sel();
    return d.boxSelection || d.selStart.line != d.selEnd.line ||
           (d.selStart.column == 0 && d.selEnd.column == m_data->GetLineLength(d.selEnd.line));
}

// Caret moves --------------------------------------------------------------------

void CEditModel::MoveTo(EditPos target, bool extend, bool preferPreviousRow, int keepX) {
    if (!m_data) return;
    // Order matters: the selection is begun at the old caret before the caret moves, then extended
    // to the target. A keepX of 0 or more replaces the remembered caret x.
    BeginOrClearSelection(extend);
    m_data->SetCaretPos(target.line, target.column);
    if (keepX >= 0) m_data->SetCaretX(keepX);
    if (extend) ExtendSelectionTo(target);
    m_view.CaretMoved(true, false, preferPreviousRow);
}

void CEditModel::MoveCharOrCollapse(int n, bool extend) {
    if (!m_data) return;
    const CEditDispData& d = Sel();
    const EditPos c = m_data->GetCaretPos();
    // Without extend, a step from either end of a selection collapses it to its start for n < 0,
    // or to its end otherwise, and moves no further character.
    if (!extend && HasSelection() && (d.selStart == c || d.selEnd == c)) {
        const EditPos to = n < 0 ? d.selStart : d.selEnd;
        ClearSelection(true);
        m_data->SetCaretPos(to.line, to.column);
        m_view.CaretMoved(true, false, false);
        return;
    }
    MoveTo(motion::CharStep(*m_data, c, n), extend);
}

void CEditModel::MoveWordLeft(bool extend) {
    if (m_data) MoveTo(motion::WordLeft(*m_data, m_data->GetCaretPos()), extend);
}

void CEditModel::MoveWordRight(bool extend) {
    if (m_data) MoveTo(motion::WordRight(*m_data, m_data->GetCaretPos(), motion::WordStop::NextWordStart), extend);
}

void CEditModel::MoveToLineStart(bool extend, bool smart) {
    if (m_data) MoveTo(motion::LineStart(*m_data, m_data->GetCaretPos(), smart), extend);
}

void CEditModel::MoveToLineEnd(bool extend) {
    if (m_data) MoveTo(motion::LineEnd(*m_data, m_data->GetCaretPos()), extend);
}

void CEditModel::MoveToTextStart(bool extend) {
    if (m_data) MoveTo(motion::TextStart(), extend);
}

void CEditModel::MoveToTextEnd(bool extend) {
    if (m_data) MoveTo(motion::TextEnd(*m_data), extend);
}

EditPos CEditModel::WordEdge(int n) {
    if (!m_data) return {0, 0};
    if (CUndoData* undo = m_data->GetUndo()) undo->CloseCoalescing();
    return motion::WordEdge(*m_data, m_data->GetCaretPos(), n);
}

// Typing and deleting -----------------------------------------------------------------

bool CEditModel::CombineTyped(char32_t& ch) {
    // A high surrogate is held and not typed; a low half with no held high is dropped. Example:
    // 0xD83D then 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (ch >= 0xD800 && ch < 0xDC00) {
        m_pendingHigh = static_cast<char16_t>(ch);
        return false;
    }
    if (ch >= 0xDC00 && ch < 0xE000) {
        if (!m_pendingHigh) return false;
        ch = 0x10000 + ((static_cast<char32_t>(m_pendingHigh) - 0xD800) << 10) + (ch - 0xDC00);
    }
    // Every character reaching this line clears the held half, so a high half followed by a
    // non-surrogate is lost.
    m_pendingHigh = 0;
    return true;
}

void CEditModel::TypeOne(char32_t ch) {
    // A TAB goes through InsertTab with the caret x, blank width and tab stop the view reports,
    // not through TypeChar.
    if (ch == '\t') {
        const CEditModelView::TabMetrics m = m_view.TabMetricsAtCaret();
        m_data->InsertTab(m.caretX, m.blankWidth, m.tabStop);
        return;
    }
    m_data->TypeChar(ch);
}

void CEditModel::Type(char32_t ch) {
    if (m_readOnly || !m_data) return;
    const EditSnapshot before = Snapshot();
    int firstLine = before.caretLine;
    bool severalLines = false;
    if (HasSelection()) {
        CEditDispData& d = Sel();
        const EditPos start = d.selStart, end = d.selEnd;
        firstLine = start.line;
        severalLines = start.line != end.line;
        {
            // Removing the selection and typing the character form one undo group, with the caret
            // recorded first. The guard closes before the view is told about the dropped lines.
            CUndoGroupGuard group(m_data->GetUndo(), 0);
            m_data->RecordCaretForUndo();
            if (d.boxSelection)
                m_data->DeleteBoxSelection();
            else
                m_data->DeleteText(start, end, 1);
            TypeOne(ch);
        }
        DropSelection(start.line, end.line);
    } else if (!m_overwrite || m_data->IsCaretAtTextEnd()) {
        // Overwriting at the text's end has nothing to replace, so it inserts like typing
        // normally.
        TypeOne(ch);
    } else if (ch == '\r') {
        // Overwriting a line end moves on to the next line.
        const EditPos c = m_data->GetCaretPos();
        // On the last line nothing happens and TextEdited is not called.
        if (c.line + 1 >= m_data->GetLineCount()) return;
        m_data->SetCaretPos(c.line + 1, 0);
        m_view.CaretMoved(true, false, false);
        return;
    } else {
        // Overwriting deletes the character under the caret and types the new one as a single undo
        // group.
        CUndoGroupGuard group(m_data->GetUndo(), 0);
        m_data->DeleteCharAtCaret();
        TypeOne(ch);
    }
    m_completionStart = -1;
    m_view.TextEdited(before, firstLine, severalLines);
}

void CEditModel::BackSpace() {
    if (m_readOnly || !m_data) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const EditSnapshot before = Snapshot();
    const int first = std::max(before.caretLine - (m_data->GetCaretPos().column == 0 ? 1 : 0), 0);
    m_data->Backspace();
    m_completionStart = -1;
    m_view.TextEdited(before, first, false);
}

void CEditModel::DeleteChar() {
    if (m_readOnly || !m_data) return;
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    const EditSnapshot before = Snapshot();
    m_data->DeleteCharAtCaret();
    m_completionStart = -1;
    m_view.TextEdited(before, before.caretLine, false);
}

void CEditModel::DeleteRange(EditPos start, EditPos end, bool showCaret) {
    if (m_readOnly || !m_data) return;
    const EditSnapshot before = Snapshot();
    CEditDispData& d = Sel();
    // A live box selection overrides start and end: the box is deleted, and its lines bound the
    // changed range.
    const bool box = d.boxSelection && HasSelection();
    const int first = box ? d.selStart.line : std::min(start.line, end.line);
    const int last = box ? d.selEnd.line : std::max(start.line, end.line);
    if (box)
        m_data->DeleteBoxSelection();
    else
        m_data->DeleteText(start, end, 1);
    if (HasSelection()) m_view.SelectionLinesDropped(d.selStart.line, d.selEnd.line);
    // SelectionChanged fires only if an anchor existed, even one of an empty selection.
    const bool hadSelection = d.selAnchor.line >= 0;
    d.ResetSelection();
    if (hadSelection) m_view.SelectionChanged();
    m_completionStart = -1;
    m_view.RangeDeleted(before, first, last, box, showCaret);
}

void CEditModel::DeleteSelection() {
    if (HasSelection()) DeleteRangeAsGroup(Sel().selStart, Sel().selEnd);
}

void CEditModel::DeleteRangeAsGroup(EditPos start, EditPos end) {
    // An empty range is skipped unless a box selection exists, because a box is deleted whatever
    // start and end say.
    if (m_readOnly || !m_data || (start == end && !(Sel().boxSelection && HasSelection()))) return;
    CUndoGroupGuard group(m_data->GetUndo(), 0);
    // The caret is recorded before and after the deletion inside one undo group.
    m_data->RecordCaretForUndo();
    DeleteRange(start, end, true);
    m_data->RecordCaretForUndo();
}

void CEditModel::ReplaceSelection(const char16_t* text, bool asBox) {
    if (m_readOnly || !m_data || !text) return;
    const EditSnapshot before = Snapshot();
    int firstLine = before.caretLine;
    bool severalLines = false;
    // Without a selection, box text is pasted as a box at the caret and always counts as touching
    // several lines.
    if (asBox && !HasSelection()) {
        PasteBox(text);
        severalLines = true;
    } else if (!HasSelection()) {
        m_data->InsertText(text, 1);
    } else {
        CEditDispData& d = Sel();
        const EditPos start = d.selStart, end = d.selEnd;
        firstLine = start.line;
        severalLines = start.line != end.line || d.boxSelection;
        if (d.boxSelection)
            m_data->InsertBoxText(text);
        else
            m_data->ReplaceRange(start, end, text);
        DropSelection(start.line, end.line);
    }
    m_completionStart = -1;
    m_view.TextEdited(before, firstLine, severalLines);
}

void CEditModel::PasteBox(const char16_t* text) {
    if (!m_data || !text) return;
    CEditDispData& d = Sel();
    // With no selection, an empty box is set up at the caret for InsertBoxText to fill; the
    // selection is reset after the insert either way.
    if (!HasSelection()) {
        const EditPos c = m_data->GetCaretPos();
        d.boxRequest = 1;
        BeginSelection(c);
        ExtendSelectionTo(c);
        d.selAnchor = c;
    }
    m_data->InsertBoxText(text);
    d.ResetSelection();
}

void CEditModel::InsertAtCaret(const char16_t* text) {
    if (m_readOnly || !m_data || !text) return;
    const EditSnapshot before = Snapshot();
    m_data->InsertText(text, 1);
    m_completionStart = -1;
    m_view.TextEdited(before, before.caretLine, false);
}

EditPos CEditModel::DropText(EditPos target, const std::u16string& text, bool box, bool moveSelection) {
    if (m_readOnly || !m_data) return target;
    CEditDispData& d = Sel();
    {
        CUndoGroupGuard group(m_data->GetUndo(), 0);
        m_data->RecordCaretForUndo();
        // Moving the selection deletes it first and then adjusts target for the removed text. A
        // box's columns at the target line are read before the box is deleted.
        if (moveSelection && HasSelection()) {
            if (d.boxSelection) {
                int from, to;
                m_data->GetBoxColumns(target.line, from, to);
                const int first = d.selStart.line, last = d.selEnd.line;
                m_data->DeleteBoxSelection();
                target = selmodel::AfterBoxRemoval(target, first, last, from, to);
            } else {
                const EditPos start = d.selStart, end = d.selEnd;
                m_data->DeleteText(start, end, 1);
                target = selmodel::AfterStreamRemoval(target, start, end);
            }
        }
        // Deletion and drop happen in one undo group. The returned target is where the text went
        // in, after the adjustment and the clamp.
        target = m_data->ClampPos(target);
        m_data->SetCaretPos(target.line, target.column);
        if (box) {
            d.ResetSelection();
            PasteBox(text.c_str());
        } else {
            m_data->InsertText(text.c_str(), 1);
        }
    }
    const bool hadSelection = d.selAnchor.line >= 0;
    d.ResetSelection();
    if (hadSelection) m_view.SelectionChanged();
    m_completionStart = -1;
    return target;
}

void CEditModel::ClearText() {
    if (m_readOnly || !m_data) return;
    ClearSelection(true);
    m_data->Clear();
    // The undo data is reset along with the text, and m_emptyMatchAt goes back to {-1, -1}.
    m_data->ResetUndo();
    m_emptyMatchAt = {-1, -1};
}

// Undo and the text of the selection ------------------------------------------------------

void CEditModel::Undo() { Replay(-1); }

void CEditModel::Redo() { Replay(1); }

// Either direction is followed by dropping the selection and a LinesChanged notice.
void CEditModel::Replay(int direction) {
    if (m_readOnly || !m_data) return;
    if (direction < 0)
        m_data->Undo();
    else
        m_data->Redo();
    ClearSelection(true);
    m_view.LinesChanged(false);
}

std::u16string CEditModel::SelectedText() const {
    if (!HasSelection()) return {};
    return Sel().boxSelection ? m_data->GetBoxSelectionString() : m_data->GetSelectedText();
}

std::u16string CEditModel::SelectedTextWithLineFeeds() const {
    if (!HasSelection()) return {};
    if (Sel().boxSelection) return m_data->GetBoxSelectionString();
    return m_data->GetTextRangeWithLineFeeds(Sel().selStart, Sel().selEnd);
}

std::u16string CEditModel::SelectedSearchText() const {
    std::u16string text = SelectedTextWithLineFeeds();
    // A box's last row ends in a line feed that the text does not hold there.
    if (!text.empty() && Sel().boxSelection) text.pop_back();
    return text;
}

std::size_t CEditModel::SelectedSize() const {
    if (!HasSelection()) return 0;
    // An empty selection gives 0; box and stream sizes come from separate CEditData counts.
    return Sel().boxSelection ? m_data->GetBoxSelectionSize() : m_data->GetRangeSize(Sel().selStart, Sel().selEnd);
}
