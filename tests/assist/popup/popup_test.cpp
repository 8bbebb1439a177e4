// The completion popup in a real editing window: opened by the command under
// the word, narrowed by typing, moved by keys, accepted by Enter, Tab and a
// double-click, closed by every closing event, and gone with its owner.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>

#include "tests/assist/assist_fixture.h"

namespace {

using atest::AssistFixture;

// Opening on "sel" offers the keywords that start with it ignoring case. SELECT is the first row,
// so it is chosen at once.
TEST(CodeAssistPopup, OpensUnderTheWordNarrowsAndEnterReplacesTheWholeWord) {
    AssistFixture f(u"x = sel");
    f.ctrl.KeywordComplete(false);
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    EXPECT_TRUE(f.PopupVisible());
    EXPECT_EQ(f.CurrentText(), u"SELECT");

    // Under the word: left at the word's first character less 5, top under its line.
    const CEditCtrl::RowPos rp = f.ctrl.LinePosToRowPos(4, 0);
    // Offset 4 is where "sel" begins in "x = sel". The client point is turned into screen
    // coordinates so it can be compared with the popup's window rectangle.
    POINT word = f.ctrl.PointFromRowPos(rp.xColumn, rp.row);
    ::ClientToScreen(f.ctrl, &word);
    RECT popup;
    ::GetWindowRect(f.ctrl.AssistWnd().m_hWnd, &popup);
    // The list starts 5 pixels left of the word's first character. Its top is one row height below
    // the top of the word's row.
    EXPECT_EQ(popup.left, word.x - 5);
    EXPECT_EQ(popup.top, word.y + f.ctrl.GetRowHeight());
    RECT work;
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // However the list is placed, its bottom must stay inside the desktop work area.
    EXPECT_LE(popup.bottom, work.bottom);

    // The typed character goes through WM_CHAR like a key press. The word grows to "self" as
    // typed, in lower case, and the first row starting with the whole word, SELF, becomes chosen.
    f.Type(u"f");  // "self": SELF chosen
    EXPECT_EQ(f.ctrl.GetAssistWord(), u"self");
    EXPECT_EQ(f.CurrentText(), u"SELF");
    // Moving up from row 1 (SELF) lands on row 0 (SELECT).
    f.ctrl.ListLineUp(false);
    EXPECT_EQ(f.CurrentText(), u"SELECT");
    // Enter replaces the whole word "self", including the part present before the list opened, so
    // "x = self" becomes "x = SELECT" rather than getting a suffix appended.
    f.Type(u"\r");
    EXPECT_FALSE(f.ctrl.IsAssistShown());
    EXPECT_FALSE(f.PopupVisible());
    EXPECT_EQ(f.Line(), u"x = SELECT");
}

// Each case runs on a fresh control with the caret at the end of the text. The list never stays
// open here: a single match is written straight into the line, and with no word or no match the
// line is left as it was.
TEST(CodeAssistPopup, SingleCandidateIsInsertedAtOnceAndNothingOpensWithoutAWord) {
    struct Case {
        const char16_t* text;
        const char16_t* after;
    } cases[] = {
        {u"fr", u"from"},
        {u"a wh", u"a where"},
        {u"sel ", u"sel "},  // after a break character
        {u"", u""},          // column 0
        {u"qq", u"qq"},      // no candidate
    };
    // The cases: "fr" and "wh" each have exactly one keyword (from, where), so it replaces the
    // word. "sel " ends in a break character, "" leaves the caret at column 0, and "qq" starts no
    // keyword.
    for (const Case& c : cases) {
        AssistFixture f(c.text);
        f.ctrl.KeywordComplete(false);
        EXPECT_FALSE(f.ctrl.IsAssistShown());
        EXPECT_EQ(f.Line(), c.after);
    }
}

// Opening on "s" lists SELECT, SELF and set, which all start with "s".
TEST(CodeAssistPopup, TabChoosesFirstWhenNoRowIsChosenThenInserts) {
    AssistFixture f(u"s");
    f.ctrl.KeywordComplete(false);
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    f.Type(u"ez");
    // Typing "ez" made the word "sez". Deleting the last character leaves the caret inside the
    // word, so the list keeps following it.
    f.ctrl.Model().BackSpace();  // inside the word: the list stays, the word shrinks
    EXPECT_TRUE(f.ctrl.IsAssistShown());
    EXPECT_EQ(f.ctrl.GetAssistWord(), u"se");
    // In this control the list is not narrowed, so its rows stay SELECT, SELF, set while the word
    // becomes "sex". Since no row starts with "sex", no row is chosen.
    f.Type(u"x");  // no candidate starts with "sex": no row chosen
    EXPECT_EQ(f.ctrl.AssistWnd().List().State(), ASSIST_NO_ROW);
    EXPECT_TRUE(f.ctrl.IsAssistShown());
    // With no row chosen, Tab only chooses the first row. It inserts nothing, so the line stays
    // "sex" and the list stays open.
    f.Type(u"\t");
    EXPECT_TRUE(f.ctrl.IsAssistShown());
    EXPECT_EQ(f.ctrl.AssistWnd().List().State(), ASSIST_ROW_CHOSEN);
    EXPECT_EQ(f.Line(), u"sex");
    // The last row is "set". The second Tab inserts it over "sex" and closes the list.
    f.ctrl.ListLast();
    f.Type(u"\t");
    EXPECT_FALSE(f.ctrl.IsAssistShown());
    EXPECT_EQ(f.Line(), u"set");
}

// "se" starts SELECT, SELF and set, and SELECT, the first, is chosen.
TEST(CodeAssistPopup, ABreakCharacterInsertsTheChosenRowFollowedByIt) {
    AssistFixture g(u"se");
    g.ctrl.KeywordComplete(false);
    ASSERT_TRUE(g.ctrl.IsAssistShown());
    // "(" is a break character. It accepts the chosen row and is then written after it, giving
    // "SELECT(".
    g.Type(u"(");
    EXPECT_FALSE(g.ctrl.IsAssistShown());
    EXPECT_EQ(g.Line(), u"SELECT(");
}

// The rows are SELECT, SELF and set. Two moves down choose row 2, "set".
TEST(CodeAssistPopup, DoubleClickAcceptsTheRow) {
    AssistFixture f(u"se");
    f.ctrl.KeywordComplete(false);
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    f.ctrl.ListLineDown(false);
    f.ctrl.ListLineDown(false);
    EXPECT_EQ(f.CurrentText(), u"set");
    HWND popup = f.ctrl.AssistWnd().m_hWnd;
    // The click lands in the middle of row 2. With a row height of 16, for example, y = 32 + 8 =
    // 40.
    const int y = f.ctrl.AssistWnd().GetRowHeight() * 2 + f.ctrl.AssistWnd().GetRowHeight() / 2;
    ::SendMessageW(popup, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, y));
    // Pumping gives any messages the double-click posted a chance to run before the result is
    // checked.
    wtest::Pump(300);
    EXPECT_FALSE(f.ctrl.IsAssistShown());
    EXPECT_EQ(f.Line(), u"set");
}

