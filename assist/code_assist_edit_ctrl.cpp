/*
 * Keeps the completion list's popup and its table for the editor control and drives both from the
 * control's commands and messages. The popup is created with the control and fed the table once;
 * KeywordComplete fills the table from the language's keywords for the word before the caret, and
 * ShowAssistWnd either inserts a single candidate at once or colours, places and shows the popup
 * and hooks the main window. m_word follows the word while m_shown is set, and every list move or
 * accept first checks m_shown. Accepting copies m_word before HideAssistWnd, which closes it, and
 * puts it back for AcceptRow.
 */
#include "assist/code_assist_edit_ctrl.h"

#include "editctrl/core/edit_colors.h"
#include "editctrl/edit_disp_gdi.h"
#include "editctrl/syntax/strtoken.h"

CCodeAssistEditCtrl::CCodeAssistEditCtrl() = default;

CCodeAssistEditCtrl::~CCodeAssistEditCtrl() {
    // The popup names this control as its owner: it goes first.
    if (m_assist.IsWindow()) m_assist.DestroyWindow();
}

// The table's columns are set before the list gets it; a popup that cannot be created fails the
// control's creation with -1.
int CCodeAssistEditCtrl::OnCreate(CREATESTRUCTW* cs) {
    if (CEditCtrl::OnCreate(cs) == -1) return -1;
    m_source.InitColumns(false);
    m_assist.List().SetSourceData(&m_source);
    if (!m_assist.CreatePopup(m_hWnd)) return -1;
    return 0;
}

void CCodeAssistEditCtrl::OnDestroy() {
    // A file closed with the list open leaves nothing naming this control.
    HideAssistWnd();
    // Removed again even when the list was hidden: Remove does nothing when no frame is hooked.
    m_frameHook.Remove();
    if (m_assist.IsWindow()) m_assist.DestroyWindow();
    CEditCtrl::OnDestroy();
}

void CCodeAssistEditCtrl::SetFont(HFONT font) {
    m_assist.SetFont(font);
    CEditCtrl::SetFont(font);
}

// -1 for no text or a line out of range; callers either clamp it to 0 or pass it to FollowCaret,
// which reads -1 as a line that is gone.
int CCodeAssistEditCtrl::LineLength(int line) const {
    const CEditData* data = GetEditData();
    if (!data || line < 0 || line >= data->GetLineCount()) return -1;
    return data->GetLineLength(line);
}

void CCodeAssistEditCtrl::KeywordComplete(bool reverse) {
    CEditData* data = GetEditData();
    if (!data) return;
    // With a selection the command only clears it and resets completion.
    if (Model().HasSelection()) {
        Model().ClearSelection(true);
        Model().ResetCompletion();
        return;
    }
    if (Model().IsReadOnly()) return;
    if (!m_useKeywordWindow) {
        Model().CompleteKeyword(reverse);
        return;
    }
    CCodeAssistList& list = m_assist.List();
    // With the list open, the command only steps to the next or previous match.
    if (m_shown) {
        if (reverse)
            list.SelectPrevMatch(true, u"");
        else
            list.SelectNextMatch(true, u"");
        return;
    }
    const EditPos caret = data->GetCaretPos();
    // A caret at column 0 has no word before it.
    if (caret.column == 0) return;
    const EditPos start = Model().WordEdge(-1);
    // No word when its edge is on another line or not before the caret.
    if (start.line != caret.line || start.column >= caret.column) return;
    // For example, a caret at column 6 with the edge at column 2 takes the 4 characters in columns
    // 2 to 5.
    const std::u16string word(data->GetLineText(caret.line) + start.column, std::size_t(caret.column - start.column));
    const CStrToken* lang = LanguageOf(data->GetSyntaxRules());
    // A word whose last character is one of the language's break characters gets no candidates.
    if (!lang || lang->IsBreakChar(word.back())) return;
    m_source.FillFromKeywords(*lang, word);
    OnKeywordListMade(m_source, word);
    // No candidates: nothing opens.
    if (m_source.GetRowCount() == 0) return;
    // The word runs from its edge: an accepted candidate replaces all of it.
    m_word.Open(caret.line, start.column, caret.column, LineLength(caret.line));
    ShowAssistWnd(OPENED_BY_COMMAND);
    // A single candidate was inserted without showing the list, so m_shown is still false here.
    if (!m_shown) return;
    list.SetChosen(true);
    // Marked chosen, so the next Tab or Enter accepts at once; backward starts from the last row.
    list.SetCurrentRow(reverse ? list.RowCount() - 1 : 0);
}

