/*
 * Finds bracket partners for highlighting. FindMatchingBracketAtCaret follows the bracket at the
 * caret to its partner, and FindBracketPair builds the pair around the caret inside the visible
 * rows. Both turn closers into openers through the two switch helpers and leave the scanning to
 * CEditData, passing 1 to search forward and -1 to search backward.
 */
#include "editctrl/core/bracket_pair.h"

#include "editctrl/syntax/strtoken.h"
#include "textengine/layout.h"

namespace {

// Only the four ASCII pairs map; 0 means the character is no closer, and callers skip it.
char16_t OpenerOf(char16_t closing) {
    switch (closing) {
    case u')': return u'(';
    case u']': return u'[';
    case u'}': return u'{';
    case u'>': return u'<';
    default: return 0;
    }
}

char16_t CloserOf(char16_t opening) {
    switch (opening) {
    case u'(': return u')';
    case u'[': return u']';
    case u'{': return u'}';
    case u'<': return u'>';
    default: return 0;
    }
}

}  // namespace

bool FindMatchingBracketAtCaret(const CEditData& data, char32_t ch, EditPos& pos) {
    const CStrToken* language = LanguageOf(data.GetSyntaxRules());
    if (!language || ch >= 256) return false;
    const int kind = language->GetBracketKind(ch);
    // Kind 2 is searched forward as an opener and kind 1 backward as a closer; any other kind
    // counts as no bracket here.
    if (kind != 1 && kind != 2) return false;
    const EditPos caret = data.GetCaretPos();
    if (data.GetCharClass(caret.line, caret.column, nullptr) != CharClassCode) return false;
    if (kind == 2) {
        const char16_t close = CloserOf(static_cast<char16_t>(ch));
        return close && data.FindMatchingBracket(ch, close, 1, EditPos{-1, -1}, 1, pos);
    }
    const char16_t open = OpenerOf(static_cast<char16_t>(ch));
    return open && data.FindMatchingBracket(open, ch, 1, EditPos{-1, -1}, -1, pos);
}

BracketPair FindBracketPair(const CEditData& data, EditPos caret, const CStrToken& lang, EditPos firstVisible,
                            EditPos lastVisible) {
    BracketPair pair;
    caret = data.ClampPos(caret);
    EditPos backLimit = firstVisible;
    char16_t winner = 0;
    // Each of the language's brackets is tried as a closer. Because backLimit narrows after every
    // find, the last opener found is the nearest one, and winner ends as its kind.
    for (char16_t close : lang.BracketChars()) {
        const char16_t open = OpenerOf(close);
        if (!open) continue;
        EditPos found;
        // Each find narrows the search of the next kinds to what lies nearer.
        if (data.ScanForBracket(open, close, 1, backLimit, -1, caret, found)) {
            pair.open = found;
            backLimit = found;
            winner = close;
        }
    }
    // Only the winning kind is searched forward; pair.close keeps line -1 when its partner lies
    // past lastVisible.
    if (winner) {
        EditPos found;
        if (data.ScanForBracket(OpenerOf(winner), winner, 1, lastVisible, 1, caret, found)) pair.close = found;
        return pair;
    }
    // With no opener found, a kind-1 closer standing in code at the caret is itself taken as
    // pair.close.
    const char32_t at = data.GetCharAt(caret.line, caret.column);
    if (at < 256 && lang.GetBracketKind(at) == 1 && data.GetCharClass(caret.line, caret.column, nullptr) == CharClassCode) {
        pair.close = caret;
        return pair;
    }
    // Otherwise open stays unset and only the nearest closer after the caret is kept, each find
    // shrinking the limit for the next kind.
    for (char16_t close : lang.BracketChars()) {
        const char16_t open = OpenerOf(close);
        EditPos found;
        EditPos limit = pair.close.line >= 0 ? pair.close : lastVisible;
        if (open && data.ScanForBracket(open, close, 1, limit, 1, caret, found)) pair.close = found;
    }
    return pair;
}