// A separate child of the host gives the focus somewhere else to go. Each case starts from "x se"
// with the caret after "se", whose first character is at column 2.
TEST(CodeAssistPopup, EveryClosingEventHidesTheList) {
    HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 500, 0, 10, 10, wtest::SharedHost(),
                                   nullptr, nullptr, nullptr);
    struct Case {
        const char* what;
        void (*close)(AssistFixture&, HWND other);
    } cases[] = {
        {"Esc", [](AssistFixture& f, HWND) { f.ctrl.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"Esc before its command", [](AssistFixture& f, HWND) {
             // The Escape key goes through PreTranslateMessage as it would before reaching
             // accelerators. The control is expected to report it as handled there.
             MSG m{f.ctrl, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
             EXPECT_TRUE(f.ctrl.PreTranslateMessage(&m));
         }},
        {"caret left of the word", [](AssistFixture& f, HWND) {
             // Starting from column 3, three moves take the caret to column 0, past the word's
             // first character at column 2.
             for (int i = 0; i < 3; ++i) f.ctrl.Model().MoveCharOrCollapse(-1, false);
         }},
        {"click in the editor", [](AssistFixture& f, HWND) { f.ctrl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, 0); }},
        {"focus to another window", [](AssistFixture&, HWND o) { ::SetFocus(o); }},
        {"another application", [](AssistFixture& f, HWND) {
             ::SendMessageW(f.ctrl.AssistWnd().m_hWnd, WM_ACTIVATEAPP, FALSE, 0);
             // Pumping lets the popup act on the application switch before the check.
             wtest::Pump(100);
         }},
    };
    for (const Case& c : cases) {
        AssistFixture f(u"x se");
        f.ctrl.KeywordComplete(false);
        ASSERT_TRUE(f.ctrl.IsAssistShown()) << c.what;
        // One step left puts the caret at column 3, which is still inside "se" (columns 2 and 3).
        f.ctrl.Model().MoveCharOrCollapse(-1, false);  // still inside the word: stays open
        EXPECT_TRUE(f.ctrl.IsAssistShown()) << c.what;
        c.close(f, other);
        EXPECT_FALSE(f.ctrl.IsAssistShown()) << c.what;
        EXPECT_FALSE(f.PopupVisible()) << c.what;
        // None of the closing events inserts anything: the line is unchanged.
        EXPECT_EQ(f.Line(), u"x se") << c.what;
    }
    ::DestroyWindow(other);
}

