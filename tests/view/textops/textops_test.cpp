// The view's text operations on real editing windows: each one on a
// selection holding tabs, full-width characters and an empty last line,
// undone in one step; the comment marker taken exactly as it stands; the
// caret and selection rules of the line replacements; the update rules.
#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <string>
#include <vector>

#include "app/resource.h"
#include "framework/cmdtarget.h"
#include "framework/seams.h"
#include "tests/editctrl/edit_ctrl_fixture.h"
#include "view/view_textops.h"
#include "tests/textengine/edit_test_util.h"

using etest::EditFixture;

// Lets gtest show an EditPos in a failed EXPECT_EQ as "(column,line)", so the braces in the tests
// read as {column, line}.
inline void PrintTo(const EditPos& p, std::ostream* os) { *os << "(" << p.column << "," << p.line << ")"; }

namespace {

// Turns UTF-16 text into printable ASCII for failure messages: ASCII code units pass through, and
// every other unit becomes its hex value in angle brackets, so U+3000 prints as "<3000>". The
// buffer holds the six characters and the terminator.
std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "<%04X>", unsigned(c));
            out += buf;
        }
    }
    return out;
}

using edit_test::Text;

void Select(EditFixture& f, EditPos start, EditPos end) {
    // Drops any old selection first, so f.Select sets the new range instead of extending the old
    // one.
    f.data.GetDispData().ResetSelection();
    f.Select(start, end);
}

bool Selected(EditFixture& f) { return f.ctrl.Model().HasSelection(); }

// A null CCmdUI runs the command instead of probing its state. The assertion checks that the id is
// one of the text operations; failing it only leaves this helper, not the calling test.
void RunCommand(EditFixture& f, UINT id) { ASSERT_TRUE(RunTextOpCommand(f.ctrl, id, nullptr)) << id; }

// What the update handler says.
bool Enabled(EditFixture& f, UINT id) {
    // The probe starts disabled, so true comes back only when the update handler enables it
    // itself. The EXPECT checks that the handler recognizes the id.
    CCmdUI ui = CCmdUI::ForProbe(id);
    ui.Enable(false);
    EXPECT_TRUE(RunTextOpCommand(f.ctrl, id, &ui)) << id;
    return ui.enabled();
}

// A language with one row-comment marker.
CStrToken& LanguageWithComment(const std::u16string& marker) {
    // SetSyntaxRules is given a pointer to this token, so each one is kept alive in a static list
    // until the program ends. The unique_ptr keeps its address fixed when the vector grows.
    static std::vector<std::unique_ptr<CStrToken>> made;
    made.push_back(std::make_unique<CStrToken>());
    made.back()->AddRowComment(marker);
    return *made.back();
}

// Answers every message box and keeps what it said.
struct BoxRecorder {
    std::vector<MessageBoxRequest> seen;
    MessageBoxHandler old;
    BoxRecorder() {
        // Every box is answered IDOK at once, so no test waits on a dialog. The destructor
        // restores the earlier handler, so recording lasts only for this object's scope.
        old = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            seen.push_back(r);
            return IDOK;
        });
    }
    ~BoxRecorder() { SetMessageBoxHandler(old); }
};

// Tabs, full-width characters (kana, letters, the ideographic space),
// half-width kana with voiced marks, blanks at both ends, a duplicate pair
// and an empty last line.
const std::u16string kSample =
    u"b\t全角ＡＢガ c \u3000\n"
    u"  \tｶﾞｷﾞ xYz\n"
    u"a\n"
    u"a\n"
    u"> quote\t\n"
    u"      \t6\n";

