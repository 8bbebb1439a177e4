/*
 * Turns ";"-separated file-name masks into one regular expression and tests names against it.
 * TrimmedGrepMasks strips the blanks first. Set then checks each mask and either selects every
 * file or joins the masks, through AppendMask, into one alternation that is compiled once. Selects
 * matches names against that, or passes every name when all are selected.
 */
#include "grep/engine/grep_masks.h"

#include "textengine/regex/regex.h"

namespace {

// Characters that have a meaning of their own in a regular expression.
bool IsRegexSyntax(char16_t c) {
    return std::u16string_view(u"\\^$.|?*+()[]{}").find(c) != std::u16string_view::npos;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }

bool IsNeverInAName(char16_t c) { return std::u16string_view(u"\\/:\"<>|").find(c) != std::u16string_view::npos; }

// One mask as an alternative of the whole-name pattern.
void AppendMask(std::u16string& out, std::u16string_view mask) {
    if (!out.empty()) out += u'|';
    size_t i = 0;
    // A leading '*' leaves the start unanchored: "*.txt" becomes "\.txt$", so ".txt" itself
    // matches.
    if (!mask.empty() && mask[0] == u'*') {
        i = 1;  // any characters before the rest, none included
    } else {
        out += u'^';
    }
    for (; i < mask.size(); ++i) {
        const char16_t c = mask[i];
        if (c == u'*') {
            out += u".+";
        } else if (c == u'?') {
            out += u'.';
        } else {
            // Escaping keeps characters such as '.' or '+' literal: "a+b" gives "^a\+b$".
            if (IsRegexSyntax(c)) out += u'\\';
            out += c;
        }
    }
    out += u'$';
}

}  // namespace

void GrepMasks::Deleter::operator()(CompiledRegex* re) const { regex_free(re); }

GrepMasks::GrepMasks() = default;
GrepMasks::~GrepMasks() = default;

std::u16string TrimmedGrepMasks(std::u16string_view masks) {
    std::u16string out;
    out.reserve(masks.size());
    // Using <= lets a trailing ';' yield a final empty segment, so "a;" gives two masks.
    for (size_t start = 0; start <= masks.size();) {
        size_t end = masks.find(u';', start);
        if (end == std::u16string_view::npos) end = masks.size();
        size_t first = start, last = end;
        while (first < last && IsBlank(masks[first])) ++first;
        while (last > first && IsBlank(masks[last - 1])) --last;
        if (start) out += u';';
        out.append(masks.substr(first, last - first));
        start = end + 1;
    }
    return out;
}

bool GrepMasks::Set(std::u16string_view typed) {
    const std::u16string masks = TrimmedGrepMasks(typed);
    // Resetting first means a rejected character leaves m_all true with no regex, so every name is
    // still selected.
    m_regex.reset();
    m_all = true;
    std::u16string pattern;
    for (size_t start = 0; start <= masks.size();) {
        size_t end = masks.find(u';', start);
        if (end == std::u16string::npos) end = masks.size();
        const std::u16string_view mask(masks.data() + start, end - start);
        for (char16_t c : mask)
            if (IsNeverInAName(c)) return false;
        if (mask == u"*.*") return true;
        // An empty mask among others adds "^$", which matches only an empty name.
        if (!masks.empty()) AppendMask(pattern, mask);
        start = end + 1;
    }
    if (masks.empty()) return true;
    m_regex.reset(regex_compile(pattern.c_str(), 1));  // letters in either case
    m_all = false;
    // A failed compile leaves m_all false and no regex, so Selects rejects every name.
    return m_regex != nullptr;
}

bool GrepMasks::Selects(const std::u16string& name) const {
    return m_all || (m_regex && regex_search_string_from_start(m_regex.get(), name.c_str()) == 1);
}