// Destroying the editor while its list is shown destroys the popup window in the same call.
TEST(CodeAssistPopup, ClosingTheEditorWithTheListOpenDestroysTheList) {
    HWND popup;
    {
        AssistFixture f(u"se");
        f.ctrl.KeywordComplete(false);
        ASSERT_TRUE(f.ctrl.IsAssistShown());
        popup = f.ctrl.AssistWnd().m_hWnd;
        f.ctrl.DestroyWindow();
        EXPECT_FALSE(::IsWindow(popup));
        wtest::Pump(150);  // the focus timer must not fire on a dead window
    }
    // The popup is pumped again after the fixture has been destroyed, to confirm the window is
    // still gone.
    wtest::Pump(150);
    EXPECT_FALSE(::IsWindow(popup));
}

// With the list switched off, the command opens no popup. It must change the word in the line
// directly, so the line no longer reads "se".
TEST(CodeAssistPopup, WithTheListSwitchedOffTheCommandCyclesInPlace) {
    AssistFixture f(u"se");
    f.ctrl.SetUseKeywordWindow(false);
    f.ctrl.KeywordComplete(false);
    EXPECT_FALSE(f.ctrl.IsAssistShown());
    EXPECT_NE(f.Line(), u"se");
}

}  // namespace

namespace {

// The main window while the list is shown: its frame, its other children,
// a move or losing the activation close the list; a hook of it never
// outlives the list or the editor.
TEST(CodeAssistPopup, TheMainWindowClosesTheListAndIsLeftAsItWas) {
    // The frame's own window procedure is saved first. While the list is shown the frame is
    // hooked, and every path that closes the list has to put this procedure back.
    HWND frame = wtest::SharedHost();
    const LONG_PTR ownProc = ::GetWindowLongPtrW(frame, GWLP_WNDPROC);
    HWND elsewhere = ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 500, 0, 10, 10, frame, nullptr,
                                       nullptr, nullptr);
    // Each case sends the frame one message and states whether it closes the list.
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wParam;
        bool closes;
    } cases[] = {
        {"click on the frame", WM_NCLBUTTONDOWN, HTNOWHERE, true},
        {"click on the frame's area beside the bars", WM_LBUTTONDOWN, MK_LBUTTON, true},
        {"click on another child", WM_PARENTNOTIFY, WM_LBUTTONDOWN, true},
        {"a child made", WM_PARENTNOTIFY, WM_CREATE, false},
        {"moved", WM_MOVE, 0, true},
        {"another window activated", WM_ACTIVATE, WA_INACTIVE, true},
        {"the list activated", WM_ACTIVATE, WA_INACTIVE, false},
        {"frame drawn inactive", WM_NCACTIVATE, FALSE, false},
    };
    for (const Case& c : cases) {
        AssistFixture f(u"x se");
        f.ctrl.KeywordComplete(false);
        ASSERT_TRUE(f.ctrl.IsAssistShown()) << c.what;
        EXPECT_EQ(f.ctrl.HookedFrame(), frame) << c.what;
        LPARAM lParam = 0;
        // For WM_ACTIVATE, lParam names the window being activated. Activating "elsewhere" closes
        // the list; activating the popup itself keeps it open.
        if (c.msg == WM_ACTIVATE) lParam = LPARAM(c.closes ? elsewhere : f.ctrl.AssistWnd().m_hWnd);
        if (c.msg == WM_PARENTNOTIFY) lParam = LPARAM(elsewhere);
        // SendMessageW delivers the message synchronously through the frame's current procedure,
        // which is the hook while the list is shown.
        const LRESULT r = ::SendMessageW(frame, c.msg, c.wParam, lParam);
        // WM_NCACTIVATE with FALSE must return TRUE and leave the list open, so the frame keeps
        // its active look while the popup is up.
        if (c.msg == WM_NCACTIVATE) {
            EXPECT_EQ(r, TRUE) << "the frame keeps its active look";
        }
        EXPECT_EQ(f.ctrl.IsAssistShown(), !c.closes) << c.what;
        EXPECT_EQ(f.PopupVisible(), !c.closes) << c.what;
        // When a message closes the list, the frame's procedure is already restored by the time
        // SendMessageW returns.
        if (c.closes) {
            EXPECT_EQ(::GetWindowLongPtrW(frame, GWLP_WNDPROC), ownProc) << c.what;
        }
        // Hiding the list by hand covers the cases that left it open, and must unhook the frame.
        f.ctrl.HideAssistWnd();
        EXPECT_EQ(f.ctrl.HookedFrame(), nullptr) << c.what;
        EXPECT_EQ(::GetWindowLongPtrW(frame, GWLP_WNDPROC), ownProc) << c.what;
        // Pumping between cases lets leftover messages settle before the next fixture hooks the
        // frame again.
        wtest::Pump(50);
    }
    ::DestroyWindow(elsewhere);
    ::SendMessageW(frame, WM_NCACTIVATE, TRUE, 0);
}

