// The editor model without a window: typing and its undo steps (a typed
// run against what breaks it: a move, a deletion, a line break), typing over stream and box selections, the
// box's columns over TABs and wide characters, overwrite, deletion, moves
// that collapse or grow the selection, and what the window is told.
#include "tests/editcore/model/model_fixture.h"

namespace {

// Each case empties the text, drops the history, runs its script and undoes once; whatever
// survives the one Undo is what was typed before the run was broken.
TEST_F(Model, ATypedRunIsOneUndoStepAndAnyMoveOrDeletionBreaksIt) {
    struct Case {
        const char* name;
        // A plain function pointer works here because a lambda with no captures converts to one.
        void (*script)(Model&);
        // afterOneUndo is the text left after a single Undo, so it shows exactly which typing the
        // last step held.
        std::u16string text, afterOneUndo;
    } cases[] = {
        {"one run", [](Model& m) { m.TypeAll(u"abc"); }, u"abc", u""},
        {"a line break ends the run", [](Model& m) { m.TypeAll(u"ab\rc"); }, u"ab\r\nc", u"ab\r\n"},
        {"moved between",
         [](Model& m) {
             m.TypeAll(u"ab");
             // The caret steps back to column 1, between a and b, so c goes in there and gives
             // "acb"; the Undo then removes only c.
             m.model.MoveCharOrCollapse(-1, false);
             m.TypeAll(u"c");
         },
         u"acb", u"ab"},
        {"moved away and back",
         [](Model& m) {
             m.TypeAll(u"ab");
             // The caret ends where it started, at column 2, yet the two moves still end the run.
             m.model.MoveToLineStart(false, false);
             m.model.MoveToLineEnd(false);
             m.TypeAll(u"c");
         },
         u"abc", u"ab"},
        {"a word edge taken",
         [](Model& m) {
             m.TypeAll(u"ab ");
             // The caret returns to column 3, after the space, and the run is still broken.
             m.model.MoveWordLeft(false);
             m.model.MoveWordRight(false);
             m.TypeAll(u"cd");
         },
         u"ab cd", u"ab "},
        {"the word edge asked for",
         [](Model& m) {
             m.TypeAll(u"ab");
             // Asking for the word edge breaks the run even though no text moved: the Undo leaves
             // "ab".
             m.model.WordEdge(-1);
             m.TypeAll(u"c");
         },
         u"abc", u"ab"},
        {"deleted between",
         [](Model& m) {
             m.TypeAll(u"abc");
             // The Undo takes back only d, and "ab" remains, so the backspace was a step of its
             // own that broke the run.
             m.model.BackSpace();
             m.TypeAll(u"d");
         },
         u"abd", u"ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EditPos is {column, line}, so this range runs from the very start to the end of the last
        // line.
        const int last = d.GetLineCount() - 1;
        d.DeleteText({0, 0}, {d.GetLineLength(last), last}, 0);
        // The history is reset so that the emptying is not the step the Undo later takes back.
        d.ResetUndo();
        c.script(*this);
        EXPECT_EQ(Text(), c.text);
        d.Undo();
        EXPECT_EQ(Text(), c.afterOneUndo);
    }
}

TEST_F(Model, TypingOverAStreamSelectionIsOneStepThatPutsTheSelectionBack) {
    Set(u"abcd\r日本語", {0, 0});
    // The range covers "bcd", the line end and "日本", so typing x leaves "a", x and "語" on one
    // line.
    model.SelectRange({1, 0}, {2, 1}, false);
    ASSERT_TRUE(model.HasSelection());
    ASSERT_TRUE(model.IsMultiLineSelection());
    const int changed = view.selectionChanged;
    TypeAll(u"x");
    EXPECT_EQ(Text(), u"ax語");
    EXPECT_EQ(Caret(), (EditPos{2, 0}));
    EXPECT_FALSE(model.HasSelection());
    EXPECT_GT(view.selectionChanged, changed);
    ASSERT_FALSE(view.dropped.empty());
    EXPECT_EQ(view.dropped.back(), (std::pair<int, int>{0, 1}));
    d.Undo();
    EXPECT_EQ(Text(), u"abcd\r\n日本語");
    EXPECT_EQ(Caret(), (EditPos{2, 1}));
}

TEST_F(Model, ABoxSelectionTakesItsColumnsByPixelsOverTabsAndWideCharacters) {
    // line 0: a 0-8, TAB 8-32, b 32-40 · line 1: あ 0-16, い 16-32, う 32-48 · line 2: eight ASCII 0-64
    Set(u"a\tb\rあいう\rabcdefgh");
    d.GetDispData().boxRequest = 1;
    model.SelectRange({1, 0}, {4, 2}, true);  // pixels 8..32
    ASSERT_TRUE(d.GetDispData().boxSelection);
    struct Row {
        int line, from, to;
    } rows[] = {{0, 1, 2}, {1, 1, 2}, {2, 1, 4}};
    for (const Row& r : rows) {
        int from = -1, to = -1;
        // Both values start at -1, so a row the call does not fill shows as -1.
        d.GetBoxColumns(r.line, from, to);
        EXPECT_EQ(from, r.from) << r.line;
        EXPECT_EQ(to, r.to) << r.line;
    }
    // Each row loses its own columns, so the text becomes "ab", "あう" and "aefgh".
    model.DeleteSelection();
    EXPECT_EQ(Text(), u"ab\r\nあう\r\naefgh");
    EXPECT_FALSE(model.HasSelection());
    d.Undo();
    EXPECT_EQ(Text(), u"a\tb\r\nあいう\r\nabcdefgh");
}

TEST_F(Model, TypingOverABoxSelectionDeletesTheBoxFirstInOneStep) {
    Set(u"abcd\rabcd");
    // The box covers columns 1..3, "bc", of both lines.
    model.SelectRange({1, 0}, {3, 1}, true);
    TypeAll(u"x");
    // The box goes from both rows, but x is typed only into the first row, at column 1; one Undo
    // restores both rows.
    EXPECT_EQ(Text().substr(0, 3), u"axd");
    EXPECT_EQ(Text().substr(3), u"\r\nad");
    d.Undo();
    EXPECT_EQ(Text(), u"abcd\r\nabcd");
}

TEST_F(Model, TextReplacesTheSelectionOrGoesInAtTheCaretAsOneStep) {
    // Pixels 8..24 are columns 1..3 of both lines.
    struct Case {
        const char* name;
        EditPos from, to;  // to.line -1: no selection, the caret at from
        bool box, asBox;
        const char16_t* text;
        std::u16string after;
    } cases[] = {
        {"at the caret", {1, 0}, {0, -1}, false, false, u"X\rY", u"aX\r\nYbcd\r\nefgh"},
        {"over a stream", {1, 0}, {2, 1}, false, false, u"X", u"aXgh"},
        {"as a box at the caret", {1, 0}, {0, -1}, false, true, u"X\nY", u"aXbcd\r\neYfgh"},
        {"into a box", {1, 0}, {3, 1}, true, false, u"X\nY", u"aXd\r\neYh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.ClearSelection(false);
        d.Clear();
        // Every case starts over from the same two lines, with the caret at from.
        Set(u"abcd\refgh", c.from);
        // Only a case with a real to makes a selection; otherwise the text goes in at the caret.
        if (c.to.line >= 0) model.SelectRange(c.from, c.to, c.box);
        const int edits = view.edits;
        model.ReplaceSelection(c.text, c.asBox);
        EXPECT_EQ(Text(), c.after);
        EXPECT_FALSE(model.HasSelection());
        // Each call tells the view of exactly one edit, whichever way the text went in.
        EXPECT_EQ(view.edits, edits + 1);
        d.Undo();
        EXPECT_EQ(Text(), u"abcd\r\nefgh");
    }
}

TEST_F(Model, OverwriteReplacesTheCharacterAtTheCaretAndStepsOverALineEnd) {
    Set(u"abc\rdef", {0, 0});
    model.SetOverwrite(true);
    // In overwrite mode X and Y replace a and b instead of pushing them right.
    TypeAll(u"XY");
    EXPECT_EQ(Text(), u"XYc\r\ndef");
    model.MoveToLineEnd(false);
    TypeAll(u"\r");  // on to the next line, nothing typed
    EXPECT_EQ(Caret(), (EditPos{0, 1}));
    EXPECT_EQ(Text(), u"XYc\r\ndef");
    model.MoveToTextEnd(false);
    TypeAll(u"g");  // at the text's end it types
    EXPECT_EQ(Text(), u"XYc\r\ndefg");
}

TEST_F(Model, ASurrogatePairTypedAsTwoUnitsIsOneCharacter) {
    Set(u"", {0, 0});
    // The character U+2000B is two UTF-16 units, and TypeAll feeds it one unit at a time; columns
    // count units, so a, the pair and b put the caret at column 4.
    TypeAll(u"a\U0002000Bb");
    EXPECT_EQ(Text(), u"a\U0002000Bb");
    EXPECT_EQ(Caret(), (EditPos{4, 0}));
    char32_t lone = 0xDC00;  // a low half with no high half before it is dropped
    EXPECT_FALSE(model.CombineTyped(lone));
}

TEST_F(Model, DeletionAtTheCaretAndOfRanges) {
    Set(u"ab\rcd", {0, 1});
    model.BackSpace();  // joins the lines
    EXPECT_EQ(Text(), u"abcd");
    model.DeleteChar();
    EXPECT_EQ(Text(), u"abd");
    model.DeleteRangeAsGroup({0, 0}, {2, 0});
    EXPECT_EQ(Text(), u"d");
    // An empty range changes nothing and adds no step, so the single Undo takes back the "ab"
    // deletion and gives "abd". In all, the view hears of one range deletion.
    model.DeleteRangeAsGroup({0, 0}, {0, 0});  // empty: nothing, no step
    d.Undo();
    EXPECT_EQ(Text(), u"abd");
    EXPECT_EQ(view.deletes, 1);
}

TEST_F(Model, AReadOnlyTextIgnoresEveryEdit) {
    Set(u"abc", {1, 0});
    model.SetReadOnly(true);
    TypeAll(u"x");
    model.BackSpace();
    model.DeleteChar();
    model.DeleteRangeAsGroup({0, 0}, {3, 0});
    EXPECT_EQ(Text(), u"abc");
    // No edit and no deletion reaches the view.
    EXPECT_EQ(view.edits + view.deletes, 0);
}

TEST_F(Model, MovesCollapseOrGrowTheSelection) {
    Set(u"foo bar baz", {4, 0});
    // The word right from column 4 ends at 8, the start of "baz".
    model.MoveWordRight(true);
    EXPECT_EQ(SelStart(), (EditPos{4, 0}));
    EXPECT_EQ(SelEnd(), (EditPos{8, 0}));
    model.MoveToLineStart(true, false);  // past the anchor: the ends swap
    EXPECT_EQ(SelStart(), (EditPos{0, 0}));
    EXPECT_EQ(SelEnd(), (EditPos{4, 0}));
    // With a selection, a one-character move only collapses, to the end in the move's direction:
    // +1 here gives column 4, and -1 below gives column 0.
    model.MoveCharOrCollapse(1, false);  // the caret is an end: collapses to the other end
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(Caret(), (EditPos{4, 0}));
    model.SelectRange({0, 0}, {3, 0}, false);
    model.MoveCharOrCollapse(-1, false);
    EXPECT_EQ(Caret(), (EditPos{0, 0}));
    model.MoveToTextEnd(false);
    EXPECT_EQ(Caret(), (EditPos{11, 0}));
    model.SelectWordAt();  // at the text's end: the word before it
    EXPECT_EQ(SelStart(), (EditPos{8, 0}));
    EXPECT_EQ(SelEnd(), (EditPos{11, 0}));
    // SetCaretPos takes the line first: the caret goes to column 5, inside "bar", whose word is
    // 4..7.
    d.SetCaretPos(0, 5);
    model.SelectWordAt();
    EXPECT_EQ(SelStart(), (EditPos{4, 0}));
    EXPECT_EQ(SelEnd(), (EditPos{7, 0}));
}

TEST_F(Model, SelectingLinesAndAllKeepsTheRangeWhileItGrows) {
    Set(u"one\rtwo\rthree", {1, 1});
    // The whole line is selected, its line end included, so the selection ends at column 0 of the
    // next line.
    model.SelectLineAt(1);
    EXPECT_EQ(SelStart(), (EditPos{0, 1}));
    EXPECT_EQ(SelEnd(), (EditPos{0, 2}));
    model.ExtendSelectionTo({1, 0});  // upwards: the line stays selected
    EXPECT_EQ(SelStart(), (EditPos{1, 0}));
    EXPECT_EQ(SelEnd(), (EditPos{0, 2}));
    model.SelectLineAt(9);  // clamped to the last line, to its end
    EXPECT_EQ(SelEnd(), (EditPos{5, 2}));
    model.SelectAll();
    EXPECT_EQ(SelStart(), (EditPos{0, 0}));
    EXPECT_EQ(SelEnd(), (EditPos{5, 2}));
    // After SelectAll the caret sits at the start of the text, not at its end.
    EXPECT_EQ(Caret(), (EditPos{0, 0}));
    model.ClearSelection(true);
    EXPECT_FALSE(model.HasSelection());
    EXPECT_FALSE(model.IsLineInSelection(0));
}

TEST_F(Model, DroppedTextMovesOrCopiesTheSelectionAsOneUndoStep) {
    struct Case {
        const char* name;
        const char16_t* text;
        EditPos from, to;  // the selection dragged
        bool box, move;
        EditPos target;
        const char16_t* dropped;
        std::u16string after;
        EditPos landed;
    } cases[] = {
        {"copied after itself", u"abcdef", {1, 0}, {3, 0}, false, false, {5, 0}, u"bc", u"abcdebcf", {5, 0}},
        {"moved forwards", u"abcdef", {1, 0}, {3, 0}, false, true, {5, 0}, u"bc", u"adebcf", {3, 0}},
        {"moved backwards", u"abcdef", {3, 0}, {5, 0}, false, true, {1, 0}, u"de", u"adebcf", {1, 0}},
        {"moved to the next line", u"ab\rcd", {0, 0}, {2, 0}, false, true, {1, 1}, u"ab", u"\r\ncabd", {1, 1}},
        {"a line end moved", u"ab\rcd\ref", {2, 0}, {0, 1}, false, true, {1, 2}, u"\r\n", u"abcd\r\ne\r\nf",
         {1, 1}},
        {"a box moved right", u"abcd\rabcd", {1, 0}, {3, 1}, true, true, {4, 0}, u"bc\r\nbc\r\n", u"adbc\r\nadbc",
         {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.ClearSelection(false);
        d.Clear();
        Set(c.text);
        const std::u16string before = Text();
        model.SelectRange(c.from, c.to, c.box);
        ASSERT_TRUE(model.HasSelection());
        // DropText returns where the dropped text begins once the drag's own removal is counted.
        const EditPos landed = model.DropText(c.target, c.dropped, c.box, c.move);
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(landed, c.landed);
        EXPECT_FALSE(model.HasSelection());
        d.Undo();
        EXPECT_EQ(Text(), before);
    }
    // After the loop the text is the last case's, as restored by the Undo, and a drop on a
    // read-only text leaves it as it is.
    model.SetReadOnly(true);
    model.DropText({0, 0}, u"x", false, false);
    EXPECT_EQ(Text(), u"abcd\r\nabcd");
}

TEST_F(Model, ATabShiftsTheSelectedLinesButIsTypedOverPartOfOne) {
    struct Case {
        const char* name;
        EditPos from, to;  // equal: no selection
        bool box, shifts;
    } cases[] = {
        {"nothing selected", {1, 0}, {1, 0}, false, false},
        {"part of one line", {1, 0}, {2, 0}, false, false},
        {"one whole line", {0, 1}, {3, 1}, false, true},
        {"a line with its line end", {0, 0}, {0, 1}, false, true},
        {"parts of two lines", {2, 0}, {1, 1}, false, true},
        {"a box inside one line", {1, 0}, {2, 0}, true, true},
    };
    // The final line end gives the text a third, empty line.
    Set(u"abc\rdef\r");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.SelectRange(c.from, c.to, c.box);
        EXPECT_EQ(model.SelectionShiftsLines(), c.shifts);
        model.ClearSelection(false);
    }
}

TEST_F(Model, ARawInsertLeavesTheSelectionAndAClearedTextHasNoHistory) {
    Set(u"abc\rdef");
    model.SelectRange({0, 0}, {1, 0}, false);
    const int edits = view.edits;
    // The selection runs from column 0 to column 1 with the caret at 1, so X goes in at the caret
    // while the selection stays and is not replaced.
    model.InsertAtCaret(u"X");
    EXPECT_EQ(Text(), u"aXbc\r\ndef");
    EXPECT_TRUE(model.HasSelection());
    EXPECT_EQ(view.edits, edits + 1);
    d.Undo();
    EXPECT_EQ(Text(), u"abc\r\ndef");

    model.MoveTo({1, 1}, false, false, 40);  // a row move keeps the caret's pixel x
    EXPECT_EQ(Caret(), (EditPos{1, 1}));
    EXPECT_EQ(d.GetCaretX(), 40);
    // Without a pixel x, MoveTo sets the caret's x back to -1.
    model.MoveTo({2, 1}, false);
    EXPECT_EQ(d.GetCaretX(), -1);

    model.SelectAll();
    // Clearing the text also clears its history, so the Undo that follows finds nothing to bring
    // back.
    model.ClearText();
    EXPECT_EQ(Text(), u"");
    EXPECT_FALSE(model.HasSelection());
    d.Undo();
    EXPECT_EQ(Text(), u"");
}

}  // namespace
