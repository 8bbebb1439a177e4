// The editor model's side of find and replace, without a window: where a
// find goes on from, the match it selects, a replacement of the selected
// match, replace-all and the filter keeping the selection's end, and the
// TAB over lines as one undo step.
#include "editctrl/core/regex_cache.h"
#include "tests/editcore/model/model_fixture.h"
#include "tests/textengine/edit_test_util.h"
#include "textengine/buffer_search.h"

inline void PrintTo(const EditPos& p, std::ostream* os) { *os << "(" << p.column << "," << p.line << ")"; }

namespace {

struct Search : Model {
    std::u16string Text() const { return edit_test::Text(d); }
    // A fresh compile for one call; freed with the fixture.
    CompiledRegex* Regex(const std::u16string& pattern, bool useRegex = true) {
        holders.push_back({CompileSearchPattern(pattern, true, true, useRegex)});
        return holders.back().regex;
    }
    ~Search() override {
        for (RegexHolder& h : holders) regex_holder_free(&h);
    }
    std::vector<RegexHolder> holders;
};

TEST_F(Search, AFindGoesOnPastTheMatchItSelectedAndNeverFindsAnEmptyOneTwice) {
    Set(u"abcabc\nxyz");
    EXPECT_EQ(model.FindStart(1, false), (EditPos{0, 0}));  // nothing selected: the caret
    model.SelectMatch({1, 0}, 2);
    EXPECT_EQ(SelStart(), (EditPos{1, 0}));
    EXPECT_EQ(SelEnd(), (EditPos{3, 0}));
    EXPECT_EQ(Caret(), (EditPos{3, 0}));
    EXPECT_EQ(model.FindStart(1, false), (EditPos{2, 0}));   // forwards: one past the match's start
    EXPECT_EQ(model.FindStart(-1, false), (EditPos{2, 0}));  // backwards: one before its end
    model.SelectRange({4, 0}, {1, 1}, false);
    EXPECT_EQ(model.FindStart(-1, false), (EditPos{4, 0}));  // over lines: from its start

    model.SelectMatch({2, 1}, 0);  // an empty regex match: only the caret, remembered
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(model.FindStart(1, true), (EditPos{3, 1}));
    EXPECT_EQ(model.FindStart(1, false), (EditPos{2, 1}));  // a plain find has no empty match
    EXPECT_EQ(model.FindStart(-1, true), (EditPos{2, 1}));
    model.SelectMatch({3, 1}, 0);  // at the text's end: round to its start
    EXPECT_EQ(model.FindStart(1, true), (EditPos{0, 0}));
    model.MoveTo({0, 1}, false);
    EXPECT_EQ(model.FindStart(1, true), (EditPos{0, 1}));
}

TEST_F(Search, OnlyTheSelectedMatchIsReplacedAsOneStep) {
    Set(u"one two one");
    EXPECT_FALSE(model.ReplaceSelectedMatch({0, 0}, 3, u"1", 1));  // nothing selected
    model.SelectRange({0, 0}, {2, 0}, false);
    EXPECT_FALSE(model.ReplaceSelectedMatch({0, 0}, 3, u"1", 1));  // part of the match
    model.SelectRange({0, 0}, {3, 0}, true);
    EXPECT_FALSE(model.ReplaceSelectedMatch({0, 0}, 3, u"1", 1));  // a box is no match
    model.SelectRange({8, 0}, {11, 0}, false);
    model.SetReadOnly(true);
    EXPECT_FALSE(model.ReplaceSelectedMatch({8, 0}, 3, u"1", 1));
    model.SetReadOnly(false);
    const int relayouts = view.relayouts;
    ASSERT_TRUE(model.ReplaceSelectedMatch({8, 0}, 3, u"111", -1));
    EXPECT_EQ(Text(), u"one two 111");
    EXPECT_EQ(Caret(), (EditPos{8, 0}));  // a backward search goes on before it
    EXPECT_FALSE(model.HasSelection());
    EXPECT_EQ(view.relayouts, relayouts + 1);
    d.Undo();
    EXPECT_EQ(Text(), u"one two one");
}

TEST_F(Search, ReplaceAllAndTheFilterKeepTheSelectionsEnd) {
    Set(u"aa\naa\naa\naa");
    int count = -1;
    model.SelectRange({1, 1}, {1, 2}, false);
    ASSERT_EQ(model.ReplaceMatches(Regex(u"a"), u"<$&>", true, true, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Text(), u"aa\na<a>\n<a>a\naa");
    EXPECT_EQ(SelStart(), (EditPos{1, 1}));
    EXPECT_EQ(SelEnd(), (EditPos{3, 2}));
    EXPECT_EQ(view.measured, 0);  // only a box is measured in the window's font

    model.SelectRange({0, 0}, {1, 3}, true);
    ASSERT_EQ(model.ReplaceMatches(Regex(u"a", false), u"$", false, true, count), 0);
    EXPECT_EQ(Text(), u"$a\n$<a>\n<a>a\n$a");  // the box's first column only; "$" as it stands
    EXPECT_EQ(view.measured, 1);

    ASSERT_EQ(model.ReplaceMatches(Regex(u"<"), u"", true, true, count), 0);  // a box and "in the selection"
    model.ClearSelection(false);
    ASSERT_EQ(model.ReplaceMatches(Regex(u"\\$"), u"", true, false, count), 0);
    EXPECT_FALSE(model.HasSelection());

    d.Clear();
    Set(u"a1\nb\na2\nc\na3");
    model.SelectRange({0, 1}, {0, 4}, false);  // lines 1 to 3
    ASSERT_EQ(model.FilterMatchingLines(Regex(u"a"), true, false, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Text(), u"a1\na2\na3");
    EXPECT_EQ(SelStart(), (EditPos{0, 1}));
    EXPECT_EQ(SelEnd(), (EditPos{0, 2}));  // still before the last line
    ASSERT_EQ(model.FilterMatchingLines(Regex(u"zzz"), true, true, count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(model.HasSelection());  // nothing went: the selection stays
    ASSERT_EQ(model.FilterMatchingLines(Regex(u"a"), false, true, count), 0);
    EXPECT_EQ(Text(), u"");
    EXPECT_FALSE(model.HasSelection());

    d.Clear();
    Set(u"a1\nb\na2\nc\na3");
    model.SelectRange({1, 1}, {0, 4}, true);  // a box: its last row counts at column 0 too
    ASSERT_EQ(model.FilterMatchingLines(Regex(u"a"), true, true, count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Text(), u"a1\nb\nc");

    model.SetReadOnly(true);
    EXPECT_EQ(model.ReplaceMatches(Regex(u"a"), u"b", true, false, count), 1);
    EXPECT_EQ(model.FilterMatchingLines(Regex(u"a"), false, true, count), 1);
}

TEST_F(Search, AnEngineThatGivesUpChangesNothingAndIsNotRelaidOut) {
    const std::u16string text = u"ab\n" + std::u16string(40, u'a') + u"\nab";
    Set(text.c_str());
    CompiledRegex* re = Regex(u"b|(a|a)*\\1c");  // a back-reference: no shortcut tames it
    int count = -1;
    const int relayouts = view.relayouts;
    EXPECT_EQ(model.ReplaceMatches(re, u"x", true, false, count), kSearchFailed);
    EXPECT_EQ(model.FilterMatchingLines(re, false, true, count), kSearchFailed);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(view.relayouts, relayouts);
    EXPECT_EQ(Text(), text);
}

TEST_F(Search, ATabShiftsLinesAsOneStepAndShiftTabKeepsTheCaretOnItsCharacter) {
    Set(u"x\n\ty\n      z\n \tw");
    model.SelectRange({0, 1}, {0, 3}, false);
    ASSERT_EQ(model.ShiftLines(false, u"\t", 4), 0);
    EXPECT_EQ(Text(), u"x\n\t\ty\n\t      z\n \tw");
    EXPECT_EQ(SelStart(), (EditPos{0, 1}));
    EXPECT_EQ(SelEnd(), (EditPos{8, 2}));
    d.Undo();
    EXPECT_EQ(Text(), u"x\n\ty\n      z\n \tw");

    model.SelectRange({0, 1}, {3, 3}, true);  // a box: blanks at its left edge go
    ASSERT_EQ(model.ShiftLines(true, u"", 4), 0);
    EXPECT_EQ(Text(), u"x\ny\n  z\n\tw");
    d.Undo();

    model.ClearSelection(false);
    d.SetCaretPos(2, 7);
    ASSERT_EQ(model.ShiftLines(true, u"", 4), 0);
    EXPECT_EQ(Text(), u"x\n\ty\n  z\n \tw");
    EXPECT_EQ(Caret(), (EditPos{3, 2}));
    d.Undo();
    EXPECT_EQ(Text(), u"x\n\ty\n      z\n \tw");
    EXPECT_EQ(Caret(), (EditPos{7, 2}));
}

}  // namespace
