/*
 * Checks the path helpers by passing tables of inputs through each function and comparing exact
 * strings. The helpers cover cutting, joining, splitting and resolving paths, matching extensions,
 * quoting program command lines, sorting listings and shortening paths to a column budget. The
 * tables fix behaviour for drive, root-relative, UNC and relative paths, and for full-width text
 * and surrogate pairs. A test passes only if every row matches.
 */
#include "util/pathutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// CutLastPathElement drops the last element and its separator. A trailing backslash is ignored
// first, "\a", a bare name and an empty path stay unchanged, a UNC path keeps its server, and a
// surrogate-pair element is removed whole.
TEST(PathElements, TrailingBackslashAndLastElement) {
    struct Case {
        std::u16string in, cut;
    } cases[] = {
        {u"C:\\a\\b", u"C:\\a"}, {u"C:\\a", u"C:"},       {u"C:\\a\\b\\", u"C:\\a"},
        {u"\\a", u"\\a"},        {u"name", u"name"},      {u"\\\\srv\\share", u"\\\\srv"},
        {u"C:\\表\\𠮷", u"C:\\表"}, {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string p = c.in;
        CutLastPathElement(p);
        EXPECT_EQ(p, c.cut);
    }
    std::u16string p = u"C:\\a\\\\";
    RemoveTrailingBackslash(p);
    EXPECT_EQ(p, u"C:\\a\\");  // one only
}

// Paths are resolved against cur = C:\a\b\c. Each ".." climbs one folder, "." stays put, and a
// leading backslash goes to cur's drive root. UNC, drive-absolute and drive-relative "d:x" paths,
// and the empty path, come back unchanged.
TEST(MakeFullPathIn, ResolvesAgainstTheCurrentFolder) {
    const std::u16string cur = u"C:\\a\\b\\c";
    struct Case {
        std::u16string in, out;
    } cases[] = {
        {u"..\\..\\x.txt", u"C:\\a\\x.txt"},
        {u"x.txt", u"C:\\a\\b\\c\\x.txt"},
        {u".\\x.txt", u"C:\\a\\b\\c\\x.txt"},
        {u"\\x.txt", u"C:\\x.txt"},
        {u"\\\\srv\\s\\x", u"\\\\srv\\s\\x"},
        {u"D:\\x", u"D:\\x"},
        {u"d:x", u"d:x"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        std::u16string p = c.in;
        MakeFullPathIn(p, cur);
        EXPECT_EQ(p, c.out);
    }
    // A base ending in a backslash gets no second separator. A root-relative path on a UNC base
    // keeps "\\srv\share" as its root.
    std::u16string p = u"x";
    MakeFullPathIn(p, u"C:\\");
    EXPECT_EQ(p, u"C:\\x");
    p = u"\\x";
    MakeFullPathIn(p, u"\\\\srv\\share\\dir");
    EXPECT_EQ(p, u"\\\\srv\\share\\x");
    // A 260-character name is expected back unchanged rather than joined to cur.
    std::u16string longer(260, u'a');
    p = longer;
    MakeFullPathIn(p, cur);
    EXPECT_EQ(p, longer);
}

// Each item of the semicolon list is compared with the whole lowercased extension of the last
// element. ".*" matches even a name without an extension, and a leading "*" is allowed. An item
// without a dot ("txt") matches nothing, and a dot in a folder name doesn't count.
TEST(MatchFileExt, ComparesTheLowerCasedExtensionWithEachItem) {
    struct Case {
        std::u16string name, list;
        bool match;
    } cases[] = {
        {u"A.TXT", u".c;.txt", true},   {u"a.h", u".c;.cpp", false},  {u"Makefile", u".*", true},
        {u"a.c", u"*.C;*.h", true},     {u"a.cpp", u".c", false},      {u"a", u".c", false},
        {u"dir.x\\a", u".x", false},    {u"a.txt", u"txt;.log", false}, {u"b.LOG", u"txt;.log", true},
    };
    // The name is narrowed one code unit at a time for the failure text, so only ASCII names print
    // legibly.
    for (const auto& c : cases) EXPECT_EQ(MatchFileExt(c.name, c.list), c.match) << std::string(c.name.begin(), c.name.end());
}

// BuildProgramCommand returns the program path with any quotes removed as the application. The
// command line quotes that path, keeps arguments the user typed after it, and appends the target
// quoted as one argument. Quotes inside the target are escaped, and a trailing backslash is
// doubled so it can't escape the closing quote.
TEST(CommandLines, ProgramsStartByTheirQuotedPathWithTheTargetAsOneArgument) {
    struct Case {
        std::u16string program, target;
        std::u16string application, line;
    } cases[] = {
        {u"C:\\Program Files\\Web\\x.exe", u"C:\\a b\\p.html", u"C:\\Program Files\\Web\\x.exe",
         u"\"C:\\Program Files\\Web\\x.exe\" \"C:\\a b\\p.html\""},
        // Quoted by the user, with arguments of its own.
        {u"\"C:\\b.exe\"", u"u", u"C:\\b.exe", u"\"C:\\b.exe\" \"u\""},
        {u"\"C:\\my b\\b.exe\" -new", u"u", u"C:\\my b\\b.exe", u"\"C:\\my b\\b.exe\" -new \"u\""},
        // A target can't end its quotes early or take the next argument.
        {u"C:\\b.exe", u"http://x/?q=\"a\" -evil", u"C:\\b.exe", u"\"C:\\b.exe\" \"http://x/?q=\\\"a\\\" -evil\""},
        {u"C:\\b.exe", u"http://x/\\", u"C:\\b.exe", u"\"C:\\b.exe\" \"http://x/\\\\\""},
        {u"C:\\b.exe", u"C:\\日本語\\ページ.html", u"C:\\b.exe", u"\"C:\\b.exe\" \"C:\\日本語\\ページ.html\""},
    };
    for (const Case& c : cases) {
        const ProgramCommand command = BuildProgramCommand(c.program, c.target);
        EXPECT_EQ(command.application, c.application);
        EXPECT_EQ(command.commandLine, c.line);
    }
    // The backslash pair before "b" stays two, because no quote follows it. The single backslash
    // before the quote is doubled and the quote escaped, giving three backslashes then the quote.
    EXPECT_EQ(QuoteArgument(u"a\\\\b\\\"c"), u"\"a\\\\b\\\\\\\"c\"");
    EXPECT_EQ(BuildOpenUrlItem(u"http://x/"), u"\"http://x/\",,0xFFFFFFFF,0x03");
    EXPECT_EQ(BuildOpenUrlItem(u"C:\\p.html"), u"\"file://C:\\p.html\",,0xFFFFFFFF,0x03");
}

TEST(TreePaths, JoinSplitAndMatchLikeTheFileSystem) {
    // Joining never doubles the separator after a drive.
    EXPECT_EQ(AppendPathElement(u"C:\\", u"dir"), u"C:\\dir");
    EXPECT_EQ(AppendPathElement(u"C:\\dir", u"x.txt"), u"C:\\dir\\x.txt");
    EXPECT_EQ(AppendPathElement(u"", u"x"), u"x");

    // SplitDrivePath gives the drive root with its backslash first, then each non-empty element. A
    // bare "c:" still gives "c:\", and a doubled separator adds no empty element. A UNC or
    // relative path gives an empty list.
    struct Split {
        std::u16string path;
        std::vector<std::u16string> elements;
    } splits[] = {
        {u"C:\\a\\b\\", {u"C:\\", u"a", u"b"}},
        {u"c:", {u"c:\\"}},
        {u"D:\\表\\\\x.txt", {u"D:\\", u"表", u"x.txt"}},
        {u"\\\\srv\\share", {}},
        {u"dir\\x", {}},
    };
    for (const auto& c : splits) EXPECT_EQ(SplitDrivePath(c.path), c.elements);

    // SamePathElement ignores case for ASCII, full-width, accented Latin and Cyrillic letters. It
    // still tells apart different characters, such as "_" and "-", or a full-width letter and its
    // ASCII form.
    struct Match {
        std::u16string a, b;
        bool same;
    } matches[] = {
        {u"Docs", u"DOCS", true},         {u"c:\\", u"C:\\", true},   {u"ｆｏｏ", u"ＦＯＯ", true},
        {u"été", u"ÉTÉ", true},           {u"дом", u"ДОМ", true},       {u"Docs", u"Doc", false},
        {u"a_b", u"a-b", false},          {u"ａ", u"a", false},
    };
    for (const auto& c : matches) EXPECT_EQ(SamePathElement(c.a, c.b), c.same) << (c.same ? "same" : "differ");
}

TEST(TreePaths, FolderListingSortsWithoutRegardToCase) {
    // More than a few names, so an order that only looks sorted fails.
    std::vector<std::u16string> names = {u"b.txt", u"A.txt", u"_x", u"a.TXT", u"Zeta", u"alpha", u"10", u"9", u"B.txt"};
    // Digits and "_" come before letters, and digit strings compare character by character ("10"
    // before "9"). Names equal but for case stay in their input order: "A.txt" before "a.TXT", and
    // "b.txt" before "B.txt".
    SortFileNames(names);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"10", u"9", u"_x", u"A.txt", u"a.TXT", u"alpha", u"b.txt",
                                                  u"B.txt", u"Zeta"}));
    // i runs from 9999 down to 0, so the 10000 names are "fa" to "fz", each many times over and
    // out of order. All are lowercase, so plain code-unit order, which is_sorted checks, agrees
    // with a case-blind sort.
    std::vector<std::u16string> many;
    for (int i = 9999; i >= 0; --i) many.push_back(u"f" + std::u16string(1, char16_t(u'a' + i % 26)));
    SortFileNames(many);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end()));
}