TEST(TextOps, EveryOperationOnTheWholeSampleIsUndoneInOneStep) {
    // Each case starts from a fresh fixture with the whole sample selected. One Undo must then
    // bring back kSample byte for byte, so every operation is expected to be a single undo step.
    struct Case {
        UINT id;
        std::u16string expected;
    } cases[] = {
        {ID_EDIT_TRIM_LEADING, u"b\t全角ＡＢガ c \u3000\nｶﾞｷﾞ xYz\na\na\n> quote\t\n6\n"},
        {ID_EDIT_TRIM_TRAILING, u"b\t全角ＡＢガ c\n  \tｶﾞｷﾞ xYz\na\na\n> quote\n      \t6\n"},
        {ID_EDIT_INSERT_QUOTE,
         u"> b\t全角ＡＢガ c \u3000\n>   \tｶﾞｷﾞ xYz\n> a\n> a\n> > quote\t\n>       \t6\n"},
        {ID_EDIT_DELETE_QUOTE, u"b\t全角ＡＢガ c \u3000\n  \tｶﾞｷﾞ xYz\na\na\nquote\t\n      \t6\n"},
        {ID_EDIT_INSERT_COMMENT,
         u"//b\t全角ＡＢガ c \u3000\n//  \tｶﾞｷﾞ xYz\n//a\n//a\n//> quote\t\n//      \t6\n"},
        {ID_EDIT_DELETE_NEWLINES, u"b\t全角ＡＢガ c \u3000  \tｶﾞｷﾞ xYzaa> quote\t      \t6"},
        {ID_EDIT_DELETE_DUPLICATES, u"b\t全角ＡＢガ c \u3000\n  \tｶﾞｷﾞ xYz\na\n> quote\t\n      \t6\n"},
        {ID_EDIT_JOIN_LINES, u"b\t全角ＡＢガ c \u3000  \tｶﾞｷﾞ xYzaa> quote\t      \t6"},
        {ID_EDIT_INDENT_TAB, u"\tb\t全角ＡＢガ c \u3000\n\t  \tｶﾞｷﾞ xYz\n\ta\n\ta\n\t> quote\t\n\t      \t6\n"},
        {ID_EDIT_UNINDENT_TAB, u"b\t全角ＡＢガ c \u3000\n\tｶﾞｷﾞ xYz\na\na\n> quote\t\n  \t6\n"},
        {ID_EDIT_INDENT_SPACE, u" b\t全角ＡＢガ c \u3000\n   \tｶﾞｷﾞ xYz\n a\n a\n > quote\t\n       \t6\n"},
        {ID_EDIT_UNINDENT_SPACE, u"b\t全角ＡＢガ c \u3000\n \tｶﾞｷﾞ xYz\na\na\n> quote\t\n     \t6\n"},
        {ID_EDIT_REVERSE_LINES, u"      \t6\n> quote\t\na\na\n  \tｶﾞｷﾞ xYz\nb\t全角ＡＢガ c \u3000\n"},
        // A tab sorts before a blank.
        {ID_EDIT_SORT_ASC, u"  \tｶﾞｷﾞ xYz\n      \t6\n> quote\t\na\na\nb\t全角ＡＢガ c \u3000\n"},
        {ID_EDIT_SORT_DESC, u"b\t全角ＡＢガ c \u3000\na\na\n> quote\t\n      \t6\n  \tｶﾞｷﾞ xYz\n"},
        {ID_EDIT_TO_FULLWIDTH,
         u"ｂ\t全角ＡＢガ　ｃ　\u3000\n　　\tガギ　ｘＹｚ\nａ\nａ\n＞　ｑｕｏｔｅ\t\n　　　　　　\t６\n"},
        {ID_EDIT_TO_FULLWIDTH_ALNUM,
         u"ｂ\t全角ＡＢガ　ｃ　\u3000\n　　\tｶﾞｷﾞ　ｘＹｚ\nａ\nａ\n＞　ｑｕｏｔｅ\t\n　　　　　　\t６\n"},
        {ID_EDIT_TO_FULLWIDTH_KANA, u"b\t全角ＡＢガ c \u3000\n  \tガギ xYz\na\na\n> quote\t\n      \t6\n"},
        {ID_EDIT_TO_HALFWIDTH, u"b\t全角ABｶﾞ c  \n  \tｶﾞｷﾞ xYz\na\na\n> quote\t\n      \t6\n"},
        {ID_EDIT_TO_HALFWIDTH_ALNUM, u"b\t全角ABガ c  \n  \tｶﾞｷﾞ xYz\na\na\n> quote\t\n      \t6\n"},
        {ID_EDIT_TO_HALFWIDTH_KANA, u"b\t全角ＡＢｶﾞ c \u3000\n  \tｶﾞｷﾞ xYz\na\na\n> quote\t\n      \t6\n"},
        {ID_EDIT_SPACES_TO_TABS, u"b\t全角ＡＢガ c \u3000\n  \tｶﾞｷﾞ xYz\na\na\n> quote\t\n\t  \t6\n"},
        {ID_EDIT_TABS_TO_SPACES, u"b\t全角ＡＢガ c \u3000\n  \tｶﾞｷﾞ xYz\na\na\n> quote\t\n      \t6\n"},
        {ID_EDIT_INSERT_BR, u"<br>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EditFixture f(kSample);
        // The C++ rules give the "//" row-comment marker that the INSERT_COMMENT case expects.
        f.data.SetSyntaxRules(&etest::Cpp());
        // Clears the fixture's setup from the undo history, so the single Undo below lands exactly
        // on kSample.
        f.data.ResetUndo();
        f.ctrl.Model().SelectAll();
        RunCommand(f, c.id);
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(c.expected));
        // The TABS_TO_SPACES case expects kSample unchanged, so there is nothing to undo for it.
        if (c.expected == kSample) continue;  // nothing to undo
        f.ctrl.Model().Undo();
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(kSample));
    }
}

