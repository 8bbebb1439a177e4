// The editing window's side of find, replace, filter, the TAB over lines and
// the search-hit highlight: the pattern compiled, failures told, Esc and the
// wait pointer. Where a find goes on and what the edits do to the selection
// are the model's; the searches themselves run in the text.
#include <algorithm>
#include <utility>

#include "editctrl/edit_ctrl.h"
#include "editctrl/wait_cursor.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "textengine/buffer_search.h"
#include "textengine/platform_hooks.h"

namespace {

// Connects the window's find, replace, filter and line-shift commands to the model and the text
// engine. Find and single replace compile into the window's regex cache. The highlighter reads
// that same cache, so a pattern that compiles also redraws the hits. Bulk edits compile a private
// regex and free it afterwards. Each search or edit runs under a wait cursor with an
// EscapeStopsSearch guard alive only for its duration. Every entry returns 0 on success and 1
// otherwise. A bad pattern or an engine give-up is told in a message box.
constexpr wchar_t kBadPattern[] = L"不正な正規表現です";
constexpr wchar_t kGaveUp[] = L"正規表現の照合が複雑すぎるため、検索を中断しました";
constexpr wchar_t kMessageCaption[] = L"メッセージ";

// Called before each Esc poll when non-null; it is set through SetSearchKeyCheckHook.
SearchKeyCheckHook g_beforeKeyCheck = nullptr;

// While a search runs, Esc pressed stops it.
class EscapeStopsSearch {
public:
    EscapeStopsSearch() {
        // The state at construction is the baseline, so an Esc already held when the search starts
        // is not taken as a press on the first poll.
        s_escWasDown = (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
        // The program's other hooks stay in place beside the stop.
        m_old = te_set_platform(TextEnginePlatform{});
        TextEnginePlatform hooks = m_old;
        hooks.search_should_stop = &EscPressed;
        te_set_platform(hooks);
    }
    // Restores the hooks captured at construction, so guards in nested scopes unwind in reverse
    // order. Copying is deleted because two destructors would restore twice.
    ~EscapeStopsSearch() { te_set_platform(m_old); }
    EscapeStopsSearch(const EscapeStopsSearch&) = delete;
    EscapeStopsSearch& operator=(const EscapeStopsSearch&) = delete;

private:
    // A press of Esc, not its state: a key held (or reported held) since
    // before the search does not stop it. Asking for the queue's state first
    // takes in the input that arrived meanwhile.
    static bool EscPressed() {
        if (g_beforeKeyCheck) g_beforeKeyCheck();
        ::GetQueueStatus(QS_KEY);
        const bool down = (::GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
        // Example: Esc is held at the start, so s_escWasDown is true. Polls while it stays down
        // return false. After a release clears the flag, the next down poll returns true.
        const bool pressed = down && !s_escWasDown;
        s_escWasDown = down;
        return pressed;
    }
    // This is static and shared by every guard, and each constructor overwrites it.
    static inline bool s_escWasDown = false;
    TextEnginePlatform m_old;
};

// The highlighted pattern found in a line through the window's search cache.
class CacheHighlight : public CHighlightMatcher {
public:
    explicit CacheHighlight(const CRegexCache& cache) : m_cache(cache) {}
    // The cache's regex is fetched on every call, so recompiling the cache changes what is marked
    // without rebuilding the matcher. When highlightOn is off or nothing is compiled, nothing is
    // marked.
    bool Find(const CEditData& data, int line, int from, int* start, int* end) override {
        CompiledRegex* re = m_cache.Get();
        if (!m_cache.highlightOn || !re) return false;
        int length = 0;
        const int column = SearchRegex(data, line, from, 1, &length, re);
        if (column < 0) return false;  // none, or the engine gave up: nothing marked
        *start = column;
        *end = column + length;
        return true;
    }

private:
    // This is a reference, so the cache must outlive this matcher.
    const CRegexCache& m_cache;
};

}  // namespace

// The previous hook is returned so a caller can put it back.
SearchKeyCheckHook SetSearchKeyCheckHook(SearchKeyCheckHook hook) { return std::exchange(g_beforeKeyCheck, hook); }

// SearchWithWrap calls this to ask before wrapping. A null result, when the style lacks
// ECS_SEARCH_LOOP_MSG, wraps without asking. Only the HWND is captured, not this.
WrapQuestion CEditCtrl::WrapQuestionOfWindow() const {
    if (!(m_style & ECS_SEARCH_LOOP_MSG)) return nullptr;  // goes round silently
    const HWND owner = m_hWnd;
    return [owner](int direction) {
        const wchar_t* question = direction == 1 ? L"ファイルの終わりまで検索しました。\nファイルの先頭から検索しますか？"
                                                 : L"ファイルの先頭まで検索しました。\nファイルの終わりから検索しますか？";
        return ShowMessageBox(owner, question, L"Message", MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
    };
}

void CEditCtrl::ReportSearchFailure() { ShowMessageBox(m_hWnd, kGaveUp, kMessageCaption, MB_ICONINFORMATION); }

// A null pattern compiles as empty. The matcher is made once and reused, because it reads the
// cache, which this call just recompiled.
void CEditCtrl::SetSearchHighlight(const wchar_t* pattern, BOOL matchCase, BOOL matchWidth, BOOL useRegex) {
    m_searchCache.highlightOn = true;
    m_searchCache.Compile(AsU16(pattern ? pattern : L""), matchCase, matchWidth, useRegex);
    if (!m_searchHits) m_searchHits = std::make_unique<CacheHighlight>(m_searchCache);
    SetHighlight(m_searchHits.get());
    RedrawAll();
}

void CEditCtrl::ClearSearchHighlight() {
    // Already off: this skips a needless full redraw.
    if (!m_searchCache.highlightOn) return;
    m_searchCache.highlightOn = false;
    SetHighlight(nullptr);
    RedrawAll();
}

// This maps SearchWithWrap's length. kSearchFailed shows the give-up message. kSearchNotFound
// shows a message only with the loop-message style. Other negatives are silent. A length of zero
// or more selects the match and returns 0.
int CEditCtrl::ShowFindResult(int length, EditPos at) {
    if (length == kSearchFailed) {
        ReportSearchFailure();
        return 1;
    }
    if (length == kSearchNotFound) {
        if (m_style & ECS_SEARCH_LOOP_MSG) ShowMessageBox(m_hWnd, L"見つかりません", L"検索", MB_ICONINFORMATION);
        return 1;
    }
    if (length < 0) return 1;  // the user would not wrap around
    m_model.SelectMatch(at, length);
    return 0;
}

int CEditCtrl::FindString(const wchar_t* pattern, int direction, BOOL matchCase, BOOL matchWidth, BOOL useRegex,
                          int* wrapped) {
    // The out-parameter may be null; a local takes the write instead.
    int wrappedLocal = 0;
    if (!wrapped) wrapped = &wrappedLocal;
    *wrapped = 0;
    if (!m_data) return 1;
    // An empty pattern is not searched: it clears the highlight and fails.
    if (!pattern || !*pattern) {
        ClearSearchHighlight();
        return 1;
    }
    if (direction != 1 && direction != -1) return 1;
    CWaitCursor wait;
    // This is kept so it can be restored below when nothing is found.
    const EditPos caretBefore = m_data->GetCaretPos();
    EditPos from = m_model.FindStart(direction, useRegex != FALSE);
    CompiledRegex* re = m_searchCache.Compile(AsU16(pattern), matchCase, matchWidth, useRegex);
    if (!re) {
        ShowMessageBox(m_hWnd, kBadPattern, kMessageCaption, MB_ICONINFORMATION);
        return 1;
    }
    // The highlight changes only after the pattern compiled, so a bad pattern leaves the old hits
    // shown.
    SetSearchHighlight(pattern, matchCase, matchWidth, useRegex);
    EditPos at{0, 0};
    int length;
    {
        // The block ends the Esc guard before ShowFindResult can open a message box.
        EscapeStopsSearch escape;
        length = SearchWithWrap(*m_data, &at, direction, 1, &from, WrapQuestionOfWindow(), re, wrapped);
    }
    if (length < 0) {
        // Nothing found: the caret and the selection stay as they were.
        m_data->SetCaretPos(caretBefore.line, caretBefore.column);
        UpdateCaret(0);
    }
    return ShowFindResult(length, at);
}

int CEditCtrl::FindReplace(const wchar_t* pattern, const wchar_t* replacement, int direction, BOOL matchCase,
                           BOOL matchWidth, BOOL useRegex, BOOL replaceAll, BOOL inSelection, int* count,
                           int* wrapped) {
    int countLocal = 0, wrappedLocal = 0;
    if (!count) count = &countLocal;
    if (!wrapped) wrapped = &wrappedLocal;
    // Replace-all goes to ReplaceAll before count and wrapped are zeroed; ReplaceAll sets count
    // itself.
    if (replaceAll) return ReplaceAll(pattern, replacement, matchCase, matchWidth, useRegex, inSelection, count);
    *count = 0;
    *wrapped = 0;
    if (!m_data || !pattern || !*pattern || (direction != 1 && direction != -1)) return 1;
    CompiledRegex* re = m_searchCache.Compile(AsU16(pattern), matchCase, matchWidth, useRegex);
    if (!re) {
        ShowMessageBox(m_hWnd, kBadPattern, kMessageCaption, MB_ICONINFORMATION);
        return 1;
    }
    SetSearchHighlight(pattern, matchCase, matchWidth, useRegex);
    CWaitCursor wait;
    const bool selected = m_model.HasSelection();
    // The search starts at the selection's start, so a selection that already is a match is found
    // exactly there. Example: a selection from (3,5) that matches with length 4 gives at=(3,5),
    // length 4, and it is replaced.
    const EditPos start = selected ? DispData().selStart : m_data->GetCaretPos();
    EditPos at{0, 0};
    int length;
    {
        EscapeStopsSearch escape;
        length = SearchWithWrap(*m_data, &at, direction, 1, &start, WrapQuestionOfWindow(), re, wrapped);
    }
    // A hit is replaced only when it begins at start. Without a selection it is just selected, so
    // the first press finds. A selection equal to the match is replaced. Any other hit is only
    // selected.
    if (length > 0 && at == start) {
        if (!selected) return ShowFindResult(length, at);
        if (m_model.SelectionIsMatch(at, length)) {
            // Read-only refuses the replace without a message.
            if (m_model.IsReadOnly()) return 1;
            // In regex mode the replacement is expanded against this match; otherwise it is
            // inserted literally, and null counts as empty.
            const std::u16string text = useRegex ? GetReplacementText(*m_data, at, length, AsU16(replacement), re)
                                                 : std::u16string(AsU16(replacement ? replacement : L""));
            m_model.ReplaceSelectedMatch(at, length, text, direction);
            *count = 1;
            // The next match is then selected. Its result is returned, so count can be 1 while the
            // return is 1 when nothing follows.
            return FindString(pattern, direction, matchCase, matchWidth, useRegex, wrapped);
        }
    }
    return ShowFindResult(length, at);
}

// ReplaceAll and FilterLines share this. The regex is compiled privately, not cached, so the
// highlight is untouched. Read-only and empty patterns fail before compiling. An edit result of 0
// means success, kSearchFailed is reported, and any other value fails silently.
int CEditCtrl::RunPatternEdit(const wchar_t* pattern, BOOL matchCase, BOOL matchWidth, BOOL useRegex, int* count,
                              const std::function<int(CompiledRegex* re, int& count)>& edit) {
    int countLocal = 0;
    if (!count) count = &countLocal;
    *count = 0;
    if (!m_data || m_model.IsReadOnly() || !pattern || !*pattern) return 1;
    RegexHolder re{CompileSearchPattern(AsU16(pattern), matchCase, matchWidth, useRegex)};
    if (!re.regex) {
        ShowMessageBox(m_hWnd, kBadPattern, kMessageCaption, MB_ICONINFORMATION);
        return 1;
    }
    int result;
    {
        CWaitCursor wait;
        EscapeStopsSearch escape;
        result = edit(re.regex, *count);
    }
    // The holder is freed on every path once compiling succeeded, after the guard and wait cursor
    // are gone.
    regex_holder_free(&re);
    if (result == kSearchFailed) ReportSearchFailure();
    return result == 0 ? 0 : 1;
}

int CEditCtrl::ReplaceAll(const wchar_t* pattern, const wchar_t* replacement, BOOL matchCase, BOOL matchWidth,
                          BOOL useRegex, BOOL inSelection, int* count) {
    // The lambda captures by reference; that holds because RunPatternEdit calls it before
    // returning.
    return RunPatternEdit(pattern, matchCase, matchWidth, useRegex, count, [&](CompiledRegex* re, int& n) {
        return m_model.ReplaceMatches(re, AsU16(replacement ? replacement : L""), useRegex, inSelection, n);
    });
}

int CEditCtrl::FilterLines(const wchar_t* pattern, BOOL matchCase, BOOL matchWidth, BOOL useRegex, BOOL inSelection,
                           int* count, BOOL deleteMatching) {
    return RunPatternEdit(pattern, matchCase, matchWidth, useRegex, count, [&](CompiledRegex* re, int& n) {
        return m_model.FilterMatchingLines(re, inSelection, deleteMatching, n);
    });
}

void CEditCtrl::LinesChanged(bool showCaret) {
    Relayout(1);
    if (showCaret) UpdateCaret(1, true);
}

void CEditCtrl::MeasuredInWindowFont(const std::function<void()>& edit) {
    Measure();
    edit();
    // The measuring DC is released once edit returns rather than kept between calls.
    Disp().MeasuringDC().Release();
}

void CEditCtrl::Indent(BOOL unindent, BOOL tabAsSpaces, int tabSize, wchar_t ch) {
    if (!m_data || m_model.IsReadOnly()) return;
    // Over a part of one line the character is typed. Unindent with a tab still shifts lines even
    // then.
    if (!m_model.SelectionShiftsLines() && !(unindent && ch == L'\t')) {
        // Over a part of one line the character is typed in place of it.
        InsertChar(static_cast<char32_t>(ch));
        return;
    }
    // With spaces, the insertion is tabSize spaces, at least one: tabSize 4 gives four spaces, and
    // 0 or a negative gives one.
    const std::u16string insertion = tabAsSpaces ? std::u16string(std::size_t(std::max(tabSize, 1)), u' ')
                                                 : std::u16string(1, static_cast<char16_t>(ch));
    int result;
    {
        CWaitCursor wait;
        EscapeStopsSearch escape;
        result = m_model.ShiftLines(unindent != FALSE, insertion, tabSize);
    }
    // ShiftLines can give up like a search, and it then gets the same message.
    if (result == kSearchFailed) ReportSearchFailure();
}
