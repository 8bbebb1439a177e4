/*
 * Tests the undo history of CEditData through its public edit calls. The tests cover how typing is
 * merged into steps and what closes a step, and how groups fold edits into one step. They also
 * check how the saved point and the modified flags follow undo and redo, and what a failed ring
 * growth does. The random tests record the text after each edit under the history's current
 * serial, then undo and check that each serial brings back the text recorded for it.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/textengine/edit_model.h"
#include "tests/textengine/edit_test_util.h"
#include "textengine/edit_data.h"
#include "textengine/syntax_rules.h"
#include "textengine/utf16.h"

namespace {

using edit_test::Text;

// Each test gets a fresh buffer `d`. Type sends every UTF-16 unit through TypeChar on its own.
// UndoSteps undoes until Undo returns false and counts the successes, so it also empties the
// history of undo steps.
struct Undo : ::testing::Test {
    CEditData d;
    void Load(const char16_t* text) {
        edit_test::LoadText(d, text);
    }
    void Type(const std::u16string& s) {
        for (char16_t c : s) d.TypeChar(c);
    }
    int UndoSteps() {
        int n = 0;
        while (d.Undo()) ++n;
        return n;
    }
};

TEST_F(Undo, TypingCoalescesRunsOfWordCharsOrOfOneChar) {
    // `steps` is how many undos the typed text needs. For example, "abc def" gives a run of word
    // characters, one blank, then another run, which is 3 steps.
    struct Case { const char16_t* typed; int steps; };
    const Case cases[] = {
        {u"abc def", 3},      // abc, the blank, def
        {u"aaaa", 1},
        {u"    ", 1},         // one repeated break char
        {u"a b", 3},
        {u"日本語", 1},
        {u"ab、cd", 3},        // an ideographic comma breaks words
        {u"x\ry", 3},
    };
    for (const Case& c : cases) {
        // Reset gives each case an empty buffer, so steps from the previous case are not counted.
        d.Reset();
        // Without this call the buffer keeps a small ring (see NewBufferKeepsOneStep), which would
        // cap the counted steps below the expected values.
        d.SetUndoUnlimited();
        Type(c.typed);
        EXPECT_EQ(UndoSteps(), c.steps) << std::string(c.typed, c.typed + 0) << c.steps;
        // An empty buffer after the count shows that the counted steps covered every typed
        // character.
        EXPECT_TRUE(d.IsEmpty());
    }
}

TEST_F(Undo, LanguageBreakCharsDecideTheSteps) {
    // Only '-' and blank break words here. The remaining overrides give answers that claim no
    // tokens and no comments.
    struct DashAndBlankBreak : CSyntaxRules {
        bool IsBreakChar(char32_t cp) const override { return cp == u'-' || cp == u' '; }
        int GetTokenLength(std::u16string_view) const override { return 1; }
        bool IsClaimedTokenAt(std::u16string_view) const override { return false; }
        bool IsLineCommentAt(std::u16string_view) const override { return false; }
        bool IsOpenCommentAt(std::u16string_view) const override { return false; }
        bool IsCloseCommentAt(std::u16string_view) const override { return false; }
        int OpenCommentLength() const override { return 0; }
        int CloseCommentLength() const override { return 0; }
    } language;
    struct Case { const CSyntaxRules* rules; int steps; };
    // Defaults: TAB breaks, '-' does not. The language: the other way round.
    for (const Case& c : {Case{nullptr, 5}, Case{&language, 3}}) {
        d.Reset();
        d.SetUndoUnlimited();
        d.SetSyntaxRules(c.rules);
        // With the defaults this splits as "a-b", TAB, "c", TAB, "d", which is 5 steps. With the
        // custom rules it splits as "a", "-", "b\tc\td", which is 3 steps.
        Type(u"a-b\tc\td");
        EXPECT_EQ(UndoSteps(), c.steps);
    }
    // Returns the buffer to the default break characters before the local rules object goes out of
    // scope.
    d.SetSyntaxRules(nullptr);
}

TEST_F(Undo, SmartIndentRunsInsideTheTypingStep) {
    // Static so that the captureless lambda can reach it.
    static std::u16string seen;
    seen.clear();
    // The hook is set on CEditData as a whole, not on `d`, so it is cleared at the end of the
    // test.
    CEditData::SetIndentHook([](CEditData& data, char32_t ch) {
        seen += char16_t(ch);
        data.TypeChar(u'\t');
        data.TypeChar(u'\t');
    });
    d.SetUndoUnlimited();
    d.SetIndentMode(2);
    Type(u"x{\ry");
    // In indent mode 2 the hook ran only for '{' and the carriage return, not for 'x' or 'y'.
    EXPECT_EQ(seen, u"{\r");
    EXPECT_EQ(Text(d), u"x{\t\t\n\t\ty");
    // The two tabs that the hook types join the step of the character that triggered it, so they
    // add no steps of their own.
    EXPECT_EQ(UndoSteps(), 4);  // x, {+indent, CR+indent, y
    CEditData::SetIndentHook(nullptr);
}

TEST_F(Undo, CaretMovesEndAStep) {
    d.SetUndoUnlimited();
    Type(u"ab");
    // A horizontal move closes the "ab" step, even though the caret comes back to the same place.
    d.MoveCaretChars(-1);
    d.MoveCaretChars(1);
    Type(u"cd");
    d.MoveCaretLines(0);  // vertical moves keep the step open
    Type(u"e");
    EXPECT_EQ(Text(d), u"abcde");
    // The steps are "ab" and "cde", because the zero-line move did not split "cd" from "e".
    EXPECT_EQ(UndoSteps(), 2);
}

// Unlike the zero-line move in CaretMovesEndAStep, a move to another line starts a new step for
// the typing that follows.
TEST_F(Undo, TypingAfterAVerticalMoveUndoesOnItsOwn) {
    Load(u"\n");
    d.SetUndoUnlimited();
    Type(u"ab");
    d.MoveCaretLines(1);
    Type(u"cd");
    EXPECT_EQ(Text(d), u"ab\ncd");
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), u"ab\n");
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), u"\n");
}

TEST_F(Undo, DeleteAfterTypingIsAStepOfItsOwn) {
    Load(u"xyz");
    d.SetUndoUnlimited();
    d.TypeChar(u'a');
    // Both forward deletes form one step, separate from the typed 'a'.
    d.DeleteCharAtCaret();
    d.DeleteCharAtCaret();
    EXPECT_EQ(Text(d), u"az");
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), u"axyz");
    EXPECT_EQ(d.GetCaretPos(), (EditPos{1, 0}));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), u"xyz");
    EXPECT_TRUE(d.Redo());
    EXPECT_TRUE(d.Redo());
    EXPECT_EQ(Text(d), u"az");
}

TEST_F(Undo, BackspaceRunsUndoInOrderAcrossJoinsAndPairs) {
    Load(u"ab\nc\U0001F600d");
    d.SetUndoUnlimited();
    d.SetCaretPos(1, 3);
    // The four backspaces remove the pair as one unit, then 'c', then the line break (joining the
    // lines), then 'b', which leaves "ad".
    for (int i = 0; i < 4; ++i) d.Backspace();
    EXPECT_EQ(Text(d), u"ad");
    EXPECT_EQ(d.GetCaretPos(), (EditPos{1, 0}));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), u"ab\nc\U0001F600d");
    EXPECT_EQ(d.GetCaretPos(), (EditPos{3, 1}));
    // The four backspaces were a single step, and Load left no step of its own.
    EXPECT_FALSE(d.Undo());
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(Text(d), u"ad");
}

// No SetUndoUnlimited call here: the default history keeps only the newest step.
TEST_F(Undo, NewBufferKeepsOneStep) {
    Type(u"a");
    d.MoveCaretChars(-1);
    Type(u"b");
    EXPECT_EQ(Text(d), u"ba");
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), u"a");
    // The first change is gone from the ring, but it is still in the text:
    // the buffer must not claim to be unmodified.
    EXPECT_TRUE(d.IsModified());
    EXPECT_FALSE(d.Undo());
    EXPECT_EQ(Text(d), u"a");
    EXPECT_TRUE(d.IsModified());
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(Text(d), u"ba");
    EXPECT_FALSE(d.Redo());
}

// The saved state is the text after typing "a". The step that produced it is pushed out of the
// one-step ring by "b", yet undoing "b" is still seen as a return to the saved state.
TEST_F(Undo, SavedStateFallenOutOfTheRingIsStillRecognised) {
    Type(u"a");
    d.MarkSaved();
    d.MoveCaretChars(-1);
    Type(u"b");
    EXPECT_TRUE(d.IsModified());
    ASSERT_TRUE(d.Undo());
    EXPECT_FALSE(d.IsModified());
}

TEST_F(Undo, NewChangeAfterUndoEndsRedo) {
    d.SetUndoUnlimited();
    Type(u"ab");
    d.MoveCaretChars(-1);
    Type(u"c");
    ASSERT_TRUE(d.Undo());
    EXPECT_TRUE(d.GetUndo()->CanRedo());
    Type(u"d");
    // Typing after an undo discards the redo of "c".
    EXPECT_FALSE(d.GetUndo()->CanRedo());
    EXPECT_TRUE(d.GetUndo()->CanUndo());
    EXPECT_FALSE(d.Redo());
    // Undo left the caret between 'a' and 'b', so 'd' lands there.
    EXPECT_EQ(Text(d), u"adb");
    EXPECT_EQ(UndoSteps(), 2);
    EXPECT_TRUE(d.IsEmpty());
}

TEST_F(Undo, ReturningToTheSavedStateClearsModifiedAndMarks) {
    Load(u"a\nb\nc");
    d.SetUndoUnlimited();
    d.SetCaretPos(1, 1);
    Type(u"x");
    d.MarkSaved();
    // Saving clears the change marks on lines, even for a line that was changed before the save.
    EXPECT_FALSE(d.IsLineModified(1));
    d.SetCaretPos(2, 1);
    Type(u"y");
    EXPECT_TRUE(d.IsLineModified(2));

    ASSERT_TRUE(d.Undo());  // back to the saved state
    EXPECT_FALSE(d.IsModified());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(d.IsLineModified(i)) << i;
    ASSERT_TRUE(d.Undo());  // before the save: away from it again
    EXPECT_TRUE(d.IsModified());
    EXPECT_TRUE(d.IsLineModified(1));
    EXPECT_FALSE(d.IsLineModified(2));
    ASSERT_TRUE(d.Redo());
    EXPECT_FALSE(d.IsModified());
    EXPECT_FALSE(d.IsLineModified(1));
    ASSERT_TRUE(d.Redo());
    EXPECT_TRUE(d.IsModified());
    EXPECT_TRUE(d.IsLineModified(2));
}

TEST_F(Undo, GroupsThatRecordNothingLeaveNoStep) {
    d.SetUndoUnlimited();
    Type(u"a");
    for (int lazy : {0, 1}) {
        // The caret move in each guarded group, lazy or not, records nothing, so the group adds no
        // step.
        CUndoGroupGuard group(d.GetUndo(), lazy);
        d.SetCaretPos(0, 0);
    }
    d.GetUndo()->BeginGroup(0);
    d.GetUndo()->BeginGroup(1);  // nested: a marker
    d.GetUndo()->EndGroup();
    d.GetUndo()->EndGroup();
    // Inserting and removing nothing changes no text, so this leaves no step either.
    d.ReplaceRange({1, 0}, {1, 0}, u"");  // a caret marker, nothing removed or inserted
    d.DeleteText({0, 0}, {0, 0}, 1);
    EXPECT_TRUE(d.IsModified());
    // Only the typed 'a' is counted. Undoing it returns the buffer to its unmodified start.
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_FALSE(d.IsModified());
}

TEST_F(Undo, LazyGroupBecomesOneStep) {
    Load(u"start");
    d.SetUndoUnlimited();
    {
        // Inside a lazy group, the caret moves, the insert, the typing and the delete all fold
        // into one step.
        CUndoGroupGuard group(d.GetUndo(), 1);
        d.SetCaretPos(0, 5);
        d.InsertText(u" one", 1);
        d.SetCaretPos(0, 0);
        d.TypeChar(u'>');
        // The delete takes columns 1 to 3 of ">start one", which is "st", leaving ">art one".
        d.DeleteText({1, 0}, {3, 0}, 1);
    }
    EXPECT_EQ(Text(d), u">art one");
    EXPECT_EQ(UndoSteps(), 1);
    EXPECT_EQ(Text(d), u"start");
    EXPECT_FALSE(d.IsModified());
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(Text(d), u">art one");
    d.MarkSaved();
    d.Undo();
    d.Redo();
    // After saving at the grouped state, undoing and redoing the one group step lands back on the
    // saved point.
    EXPECT_FALSE(d.IsModified());
}

TEST_F(Undo, UndoInsideAnOpenLazyGroupUndoesThePreviousStep) {
    d.SetUndoUnlimited();
    Type(u"ab");
    CUndoGroupGuard group(d.GetUndo(), 1);
    // The group is still open, so this undoes the earlier "ab" step.
    ASSERT_TRUE(d.Undo());
    EXPECT_TRUE(d.IsEmpty());
    Type(u"c");
    group.Release();
    // The 'c' typed inside the group forms one step, which a single undo removes.
    EXPECT_EQ(Text(d), u"c");
    ASSERT_TRUE(d.Undo());
    EXPECT_TRUE(d.IsEmpty());
}

TEST_F(Undo, IndentModeCopiesIndentationInTheSameStep) {
    Load(u"\t  code");
    d.SetUndoUnlimited();
    d.SetIndentMode(1);
    d.SetCaretPos(0, 7);
    d.TypeChar(u'\r');
    // Indent mode 1 copies the tab and two blanks of the line above. The carriage return is stored
    // as '\n'.
    EXPECT_EQ(Text(d), u"\t  code\n\t  ");
    EXPECT_EQ(d.GetCaretPos(), (EditPos{3, 1}));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), u"\t  code");
}

TEST_F(Undo, LongRecordsAndUndoTextGrowth) {
    d.SetUndoUnlimited();
    const std::u16string big(20000, u'q');
    d.InsertText(big.c_str(), 1);
    // All 3000 'w' characters merge into one step, apart from the earlier insert.
    for (int i = 0; i < 3000; ++i) d.TypeChar(u'w');
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Text(d), big);
    ASSERT_TRUE(d.Undo());
    EXPECT_TRUE(d.IsEmpty());
    ASSERT_TRUE(d.Redo());
    ASSERT_TRUE(d.Redo());
    // 20000 inserted plus 3000 typed characters.
    EXPECT_EQ(d.GetCharCount(), 23000);
}

TEST_F(Undo, RingThatCannotGrowTellsTheUser) {
    edit_test::PlatformRecorder platform;
    d.SetUndoUnlimited();
    // Fill the first 64 ring entries.
    for (int i = 0; i < 62; ++i) {
        d.TypeChar(u'a');
        d.MoveCaretChars(-1);
    }
    EXPECT_TRUE(platform.shortages.empty());
    {
        edit_test::FailingAllocator fail;  // the 63rd step needs a bigger ring
        // While allocation fails, the typing needs a new ring entry and is refused: TypeChar
        // returns false.
        EXPECT_FALSE(d.TypeChar(u'c'));
    }
    // The shortage is reported exactly once, as UndoHistory.
    EXPECT_EQ(platform.shortages, std::vector<TextEngineShortage>{TextEngineShortage::UndoHistory});
    // The refused 'c' did not reach the text.
    EXPECT_EQ(Text(d), std::u16string(62, u'a'));
    EXPECT_TRUE(d.TypeChar(u'b'));
    // With allocation working again, the ring grows: 62 'a' steps plus the 'b' step.
    EXPECT_EQ(UndoSteps(), 63);
    EXPECT_TRUE(d.IsEmpty());
}

TEST(UndoRandom, EveryStepUndoesToTheTextItLeft) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        CEditData d;
        // The runs that keep the small ring cannot undo back to the start, so the checks after the
        // undo loop skip them.
        if (seed % 4 != 0) d.SetUndoUnlimited();  // every fourth run keeps the two-entry ring
        d.InsertBlock(u"first line\nsecond\n\nlast");
        d.ResetUndo();
        std::u16string model = Text(d);
        // Serial 0 is the text as ResetUndo left it.
        std::map<int, std::u16string> bySerial{{0, model}};
        edit_test::RandomEditor editor(seed);
        for (int step = 0; step < 200; ++step) {
            editor.Step(d, model);
            // A step that is still being extended keeps its serial, so the last text written under
            // it is the text at the end of that step.
            bySerial[d.GetUndo()->GetCurrentSerial()] = Text(d);
        }
        const std::u16string final = Text(d);
        int undone = 0;
        while (d.Undo()) {
            ++undone;
            const int serial = d.GetUndo()->GetCurrentSerial();
            // Every serial that undo lands on must be one that some edit recorded.
            ASSERT_TRUE(bySerial.count(serial)) << "seed " << seed;
            ASSERT_EQ(Text(d), bySerial[serial]) << "seed " << seed << " undo " << undone;
            ASSERT_TRUE(edit_test::Consistent(d));
        }
        if (seed % 4 != 0) {
            EXPECT_EQ(Text(d), u"first line\nsecond\n\nlast");
            EXPECT_FALSE(d.IsModified());
        }
        while (d.Redo()) {
        }
        ASSERT_EQ(Text(d), final) << "seed " << seed;
        // Redo restores the end text, which counts as modified unless the edits happened to end on
        // the starting text.
        EXPECT_TRUE(d.IsModified() || final == u"first line\nsecond\n\nlast");
    }
}

TEST(UndoRandom, UndoAndRedoInterleavedWithEditsStayConsistent) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        CEditData d;
        if (seed % 3 != 0) d.SetUndoUnlimited();
        d.InsertBlock(u"alpha\nbeta");
        d.ResetUndo();
        std::u16string model = Text(d);
        std::map<int, std::u16string> bySerial{{0, model}};
        edit_test::RandomEditor editor(seed);
        for (int step = 0; step < 300; ++step) {
            // About one pick in five is an undo or a redo. The rest are random edits.
            const int pick = editor.Pick(10);
            if (pick < 2) {
                if (pick == 0 ? d.Undo() : d.Redo()) {
                    const int serial = d.GetUndo()->GetCurrentSerial();
                    ASSERT_EQ(Text(d), bySerial[serial]) << "seed " << seed << " step " << step;
                    // Serial 0 is the state after ResetUndo, so it is the only serial that may be
                    // unmodified.
                    ASSERT_EQ(d.IsModified(), serial != 0) << "seed " << seed << " step " << step;
                }
                // The model must follow the undone or redone text, because the editor's next step
                // starts from it.
                model = Text(d);
            } else {
                editor.Step(d, model);
                ASSERT_EQ(Text(d), model) << "seed " << seed << " step " << step;
                // Stores the text under the current serial so that a later undo or redo to that
                // serial can be checked against it.
                bySerial[d.GetUndo()->GetCurrentSerial()] = model;
            }
            ASSERT_TRUE(edit_test::Consistent(d));
        }
    }
}

// Every edit keeps pairs whole, and undo brings back the exact text.
TEST(UndoRandom, SurrogatePairsAreNeverSplit) {
    // True when every high surrogate is followed by a low one and every low surrogate follows a
    // high one.
    auto whole = [](const CEditData& d) {
        for (int i = 0; i < d.GetLineCount(); ++i) {
            const char16_t* t = d.GetLineText(i);
            for (int j = 0; j < d.GetLineLength(i); ++j) {
                const bool high = utf16_is_high_surrogate(t[j]);
                const bool low = utf16_is_low_surrogate(t[j]);
                if (high && !utf16_is_low_surrogate(t[j + 1])) return false;
                if (low && (j == 0 || !utf16_is_high_surrogate(t[j - 1]))) return false;
            }
        }
        return true;
    };
    const char16_t* start = u"\U0001F600a\U00020BB7\n\U0001F601";
    for (unsigned seed = 1; seed <= 50; ++seed) {
        CEditData d;
        d.SetUndoUnlimited();
        d.InsertBlock(start);
        d.ResetUndo();
        edit_test::RandomEditor editor(seed);
        for (int step = 0; step < 200; ++step) {
            switch (editor.Pick(6)) {
            // Types either a code point outside the BMP, which needs two units, or 'x'.
            case 0: d.TypeChar(editor.Pick(2) ? 0x1F602 : u'x'); break;
            case 1: d.Backspace(); break;
            case 2: d.DeleteCharAtCaret(); break;
            case 3: {
                const EditPos p = editor.AnyPos(d);  // may point between two halves
                d.SetCaretPos(p.line, p.column);
                break;
            }
            case 4: d.DeleteText(editor.AnyPos(d), editor.AnyPos(d), 1); break;
            case 5: d.MoveCaretChars(editor.Pick(5) - 2); break;
            }
            ASSERT_TRUE(whole(d)) << "seed " << seed << " step " << step;
            ASSERT_TRUE(edit_test::Consistent(d));
        }
        while (d.Undo()) {
        }
        // Undoing the whole history brings back the exact starting text, pairs included.
        EXPECT_EQ(Text(d), u"\U0001F600a\U00020BB7\n\U0001F601") << "seed " << seed;
    }
}

}  // namespace

namespace {

// Hears each flip of the modified state once, in order.
struct ModifiedLog : CEditDataListener {
    // One entry per call, true when the buffer became modified and false when it returned to
    // unmodified.
    std::vector<bool> heard;
    void OnEditDataChanged() override {}
    void OnModifiedChanged(bool modified) override { heard.push_back(modified); }
};

TEST_F(Undo, TheModifiedStateIsToldOnceAtEachFlip) {
    Load(u"abc");
    ModifiedLog log;
    d.SetListener(&log);
    // "xy" is one step, so the single Undo below returns straight to the loaded text.
    Type(u"xy");  // the first edit flips it; the second keeps it
    EXPECT_EQ(log.heard, (std::vector<bool>{true}));
    d.Undo();  // back at the saved point
    EXPECT_EQ(log.heard, (std::vector<bool>{true, false}));
    d.Redo();
    // Redo makes the buffer modified again, and MarkSaved makes it unmodified.
    d.MarkSaved();  // saving
    EXPECT_EQ(log.heard, (std::vector<bool>{true, false, true, false}));
    Type(u"z");
    EXPECT_EQ(log.heard.back(), true);
    d.ResetUndo();  // a reload
    EXPECT_EQ(log.heard.back(), false);
    const std::size_t before = log.heard.size();
    // SetUndoUnlimited and a caret move leave the modified state alone, so nothing new is heard.
    d.SetUndoUnlimited();  // keeps the state: nothing to tell
    d.SetCaretPos(0, 0);
    EXPECT_EQ(log.heard.size(), before);
    d.SetListener(nullptr);
}

}  // namespace