TEST(TextOps, CaseConversionFollowsTheRuntimesMappingAndIsOneStep) {
    for (bool upper : {false, true}) {
        EditFixture f(kSample);
        f.data.ResetUndo();
        f.ctrl.Model().SelectAll();
        RunCommand(f, upper ? ID_EDIT_UPPER_CASE : ID_EDIT_LOWER_CASE);
        // The expected text maps each UTF-16 unit with the C runtime's towupper or towlower. What
        // happens to full-width letters and kana therefore follows the runtime, not a fixed table.
        std::u16string expected = kSample;
        for (char16_t& ch : expected)
            ch = char16_t(upper ? std::towupper(wchar_t(ch)) : std::towlower(wchar_t(ch)));
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(expected));
        // ASCII letters change whatever the runtime does beyond them.
        EXPECT_NE(Text(f.data).find(upper ? u"XYZ" : u"xyz"), std::u16string::npos);
        f.ctrl.Model().Undo();
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(kSample));
    }
}

// Two tabs become eight spaces, so the tab size is 4. Going back, six spaces become one tab plus
// two spaces ("\t  y", four units), and the selection end moves from column 7 to 4.
TEST(TextOps, TabsAndSpacesFollowTheTabSize) {
    EditFixture f(u"\t\tx\n      y\n");
    f.data.ResetUndo();
    f.ctrl.Model().SelectAll();
    RunCommand(f, ID_EDIT_TABS_TO_SPACES);
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"        x\n      y\n"));
    // The selection runs from the old start to the end of the last line.
    EXPECT_EQ(f.data.GetDispData().selStart, (EditPos{0, 0}));
    EXPECT_EQ(f.data.GetDispData().selEnd, (EditPos{7, 1}));
    RunCommand(f, ID_EDIT_SPACES_TO_TABS);
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"\t\tx\n\t  y\n"));
    EXPECT_EQ(f.data.GetDispData().selEnd, (EditPos{4, 1}));
    f.ctrl.Model().Undo();
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"        x\n      y\n"));
    // Without a selection only the caret line, and no selection after.
    f.ctrl.Model().ClearSelection(true);
    f.data.SetCaretPos(1, 3);
    RunCommand(f, ID_EDIT_SPACES_TO_TABS);
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"        x\n\t  y\n"));
    EXPECT_FALSE(Selected(f));
}