void CCodeAssistEditCtrl::ShowAssistWnd(OpenedBy how) {
    CCodeAssistList& list = m_assist.List();
    // The list gets the table before AcceptRow, which reads the row from the list's shown table.
    if (how == OPENED_BY_COMMAND && m_source.GetRowCount() == 1) {
        list.SetFilterMode(false);
        list.SetSourceData(&m_source);
        AcceptRow(0);
        // No list follows, so the word is closed here.
        m_word.Close();
        return;
    }
    // The colours are taken from the editor each time the list opens.
    m_source.m_keywordColor = Disp().GetColor(KEYWORD_COLOR);
    m_source.m_keyword2Color = Disp().GetColor(KEYWORD2_COLOR);
    m_source.m_plainColor = Disp().GetColor(TEXT_COLOR);
    m_source.m_dimBackground = Disp().GetColor(BG_COLOR);
    m_source.m_dim = m_dim;
    // The list measures its candidates as the editor spaces its characters.
    m_source.Disp().widths.SetCharSpacing(Disp().Widths().CharSpacing());
    list.SetFilterMode(m_filterMode);
    list.SetSourceData(&m_source);
    list.ClearCurrentRow();
    // No current row and not chosen: in ProcessKey the first accept key only picks a row, and the
    // second accepts it.
    list.SetChosen(false);

    const RowPos rp = LinePosToRowPos(m_word.Start(), m_word.Line());
    POINT p = PointFromRowPos(rp.xColumn, rp.row);
    ::ClientToScreen(m_hWnd, &p);
    CodeAssistPlacement at;
    // Under the word's first character, 5 pixels to the left and one row down; lineHeight lets
    // PlaceCodeAssistList move the list above the line.
    at.x = p.x - 5;
    at.y = p.y + GetRowHeight();
    at.lineHeight = GetRowHeight();
    m_assist.SetPlacement(at);
    // Called after the table is set, since Reposition sizes the popup from the shown table.
    m_assist.Reposition();
    ::ShowWindow(m_assist.m_hWnd, SW_SHOWNA);
    // Hooking the top window lets its activation, moves and clicks close the list.
    m_frameHook.Install(::GetAncestor(m_hWnd, GA_ROOT));
    m_shown = true;
    m_openedBy = how;
}

void CCodeAssistEditCtrl::OpenAutomatically() {
    const CEditData* data = GetEditData();
    if (m_shown || !data || !m_listMaker->MakeList(m_source, *data)) return;
    const EditPos caret = data->GetCaretPos();
    // The word starts empty at the caret and grows as the user types.
    m_word.Open(caret.line, caret.column, caret.column, LineLength(caret.line));
    ShowAssistWnd(OPENED_AUTOMATICALLY);
}

void CCodeAssistEditCtrl::OpenIfAutoOpenChar(UINT ch) {
    if (!m_shown && m_autoOpen && CallIsAutoOpenChar(ch)) OpenAutomatically();
}

// Hides the popup rather than destroying it, so the next opening reuses it.
void CCodeAssistEditCtrl::HideAssistWnd() {
    if (!m_shown) return;
    m_shown = false;
    m_word.Close();
    m_frameHook.Remove();
    if (m_assist.IsWindow()) ::ShowWindow(m_assist.m_hWnd, SW_HIDE);
}

std::u16string CCodeAssistEditCtrl::GetAssistWord() const {
    const CEditData* data = GetEditData();
    const int length = LineLength(m_word.Line());
    if (!m_shown || length < 0) return {};
    // Copied into a string, since the view points into the line's text.
    return std::u16string(m_word.Text({data->GetLineText(m_word.Line()), std::size_t(length)}));
}