// ShortenPathMiddle replaces whole middle elements with one ellipsis element, keeping the root and
// as many trailing elements as the column budget allows. The root is dropped only when even it
// doesn't fit.
TEST(ShortenPathMiddle, KeepsTheRootAndTheNameAndCutsTheMiddle) {
    const std::u16string deep = u"C:\\" + std::u16string(150, u'd') + u"\\mid\\last\\report.txt";
    struct Case {
        std::u16string path;
        std::size_t columns;
        std::u16string shown;
    } cases[] = {
        {u"C:\\a\\b.txt", 10, u"C:\\a\\b.txt"},  // fits: unchanged
        {deep, 30, u"C:\\…\\mid\\last\\report.txt"},
        {deep, 21, u"C:\\…\\last\\report.txt"},
        {deep, 16, u"C:\\…\\report.txt"},
        {deep, 13, u"…\\report.txt"},  // no room for the root
        {u"\\\\srv\\share\\" + std::u16string(40, u'x') + u"\\a.txt", 24, u"\\\\srv\\share\\…\\a.txt"},
        // Full-width characters (and the ellipsis) take two columns each.
        {u"D:\\" + std::u16string(30, u'フ') + u"\\日本語.txt", 20, u"D:\\…\\日本語.txt"},
        // A name too long on its own keeps its end.
        {u"C:\\d\\" + std::u16string(40, u'n') + u".txt", 12, u"…" + std::u16string(6, u'n') + u".txt"},
        // A surrogate pair is never cut in half.
        {u"C:\\d\\" + std::u16string(10, u'n') + u"\U0002000B\U0002000B", 4, u"…\U0002000B"},
    };
    // For deep at 21 columns: "C:\" 3 + ellipsis 2 + "\last" 5 + "\report.txt" 11 = 21, exactly
    // full. At 16 "\last" no longer fits, and at 13 only the ellipsis and "\report.txt" remain. In
    // the long-name row, 2 + 6 n + ".txt" 4 = 12. In the surrogate row, ellipsis plus one
    // two-column pair = 4.
    for (const Case& c : cases) {
        const std::u16string shown = ShortenPathMiddle(c.path, c.columns);
        EXPECT_EQ(shown, c.shown) << c.columns;
    }
}