TEST(TextOps, CommentMarkersWithRegexAndTemplateCharactersCommentAndUncommentExactly) {
    // Each marker holds characters that regular expressions or replacement templates treat
    // specially ($, \, ., (, [, $1, $&). The expected text shows each one inserted and matched
    // literally.
    const std::u16string markers[] = {u"$", u"$1", u"\\", u"\\n", u".", u"(*", u"[", u"$&\\", u"#"};
    const std::u16string text = u"ab\n\tcd\n.x\n";
    for (const std::u16string& m : markers) {
        SCOPED_TRACE(Narrow(m));
        EditFixture f(text);
        f.data.SetSyntaxRules(&LanguageWithComment(m));
        f.data.ResetUndo();
        EXPECT_TRUE(Enabled(f, ID_EDIT_INSERT_COMMENT));
        f.ctrl.Model().SelectAll();
        RunCommand(f, ID_EDIT_INSERT_COMMENT);
        // The marker goes at column 0, before the tab of "\tcd", not after the indentation.
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(m + u"ab\n" + m + u"\tcd\n" + m + u".x\n"));
        // The selection stays on the processed lines for the next command.
        EXPECT_TRUE(Selected(f));
        RunCommand(f, ID_EDIT_DELETE_COMMENT);
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(text));
        // A second uncomment only strips lines that still start with the marker. Only "." appears
        // at the start of ".x", so that case loses it and every other case stays unchanged.
        RunCommand(f, ID_EDIT_DELETE_COMMENT);
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(m == u"." ? u"ab\n\tcd\nx\n" : text));
    }
}

TEST(TextOps, CommentCommandsNeedARowComment) {
    EditFixture f(u"ab");
    // With no syntax rules there is no row-comment marker, so both commands are disabled.
    EXPECT_FALSE(Enabled(f, ID_EDIT_INSERT_COMMENT));
    EXPECT_FALSE(Enabled(f, ID_EDIT_DELETE_COMMENT));
    // The command is still recognized, so RunCommand passes, but the text is left untouched.
    RunCommand(f, ID_EDIT_INSERT_COMMENT);  // no language: nothing happens
    EXPECT_EQ(Narrow(Text(f.data)), "ab");
    f.data.SetSyntaxRules(&etest::Cpp());
    EXPECT_TRUE(Enabled(f, ID_EDIT_INSERT_COMMENT));
}

TEST(TextOps, UpdateRulesFollowTheSelection) {
    EditFixture f(u"abc\ndef\n");
    const UINT selection[] = {ID_EDIT_LOWER_CASE, ID_EDIT_UPPER_CASE, ID_EDIT_BREAK_AT_WRAP, ID_EDIT_TO_FULLWIDTH,
                              ID_EDIT_TO_HALFWIDTH_KANA};
    const UINT lines[] = {ID_EDIT_REVERSE_LINES, ID_EDIT_SORT_ASC, ID_EDIT_SORT_DESC, ID_EDIT_DELETE_NEWLINES,
                          ID_EDIT_DELETE_DUPLICATES};
    // Without a selection, the case, width and wrap commands in the first group are disabled, and
    // so are the line commands. TRIM_LEADING stays enabled because it works on the caret line.
    for (UINT id : selection) EXPECT_FALSE(Enabled(f, id)) << id;
    for (UINT id : lines) EXPECT_FALSE(Enabled(f, id)) << id;
    EXPECT_TRUE(Enabled(f, ID_EDIT_TRIM_LEADING));
    Select(f, {1, 0}, {3, 0});
    for (UINT id : selection) EXPECT_TRUE(Enabled(f, id)) << id;
    for (UINT id : lines) EXPECT_FALSE(Enabled(f, id)) << id;
    Select(f, {1, 0}, {0, 1});
    for (UINT id : lines) EXPECT_TRUE(Enabled(f, id)) << id;
    // An empty anchored selection is none.
    Select(f, {1, 0}, {1, 0});
    EXPECT_FALSE(Enabled(f, ID_EDIT_LOWER_CASE));
    // Not a command of these.
    CCmdUI ui = CCmdUI::ForProbe(ID_EDIT_COPY);
    // RunTextOpCommand returns false for ids it does not handle, so callers can pass the command
    // on.
    EXPECT_FALSE(RunTextOpCommand(f.ctrl, ID_EDIT_COPY, &ui));
}