// If the line has shrunk, the range is cut to its length: a word in columns 2 to 6 of a line now 4
// long selects 2 to 4. An empty range selects nothing before the insert.
bool CCodeAssistEditCtrl::AcceptRow(int row) {
    CCodeAssistData* table = m_assist.List().Shown();
    if (!table || row < 0 || row >= table->GetRowCount()) return false;
    int start, end;
    m_word.ReplaceRange(std::max(LineLength(m_word.Line()), 0), &start, &end);
    if (start < end) Model().SelectRange({start, m_word.Line()}, {end, m_word.Line()}, false);
    InsertCandidate(table->GetCellText(row, CCodeAssistData::COL_TEXT),
                    table->GetCellText(row, CCodeAssistData::COL_KIND),
                    table->GetCellText(row, CCodeAssistData::COL_EXTRA));
    return true;
}

void CCodeAssistEditCtrl::InsertCandidate(const char16_t* text, const char16_t*, const char16_t*) {
    // kind and extra go unused here and are left to overriding classes.
    Model().ReplaceSelection(text, false);
}

bool CCodeAssistEditCtrl::IsAssistChar(UINT ch) {
    // Tab, LF and CR always count; the language's break characters count only when there is text
    // and a language.
    if (ch == '\t' || ch == '\n' || ch == '\r') return true;
    const CEditData* data = GetEditData();
    const CStrToken* lang = data ? LanguageOf(data->GetSyntaxRules()) : nullptr;
    return lang && lang->IsBreakChar(char32_t(ch));
}

bool CCodeAssistEditCtrl::ProcessKey(UINT ch) {
    if (!m_shown) return false;
    CCodeAssistList& list = m_assist.List();
    const bool acceptKey = ch == '\t' || ch == '\n' || ch == '\r';
    // A row that is not chosen passes other keys back to be typed.
    if (list.State() != ASSIST_ROW_CHOSEN) {
        if (!acceptKey) return false;
        // The first accept key picks the first match when no row is current and uses up the key.
        if (list.CurrentRow() < 0) list.SelectNextMatch(false, u"");
        list.SetChosen(true);
        return true;
    }
    const int row = list.CurrentRow();
    if (row < 0) {
        // Chosen but with no row: the list closes and the key is typed normally.
        HideAssistWnd();
        return false;
    }
    // Keep the word's range: hiding closes it.
    const CCodeAssistWord word = m_word;
    HideAssistWnd();
    m_word = word;
    AcceptRow(row);
    m_word.Close();
    // A break character that accepted a candidate is still typed after it and may open the list
    // again.
    if (!acceptKey) {
        CEditCtrl::OnChar(ch);
        OpenIfAutoOpenChar(ch);
    }
    return true;
}

BOOL CCodeAssistEditCtrl::PreTranslateMessage(MSG* msg) {
    if (m_shown && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
        HideAssistWnd();
        return TRUE;
    }
    return CEditCtrl::PreTranslateMessage(msg);
}

void CCodeAssistEditCtrl::OnCaretMoved() {
    if (!m_shown) return;
    const EditPos caret = GetEditData()->GetCaretPos();
    // The word's line length is passed so that edits on the line move the word's end before the
    // caret is tested.
    if (!m_word.FollowCaret(caret.line, caret.column, LineLength(m_word.Line()))) HideAssistWnd();
}

void CCodeAssistEditCtrl::ChooseFirstRow() {
    CCodeAssistList& list = m_assist.List();
    // Marks the list chosen without moving its row, so that an accept key after a page move or
    // jump acts at once.
    if (list.State() != ASSIST_ROW_CHOSEN) list.SetChosen(true);
}

bool CCodeAssistEditCtrl::ListLineUp(bool byWord) {
    if (!m_shown) return false;
    m_assist.List().SelectPrevMatch(false, byWord ? GetAssistWord() : std::u16string());
    return true;
}

bool CCodeAssistEditCtrl::ListLineDown(bool byWord) {
    if (!m_shown) return false;
    m_assist.List().SelectNextMatch(false, byWord ? GetAssistWord() : std::u16string());
    return true;
}