// This test checks the case where the editor is destroyed while the list is open and the frame is
// still hooked.
TEST(CodeAssistPopup, AFileClosedWithTheListOpenLeavesTheMainWindowUnhooked) {
    HWND frame = wtest::SharedHost();
    const LONG_PTR ownProc = ::GetWindowLongPtrW(frame, GWLP_WNDPROC);
    {
        AssistFixture f(u"se");
        f.ctrl.KeywordComplete(false);
        ASSERT_TRUE(f.ctrl.IsAssistShown());
        // While the list is shown, the frame runs a different window procedure.
        ASSERT_NE(::GetWindowLongPtrW(frame, GWLP_WNDPROC), ownProc);
        f.ctrl.DestroyWindow();
        // DestroyWindow restores the frame's procedure right away, before the control object is
        // freed at the end of this scope.
        EXPECT_EQ(::GetWindowLongPtrW(frame, GWLP_WNDPROC), ownProc);
    }
    // The control's memory is gone: the main window's next activation, click
    // or move must reach nothing of it.
    ::SendMessageW(frame, WM_NCACTIVATE, FALSE, 0);
    ::SendMessageW(frame, WM_ACTIVATE, WA_INACTIVE, 0);
    ::SendMessageW(frame, WM_NCLBUTTONDOWN, HTNOWHERE, 0);
    ::SendMessageW(frame, WM_ACTIVATE, WA_ACTIVE, 0);
    ::SendMessageW(frame, WM_NCACTIVATE, TRUE, 0);
    // After the activation, click and move messages, the frame must still have its own procedure.
    wtest::Pump(100);
    EXPECT_EQ(::GetWindowLongPtrW(frame, GWLP_WNDPROC), ownProc);
}