TEST(TextOps, WithoutASelectionTheCaretLineIsProcessedAndTheCaretKeptWhenNothingChanged) {
    EditFixture f(u"a  \nb \u3000\t\nc");
    f.data.ResetUndo();
    f.data.SetCaretPos(1, 1);
    RunCommand(f, ID_EDIT_TRIM_TRAILING);
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"a  \nb\nc"));
    EXPECT_FALSE(Selected(f));
    EXPECT_EQ(f.data.GetCaretX(), -1);
    EXPECT_EQ(f.data.GetCaretPos().line, 1);
    // Nothing to trim: the caret goes back to its column.
    f.data.SetCaretPos(1, 1);
    RunCommand(f, ID_EDIT_TRIM_TRAILING);
    EXPECT_EQ(f.data.GetCaretPos(), (EditPos{1, 1}));
    EXPECT_FALSE(Selected(f));
    f.data.SetCaretPos(2, 1);
    // The last line has no line break, and it still gets the quote prefix.
    RunCommand(f, ID_EDIT_INSERT_QUOTE);
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"a  \nb\n> c"));
}

TEST(TextOps, JoinLinesWithoutASelectionJoinsTheCaretLineWithTheNext) {
    EditFixture f(u"ab\ncd\nef");
    f.data.ResetUndo();
    f.data.SetCaretPos(1, 1);  // line 1, column 1
    RunCommand(f, ID_EDIT_JOIN_LINES);
    // The line break after "cd" is deleted with nothing inserted, giving "cdef".
    EXPECT_EQ(Narrow(Text(f.data)), "ab\ncdef");
    f.ctrl.Model().Undo();
    EXPECT_EQ(Narrow(Text(f.data)), "ab\ncd\nef");
    // Undo restores both the text and the caret position the join started from.
    EXPECT_EQ(f.data.GetCaretPos(), (EditPos{1, 1}));
    // On the last line there is no line break to delete.
    f.data.SetCaretPos(2, 1);
    RunCommand(f, ID_EDIT_JOIN_LINES);
    EXPECT_EQ(Narrow(Text(f.data)), "ab\ncd\nef");
    // Read-only: nothing.
    f.ctrl.Model().SetReadOnly(true);
    f.data.SetCaretPos(0, 0);
    RunCommand(f, ID_EDIT_JOIN_LINES);
    EXPECT_EQ(Narrow(Text(f.data)), "ab\ncd\nef");
}

TEST(TextOps, CaseAndWidthRefuseABoxSelectionWithAMessage) {
    for (UINT id : {ID_EDIT_LOWER_CASE, ID_EDIT_UPPER_CASE, ID_EDIT_TO_FULLWIDTH, ID_EDIT_TO_HALFWIDTH}) {
        EditFixture f(u"abc\nDEF\n");
        // Setting boxRequest before SelectRange with true turns the range into a box selection,
        // which the ASSERT confirms.
        f.data.GetDispData().boxRequest = 1;
        f.ctrl.Model().SelectRange({0, 0}, {2, 1}, true);
        ASSERT_TRUE(f.data.GetDispData().boxSelection);
        BoxRecorder boxes;
        RunCommand(f, id);
        // Each of these four commands shows exactly one message box with the fixed text and
        // caption below, and leaves the text unchanged.
        ASSERT_EQ(boxes.seen.size(), 1u) << id;
        EXPECT_EQ(boxes.seen[0].text, L"矩形選択には対応していません");
        EXPECT_EQ(boxes.seen[0].caption, L"メッセージ");
        EXPECT_EQ(Narrow(Text(f.data)), "abc\nDEF\n");
    }
}

