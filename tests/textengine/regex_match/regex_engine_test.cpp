// Captures, strategies, resource bounds, the literal entry point and the
// multi-line text access.
#include <array>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "regex_test_util.h"
#include "textengine/cpu_features.h"
#include "textengine/regex/regex_internal.h"
#include "textengine/regex_line_host.h"

namespace {

// Converts the UTF-8 pattern with u16 and compiles it with an explicit length and the given flags;
// a failed compile gives an empty RegexPtr, which every test checks with ASSERT_TRUE before use.
RegexPtr compile(const char* pattern, int flags = 0) {
    std::u16string p = u16(pattern);
    return RegexPtr(regex_compile_n(p.data(), int(p.size()), flags));
}

// Groups of the last match as "g1|g2|..." with "~" for an unset group.
std::string groups_of(const CompiledRegex* re, const std::u16string& subj) {
    // Slot 0 of last_groups is the first capture group, not the whole match, so "(a)(b)?" on "a"
    // yields two entries, "a|~".
    std::string out;
    for (int g = 0; g < re->prog.group_count; ++g) {
        if (g) out += "|";
        const RegexGroupSlot& s = re->last_groups[g];
        // A negative length marks a group that never took part; a set group is cut from the
        // subject by its start column and length, so an empty capture adds nothing between the
        // bars.
        out += s.length < 0 ? "~" : u8(subj.substr(size_t(s.start_col), size_t(s.length)));
    }
    return out;
}

// One expectation row: the groups column uses the groups_of format.
struct CaptureCase {
    const char* pattern;
    const char* subject;
    const char* groups;
};

// Each subject is searched from column 0 and must match, and then the groups must match the table.
// The rows pin down the capture rules: a repeated group keeps its last round ("(a|b)*" on "abab"
// gives "b"). A group keeps its value when a later round takes another branch ("(?:(a)|b)+" gives
// "a"). Captures made inside lookaheads, atomic groups and conditions survive, and a subroutine
// call leaves group 1 as the outer match set it.
TEST(RegexCaptures, Table) {
    const CaptureCase cases[] = {
        {"(a)(b)?", "a", "a|~"},
        {"(a|b)*", "abab", "b"},
        {"(a+)(a+)", "aaaa", "aaa|a"},
        {"(?<x>\\d+)-(\\d+)", "12-345", "12|345"},
        {"(a)|(b)", "b", "~|b"},
        {"(?:(a)|b)+", "ab", "a"},
        {"(?=(ab))a", "ab", "ab"},
        {"(?>(a+))b", "aab", "aa"},
        {"((a)b)+", "abab", "ab|a"},
        {"(a)(?:(?1))", "aa", "a"},
        {"(x)?(?(1)y|z)", "z", "~"},
        {"(?(?=(a))ab|c)", "ab", "a"},
        {"(a?)*+", "aa", ""},  // the last round matched empty
        {"(a(b))++", "abab", "ab|b"},
    };
    for (const auto& c : cases) {
        RegexPtr re = compile(c.pattern);
        ASSERT_TRUE(re) << c.pattern;
        std::u16string subj = u16(c.subject);
        // The column and length outputs may be null when only the result code and the groups are
        // wanted.
        ASSERT_EQ(regex_search_string(re.get(), subj.c_str(), 0, nullptr, nullptr), 1) << c.pattern;
        EXPECT_EQ(groups_of(re.get(), subj), c.groups) << c.pattern;
    }
}

// Each row checks only the strategy field chosen at compile time, not a search result.
TEST(RegexStrategy, ChosenFromTheFirstNode) {
    // long127 is 127 units and long129 is 129. The table expects a literal start at 127 units, but
    // a first-character scan for the 129-unit run, as for the two-unit "ab".
    std::string long127 = "ab" + std::string(125, 'x');
    std::string long129(129, 'y');
    const struct {
        std::string pattern;
        int strategy;
    } cases[] = {
        {"abc", REGEX_STRATEGY_LITERAL},
        {"abc|abd", REGEX_STRATEGY_FIRST_CHAR},
        {"ab", REGEX_STRATEGY_FIRST_CHAR},
        {long127, REGEX_STRATEGY_LITERAL},
        {long129, REGEX_STRATEGY_FIRST_CHAR},
        {"^x", REGEX_STRATEGY_LINE_START},
        {"\\bx", REGEX_STRATEGY_WORD_BOUNDARY},
        {"[ab]c", REGEX_STRATEGY_FIRST_SET},
        {"foo|bar|baz", REGEX_STRATEGY_FIRST_SET},
        {"日本|東京", REGEX_STRATEGY_FIRST_SET},
        {".x", REGEX_STRATEGY_EVERY},
        {"x*", REGEX_STRATEGY_EVERY},
        {"(?=abc)abcd", REGEX_STRATEGY_LITERAL},
        {"(?!abc)x", REGEX_STRATEGY_EVERY},
        {".*x", REGEX_STRATEGY_LEADING_DOTS},
        {"(.+?)x", REGEX_STRATEGY_LEADING_DOTS},
        {"(.*)\\1", REGEX_STRATEGY_EVERY},  // the captures decide: every start counts
    };
    for (const auto& c : cases) {
        RegexPtr re = compile(c.pattern.c_str());
        ASSERT_TRUE(re) << c.pattern;
        EXPECT_EQ(re.get()->strategy, c.strategy) << c.pattern;
    }
}

// At column 0 the lookahead forbids "abc", so the literal "abc" must not be used to find a start.
// The first match is "bc" at column 1.
TEST(RegexStrategy, NegativeLookaheadIsNoLiteralPrefix) {
    RegexPtr re = compile("(?!abc)[a-z]+");
    int col = -1, len = 0;
    ASSERT_EQ(regex_search_string(re.get(), u"abc", 0, &col, &len), 1);
    EXPECT_EQ(col, 1);
}

// graph_dropped is expected only for a pattern that is one string under one set of flags with no
// captures.
TEST(RegexStrategy, GraphDroppedOnlyForOneWholeString) {
    RegexPtr one = compile("hello");
    EXPECT_TRUE(one.get()->graph_dropped);
    // Two strings of different flags: the second must still be checked.
    RegexPtr two = compile("abc(?i)def");
    EXPECT_FALSE(two.get()->graph_dropped);
    // "abcxyz" has the case-sensitive prefix but not "def", so a result of 0 proves the part after
    // (?i) is still checked.
    EXPECT_EQ(regex_search_string(two.get(), u"abcxyz", 0, nullptr, nullptr), 0);
    RegexPtr cap = compile("(abc)");
    EXPECT_FALSE(cap.get()->graph_dropped);
}

// The seed is fixed, so every run sees the same texts.
TEST(RegexStrategy, FirstSetScansAgreeWithAWalk) {
    // Random texts long enough for the block scans, each searched by the
    // product's strategy (with and without the wide scan) and by the plain
    // walk over every position.
    std::mt19937 random(5);
    // Characters are drawn one unit at a time, so the two surrogate halves also land alone or in
    // the wrong order. CR, LF, full-width and kana units are mixed in, too.
    const std::u16string alphabet = u"abcxAB ぁあんァフデオａＢ\xD83D\xDE00\r\n";
    // The long classes are listed out of order, as a pasted list would be.
    const std::string many = "ヴんをろるりらよゆやもめむみまほへふひはのぬにねなとてつちたそせすしさこけくきかおえういあbＢ";
    const struct {
        std::string pattern;
        int flags;
    } patterns[] = {{"[ぁ-ん]+", 0}, {"ファイル|デ|オプ", 0}, {"[a-c]x", 0}, {"(?i)ab|x", 0}, {"[^a]b", 0},
                    {"[ぁんa-c]+b|フ", 0}, {"(?:あ|ん|a|b|x|A|デ)c", 0}, {"\\w+", 0},
                    {"[" + many + "]+", 0}, {"[^" + many + "]", 0}, {"[" + many + "]", REGEX_COMPILE_IWIDTH},
                    {"[^" + many + "]b", REGEX_COMPILE_IWIDTH}, {"ab|ｂａ|フ|c", REGEX_COMPILE_ICASE | REGEX_COMPILE_IWIDTH},
                    {"デオ|x|ん", 0}, {"[^\\r\\n]+", 0}, {"a+", REGEX_COMPILE_ICASE | REGEX_COMPILE_IWIDTH},
                    {"(\\w+)\\s*B", 0}, {"[^ん]*?x", 0}, {"a+$", 0}};
    for (const auto& [p, flags] : patterns) {
        RegexPtr product = compile(p.c_str(), flags);
        // Both objects come from the same pattern and flags; only the plain one has its shortcuts
        // cleared below.
        RegexPtr plain = compile(p.c_str(), flags);
        ASSERT_TRUE(product && plain) << p;
        // regex_strategy_every tries every start position, and the cleared fields below remove the
        // other shortcuts the compiler may have filled in.
        plain.get()->search = regex_strategy_every;
        plain.get()->run_atom = nullptr;  // the machine itself, too
        plain.get()->alternative_count = 0;
        plain.get()->bulk_steps = false;
        plain.get()->leading_atom = nullptr;
        for (int round = 0; round < 60; ++round) {
            std::u16string text;
            // Texts run from 0 to 89 units, and starts go up in steps of 7 from 0 through n, so
            // start columns past the first match are compared too.
            const int n = int(random() % 90);
            for (int i = 0; i < n; ++i) text += alphabet[random() % alphabet.size()];
            // Even rounds allow the CPU extensions and odd rounds forbid them, so both the wide
            // and the baseline scans are compared with the walk.
            AllowCpuExtensions(round % 2 == 0);
            for (int from = 0; from <= n; from += 7) {
                int c1 = -1, l1 = -1, c2 = -1, l2 = -1;
                const int r1 = regex_search_string_n(product.get(), text.c_str(), n, from, &c1, &l1);
                const int r2 = regex_search_string_n(plain.get(), text.c_str(), n, from, &c2, &l2);
                // The result code, the column and the length must all agree; a disagreement names
                // the pattern and the round.
                ASSERT_EQ(r1, r2) << p << " round " << round;
                ASSERT_EQ(c1, c2) << p << " round " << round;
                ASSERT_EQ(l1, l2) << p << " round " << round;
            }
        }
    }
    // Restored so that later tests run with the extensions enabled.
    AllowCpuExtensions(true);
}

// Each search starts where the last match ended. "a+" never matches empty, so col + len always
// moves past the previous start and the loop ends.
TEST(RegexSearch, StartColumnAndRepeatedSearch) {
    RegexPtr re = compile("a+");
    std::u16string s = u"baa aaa a";
    std::vector<std::pair<int, int>> found;
    int from = 0, col, len;
    while (regex_search_string(re.get(), s.c_str(), from, &col, &len) == 1) {
        found.emplace_back(col, len);
        from = col + len;
    }
    EXPECT_EQ(found, (std::vector<std::pair<int, int>>{{1, 2}, {4, 3}, {8, 1}}));
    // A null regex returns -1 and still writes 0 to the length output.
    EXPECT_EQ(regex_search_string(nullptr, s.c_str(), 0, &col, &len), -1);
    EXPECT_EQ(len, 0);
}

// From column 1 the x at column 2 is not at a line start, so the match is the x after the newline,
// at column 4.
TEST(RegexSearch, LineStartFromTheMiddleOfALine) {
    RegexPtr re = compile("^x");
    int col = -1;
    ASSERT_EQ(regex_search_string(re.get(), u"xax\nxb", 1, &col, nullptr), 1);
    EXPECT_EQ(col, 4);
}

// Faults that once read past the text or looped.
TEST(RegexBounds, LoneHighSurrogateAtTheEnd) {
    std::u16string subject = u"a";
    subject += char16_t(0xD800);
    RegexPtr any = compile("(?s).");
    int col, len;
    // Started on the lone unit, "." must take that single unit, so the length is 1 and not 2.
    ASSERT_EQ(regex_search_string(any.get(), subject.c_str(), 1, &col, &len), 1);
    EXPECT_EQ(len, 1);
    RegexPtr pair = compile("\\x{10000}");
    // A supplementary code point needs both halves, so a lone high half must not match it.
    EXPECT_EQ(regex_search_string(pair.get(), subject.c_str(), 0, &col, &len), 0);
    // A pattern ending in a lone high surrogate.
    std::u16string pat = u"a";
    pat += char16_t(0xD800);
    RegexPtr lone(regex_compile_n(pat.data(), int(pat.size()), 0));
    ASSERT_TRUE(lone);
    EXPECT_EQ(regex_search_string(lone.get(), subject.c_str(), 0, &col, &len), 1);
    // The pattern's lone high surrogate matches the subject's lone one, and the whole two-unit
    // subject is taken.
    EXPECT_EQ(len, 2);
}

// Started on the low half of a pair, every kind of search begins at the next
// character: a lone low unit in the pattern never matches half a pair, and
// an empty match never falls between the halves.
TEST(RegexBounds, AStartInsideAPairMeansTheNextCharacter) {
    // Unit 1 is a high half and unit 2 its low half, and the low units at 3 to 5 stand alone. The
    // search starts at 2, inside the pair, so every row expects a start at 3.
    const char16_t low = 0xDFDF;
    const std::u16string subject = {u'a', 0xD8D8, low, low, low, low};
    const std::u16string lows3(3, low), lows(1, low);
    struct Case {
        std::u16string pattern;
        int col, len;
    } cases[] = {
        {lows3, 3, 3},             // a plain text: its searcher alone
        {lows3 + lows + u"*", 3, 3},  // a literal start, then the machine
        {u"(?:" + lows + u")+", 3, 3},
        {u"x*", 3, 0},
    };
    // The patterns are UTF-16 already, so they bypass compile and go straight to regex_compile_n.
    for (const Case& c : cases) {
        RegexPtr re(regex_compile_n(c.pattern.data(), int(c.pattern.size()), 0));
        ASSERT_TRUE(re);
        int col = -1, len = -1;
        ASSERT_EQ(regex_search_string_n(re.get(), subject.data(), int(subject.size()), 2, &col, &len), 1);
        EXPECT_EQ(col, c.col);
        EXPECT_EQ(len, c.len);
    }
}

// One million x's plus "end" gives a match length of 1000003 for both the dot run and the class
// run.
TEST(RegexBounds, StarOverAMillionUnitsNeedsNoFramePerRound) {
    std::u16string line(1000000, u'x');
    line += u"end";
    RegexPtr re = compile(".*end");
    int col, len;
    ASSERT_EQ(regex_search_string(re.get(), line.c_str(), 0, &col, &len), 1);
    EXPECT_EQ(len, 1000003);
    RegexPtr cls = compile("[a-z]+d");
    ASSERT_EQ(regex_search_string(cls.get(), line.c_str(), 0, &col, &len), 1);
    EXPECT_EQ(len, 1000003);
}

TEST(RegexBounds, RunningOutOfFramesIsAnErrorNotNoMatch) {
    std::u16string s;
    // 100000 copies of "ab" give 200000 units, and then the c.
    for (int i = 0; i < 100000; ++i) s += u"ab";
    s += u"c";  // the character every match holds is there: the machine must run
    // The back-reference keeps failed states unrecorded, so every choice
    // point stays on the stack.
    RegexPtr re = compile("(x)?(?:.b|\\1)*c");
    int col, len;
    // The search must report REGEX_ERR_STACK rather than 0, so a caller can tell a resource
    // failure from a real miss.
    EXPECT_EQ(regex_search_string(re.get(), s.c_str(), 0, &col, &len), REGEX_ERR_STACK);
    // A replace that hits the same limit returns null instead of a string.
    EXPECT_EQ(regex_replace_string(re.get(), s.c_str(), u"x", true, nullptr, 0, nullptr, nullptr), nullptr);
    // The regex stays usable.
    EXPECT_EQ(regex_search_string(re.get(), u"ababc", 0, &col, &len), 1);
    // After the error a short subject still matches in full: "ababc" gives length 5.
    EXPECT_EQ(len, 5);
}

TEST(RegexBounds, ExponentialBacktrackingHitsTheBudget) {
    // 40 a's, then "bc": the final c is present, so the search cannot give up early on a missing
    // character.
    std::u16string s = std::u16string(40, u'a') + u"bc";
    RegexPtr re = compile("(a|aa)*\\1c");  // a back-reference: failures cannot be remembered
    // The budget is lowered to 100000 so the test ends quickly with REGEX_ERR_BUDGET.
    re.get()->budget = 100000;
    EXPECT_EQ(regex_search_string(re.get(), s.c_str(), 0, nullptr, nullptr), REGEX_ERR_BUDGET);
}

TEST(RegexBounds, EmptyLoopsTerminate) {
    // Each pattern repeats a group that can match empty, and the subject of 12 a's has no b. Every
    // search must end with 0.
    for (const char* p : {"(a?)*+b", "(a?)*b", "(|a)*b", "(a*)*b", "(a*)+b", "(?:a?)*?b", "(a?){2,}+b"}) {
        RegexPtr re = compile(p);
        ASSERT_TRUE(re) << p;
        std::u16string s(12, u'a');
        int r = regex_search_string(re.get(), s.c_str(), 0, nullptr, nullptr);
        EXPECT_EQ(r, 0) << p;
    }
}

TEST(RegexBounds, LongLiteralChainsCompileInLinearTime) {
    // The repeat count is 100000, so a compile cost that grew with the square of the chain would
    // stall here.
    RegexPtr re = compile("x-{100000}");
    ASSERT_TRUE(re);
    std::u16string s = u"x" + std::u16string(100000, u'-');
    int col = -1, len = -1;
    ASSERT_EQ(regex_search_string(re.get(), s.c_str(), 0, &col, &len), 1);
    // One x plus 100000 dashes gives a length of 100001.
    EXPECT_EQ(len, 100001);
}

// The left-recursive branch must fail rather than loop, leaving "b" to match.
TEST(RegexBounds, LeftRecursionFails) {
    RegexPtr re = compile("(?R)a|b");
    ASSERT_TRUE(re);
    int col, len;
    EXPECT_EQ(regex_search_string(re.get(), u"baa", 0, &col, &len), 1);
}

// The backslash and parentheses are plain text under every flag value from 0 to 3. The match
// starts after "open ", at column 5, and spans the 10 units of the literal.
TEST(RegexLiteral, TextIsNeverPatternLanguage) {
    for (int flags : {0, 1, 2, 3}) {
        RegexPtr re(regex_compile_literal(u"C:\\Edit(1)", flags));
        ASSERT_TRUE(re);
        int col, len;
        ASSERT_EQ(regex_search_string(re.get(), u"open C:\\Edit(1) now", 0, &col, &len), 1) << flags;
        EXPECT_EQ(col, 5);
        EXPECT_EQ(len, 10);
    }
    // With width and case ignored, ASCII "ABC" must find full-width lowercase "ａｂｃ" at column 1.
    RegexPtr wide(regex_compile_literal(u"ABC", REGEX_COMPILE_IWIDTH | REGEX_COMPILE_ICASE));
    int col, len;
    ASSERT_EQ(regex_search_string(wide.get(), u"xａｂｃ", 0, &col, &len), 1);
    EXPECT_EQ(col, 1);
    // An empty literal finds nothing, with or without the width flag.
    RegexPtr empty(regex_compile_literal(u"", 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(regex_search_string(empty.get(), u"abc", 0, &col, &len), 0);
    RegexPtr empty_w(regex_compile_literal(u"", REGEX_COMPILE_IWIDTH));
    ASSERT_TRUE(empty_w);
    EXPECT_EQ(regex_search_string(empty_w.get(), u"abc", 0, &col, &len), 0);
    RegexPtr icase(regex_compile_literal(u"AbC", REGEX_COMPILE_ICASE));
    ASSERT_EQ(regex_search_string(icase.get(), u"xxabc", 0, &col, &len), 1);
    EXPECT_EQ(col, 2);
}

TEST(RegexLiteral, SearcherNeverSplitsAPair) {
    // The low half of a pair followed by "x" must not match a lone low unit.
    std::u16string pat;
    // The pattern opens with a lone low half and then "xy". In the text that unit is the second
    // half of the emoji, so a hit at column 1 would split the pair.
    pat += char16_t(0xDE00);
    pat += u"xy";
    std::u16string text = u"😀xy";
    RegexPtr re(regex_compile_literal(pat.c_str(), 0));
    EXPECT_EQ(regex_search_string(re.get(), text.c_str(), 0, nullptr, nullptr), 0);
}

// The literal search against a walk over every start, on texts long and
// short enough for both its block scan and its shift loop: case kept (with
// pairs that a hit must not split) and ASCII case ignored.
TEST(RegexLiteral, SearchAgreesWithAWalk) {
    // Fixed seed, 400 rounds: round % 2 picks case folding and round % 4 < 2 the wide scan, so all
    // four pairings run equally often.
    std::mt19937 random(11);
    // The case-kept alphabet holds both surrogate halves, drawn separately, while the folded
    // alphabet holds ASCII and full-width letters in both cases.
    const std::u16string kept = u"aＢ\xD83D\xDE00", folded = u"aAbBxＡａ";
    for (int round = 0; round < 400; ++round) {
        const bool icase = round % 2;
        AllowCpuExtensions(round % 4 < 2);  // the wide block scan and the baseline one
        const std::u16string& alphabet = icase ? folded : kept;
        auto pick = [&](std::size_t n) {
            std::u16string t;
            for (std::size_t i = 0; i < n; ++i) t += alphabet[random() % alphabet.size()];
            return t;
        };
        // Patterns are 3 to 8 units and texts 0 to 159 units.
        const std::u16string pat = pick(3 + random() % 6), text = pick(random() % 160);  // long enough for the wide scan
        RegexPtr re(regex_compile_literal(pat.c_str(), icase ? REGEX_COMPILE_ICASE : 0));
        ASSERT_TRUE(re);
        auto fold = [&](char16_t c) {
            // Folding mirrors the expected ICASE rule: ASCII A-Z and full-width Ａ-Ｚ move up by 32
            // to their lowercase forms, and nothing else changes.
            return icase && ((c >= 'A' && c <= 'Z') || (c >= 0xFF21 && c <= 0xFF3A)) ? char16_t(c + 32) : c;
        };
        auto hi = [](char16_t c) { return c >= 0xD800 && c < 0xDC00; };
        auto lo = [](char16_t c) { return c >= 0xDC00 && c < 0xE000; };
        const int n = int(text.size()), m = int(pat.size());
        for (int from = 0; from <= n; ++from) {
            int want = -1;
            // The reference takes the first start q at or after from where all m units match after
            // folding.
            for (int q = from; q + m <= n && want < 0; ++q) {
                int j = 0;
                while (j < m && fold(text[q + j]) == fold(pat[j])) ++j;
                // A hit is rejected when its first unit is a low half following a high half, or
                // its last unit is a high half followed by a low half.
                const bool split = (q > 0 && hi(text[q - 1]) && lo(text[q])) || (q + m < n && hi(text[q + m - 1]) && lo(text[q + m]));
                if (j == m && !split) want = q;
            }
            int col = -1, len = 0;
            const int found = regex_search_string(re.get(), text.c_str(), from, &col, &len);
            // Only the start column is compared; no match is written as -1 on both sides.
            ASSERT_EQ(found == 1 ? col : -1, want) << round << " from " << from;
        }
    }
    AllowCpuExtensions(true);
}

// The engine over a host of several lines, read as the buffer presents them.
struct LinesCase {
    const char* pattern;
    // A row of the test table: the match starts expected from the walk in all_host_matches.
    std::vector<std::pair<int, int>> starts;  // (line, col) of every match
};

// Every match of a search walked on from each match end, as (line, col)
// of start and end and the first group's start; last, when a search ended
// the walk, its result (0, or an error) and -1s.
std::vector<std::array<int, 6>> all_host_matches(CompiledRegex* re, const RegexTextOps& ops) {
    // Each record holds the match start, the match end and the first group's start. An ending
    // record holds the result code followed by five -1s.
    std::vector<std::array<int, 6>> got;
    RegexPos pos{0, 0};
    for (int guard = 0; guard < 400; ++guard) {
        RegexPos end;
        RegexPos at = pos;
        // at is read as the start and overwritten with the match start.
        const int r = re->search(re, &ops, &at, &end, RegexPos{-1, 0});
        if (r <= 0) {
            got.push_back({r, -1, -1, -1, -1, -1});
            break;
        }
        got.push_back({at.line, at.col, end.line, end.col, re->last_groups[0].start_line, re->last_groups[0].start_col});
        // After an empty match the walk steps one character past its end with regex_step.
        // Otherwise "^" or "$" would be found again at the same spot until the guard ran out.
        if (end.line == at.line && end.col == at.col) {
            const char16_t* cur = ops.char_at(ops.host, end);
            // An empty match at the terminating NUL ends the walk without an ending record.
            if (*cur == 0) break;
            pos = end;
            regex_step(&ops, &pos, cur);
        } else {
            pos = end;
        }
    }
    return got;
}

TEST(RegexLines, MatchesAcrossLineEnds) {
    // The lines are "abc", "xab", an empty line, "ab c" closed by CR LF, and "end".
    const RegexTextLines host(u"abc\nxab\n\nab c\r\nend");
    RegexTextOps ops = host.Ops();
    const LinesCase cases[] = {
        {"ab", {{0, 0}, {1, 1}, {3, 0}}},
        {"abc", {{0, 0}}},
        {"^", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {"$", {{0, 3}, {1, 3}, {2, 0}, {3, 4}, {4, 3}}},
        {"c\\nx", {{0, 2}}},
        {"\\n\\n", {{1, 3}}},
        {"(?s)b.*d", {{0, 1}}},
        {"b.*", {{0, 1}, {1, 2}, {3, 1}}},
        {"\\bab", {{0, 0}, {3, 0}}},
        {"[c\\n]+", {{0, 2}, {1, 3}, {3, 3}}},
        {"(?<=\\n)e", {{4, 0}}},
        {"d\\Z", {{4, 2}}},
    };
    for (const auto& c : cases) {
        RegexPtr re = compile(c.pattern);
        ASSERT_TRUE(re) << c.pattern;
        const std::vector<std::array<int, 6>> matches = all_host_matches(re.get(), ops);
        std::vector<std::pair<int, int>> got;
        for (const auto& m : matches) {
            // A walk must end with 0; an error code here fails the row.
            if (m[1] == -1) {
                EXPECT_EQ(m[0], 0) << c.pattern;
                break;
            }
            got.emplace_back(m[0], m[1]);
        }
        EXPECT_EQ(got, c.starts) << c.pattern;
    }
}

// The shortcuts (literals in alternation, runs through a unit table, dots
// taken and given back in bulk) against the plain machine, over lines with
// CR LF, lone CRs and pairs at their ends, as a buffer presents them.
TEST(RegexLines, ShortcutsAgreeWithThePlainMachine) {
    std::mt19937 random(7);
    const std::u16string alphabet = u"abx あんフデ\xD83D\xDE00\r\n\n";
    for (const char* p : {"ab|ん|デフ", "[あ-ん]+", "a.*b", "(.+)ん", "(?s)a.*x", "x[^a]*b", "a.*?b", ".*",
                          "(b.*)\\n", "(.*)bx", "a.*b[あx]", "(?i).*Ab", "[^x]*あ\\r?$", "\\s+$", "(\\w+)\\s*b",
                          "a*b", "[^x]+?ん", "[あ-ん]*デ", "\\s*(?<=a )x"}) {
        for (int round = 0; round < 80; ++round) {
            std::u16string text;
            const int n = int(random() % 60);
            for (int i = 0; i < n; ++i) text += alphabet[random() % alphabet.size()];
            const RegexTextLines host(text);
            const RegexTextOps ops = host.Ops();
            RegexPtr product = compile(p);
            RegexPtr plain = compile(p);
            ASSERT_TRUE(product && plain) << p;
            plain.get()->run_atom = nullptr;
            plain.get()->alternative_count = 0;
            plain.get()->bulk_steps = false;
            plain.get()->leading_atom = nullptr;
            plain.get()->search = regex_strategy_every;
            EXPECT_EQ(all_host_matches(product.get(), ops), all_host_matches(plain.get(), ops)) << p << " round " << round;
        }
    }
}

TEST(RegexLines, LimitStopsTheSearch) {
    const RegexTextLines host(u"aaa\nbbb\nccc");
    RegexTextOps ops = host.Ops();
    for (const char* p : {"c", "ccc", "[c]", "^c", "c|d"}) {
        RegexPtr re = compile(p);
        RegexPos at{0, 0}, end;
        // With the limit at (1, 3), the end of the b line, the search must stop before the c's and
        // return 0.
        EXPECT_EQ(re.get()->search(re.get(), &ops, &at, &end, RegexPos{1, 3}), 0) << p;
        // at is reset because the previous search may have rewritten it.
        at = {0, 0};
        // A limit at (2, 0), the start of the c line, still lets a match there be found.
        EXPECT_EQ(re.get()->search(re.get(), &ops, &at, &end, RegexPos{2, 0}), 1) << p;
    }
}

TEST(RegexLines, SearchOpsAndTemplatesThroughAHost) {
    const RegexTextLines host(u"one two\nthree four");
    RegexTextOps ops = host.Ops();
    RegexPtr re = compile("(t\\w+) (\\w+)");
    ASSERT_EQ(regex_search_ops(re.get(), &ops), 1);
    EXPECT_EQ(re.get()->match_start.line, 1);
    EXPECT_EQ(re.get()->match_start.col, 0);
    char16_t out[64];
    int n = regex_expand_template(&ops, re.get()->match_start, re.get()->match_end, u"[$2 $1|$`|$']", re.get(),
                                  out, 64);
    // $2 and $1 swap the groups, and $` and $' both expand to nothing here.
    EXPECT_EQ(std::u16string(out), u"[four three||]");
    // The returned 15 is one more than the 14 units of the expanded text.
    EXPECT_EQ(n, 15);
    RegexPtr span = compile("two\\nthree");
    ASSERT_EQ(regex_search_ops(span.get(), &ops), 1);
    // $& copies the whole match, line end included, since the match spans two lines.
    n = regex_expand_template(&ops, span.get()->match_start, span.get()->match_end, u"<$&>", span.get(), out, 64);
    EXPECT_EQ(std::u16string(out), u"<two\nthree>");
    // Asks for 7 units from (0, 4), the start of "two", with room for 5, and expects 5 back.
    EXPECT_EQ(regex_copy_text(out, 5, &ops, RegexPos{0, 4}, 7), 5);
}

}  // namespace

namespace {

TEST(RegexHostAnchors, HooksDecideAndMissingHooksFail) {
    const RegexTextLines host(u"abab\ncd");
    RegexTextOps ops = host.Ops();
    // The four patterns use the host anchors \=A, \=z, \=^ and \=$; the test expects them to
    // consult anchor slots 0 to 3 in that order.
    RegexPtr start = compile("\\=A.");
    RegexPtr end = compile(".\\=z");
    RegexPtr line_start = compile("\\=^.");
    RegexPtr line_end = compile(".\\=$");
    // Without hooks an anchor never holds.
    EXPECT_EQ(regex_search_ops(start.get(), &ops), 0);
    // A selection from (0, 2) to (1, 1).
    ops.anchor[0] = [](void*, RegexPos p) { return int(p.line == 0 && p.col == 2); };
    ops.anchor[1] = [](void*, RegexPos p) { return int(p.line == 1 && p.col == 1); };
    ops.anchor[2] = [](void*, RegexPos p) { return int((p.line == 0 && p.col == 2) || (p.line == 1 && p.col == 0)); };
    ops.anchor[3] = [](void*, RegexPos p) { return int((p.line == 0 && p.col == 4) || (p.line == 1 && p.col == 1)); };
    // \=A holds only at (0, 2), so the match starts at column 2.
    ASSERT_EQ(regex_search_ops(start.get(), &ops), 1);
    EXPECT_EQ(start.get()->match_start.col, 2);
    // \=z holds at (1, 1), so the single character before it starts at (1, 0).
    ASSERT_EQ(regex_search_ops(end.get(), &ops), 1);
    EXPECT_EQ(end.get()->match_start.line, 1);
    EXPECT_EQ(end.get()->match_start.col, 0);
    ASSERT_EQ(regex_search_ops(line_start.get(), &ops), 1);
    EXPECT_EQ(line_start.get()->match_start.col, 2);
    // \=$ holds first at (0, 4), so the character before it is at column 3.
    ASSERT_EQ(regex_search_ops(line_end.get(), &ops), 1);
    EXPECT_EQ(line_end.get()->match_start.col, 3);
}

// Each subject must match in full. (?(R)...) takes its first branch only inside a recursion, and
// (?(R1)...) only inside a recursion into group 1: "xxy" needs one level of (?1) before y. (?&p)
// recurses into a named group to match nested parentheses. (?(<q>)...) tests whether q is set, and
// \k<q> refers back to q.
TEST(RegexRecursion, ConditionsSeeTheRecursion) {
    const struct {
        const char* pattern;
        const char* subject;
        const char* match;
    } cases[] = {
        {"(?(R)a|b(?R))", "ba", "ba"},
        {"(x(?(R1)y|(?1)))", "xxy", "xxy"},
        {"(?<p>\\((?:[^()]|(?&p))*\\))", "((a)(b))", "((a)(b))"},
        {"(?<q>a)(?(<q>)b|c)", "ab", "ab"},
        {"(?<q>a)?\\k<q>", "aa", "aa"},
    };
    for (const auto& c : cases) {
        RegexPtr re = compile(c.pattern);
        ASSERT_TRUE(re) << c.pattern;
        std::u16string s = u16(c.subject);
        int col = -1, len = 0;
        ASSERT_EQ(regex_search_string(re.get(), s.c_str(), 0, &col, &len), 1) << c.pattern;
        // The matched text is cut from the subject by column and length and compared in UTF-8.
        EXPECT_EQ(u8(s.substr(size_t(col), size_t(len))), c.match) << c.pattern;
    }
}

}  // namespace
