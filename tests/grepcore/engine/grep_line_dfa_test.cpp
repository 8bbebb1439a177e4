#include "grep/engine/grep_line_dfa.h"
#include "grep/engine/grep_utf8.h"

#include "textengine/cpu_features.h"
#include "textengine/kanjicode.h"
#include "textengine/kanjicodec.h"
#include "textengine/regex/regex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Well-formed as the decoder's sequences read: a code point and the number
// of bytes it was written in must agree.
bool WellFormedByCodePoints(const std::string& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0, n = s.size(); i < n;) {
        const unsigned b = p[i];
        const int len = b < 0x80 ? 1 : b >= 0xC0 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF8 ? 4 : 0;
        if (!len || n - i < std::size_t(len)) return false;
        uint32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        i += std::size_t(len);
    }
    return true;
}

TEST(GrepUtf8, WellFormedOnlyWhenEveryCharacterDecodesInItsShortestForm) {
    struct Case {
        std::string bytes;
        bool ok;
    } cases[] = {
        {"", true},
        {"plain ASCII text that runs past one block of sixteen", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC \xC3\xA9 \xF0\xA0\xAE\xB7", true},
        {"\xC0\x8A", false},                  // a line end in a longer form
        {"\xC1\x81", false},                  // "A" in two bytes
        {"\xE0\x80\xAF", false},              // "/" in three
        {"\xF0\x8F\xBF\xBF", false},          // U+FFFF in four
        {"\xED\xA0\x80", false},              // a surrogate
        {"\xF4\x90\x80\x80", false},          // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},      // five bytes
        {"abc\xE3\x81", false},               // cut short at the end
        {"abcdefghijklm\xE3\x81", false},     // ... in the last block's last bytes
        {"abcdefghijklmno\xE3", false},
        {std::string(29, 'a') + "\xE3\x81", false},  // ... in the short rest after whole blocks
        {std::string(30, 'a') + "\xE3\x81", false},  // ... in a whole block, nothing after it
        {std::string(29, 'a') + "\xE3\x81\x82", true},
        {"\x80", false},                      // a continuation with no lead
        {"\xE3\x81\x82\x81", false},
    };
    for (bool extensions : {true, false}) {
        AllowCpuExtensions(extensions);
        for (const Case& c : cases) {
            EXPECT_EQ(IsWellFormedUtf8(c.bytes.data(), c.bytes.size()), c.ok) << c.bytes;
            EXPECT_EQ(WellFormedByCodePoints(c.bytes), c.ok) << c.bytes;
        }
    }
    // Mostly good Japanese text with a fault here and there, at every place
    // of the blocks.
    std::mt19937 random(11);
    const std::string pieces[] = {"a", "\n", "\xE3\x81\x82", "\xC3\xA9", "\xF0\x9F\x98\x80", "\x80", "\xE3", "\xC1",
                                  "\xED\xBF\xBF", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", "\xE0\xA0\x80"};
    for (int round = 0; round < 4000; ++round) {
        AllowCpuExtensions(round % 2 == 0);
        std::string s;
        const int count = int(random() % 40);
        for (int i = 0; i < count; ++i) s += pieces[random() % (round % 3 ? 5 : 12)];
        ASSERT_EQ(IsWellFormedUtf8(s.data(), s.size()), WellFormedByCodePoints(s)) << round;
    }
    AllowCpuExtensions(true);
}

struct RegexFree {
    void operator()(CompiledRegex* re) const { regex_free(re); }
};

// The hit lines (0-based) that the automaton finds in bytes, searched in
// blocks cut after line ends as the grep worker reads them.
std::vector<int> AutomatonHits(GrepLineDfa& dfa, const std::string& bytes) {
    std::vector<int> hits;
    int line = 0;
    std::size_t lineStart = 0;
    auto countTo = [&](std::size_t at) {
        for (; lineStart < at; ++lineStart)
            if (bytes[lineStart] == '\n' || (bytes[lineStart] == '\r' && (lineStart + 1 >= bytes.size() ||
                                                                          bytes[lineStart + 1] != '\n')))
                ++line;
    };
    for (std::size_t at = 0; at <= bytes.size();) {
        const std::size_t hit = dfa.FindHit(bytes.data(), bytes.size(), at, true);
        if (hit == std::string::npos) break;
        std::size_t ls = hit;
        while (ls > at && bytes[ls - 1] != '\n' && bytes[ls - 1] != '\r') --ls;
        countTo(ls);
        hits.push_back(line);
        std::size_t le = hit;
        while (le < bytes.size() && bytes[le] != '\n' && bytes[le] != '\r') ++le;
        at = le + (le + 1 < bytes.size() && bytes[le] == '\r' && bytes[le + 1] == '\n' ? 2 : 1);
    }
    return hits;
}

// The lines whose decoded text (a NUL read as a blank) the regex matches.
std::vector<int> RegexHits(CompiledRegex* re, const std::string& bytes, KanjiCode code = KanjiCode::UTF8NoSig) {
    std::vector<int> hits;
    std::u16string text = DecodeText(code, bytes);
    for (char16_t& u : text)
        if (u == 0) u = u' ';
    int line = 0;
    for (std::size_t start = 0; start <= text.size(); ++line) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string one = text.substr(start, end - start);
        int col, len;
        if (regex_search_string_n(re, one.c_str(), int(one.size()), 0, &col, &len) == 1) hits.push_back(line);
        if (end == text.size()) break;
        start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    return hits;
}

// Each pattern over random lines of ASCII, kana, kanji, NULs and every line
// end: the automaton's hit lines are the regex search's. Patterns the bytes
// can't decide leave it unusable.
TEST(GrepLineDfa, HitLinesAreTheRegexSearchs) {
    struct Case {
        std::u16string pattern;
        int flags;
        bool usable;
    } cases[] = {
        {u"[0-9]+[a-z]", 0, true},       {u"ファイル[をのが]", 0, true}, {u"[ぁ-ん]+る", 0, true},
        {u"^[a-z]+", 0, true},           {u"[a-z]+$", 0, true},          {u"^ab|c$", 0, true},
        {u"(foo|bar)+baz?", 0, true},    {u"x{2,3}y", 0, true},          {u"(?i)E[RX]+OR", 0, true},
        {u"a[b]c", REGEX_COMPILE_ICASE, true}, {u"設定|ファイル", 0, true}, {u" +$", 0, true},
        {u"a [b]", 0, true},               {u"[ -~]{3}é", 0, true},        {u"\\d+\\s*[A-Z]", 0, true},
        {u"[一-龠𠀀-𪛖]x", 0, true}, {u"(a|ab)(c|bcd)(d*)", 0, true},
        // Leads longer than the skip's bytes, taken whole: overlapping
        // themselves, and past what one comparison takes.
        {u"ababab[0-9]", 0, true}, {u"ファイルファイル[をか]", 0, true}, {u"abcdefghijklmnopqrstu[0-9]", 0, true},
        {u"a*", 0, false},  {u"^$", 0, false},  {u"x|$", 0, false},  {u"[^a]b", 0, false},
        {u"a.c", 0, false}, {u"\\bab", 0, false}, {u"(a)\\1", 0, false}, {u"a(?=b)", 0, false},
        {u"abc", REGEX_COMPILE_IWIDTH, false},  {u"a\\nb", 0, false},
    };
    const std::string pieces[] = {"a", "b", "c", "x", "y", "e", "r", "o", "E", "R", "X", "O", "1", "7", " ", "\xC3\xA9",
                                  "ab", "foo", "bar", "baz", "ファイル", "を", "る", "か", "設定", "Ａ", "𠮷",
                                  std::string(1, '\0'), "\n", "\r", "\r\n", "\n\n", "ababab", "abcdefghijklmnopqrstu"};
    std::mt19937 random(3);
    for (const Case& c : cases) {
        AllowCpuExtensions((&c - cases) % 2 == 0);  // the byte skips of either width
        std::unique_ptr<CompiledRegex, RegexFree> re(regex_compile(c.pattern.c_str(), c.flags));
        ASSERT_TRUE(re) << EncodeText(KanjiCode::UTF8NoSig, c.pattern);
        GrepLineDfa dfa(*re);
        ASSERT_EQ(dfa.Usable(), c.usable) << EncodeText(KanjiCode::UTF8NoSig, c.pattern);
        if (!c.usable) continue;
        for (int round = 0; round < 300; ++round) {
            std::string text;
            const int count = int(random() % 60);
            for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
            ASSERT_EQ(AutomatonHits(dfa, text), RegexHits(re.get(), text))
                << EncodeText(KanjiCode::UTF8NoSig, c.pattern) << " in [" << text << "]";
        }
    }
    AllowCpuExtensions(true);
}

// The bytes every match starts with are found at every place of lines of
// every length, the last places of a long line included, with the
// processor's wider scans and without; a near miss (the lead's last byte
// wrong, what follows it right) is no hit.
TEST(GrepLineDfa, LeadingBytesAreFoundAtEveryPlace) {
    struct Case {
        std::u16string pattern;
        std::string hit, miss;
    } cases[] = {{u"ab[0-9]", "ab1", "abc"},
                 {u"ファイル[をの]", "ファイルを", "ファイヌを"},  // ル and ヌ differ in their last byte
                 {u"abcdefgh[0-9]", "abcdefgh2", "abcdefgX2"}};
    for (const Case& c : cases) {
        std::unique_ptr<CompiledRegex, RegexFree> re(regex_compile(c.pattern.c_str(), 0));
        ASSERT_TRUE(re);
        GrepLineDfa dfa(*re);
        ASSERT_TRUE(dfa.Usable());
        for (bool extensions : {true, false}) {
            AllowCpuExtensions(extensions);
            for (int before = 0; before < 70; ++before)
                for (int after : {0, 1, 2, 31, 40}) {
                    for (const std::string& middle : {c.hit, c.miss}) {
                        const std::string text = std::string(std::size_t(before), 'a') + middle +
                                                 std::string(std::size_t(after), 'b') + "\n" + middle;
                        ASSERT_EQ(AutomatonHits(dfa, text), RegexHits(re.get(), text))
                            << text << " " << extensions;
                    }
                }
        }
    }
    AllowCpuExtensions(true);
}

// A pattern whose automaton needs more states than are kept: the states
// are made afresh mid-line and the hits stay the regex search's.
TEST(GrepLineDfa, StatesMadeAfreshKeepTheHits) {
    std::unique_ptr<CompiledRegex, RegexFree> re(regex_compile(u"[ab]*a[ab]{12}c", 0));
    ASSERT_TRUE(re);
    GrepLineDfa dfa(*re);
    ASSERT_TRUE(dfa.Usable());
    std::mt19937 random(9);
    for (int round = 0; round < 20; ++round) {
        std::string text;
        // Runs of about 40 a and b: every mix of the last 13 is a state.
        for (int i = 0; i < 20000; ++i) {
            const unsigned r = random() % 2000;
            text += r < 50 ? 'c' : r == 50 && round % 2 ? '\n' : "ab"[r % 2];
        }
        ASSERT_EQ(AutomatonHits(dfa, text), RegexHits(re.get(), text)) << round;
    }
}

// What the Shift_JIS path rests on: a byte from 0x80 up, alone or as the
// first of two, never reads as an ASCII character but '?' (the mark of a
// malformed byte), and the byte after one stands for itself unless it is a
// second byte (0x40-0x7E, 0x80-0xFC) behind a first (0x81-0x9F, 0xE0-0xFC).
TEST(GrepLineDfa, NoShiftJisPairReadsAsAsciiButTheMalformedMark) {
    auto isFirst = [](int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
    auto isSecond = [](int b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; };
    for (int b1 = 0x80; b1 < 0x100; ++b1)
        for (int b2 = 0; b2 < 0x100; ++b2) {
            const std::string bytes{char(b1), char(b2)};
            std::u16string ascii;
            for (char16_t u : DecodeText(KanjiCode::SJIS, bytes))
                if (u < 0x80 && u != u'?') ascii += u;
            const bool alone = b2 < 0x80 && b2 != '?' && !(isFirst(b1) && isSecond(b2));
            ASSERT_EQ(ascii, alone ? std::u16string(1, char16_t(b2)) : std::u16string()) << b1 << " " << b2;
        }
}

// Shift_JIS lines full of second bytes that look like ASCII (表 and ソ end
// in a backslash, ア in "A", ャ in "a", ー in "["), malformed bytes and lone
// first bytes: where the automaton takes the pattern, its hit lines are the
// decoded search's.
TEST(GrepLineDfa, ShiftJisHitLinesAreTheDecodedSearchs) {
    struct Case {
        std::u16string pattern;
        int flags;
        bool shiftJis;
    } cases[] = {
        {u"[0-9]+[a-z]", 0, true},   {u"[0-9]+[A-Z]", REGEX_COMPILE_ICASE, true}, {u"1[a-z]", 0, true},
        {u"^[0-9]", 0, true},        {u"[0-9]$", 0, true},        {u" [a-z\\\\]+ ", 0, true},
        {u"[!-/][0-9]", 0, true},    {u"[0-9]{2,}-[0-9]+", 0, true}, {u"[0-9]\\\\", 0, true},
        {u"[A-Z][a-z]+", 0, false},  {u"a", 0, false},            {u"\\\\", 0, false},
        {u"[0-9]+ソ", 0, false},     {u"\\?", 0, false},        {u"[0-9][?a]", 0, false},
        {u"[ -~]{3}", 0, false},     {u"[0-9]+[a-z]", REGEX_COMPILE_IWIDTH, false},
    };
    const std::string pieces[] = {"1", "7", "a", "z", "A", "Z", "\\", "[", "-", "/", " ", "?", "\x95\x5C", "\x83\x5C",
                                  "\x83\x41", "\x83\x61", "\x81\x5B", "\x82\x60", "\x82\x81", "\x88\x9F",
                                  "\xB1", "\x81", "\x85\x40", "\xA0", "\xFD", "\x80", std::string(1, '\0'),
                                  "\n", "\r", "\r\n"};
    std::mt19937 random(5);
    for (const Case& c : cases) {
        AllowCpuExtensions((&c - cases) % 2 == 0);
        std::unique_ptr<CompiledRegex, RegexFree> re(regex_compile(c.pattern.c_str(), c.flags));
        ASSERT_TRUE(re) << EncodeText(KanjiCode::UTF8NoSig, c.pattern);
        GrepLineDfa dfa(*re);
        ASSERT_EQ(dfa.UsableOnShiftJis(), c.shiftJis) << EncodeText(KanjiCode::UTF8NoSig, c.pattern);
        if (!c.shiftJis) continue;
        for (int round = 0; round < 400; ++round) {
            std::string text;
            const int count = int(random() % 60);
            for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
            ASSERT_EQ(AutomatonHits(dfa, text), RegexHits(re.get(), text, KanjiCode::SJIS))
                << EncodeText(KanjiCode::UTF8NoSig, c.pattern) << " in [" << text << "]";
        }
    }
    AllowCpuExtensions(true);
}

}  // namespace
