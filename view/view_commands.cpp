/*
 * Maps editor command ids to actions on a CEditCtrl and reports whether each id is enabled or
 * checked. RunEditorCommand looks the id up in the kCommands table; with a CCmdUI it only sets the
 * enabled state and, for the three wrap ids, the check mark, and without one it runs the entry's
 * action. Caret moves either call the model's own move methods or pass a CaretStep motion to
 * PlainMove or SelectingMove. While the completion list is shown, ShownList lets row, page,
 * line-end, scroll, delete and newline commands act on the list instead of the text.
 */
#include "view/view_commands.h"

#include "app/profile/app_settings.h"
#include "app/resource.h"
#include "assist/code_assist_edit_ctrl.h"
#include "editctrl/core/bracket_pair.h"
#include "editctrl/core/caret_motion.h"
#include "editctrl/core/command_rules.h"
#include "editctrl/edit_ctrl.h"
#include "framework/cmdtarget.h"

namespace {

// The caret column memory lives in the text (CEditData's caret x): vertical
// moves read and keep it there, and every other move forgets it there, so
// no command keeps a copy of its own.
void ForgetCaretColumn(CEditData& data) { data.SetCaretX(-1); }

// Does nothing when the text keeps no undo data. GoToLastEdit and GoToMatchingBracket call it
// before they place the caret themselves.
void EndUndoCoalescing(CEditData& data) {
    if (CUndoData* undo = data.GetUndo()) undo->CloseCoalescing();
}

// Where one step of the caret lands (the editor model's motions); the
// commands below add the selection handling around it.
using CaretStep = EditPos (*)(const CEditData&, EditPos);

// These adapters fix the direction or the stop kind so that each motion fits the CaretStep
// signature. motion::WordLeft already fits, so the table passes it directly.
EditPos StepCharLeft(const CEditData& d, EditPos p) { return motion::CharStep(d, p, -1); }
EditPos StepCharRight(const CEditData& d, EditPos p) { return motion::CharStep(d, p, 1); }
EditPos StepWordRight(const CEditData& d, EditPos p) {
    return motion::WordRight(d, p, motion::WordStop::NextWordEnd);
}
EditPos StepWordEndLeft(const CEditData& d, EditPos p) { return motion::WordEndStep(d, p, -1); }
EditPos StepWordEndRight(const CEditData& d, EditPos p) { return motion::WordEndStep(d, p, 1); }
EditPos StepPrevSpace(const CEditData& d, EditPos p) { return motion::BlankStep(d, p, -1); }
EditPos StepNextSpace(const CEditData& d, EditPos p) { return motion::BlankStep(d, p, 1); }

// The caret to the step's target: that ends undo coalescing and forgets
// the caret column, as every move does.
void Step(CEditData& d, CaretStep step) {
    const EditPos to = step(d, d.GetCaretPos());
    // SetCaretPos takes the line first, but the braced EditPos values in this file are written
    // column first, as in {c.column, c.line}.
    d.SetCaretPos(to.line, to.column);
}

// Shift-style move: a selection that is not there yet starts at the caret
// (an empty anchored one is dropped, its old anchor is not reused).
void SelectingMove(CEditCtrl& e, CaretStep step, bool box) {
    CEditData& d = *e.GetEditData();
    // The anchor is taken before the step, so the selection runs from the old caret to the new
    // one. For example, with the caret at column 4 and StepCharRight, the selection covers columns
    // 4 to 5.
    if (!e.Model().HasSelection()) {
        // The box request is set only when a new selection is begun. When a selection already
        // exists, the box argument has no effect.
        if (box) e.DispData().boxRequest = 1;
        const EditPos c = d.GetCaretPos();
        e.Model().BeginSelection({c.column, c.line});
    }
    Step(d, step);
    const EditPos c = d.GetCaretPos();
    // The anchor set above or earlier stays where it is; only the moving end follows the caret.
    e.Model().ExtendSelectionTo({c.column, c.line});
    e.UpdateCaret(1);
}

// These are declared ahead of their definitions because BoxRowMove calls them first.
CCodeAssistEditCtrl* ShownList(CEditCtrl& e);
void LineMove(CEditCtrl& e, int rows, bool extend);

// Box selection one row up or down: the row move begins the selection
// itself and takes the box flag with it (a shown list's row moves instead,
// and no box is left waiting).
void BoxRowMove(CEditCtrl& e, int rows) {
    if (!e.Model().HasSelection() && !ShownList(e)) e.DispData().boxRequest = 1;
    LineMove(e, rows, true);
}

// Plain move: a present selection goes first.
void PlainMove(CEditCtrl& e, CaretStep step) {
    CEditData& d = *e.GetEditData();
    // The selection is dropped rather than collapsed to one of its ends, so the step always starts
    // from the caret as it is.
    e.Model().ClearSelection(true);
    Step(d, step);
    e.UpdateCaret(1);
}

void CopyThenMaybeClear(CEditCtrl& e, bool line) {
    if (line)
        e.CopyLine();
    else
        e.Copy();
    // This applies only with the ECS_CLEAR_AFTER_COPY style bit. The HasSelection test keeps a
    // copy made with no selection from calling ClearSelection.
    if ((e.GetStyleWord() & ECS_CLEAR_AFTER_COPY) && e.Model().HasSelection()) e.Model().ClearSelection(true);
}

void CutLine(CEditCtrl& e) {
    // CopyLine and DeleteLine are called with no guard of their own here, so a read-only text
    // neither copies nor deletes.
    if (e.Model().IsReadOnly()) return;
    e.CopyLine();
    e.Model().DeleteLine();
}

void DeleteToLineEnd(CEditCtrl& e) {
    const CEditData& d = *e.GetEditData();
    const EditPos c = d.GetCaretPos();
    // The range runs from the caret to the line's length. For example, with the caret at column 3
    // of a 10-character line, columns 3 to 10 go as one undo group.
    e.Model().DeleteRangeAsGroup(c, {d.GetLineLength(c.line), c.line});
}

void DeleteToLineStart(CEditCtrl& e) {
    const EditPos c = e.GetEditData()->GetCaretPos();
    // The range runs from column 0 to the caret. With the caret at column 6, the first six
    // characters of the line go.
    e.Model().DeleteRangeAsGroup({0, c.line}, c);
}

void DeleteWordAfter(CEditCtrl& e) {
    const EditPos c = e.GetEditData()->GetCaretPos();
    const EditPos edge = e.Model().WordEdge(1);
    // The call is skipped when WordEdge does not lie after the caret, so no empty or reversed
    // range reaches DeleteRangeAsGroup.
    if (c < edge) e.Model().DeleteRangeAsGroup(c, edge);
}

void DeleteWordBefore(CEditCtrl& e) {
    const EditPos c = e.GetEditData()->GetCaretPos();
    const EditPos edge = e.Model().WordEdge(-1);
    if (edge < c) e.Model().DeleteRangeAsGroup(edge, c);
}

// Only this file changes; LINE_MODE keeps the choice for new files and the
// next start.
void SetWrap(CEditCtrl& e, WrapMode mode, CAppSettings& settings) {
    e.SetWrapMode(mode, settings.lineLen, false);
    // The text is laid out again under the new mode before the client size is recomputed from that
    // layout.
    e.Relayout(0);
    e.RecalcClientSize();
    settings.lineMode = WrapModeNumber(mode);
}

void ToggleBookmark(CEditCtrl& e) {
    CEditData& d = *e.GetEditData();
    const int line = d.GetCaretPos().line;
    // The mask is passed with the inverted current bits, so a set bookmark yields 0 there and an
    // unset one yields all bits set.
    d.SetLineFlags(line, kLineFlagBookmark, ~d.GetLineFlags(line, kLineFlagBookmark));
    // Only the margin at the line's first display row is redrawn, even when a wrapped line spans
    // several rows.
    e.MirrorRedrawMargin(e.GetFirstRowOfLine(line));
}

void ClearAllBookmarks(CEditCtrl& e) {
    CEditData& d = *e.GetEditData();
    // Every line is written with 0 whether or not it held a bookmark. The whole window is then
    // repainted because any line may have changed.
    for (int i = 0; i < d.GetLineCount(); ++i) d.SetLineFlags(i, kLineFlagBookmark, 0);
    e.InvalidateAll(TRUE);
}

// The end of an inserted text: a recorded line break is one CR.
EditPos EndOfInsertion(const UndoRecord& r) {
    EditPos p{r.column, r.line};
    for (int i = 0; i < r.length && r.text; ++i) {
        if (r.text[i] == u'\r') {
            p = {0, p.line + 1};
        } else {
            ++p.column;
        }
    }
    return p;
}

// Where the newest undo group left off, read from its last record back.
bool LastEditPosition(const CEditData& d, EditPos& at) {
    // The search starts at the current record, goes forward to the last record of its chain, then
    // walks back through prev. The first insert gives the end of its text, and the first
    // deletion-kind record with a nonzero length gives its start. It returns false when there is
    // no undo data, no current record, or no record that qualifies.
    const CUndoData* undo = d.GetUndo();
    UndoRecord* r = undo ? undo->GetCurrentRecord() : nullptr;
    if (!r) return false;
    while (r->next) r = r->next;
    for (; r; r = r->prev) {
        switch (r->kind) {
        case UndoKindInsert:
            at = EndOfInsertion(*r);
            return true;
        case UndoKindBackspace:
        case UndoKindDelete:
        case UndoKindLineTexts:
        case UndoKindLineRuns:
            // Zero-length records of these kinds are skipped, and the walk continues to an earlier
            // record.
            if (r->length != 0) {
                at = {r->column, r->line};
                return true;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void GoToLastEdit(CEditCtrl& e) {
    CEditData& d = *e.GetEditData();
    // The selection and the column memory are cleared even when no edit position is found; in that
    // case the caret stays where it was.
    e.Model().ClearSelection(true);
    ForgetCaretColumn(d);
    EndUndoCoalescing(d);
    EditPos at;
    if (LastEditPosition(d, at)) {
        // The position is clamped so that a recorded place past the current text is not used for
        // the caret.
        at = d.ClampPos(at);
        d.SetCaretPos(at.line, at.column);
    }
    e.UpdateCaret(1);
}

void GoToMatchingBracket(CEditCtrl& e) {
    CEditData& d = *e.GetEditData();
    EditPos at;
    // When the character at the caret has no match, the command does nothing at all: coalescing
    // stays open and the caret is not updated.
    if (!FindMatchingBracketAtCaret(d, d.GetCaretChar(), at)) return;
    EndUndoCoalescing(d);
    at = d.ClampPos(at);
    d.SetCaretPos(at.line, at.column);
    ForgetCaretColumn(d);
    e.UpdateCaret(1);
}

// The editor's completion list, when it is shown.
CCodeAssistEditCtrl* ShownList(CEditCtrl& e) {
    // Only the code-assist subclass has a list, so a plain CEditCtrl always gives null here.
    auto* assist = dynamic_cast<CCodeAssistEditCtrl*>(&e);
    return assist && assist->IsAssistShown() ? assist : nullptr;
}

void CompleteKeyword(CEditCtrl& e, bool reverse) {
    // A code-assist editor always handles completion itself, even with a selection. Any other
    // editor first clears a present selection and completes nothing on that press, so a second
    // press completes.
    if (auto* assist = dynamic_cast<CCodeAssistEditCtrl*>(&e)) {
        assist->KeywordComplete(reverse);
        return;
    }
    if (e.Model().HasSelection()) {
        e.Model().ClearSelection(true);
        return;
    }
    e.Model().CompleteKeyword(reverse);
}

// One row up or down: the list's chosen row while it is shown, else the caret.
void LineMove(CEditCtrl& e, int rows, bool extend) {
    // While the list is shown, it moves exactly one row whatever the size of rows, and extend is
    // ignored.
    if (auto* l = ShownList(e)) {
        if (rows < 0)
            l->ListLineUp(false);
        else
            l->ListLineDown(false);
        return;
    }
    e.MoveCaretRows(rows, extend, false);
}

// The list's first or last row while it is shown, else the caret's move.
template <typename Move>
void ListEndOr(CEditCtrl& e, bool last, Move move) {
    // The caret move comes in as a callable so that each table entry can pass its own. It runs
    // only when no list is shown.
    if (auto* l = ShownList(e)) {
        if (last)
            l->ListLast();
        else
            l->ListFirst();
        return;
    }
    move();
}

void PageMove(CEditCtrl& e, int direction, bool extend) {
    // This works like LineMove but a page at a time; extend applies only to the caret's page move.
    if (auto* l = ShownList(e)) {
        if (direction < 0)
            l->ListPageUp();
        else
            l->ListPageDown();
        return;
    }
    if (direction < 0)
        e.MovePageUp(extend);
    else
        e.MovePageDown(extend);
}

// Scrolling moves the shown list's window instead of the text.
void Scroll(CEditCtrl& e, void (CScrollWnd::*scroll)()) {
    // The same CScrollWnd member function is applied to either the list's window or the editor
    // itself, so CEditCtrl must derive from CScrollWnd for e.*scroll to compile.
    if (auto* l = ShownList(e))
        (l->AssistWnd().*scroll)();
    else
        (e.*scroll)();
}

// With the caret where the list's word began, Delete and BackSpace only
// close the list; otherwise the list follows the shortened word.
void DeleteOrBackSpace(CEditCtrl& e, bool back) {
    if (auto* l = ShownList(e)) {
        const bool atAnchor = e.GetEditData()->GetCaretPos() == l->AssistAnchor();
        // One exception applies: BackSpace with a selection at the anchor still deletes, rather
        // than only closing the list.
        if (atAnchor && !(back && e.Model().HasSelection())) {
            l->HideAssistWnd();
            return;
        }
    }
    if (back)
        e.Model().BackSpace();
    else
        e.Model().DeleteChar();
    // The list is asked for again after the edit, so the filter runs only while it is still shown,
    // and it uses the word as it now stands.
    if (auto* l = ShownList(e)) l->AssistWnd().List().FilterByPrefix(l->GetAssistWord());
}

using Action = void (*)(CEditCtrl&);

// A null run marks an id that RunEditorCommand handles itself, which is the case for the wrap
// modes.
struct EditorCommand {
    UINT id;
    Action run;
};

// RunEditorCommand searches this table front to back, so only the first entry for an id counts. An
// id must appear here even to be enabled by the update handler. Lambdas without captures convert
// to the Action pointer type.
const EditorCommand kCommands[] = {
    // Clipboard and undo.
    {ID_EDIT_COPY, [](CEditCtrl& e) { CopyThenMaybeClear(e, false); }},
    {ID_EDIT_COPY_LINE, [](CEditCtrl& e) { CopyThenMaybeClear(e, true); }},
    {ID_EDIT_CUT, [](CEditCtrl& e) { e.Cut(); }},
    {ID_EDIT_CUT_LINE, CutLine},
    {ID_EDIT_PASTE, [](CEditCtrl& e) { e.Paste(false, false); }},
    {ID_EDIT_PASTE_BOX, [](CEditCtrl& e) { e.Paste(false, true); }},
    {ID_EDIT_PASTE_BELOW, [](CEditCtrl& e) { e.PasteLine(false); }},
    {ID_EDIT_PASTE_ABOVE, [](CEditCtrl& e) { e.PasteLine(true); }},
    {ID_EDIT_UNDO, [](CEditCtrl& e) { e.Model().Undo(); }},
    {ID_EDIT_REDO, [](CEditCtrl& e) { e.Model().Redo(); }},
    // Selection.
    {ID_SELECT_ALL, [](CEditCtrl& e) { e.Model().SelectAll(); }},
    {ID_EDIT_SELECT_LINE, [](CEditCtrl& e) { e.Model().SelectLineAt(e.GetEditData()->GetCaretPos().line); }},
    {ID_EDIT_SELECT_WORD, [](CEditCtrl& e) { e.Model().SelectWordAt(); }},
    {ID_EDIT_BOX_SELECT, [](CEditCtrl& e) { e.DispData().boxRequest = 1; }},
    // Cursor moves.
    {ID_CURSOR_LEFT, [](CEditCtrl& e) { e.Model().MoveCharOrCollapse(-1, false); }},
    {ID_CURSOR_RIGHT, [](CEditCtrl& e) { e.Model().MoveCharOrCollapse(1, false); }},
    {ID_CURSOR_UP, [](CEditCtrl& e) { LineMove(e, -1, false); }},
    {ID_CURSOR_DOWN, [](CEditCtrl& e) { LineMove(e, 1, false); }},
    {ID_SELECT_UP, [](CEditCtrl& e) { LineMove(e, -1, true); }},
    {ID_SELECT_DOWN, [](CEditCtrl& e) { LineMove(e, 1, true); }},
    {ID_CURSOR_LINE_START, [](CEditCtrl& e) { ListEndOr(e, false, [&] { e.Model().MoveToLineStart(false, false); }); }},
    {ID_SELECT_LINE_START, [](CEditCtrl& e) { ListEndOr(e, false, [&] { e.Model().MoveToLineStart(true, false); }); }},
    {ID_CURSOR_LINE_END, [](CEditCtrl& e) { ListEndOr(e, true, [&] { e.Model().MoveToLineEnd(false); }); }},
    {ID_SELECT_LINE_END, [](CEditCtrl& e) { ListEndOr(e, true, [&] { e.Model().MoveToLineEnd(true); }); }},
    {ID_CURSOR_WINDOW_LEFT, [](CEditCtrl& e) { ListEndOr(e, false, [&] { e.Model().MoveToLineStart(false, true); }); }},
    {ID_SELECT_WINDOW_LEFT, [](CEditCtrl& e) { ListEndOr(e, false, [&] { e.Model().MoveToLineStart(true, true); }); }},
    {ID_CURSOR_WINDOW_RIGHT, [](CEditCtrl& e) { ListEndOr(e, true, [&] { e.MoveToRowEnd(false); }); }},
    {ID_SELECT_WINDOW_RIGHT, [](CEditCtrl& e) { ListEndOr(e, true, [&] { e.MoveToRowEnd(true); }); }},
    {ID_CURSOR_TEXT_START, [](CEditCtrl& e) { ListEndOr(e, false, [&] { e.Model().MoveToTextStart(false); }); }},
    {ID_SELECT_TEXT_START, [](CEditCtrl& e) { ListEndOr(e, false, [&] { e.Model().MoveToTextStart(true); }); }},
    {ID_CURSOR_TEXT_END, [](CEditCtrl& e) { ListEndOr(e, true, [&] { e.Model().MoveToTextEnd(false); }); }},
    {ID_SELECT_TEXT_END, [](CEditCtrl& e) { ListEndOr(e, true, [&] { e.Model().MoveToTextEnd(true); }); }},
    {ID_CURSOR_PAGE_UP, [](CEditCtrl& e) { PageMove(e, -1, false); }},
    {ID_SELECT_PAGE_UP, [](CEditCtrl& e) { PageMove(e, -1, true); }},
    {ID_CURSOR_PAGE_DOWN, [](CEditCtrl& e) { PageMove(e, 1, false); }},
    {ID_SELECT_PAGE_DOWN, [](CEditCtrl& e) { PageMove(e, 1, true); }},
    {ID_CURSOR_WORD_LEFT, [](CEditCtrl& e) { PlainMove(e, motion::WordLeft); }},
    {ID_CURSOR_WORD_RIGHT, [](CEditCtrl& e) { PlainMove(e, StepWordRight); }},
    {ID_CURSOR_WORD_END_LEFT, [](CEditCtrl& e) { PlainMove(e, StepWordEndLeft); }},
    {ID_CURSOR_WORD_END_RIGHT, [](CEditCtrl& e) { PlainMove(e, StepWordEndRight); }},
    {ID_CURSOR_PREV_SPACE, [](CEditCtrl& e) { PlainMove(e, StepPrevSpace); }},
    {ID_CURSOR_NEXT_SPACE, [](CEditCtrl& e) { PlainMove(e, StepNextSpace); }},
    {ID_SELECT_LEFT, [](CEditCtrl& e) { SelectingMove(e, StepCharLeft, false); }},
    {ID_SELECT_RIGHT, [](CEditCtrl& e) { SelectingMove(e, StepCharRight, false); }},
    {ID_SELECT_WORD_LEFT, [](CEditCtrl& e) { SelectingMove(e, motion::WordLeft, false); }},
    {ID_SELECT_WORD_RIGHT, [](CEditCtrl& e) { SelectingMove(e, StepWordRight, false); }},
    {ID_SELECT_WORD_END_LEFT, [](CEditCtrl& e) { SelectingMove(e, StepWordEndLeft, false); }},
    {ID_SELECT_WORD_END_RIGHT, [](CEditCtrl& e) { SelectingMove(e, StepWordEndRight, false); }},
    {ID_SELECT_PREV_SPACE, [](CEditCtrl& e) { SelectingMove(e, StepPrevSpace, false); }},
    {ID_SELECT_NEXT_SPACE, [](CEditCtrl& e) { SelectingMove(e, StepNextSpace, false); }},
    {ID_BOXSEL_LEFT, [](CEditCtrl& e) { SelectingMove(e, StepCharLeft, true); }},
    {ID_BOXSEL_RIGHT, [](CEditCtrl& e) { SelectingMove(e, StepCharRight, true); }},
    {ID_BOXSEL_UP, [](CEditCtrl& e) { BoxRowMove(e, -1); }},
    {ID_BOXSEL_DOWN, [](CEditCtrl& e) { BoxRowMove(e, 1); }},
    {ID_CURSOR_LAST_EDIT, GoToLastEdit},
    {ID_CURSOR_MATCH_BRACKET, GoToMatchingBracket},
    // Scrolling; the caret stays.
    {ID_SCROLL_LINE_UP, [](CEditCtrl& e) { Scroll(e, &CScrollWnd::ScrollLineUp); }},
    {ID_SCROLL_LINE_DOWN, [](CEditCtrl& e) { Scroll(e, &CScrollWnd::ScrollLineDown); }},
    {ID_SCROLL_PAGE_UP, [](CEditCtrl& e) { Scroll(e, &CScrollWnd::ScrollPageUp); }},
    {ID_SCROLL_PAGE_DOWN, [](CEditCtrl& e) { Scroll(e, &CScrollWnd::ScrollPageDown); }},
    // Deleting and inserting.
    {ID_EDIT_DELETE, [](CEditCtrl& e) { DeleteOrBackSpace(e, false); }},
    {ID_EDIT_BACKSPACE, [](CEditCtrl& e) { DeleteOrBackSpace(e, true); }},
    {ID_EDIT_DELETE_LINE, [](CEditCtrl& e) { e.Model().DeleteLine(); }},
    {ID_EDIT_DELETE_TO_END, DeleteToLineEnd},
    {ID_EDIT_DELETE_TO_START, DeleteToLineStart},
    {ID_EDIT_DELETE_WORD_AFTER, DeleteWordAfter},
    {ID_EDIT_DELETE_WORD_BEFORE, DeleteWordBefore},
    {ID_EDIT_INSERT_NEWLINE, [](CEditCtrl& e) { if (auto* l = ShownList(e); !l || !l->ProcessKey(13)) e.InsertChar(13); }},
    {ID_EDIT_COMPLETE, [](CEditCtrl& e) { CompleteKeyword(e, false); }},
    {ID_EDIT_COMPLETE_REVERSE, [](CEditCtrl& e) { CompleteKeyword(e, true); }},
    // The Tab key's command until the text operations take it over: a
    // handler earlier in the view's chain wins.
    {ID_EDIT_INDENT_TAB, [](CEditCtrl& e) { if (auto* l = ShownList(e); !l || !l->ProcessKey('\t')) e.OnChar('\t'); }},
    {ID_EDIT_OVERWRITE, [](CEditCtrl& e) { e.SetOverwrite(!e.Model().IsOverwrite()); }},
    // Wrap (no action here: it writes the settings too) and display.
    {ID_VIEW_WRAP_NONE, nullptr},
    {ID_VIEW_WRAP_WINDOW, nullptr},
    {ID_VIEW_WRAP_COLUMN, nullptr},
    {ID_VIEW_REDRAW, [](CEditCtrl& e) { e.RefreshLayout(0); }},
    // Brackets and bookmarks.
    {ID_EDIT_SHOW_MATCH_BRACKET, [](CEditCtrl& e) { e.FlashMatchingBracket(e.GetEditData()->GetCaretChar()); }},
    {ID_BOOKMARK_TOGGLE, ToggleBookmark},
    {ID_BOOKMARK_NEXT, [](CEditCtrl& e) { e.Model().NextBookmark(1, false); }},
    {ID_BOOKMARK_PREV, [](CEditCtrl& e) { e.Model().NextBookmark(-1, false); }},
    {ID_BOOKMARK_SELECT_NEXT, [](CEditCtrl& e) { e.Model().NextBookmark(1, true); }},
    {ID_BOOKMARK_SELECT_PREV, [](CEditCtrl& e) { e.Model().NextBookmark(-1, true); }},
    {ID_BOOKMARK_CLEAR_ALL, ClearAllBookmarks},
};

// The wrap mode a command chooses; false for other commands.
bool WrapModeOf(UINT id, WrapMode& mode) {
    // Only the three wrap ids set mode; for any other id, mode is left untouched.
    switch (id) {
    case ID_VIEW_WRAP_NONE:
        mode = WrapMode::None;
        return true;
    case ID_VIEW_WRAP_WINDOW:
        mode = WrapMode::WindowWidth;
        return true;
    case ID_VIEW_WRAP_COLUMN:
        mode = WrapMode::FixedColumns;
        return true;
    }
    return false;
}

// -1: no check mark to show.
int WrapCheck(CEditCtrl& e, UINT id) {
    WrapMode mode;
    // The bool comparison becomes 0 or 1. For example, ID_VIEW_WRAP_WINDOW gives 1 while the
    // display wraps at window width and 0 otherwise, and a non-wrap id gives -1.
    return WrapModeOf(id, mode) ? e.DispData().wrapMode == mode : -1;
}

bool IsEnabled(CEditCtrl& e, UINT id) {
    // Ids without a case here are always enabled.
    const CUndoData* undo = e.GetEditData()->GetUndo();
    switch (id) {
    case ID_EDIT_COPY:
        // Copy is enabled without a selection only when the ECS_ROW_COPY_AT_NO_SEL style bit is
        // set.
        return (e.GetStyleWord() & ECS_ROW_COPY_AT_NO_SEL) || e.Model().HasSelection();
    case ID_EDIT_CUT:
        return !e.Model().IsReadOnly() && e.Model().HasSelection();
    case ID_EDIT_PASTE:
    case ID_EDIT_PASTE_BOX:
        return e.CanPaste();
    case ID_EDIT_UNDO:
        // Undo and redo are disabled on read-only texts and when the text keeps no undo data.
        return !e.Model().IsReadOnly() && undo && undo->CanUndo();
    case ID_EDIT_REDO:
        return !e.Model().IsReadOnly() && undo && undo->CanRedo();
    }
    return true;
}

}  // namespace

// Without text data, nothing is handled, not even the enabling of commands, and false lets other
// handlers try.
bool RunEditorCommand(CEditCtrl& editor, UINT id, CCmdUI* ui, CAppSettings& settings) {
    if (!editor.GetEditData()) return false;
    // The overwrite indicator is not in the table; its enabled state shows whether overwrite is
    // on. It returns true even when ui is null.
    if (id == ID_INDICATOR_OVR) {
        if (ui) ui->Enable(editor.Model().IsOverwrite());
        return true;
    }
    for (const EditorCommand& c : kCommands) {
        if (c.id != id) continue;
        // With a CCmdUI the command is only updated, never run.
        if (ui) {
            ui->Enable(IsEnabled(editor, id));
            const int check = WrapCheck(editor, id);
            if (check >= 0) ui->SetCheck(check);
        } else if (c.run) {
            c.run(editor);
        } else if (WrapMode mode; WrapModeOf(id, mode)) {
            SetWrap(editor, mode, settings);
        }
        // Once an id is found in the table it counts as handled, even when nothing ran.
        return true;
    }
    return false;
}