// A box is a selection from its first to its last row: the commands on the
// selected lines take the whole lines of its rows, the last one too when
// the box ends at its column 0.
TEST(TextOps, LineCommandsTakeTheWholeLinesOfABoxsRows) {
    const struct {
        UINT id;
        const char16_t* after;
    } cases[] = {
        {ID_EDIT_SORT_ASC, u"a\nb\nb\nd\nz"},
        {ID_EDIT_SORT_DESC, u"d\nb\nb\na\nz"},
        {ID_EDIT_REVERSE_LINES, u"a\nd\nb\nb\nz"},
        {ID_EDIT_DELETE_DUPLICATES, u"b\nd\na\nz"},
        {ID_EDIT_INSERT_QUOTE, u"> b\n> b\n> d\n> a\nz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EditFixture f(u"b\nb\nd\na\nz");
        f.data.ResetUndo();
        f.data.GetDispData().boxRequest = 1;
        // The box runs from column 1 of row 0 to column 0 of row 3. Rows 0 to 3 ("b b d a") are
        // processed, and "z" on row 4 is left out. DELETE_DUPLICATES keeps the first "b".
        f.ctrl.Model().SelectRange({1, 0}, {0, 3}, true);
        ASSERT_TRUE(f.data.GetDispData().boxSelection);
        EXPECT_TRUE(Enabled(f, c.id));
        BoxRecorder boxes;
        RunCommand(f, c.id);
        EXPECT_EQ(Narrow(Text(f.data)), Narrow(c.after));
        // Unlike the case and width commands, line commands accept a box without any message.
        EXPECT_TRUE(boxes.seen.empty());
        f.ctrl.Model().Undo();
        EXPECT_EQ(Narrow(Text(f.data)), "b\nb\nd\na\nz");
    }
}

TEST(TextOps, WidthConversionKeepsTheSelectionOverTheConvertedText) {
    // Each half-width "ｶﾞ" is two units, a kana plus a voiced mark. Columns 1 to 5 cover both
    // pairs, and converting them to "ガガ" shrinks the selection end from 5 to 3.
    EditFixture f(u"xｶﾞｶﾞy\nz");
    f.data.ResetUndo();
    Select(f, {1, 0}, {5, 0});
    RunCommand(f, ID_EDIT_TO_FULLWIDTH_KANA);
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"xガガy\nz"));
    EXPECT_EQ(f.data.GetDispData().selStart, (EditPos{1, 0}));
    EXPECT_EQ(f.data.GetDispData().selEnd, (EditPos{3, 0}));
    RunCommand(f, ID_EDIT_TO_HALFWIDTH_KANA);
    EXPECT_EQ(Narrow(Text(f.data)), Narrow(u"xｶﾞｶﾞy\nz"));
    // Converting back grows the selection end from 3 to 5 again.
    EXPECT_EQ(f.data.GetDispData().selEnd, (EditPos{5, 0}));
}

TEST(TextOps, DateTimeAndBreakReplaceTheSelection) {
    EditFixture f(u"abc");
    f.data.ResetUndo();
    Select(f, {1, 0}, {2, 0});
    RunCommand(f, ID_EDIT_DATE_TIME);
    const std::u16string text = Text(f.data);
    // "HH:MM YYYY/MM/DD" in place of "b".
    ASSERT_EQ(text.size(), 18u) << Narrow(text);
    EXPECT_EQ(text[0], u'a');
    EXPECT_EQ(text[3], u':');
    EXPECT_EQ(text[6], u' ');
    EXPECT_EQ(text[11], u'/');
    EXPECT_EQ(text[14], u'/');
    EXPECT_EQ(text[17], u'c');
    f.ctrl.Model().Undo();
    EXPECT_EQ(Narrow(Text(f.data)), "abc");
}

TEST(TextOps, BreakAtWrapTurnsRowStartsIntoLineEndsAsOneStep) {
    EditFixture f(u"0123456789012345678901234567890123456789");
    f.data.ResetUndo();
    // Forty digits wrapped at 20 fixed columns; the ASSERT makes sure the line really spans
    // several rows before the command runs.
    f.ctrl.SetWrapMode(WrapMode::FixedColumns, 20, true);
    ASSERT_GT(f.data.GetLineRowCount(0), 1);
    f.ctrl.Model().SelectAll();
    RunCommand(f, ID_EDIT_BREAK_AT_WRAP);
    EXPECT_GT(f.data.GetLineCount(), 1);
    std::u16string joined;
    // GetLineText gives a pointer and GetLineLength its length. Joining all lines without their
    // breaks must give the original digits back, so the command only inserts breaks and drops no
    // character.
    for (int i = 0; i < f.data.GetLineCount(); ++i) joined.append(f.data.GetLineText(i), f.data.GetLineLength(i));
    EXPECT_EQ(Narrow(joined), "0123456789012345678901234567890123456789");
    // The old range selected, the caret at its start.
    EXPECT_TRUE(Selected(f));
    EXPECT_EQ(f.data.GetCaretPos(), (EditPos{0, 0}));
    f.ctrl.Model().Undo();
    // One Undo brings back the single line, so all the inserted breaks form one step.
    EXPECT_EQ(f.data.GetLineCount(), 1);
}

}  // namespace