bool CCodeAssistEditCtrl::ListPageUp() {
    if (!m_shown) return false;
    ChooseFirstRow();
    CCodeAssistList& list = m_assist.List();
    // With no current row (-1), this lands on row 0.
    list.SetCurrentRow(std::max(list.CurrentRow() - m_assist.GetVertPageSize(), 0));
    return true;
}

bool CCodeAssistEditCtrl::ListPageDown() {
    if (!m_shown) return false;
    ChooseFirstRow();
    CCodeAssistList& list = m_assist.List();
    // No current row counts as 0: from row 3 with a page of 10 and 8 rows, the row becomes min(13,
    // 7) = 7.
    list.SetCurrentRow(std::min(std::max(list.CurrentRow(), 0) + m_assist.GetVertPageSize(), list.RowCount() - 1));
    return true;
}

bool CCodeAssistEditCtrl::ListFirst() {
    if (!m_shown) return false;
    ChooseFirstRow();
    m_assist.List().SetCurrentRow(0);
    return true;
}

bool CCodeAssistEditCtrl::ListLast() {
    if (!m_shown) return false;
    ChooseFirstRow();
    m_assist.List().SetCurrentRow(m_assist.List().RowCount() - 1);
    return true;
}

LRESULT CCodeAssistEditCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CHAR: {
        const UINT ch = UINT(wParam);
        // With the list hidden and automatic opening off, the base handles the character
        // untouched.
        if (!m_shown && !m_autoOpen) break;
        if (m_shown && IsAssistChar(ch)) {
            const std::u16string w = GetAssistWord() + char16_t(ch);
            int best;
            // If the word plus ch still matches a candidate by prefix, ch is typed as part of the
            // word; otherwise ProcessKey may accept the row with it.
            if (m_assist.List().MatchPrefix(w, &best, true))
                m_assist.List().MatchPrefix(w, &best, false);
            else if (ProcessKey(ch))
                return 0;
        }
        OnChar(ch);
        // The open list filters by the word with the new character in it.
        if (m_shown)
            m_assist.List().FilterByPrefix(GetAssistWord());
        else
            OpenIfAutoOpenChar(ch);
        return 0;
    }
    case WM_KEYDOWN:
        if (m_shown && wParam == VK_ESCAPE) HideAssistWnd();
        break;
    case WM_IME_CHAR: {
        // The base inserts the IME character first, so the filter sees the word with it.
        const LRESULT r = CEditCtrl::WindowProc(msg, wParam, lParam);
        if (m_shown) m_assist.List().FilterByPrefix(GetAssistWord());
        return r;
    }
    // Posted by the popup on a double-click; only a chosen row with a current row is accepted.
    case WM_CODEASSIST_ACCEPT: {
        const int row = m_assist.List().CurrentRow();
        const bool chosen = m_assist.List().State() == ASSIST_ROW_CHOSEN;
        const CCodeAssistWord word = m_word;
        HideAssistWnd();
        m_word = word;
        if (chosen && row >= 0) AcceptRow(row);
        m_word.Close();
        return 0;
    }
    case WM_CODEASSIST_CLOSE: {
        // wParam is the popup's WM_ACTIVATEAPP flag; zero means another application became active.
        const bool wasShown = m_shown;
        HideAssistWnd();
        // Another application took over: the main window, kept looking
        // active for the list, now looks inactive.
        if (!wParam && wasShown) ::PostMessageW(::GetAncestor(m_hWnd, GA_ROOT), WM_NCACTIVATE, FALSE, 0);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The list closes before the base handles the click in the editor.
        HideAssistWnd();
        break;
    case WM_KILLFOCUS: {
        const HWND gained = reinterpret_cast<HWND>(wParam);
        // Focus moving to this control, its popup or its parent keeps the list open; a null target
        // does not close it here.
        if (gained && gained != m_hWnd && gained != m_assist.m_hWnd && gained != ::GetParent(m_hWnd)) HideAssistWnd();
        break;
    }
    default:
        break;
    }
    return CEditCtrl::WindowProc(msg, wParam, lParam);
}