// The control supplies its own list maker when none has been given.
TEST(CodeAssistPopup, TheDefaultListMakerIsInUseUntilAnotherIsGiven) {
    AssistFixture f(u"");
    CCodeAssistListMaker* own = f.ctrl.ListMaker();
    ASSERT_NE(own, nullptr);
    CCodeAssistData t;
    EXPECT_TRUE(own->MakeList(t, f.data));
    // The default maker writes three rows.
    EXPECT_EQ(t.GetRowCount(), 3);
    CCodeAssistListMaker other;
    f.ctrl.SetListMaker(&other);
    EXPECT_EQ(f.ctrl.ListMaker(), &other);
    // Passing nullptr goes back to the same default maker object as before, not a new one.
    f.ctrl.SetListMaker(nullptr);
    EXPECT_EQ(f.ctrl.ListMaker(), own);
}

}  // namespace

namespace {

// An SQL file with the shipped SQL keywords: written in lower case, matched
// ignoring case, the typed capitals narrowing the list.
TEST(CodeAssistPopup, CompletesInAnSqlFileWithTheShippedKeywords) {
    // The SQL language's own keyword list is used here. The two keywords starting with "wh" come
    // out in lower case, "when" before "where", and "when" is chosen first.
    AssistFixture f(u"SELECT a FROM t WH", etest::Language(u"<sql>"));
    f.ctrl.KeywordComplete(false);
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    CCodeAssistData& shown = *f.ctrl.AssistWnd().List().Shown();
    ASSERT_EQ(shown.GetRowCount(), 2);
    EXPECT_EQ(std::u16string(shown.GetCellText(0, CCodeAssistData::COL_TEXT)), u"when");
    EXPECT_EQ(std::u16string(shown.GetCellText(1, CCodeAssistData::COL_TEXT)), u"where");
    EXPECT_EQ(f.CurrentText(), u"when");

    // The word becomes "WHER", kept in the case it was typed. Only "where" starts with it, so
    // "when" is marked DISABLE.
    f.Type(u"ER");
    EXPECT_EQ(f.ctrl.GetAssistWord(), u"WHER");
    EXPECT_EQ(f.CurrentText(), u"where");
    EXPECT_EQ(f.ctrl.AssistWnd().List().State(), ASSIST_ROW_CHOSEN);
    EXPECT_EQ(std::u16string(shown.GetCellText(0, CCodeAssistData::COL_MARK)), u"DISABLE");
    EXPECT_EQ(std::u16string(shown.GetCellText(1, CCodeAssistData::COL_MARK)), u"");
    // Pending paint messages are pumped before the popup is drawn and captured to a bitmap in the
    // test output folder.
    wtest::Pump(100);
    ::UpdateWindow(f.ctrl.AssistWnd().m_hWnd);
    wtest::WriteBmp(TEST_OUTPUT_DIR "/assist_sql_list.bmp", wtest::CaptureClient(f.ctrl.AssistWnd().m_hWnd));

    // Enter writes the candidate as the table holds it, in lower case, in place of "WH" plus the
    // typed "ER".
    f.Type(u"\r");
    EXPECT_FALSE(f.ctrl.IsAssistShown());
    EXPECT_EQ(f.Line(), u"SELECT a FROM t where");
}

}  // namespace