TEST(PathForMessage, ACopyFoundByItsNameKeepsTheNameWhole) {
    // A 55-character Japanese name's copy is wider than a message line.
    const std::u16string name = u"~wdsave." + std::u16string(48, u'資') + u"送付用 控え.txt.tmp.1";
    const std::u16string folder = u"C:\\Users\\someone\\" + std::u16string(40, u'f');
    // The name alone is too wide, so the whole folder, drive included, becomes one ellipsis and
    // the name is kept intact.
    const std::u16string whole = PathForMessageWholeName(folder + u"\\" + name);
    EXPECT_EQ(whole, u"…\\" + name);
    // Cut like every other path wherever the name fits.
    for (const std::u16string& path : {folder + u"\\~wdsave.a.txt.tmp", std::u16string(u"C:\\d\\short.txt")})
        EXPECT_EQ(PathForMessageWholeName(path), PathForMessage(path));
    // A name alone is left as it is.
    EXPECT_EQ(PathForMessageWholeName(name), name);
}

// IsBatchProgram looks only at the extension of the last element, ignoring case. ".bat" and ".cmd"
// qualify. A ".bat" folder, a name "bat" with no dot, and ".batch" don't.
TEST(CommandLines, BatchFilesAreKnownByTheirExtensionInAnyCase) {
    for (const char16_t* path : {u"C:\\b\\open.bat", u"C:\\b\\OPEN.CMD", u"x.Bat"}) EXPECT_TRUE(IsBatchProgram(path));
    for (const char16_t* path : {u"C:\\b\\web.exe", u"C:\\x.bat\\web", u"C:\\b\\bat", u"a.batch"})
        EXPECT_FALSE(IsBatchProgram(path));
}

}  // namespace