namespace {

// More candidates than the list shows: however the chosen row was reached,
// it is on screen, as Enter would insert it.
TEST(CodeAssistPopup, TheChosenRowIsAlwaysScrolledIntoView) {
    using F = AssistFixture;
    // Each case opens on "it" with the sixteen item keywords, so row 0 ("item01") is chosen. It
    // then moves the chosen row and states the row it should end on.
    struct Case {
        const char* what;
        void (*reach)(F&);
        int row;
    } cases[] = {
        {"Down past the tenth", [](F& f) { for (int i = 0; i < 12; ++i) f.ctrl.ListLineDown(false); }, 12},
        {"Page Down", [](F& f) { f.ctrl.ListPageDown(); }, 10},
        {"End", [](F& f) { f.ctrl.ListLast(); }, 15},
        {"End, then Home", [](F& f) { f.ctrl.ListLast(); f.ctrl.ListFirst(); }, 0},
        {"completion again backwards from the first row", [](F& f) { f.ctrl.KeywordComplete(true); }, 15},
        {"a typed word whose match lies below the tenth", [](F& f) { f.Type(u"em14"); }, 13},
        {"opened again after scrolling", [](F& f) {
             ::SendMessageW(f.ctrl.AssistWnd().m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
             f.ctrl.HideAssistWnd();
             f.ctrl.KeywordComplete(false);
         }, 0},
    };
    // Rows are numbered from 0. Twelve steps down reach row 12, one page down reaches row 10 (one
    // page is ten rows), End reaches row 15, and "item14" sits at row 13.
    for (const Case& c : cases) {
        F f(u"x it", atest::ManyKeywords());
        f.ctrl.KeywordComplete(false);
        ASSERT_TRUE(f.ctrl.IsAssistShown()) << c.what;
        // The completion command run again with true while row 0 is chosen wraps backwards to row
        // 15. Reopening after scrolling to the bottom chooses row 0 again.
        c.reach(f);
        ASSERT_TRUE(f.ctrl.IsAssistShown()) << c.what;
        EXPECT_EQ(f.CurrentRow(), c.row) << c.what;
        CCodeAssistWnd& popup = f.ctrl.AssistWnd();
        const int first = popup.Layout().firstRow;
        // Sixteen candidates are more than the list shows, so it shows ten rows.
        EXPECT_EQ(popup.GetVisibleRows(), 10) << c.what;
        // The chosen row must lie in the visible range [first, first + 10). For row 15, first must
        // be at least 6.
        EXPECT_LE(first, c.row) << c.what;
        EXPECT_LT(c.row, first + popup.GetVisibleRows()) << c.what;
    }
    // Reverse completion picks the last row at once.
    F f(u"x it", atest::ManyKeywords());
    // On a fresh control, opening in reverse chooses the last row straight away. To show row 15,
    // the first visible row must be at least 6.
    f.ctrl.KeywordComplete(true);
    EXPECT_EQ(f.CurrentRow(), 15);
    EXPECT_GT(f.ctrl.AssistWnd().Layout().firstRow, 5);
}

// A later edit mode extends the control: characters of its own open the
// list by itself, filled by the list maker.
class AutoOpeningCtrl : public CCodeAssistEditCtrl {
public:
    // With auto-open switched on, typing '.' (the only character this override accepts) opens the
    // list with no command.
    AutoOpeningCtrl() { m_autoOpen = true; }
    bool IsAutoOpenChar(UINT ch) override { return ch == '.'; }
};

class ManyRowsMaker : public CCodeAssistListMaker {
public:
    bool MakeList(CCodeAssistData& table, const CEditData&) override {
        table.InitColumns(false);
        // The characters 'a' to 'p' give sixteen rows, "aaa" to "ppp", more than the list shows at
        // once.
        for (char16_t c = u'a'; c <= u'p'; ++c) table.AddCandidate(std::u16string(3, c), u"");
        return true;
    }
};

TEST(CodeAssistPopup, ASubclassCharacterOpensTheListByItself) {
    // '-' is not an auto-open character, so typing it opens nothing.
    atest::BasicAssistFixture<AutoOpeningCtrl> f(u"x");
    f.Type(u"-");
    EXPECT_FALSE(f.ctrl.IsAssistShown());
    f.Type(u".");
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    EXPECT_TRUE(f.PopupVisible());
    EXPECT_EQ(f.ctrl.HowOpened(), CCodeAssistEditCtrl::OPENED_AUTOMATICALLY);
    // Opened by '.', the list holds the default maker's three rows. With no word typed yet, no row
    // is chosen (current row -1).
    EXPECT_EQ(f.ctrl.AssistWnd().List().RowCount(), 3);  // the default maker's rows
    EXPECT_EQ(f.ctrl.AssistWnd().List().State(), ASSIST_NO_ROW);
    EXPECT_EQ(f.CurrentRow(), -1);
    // "b" becomes the word, and BBB is the row that starts with it ignoring case.
    f.Type(u"b");
    EXPECT_EQ(f.ctrl.GetAssistWord(), u"b");
    EXPECT_EQ(f.CurrentText(), u"BBB");
    f.Type(u"\r");
    EXPECT_FALSE(f.ctrl.IsAssistShown());
    // Enter writes BBB after the '.', giving "x-.BBB".
    EXPECT_EQ(f.Line(), u"x-.BBB");

    // Opened again with no row chosen, a list scrolled before shows its top.
    ManyRowsMaker many;
    // The sixteen-row maker is used from the next opening on.
    f.ctrl.SetListMaker(&many);
    f.Type(u".");
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    ::SendMessageW(f.ctrl.AssistWnd().m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_GT(f.ctrl.AssistWnd().Layout().firstRow, 0);
    f.ctrl.HideAssistWnd();
    f.Type(u".");
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    EXPECT_EQ(f.CurrentRow(), -1);
    EXPECT_EQ(f.ctrl.AssistWnd().Layout().firstRow, 0);
}

// Its switches go into the list on opening, and it sees the keyword table's
// candidates before the list does.
class ExtendingCtrl : public CCodeAssistEditCtrl {
public:
    // The control's filter-mode and dimming switches are set here and are copied into the list
    // when it opens.
    ExtendingCtrl() {
        m_filterMode = true;
        m_dim = 1;
    }
    // This override receives the keyword table made for the word and the word itself. It records
    // the word and appends one more candidate, "sequence".
    void OnKeywordListMade(CCodeAssistData& table, std::u16string_view word) override {
        madeFor = word;
        table.AddCandidate(u"sequence", u"");
    }
    std::u16string madeFor;
};

// "se" gives SELECT, SELF and set from the keyword table, plus the added "sequence": four rows.
TEST(CodeAssistPopup, ASubclassSwitchesAndCandidatesReachTheList) {
    atest::BasicAssistFixture<ExtendingCtrl> f(u"se");
    f.ctrl.KeywordComplete(false);
    EXPECT_EQ(f.ctrl.madeFor, u"se");
    ASSERT_TRUE(f.ctrl.IsAssistShown());
    EXPECT_EQ(f.ctrl.HowOpened(), CCodeAssistEditCtrl::OPENED_BY_COMMAND);
    CCodeAssistList& list = f.ctrl.AssistWnd().List();
    EXPECT_TRUE(list.FilterMode());
    // In filter mode the list shows its own table, separate from the source table, and that table
    // carries the control's dimming value.
    ASSERT_NE(list.Shown(), list.Source());
    EXPECT_EQ(list.Shown()->m_dim, 1);
    EXPECT_EQ(list.RowCount(), 4);
    // The word becomes "seq". Filter mode drops every row that does not start with it, leaving
    // only "sequence".
    f.Type(u"q");  // filter mode: only the added candidate is left
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_EQ(f.CurrentText(), u"sequence");
}

// The editor's character spacing widens the list as it widens the text.
TEST(CodeAssistPopup, TheListIsMeasuredWithTheEditorsCharacterSpacing) {
    // Index 0 holds the measurements with no extra spacing and index 1 those with 5 pixels per
    // character.
    int column[2], window[2];
    for (int spacing : {0, 5}) {
        AssistFixture f(u"se");
        // The spacing is set before the list opens, so the list's table copies it, as the
        // following check shows.
        f.ctrl.Disp().Widths().SetCharSpacing(spacing);
        f.ctrl.KeywordComplete(false);
        ASSERT_TRUE(f.ctrl.IsAssistShown());
        CCodeAssistData& shown = *f.ctrl.AssistWnd().List().Shown();
        EXPECT_EQ(shown.Disp().widths.CharSpacing(), spacing);
        column[spacing > 0] = shown.GetColWidth(CCodeAssistData::COL_TEXT);
        RECT r;
        ::GetWindowRect(f.ctrl.AssistWnd().m_hWnd, &r);
        window[spacing > 0] = r.right - r.left;
    }
    // SELECT has six characters, so 5 extra pixels each widen the text column by 30. The window
    // grows by at least that much.
    EXPECT_EQ(column[1] - column[0], 5 * 6);  // SELECT, the widest
    EXPECT_GE(window[1] - window[0], 5 * 6);
}

}  // namespace

namespace {

// The list holds whole rows, with no strip below the last one, and its
// columns reach its right edge or its scroll bar: with few and with more
// candidates than it shows, and opened above the line.
TEST(CodeAssistPopup, TheListHoldsWholeRowsAndItsColumnsReachTheScrollBar) {
    // "x se" gives three rows, all shown. "x it" gives sixteen rows, of which ten are shown.
    struct Case {
        const char* what;
        const char16_t* text;
        const CStrToken& language;
        int rows;
    } cases[] = {
        {"few", u"x se", atest::SmallKeywords(), 3},
        {"more than it shows", u"x it", atest::ManyKeywords(), 10},
    };
    for (const Case& c : cases) {
        atest::AssistFixture f(c.text, c.language);
        f.ctrl.KeywordComplete(false);
        ASSERT_TRUE(f.ctrl.IsAssistShown()) << c.what;
        CCodeAssistWnd& popup = f.ctrl.AssistWnd();
        RECT client;
        ::GetClientRect(popup.m_hWnd, &client);
        // The client height is an exact multiple of the row height, for example 3 × 16 = 48, so no
        // partial row or strip is left below the last row.
        EXPECT_EQ(client.bottom, c.rows * popup.GetRowHeight()) << c.what;
        EXPECT_EQ(popup.GetVisibleRows(), c.rows) << c.what;
        CCodeAssistData& shown = *popup.List().Shown();
        // The last column with a width above 0 is found, and its first cell must end at the
        // client's right edge.
        int last = -1;
        for (int col = 0; col < shown.GetColCount(); ++col)
            if (shown.GetColWidth(col) > 0) last = col;
        ASSERT_GE(last, 0) << c.what;
        EXPECT_EQ(popup.GetCellRect(0, last).right, client.right) << c.what;
        wtest::Pump(100);
        ::UpdateWindow(popup.m_hWnd);
        // The bitmap's file name carries the row count, so the two cases write separate files.
        wtest::WriteBmp((std::string(TEST_OUTPUT_DIR) + "/assist_list_" + std::to_string(c.rows) + ".bmp").c_str(),
                        wtest::CaptureWindow(popup.m_hWnd));
    }
}

}  // namespace
