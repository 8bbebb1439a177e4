#include "grep/engine/grep_engine.h"
#include "grep/engine/grep_masks.h"
#include "grep/engine/grep_ordered_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "textengine/kanjicode.h"
#include "textengine/kanjicodec.h"

#include "grep_fakes.h"

namespace {

std::string U8(const std::u16string& s) { return EncodeText(KanjiCode::UTF8NoSig, s); }

class Grep : public ::testing::Test {
protected:
    Grep() {
        params.resultView = &out;
        params.fileSystem = &fs;
        params.folder = u"C:\\d";
        fs.AddFolder(u"C:\\d");
    }
    int Run(const std::u16string& text) {
        params.searchText = text;
        return GrepThreadProc(params);
    }
    std::string Output() const { return U8(out.text_); }

    FakeFileSystem fs;
    RecordingOutput out;
    GrepParams params;
};

TEST(GrepMasks, SelectNamesAsTheMaskRulesSay) {
    struct Case {
        const char16_t* masks;
        const char16_t* selected;    // ","-separated names the masks take
        const char16_t* unselected;  // and names they leave
    } cases[] = {
        {u"*.txt", u"a.txt,.txt,B.TXT,x.y.txt", u"txt,a.txt.bak,atxt"},
        {u"200704*.txt", u"200704a.txt,200704ab.TXT", u"200704.txt,x200704a.txt"},
        {u"a.txt", u"a.txt,A.Txt", u"abtxt,ba.txt,a.txt2"},
        {u"*.txt;*.log", u"a.txt,b.LOG", u"c.cpp,log"},
        {u"x*.*", u"xa.b,xyz.c.d", u"x.b,xa.,ya.b"},
        // Every regex character other than the wildcards stands for itself.
        {u"*(1).txt", u"a(1).txt", u"a1.txt,a(11).txt"},
        {u"[ab].c", u"[ab].c", u"a.c,b.c"},
        {u"a+b$.{2}^", u"a+b$.{2}^,A+B$.{2}^", u"aab$.{2}^,a+b$.xx"},
        // "?" is exactly one character, "*" inside a mask at least one.
        {u"file?.txt", u"file1.txt,fileX.TXT", u"fil.txt,file.txt,file12.txt"},
        {u"a*b", u"axb,axyb", u"ab"},
        {u"日本*.txt", u"日本語.txt", u"日本.txt"},
        {u"*.c;*.*", u"anything,a.c,noext", u""},
        {u"", u"anything,.x", u""},
        // Blanks around a mask are typing, not part of a name.
        {u"*.txt; *.c", u"a.txt,b.c", u"a.cpp,c"},
        {u" *.txt", u"a.txt", u"a.txt "},
        {u"\t*.h\u3000 ;\u3000a b.log ", u"x.h,a b.log", u"ab.log"},
        {u"*.c; *.* ", u"anything", u""},
    };
    auto split = [](const char16_t* list) {
        std::vector<std::u16string> out;
        std::u16string s(list);
        for (size_t at = 0; at < s.size();) {
            size_t end = s.find(u',', at);
            if (end == std::u16string::npos) end = s.size();
            out.push_back(s.substr(at, end - at));
            at = end + 1;
        }
        return out;
    };
    for (const Case& c : cases) {
        GrepMasks masks;
        ASSERT_TRUE(masks.Set(c.masks)) << U8(c.masks);
        for (const auto& name : split(c.selected)) EXPECT_TRUE(masks.Selects(name)) << U8(c.masks) << " " << U8(name);
        for (const auto& name : split(c.unselected)) EXPECT_FALSE(masks.Selects(name)) << U8(c.masks) << " " << U8(name);
    }
    // The form a search keeps in its history.
    EXPECT_EQ(U8(TrimmedGrepMasks(u" *.txt ;\t*.c\u3000;;a b.h")), "*.txt;*.c;;a b.h");
    EXPECT_EQ(U8(TrimmedGrepMasks(u"")), "");
    // Characters no file name holds make the masks invalid.
    for (const char16_t* bad : {u"*.t|t", u"a:b", u"*.txt;dir\\*.c", u"<x>", u"a/b"}) {
        GrepMasks masks;
        EXPECT_FALSE(masks.Set(bad)) << U8(bad);
    }
}

TEST_F(Grep, HitLinesAreWrittenOncePerLineInFolderOrder) {
    fs.AddFile(u"C:\\d\\b.txt", "no\r\nfoo foo foo\r\nbar\r\nfoo");
    fs.AddFile(u"C:\\d\\a.txt", "nothing here\n");
    fs.AddFolder(u"C:\\d\\sub");
    fs.AddFile(u"C:\\d\\sub\\c.txt", "x\rfoo\r");
    fs.AddFile(u"C:\\d\\z.txt", "\nfoo\n");
    params.searchSubfolders = true;
    EXPECT_EQ(Run(u"foo"), GREP_DONE);
    EXPECT_EQ(Output(),
              "C:\\d\\b.txt(2): foo foo foo\n"
              "C:\\d\\b.txt(4): foo\n"
              "C:\\d\\sub\\c.txt(2): foo\n"
              "C:\\d\\z.txt(2): foo\n");
    EXPECT_EQ(params.hitCount, 4);
    EXPECT_EQ(U8(params.messageText), "4個，検索されました。\n");
}

TEST_F(Grep, SubFoldersOnlyWhenAsked) {
    fs.AddFolder(u"C:\\d\\sub");
    fs.AddFile(u"C:\\d\\sub\\c.txt", "foo");
    EXPECT_EQ(Run(u"foo"), GREP_DONE);
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(U8(params.messageText), "0個，検索されました。\n");
}

TEST_F(Grep, MasksSelectFilesByNameIgnoringCase) {
    for (const char16_t* name : {u"a.txt", u"b.LOG", u"txt", u"c.txt.bak", u".txt"})
        fs.AddFile(std::u16string(u"C:\\d\\") + name, "hit");
    params.masks = u"*.txt;*.log";
    EXPECT_EQ(Run(u"hit"), GREP_DONE);
    EXPECT_EQ(Output(), "C:\\d\\a.txt(1): hit\nC:\\d\\b.LOG(1): hit\nC:\\d\\.txt(1): hit\n");

    out.text_.clear();
    params.masks = u"*.c;*.*";
    EXPECT_EQ(Run(u"hit"), GREP_DONE);
    EXPECT_EQ(params.hitCount, 5);
}

TEST_F(Grep, EncodingsAreReadOrDetected) {
    fs.AddFile(u"C:\\d\\sjis.txt", "\x93\xfa\x96\x7b\x8c\xea\r\n");             // 日本語
    fs.AddFile(u"C:\\d\\euc.txt", "\xc6\xfc\xcb\xdc\xb8\xec\xa4\xc7\xa4\xb9\n");  // 日本語です
    fs.AddFile(u"C:\\d\\utf8.txt", "\xEF\xBB\xBF\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n");
    fs.AddFile(u"C:\\d\\utf16.txt", std::string("\xFF\xFE\xE5\x65\x2C\x67\x9E\x8A\n\0", 10));
    EXPECT_EQ(Run(u"日本"), GREP_DONE);
    EXPECT_EQ(Output(),
              "C:\\d\\sjis.txt(1): 日本語\n"
              "C:\\d\\euc.txt(1): 日本語です\n"
              "C:\\d\\utf8.txt(1): 日本語\n"
              "C:\\d\\utf16.txt(1): 日本語\n");

    out.text_.clear();
    params.encoding = KanjiCode::SJIS;  // Shift_JIS given: the EUC file reads as other characters
    EXPECT_EQ(Run(u"日本"), GREP_DONE);
    EXPECT_EQ(Output(), "C:\\d\\sjis.txt(1): 日本語\n");
}

TEST_F(Grep, CaseWidthAndRegexOptions) {
    fs.AddFile(u"C:\\d\\a.txt", "ABC\nabc\nＡＢＣ\na.c\n");
    struct Case {
        std::u16string text;
        int distinguishCase, distinguishWidth, regex;
        std::string lines;  // matching line numbers
    } cases[] = {
        {u"abc", 1, 1, 0, "2"},     {u"abc", 0, 1, 0, "12"},      {u"abc", 0, 0, 0, "123"},
        {u"ａｂｃ", 1, 0, 0, "2"},  {u"a.c", 1, 1, 0, "4"},       {u"a.c", 1, 1, 1, "24"},
        {u"^[A-Z]+$", 1, 1, 1, "1"}, {u"c\\nＡ", 1, 1, 1, "2"},
    };
    for (const auto& c : cases) {
        out.text_.clear();
        params.distinguishCase = c.distinguishCase;
        params.distinguishWidth = c.distinguishWidth;
        params.regularExpression = c.regex;
        EXPECT_EQ(Run(c.text), GREP_DONE);
        std::string lines;
        const std::string o = Output();
        for (std::size_t at = 0; (at = o.find("a.txt(", at)) != std::string::npos; at += 6) lines += o[at + 6];
        EXPECT_EQ(lines, c.lines) << U8(c.text) << "\n" << o;
    }
}

TEST_F(Grep, BadPatternAndBadMasksEndBeforeAnyFileIsRead) {
    fs.AddFile(u"C:\\d\\a.txt", "(");
    params.regularExpression = true;
    EXPECT_EQ(Run(u"("), GREP_BAD_PATTERN);
    EXPECT_EQ(U8(params.messageText), "不正な正規表現です");
    EXPECT_EQ(Output(), "");

    params.regularExpression = false;
    params.masks = u"*.txt|*.log";
    EXPECT_EQ(Run(u"("), GREP_BAD_MASKS);
    EXPECT_EQ(U8(params.messageText).rfind("ファイルの種類の指定が不正です\n\nファイルの種類の設定例\n", 0), 0u);
    EXPECT_NE(U8(params.messageText).find("  (4)複数の条件を指定する場合は;で区切ります -> *.txt;*.log\n"), std::string::npos);
    EXPECT_EQ(Output(), "");
}

TEST_F(Grep, UnreadableFilesAreReportedFoldersThatCannotBeListedAddNothing) {
    fs.AddFile(u"C:\\d\\a.txt", "x");
    fs.AddFolder(u"C:\\d\\locked");
    fs.MakeUnreadable(u"C:\\d\\locked");
    fs.AddFile(u"C:\\d\\b.txt", "x");
    fs.MakeUnreadable(u"C:\\d\\a.txt");
    params.searchSubfolders = true;
    EXPECT_EQ(Run(u"x"), GREP_DONE);
    EXPECT_EQ(Output(),
              "Error C:\\d\\a.txt: 読み取れません\n"
              "C:\\d\\b.txt(1): x\n");

    out.text_.clear();
    params.folder = u"C:\\missing";
    EXPECT_EQ(Run(u"x"), GREP_DONE);
    EXPECT_EQ(Output(), "");
}

// A link to a file is searched under its own name; one to a folder is never
// entered, so no link can make the walk loop.
TEST_F(Grep, LinksToFilesAreSearchedAndLinksToFoldersAreNot) {
    fs.AddFile(u"C:\\d\\a.txt", "x");
    fs.AddLink(u"C:\\d\\loop", true);  // a followed link would list loop\\a.txt
    fs.AddLink(u"C:\\d\\alias.txt", false);
    params.searchSubfolders = true;
    EXPECT_EQ(Run(u"x"), GREP_DONE);
    EXPECT_EQ(Output(), "C:\\d\\a.txt(1): x\nC:\\d\\alias.txt(1): x\n");
}

TEST_F(Grep, CancelStopsAfterTheCurrentResultLine) {
    fs.AddFile(u"C:\\d\\a.txt", "x\nx\nx\n");
    fs.AddFile(u"C:\\d\\b.txt", "x\n");
    ScriptedProgress progress;
    params.progress = &progress;
    // Two queries per entry and line so far: the entry a.txt, its first hit.
    progress.script = {GrepProgress::kRunning, GrepProgress::kPaused, GrepProgress::kCancelled};
    EXPECT_EQ(Run(u"x"), GREP_CANCELLED);
    EXPECT_EQ(Output(), "C:\\d\\a.txt(1): x\n");
    EXPECT_EQ(U8(params.messageText), "検索を中断しました\n");
    EXPECT_EQ(progress.pauses, 1);
    EXPECT_EQ(progress.finished, std::vector<int>{GREP_CANCELLED});
    ASSERT_GE(progress.status.size(), 2u);
    EXPECT_EQ(U8(progress.status[0]), "1:フォルダ: C:\\d");
    EXPECT_EQ(U8(progress.status[1]), "2:ファイル: C:\\d\\a.txt");
}

TEST_F(Grep, CancelAnsweredAfterTheSearchStillCounts) {
    fs.AddFile(u"C:\\d\\a.txt", "x\n");
    ScriptedProgress progress;
    params.progress = &progress;
    // The entry, the hit, then the worker's last question.
    progress.script = {GrepProgress::kRunning, GrepProgress::kRunning, GrepProgress::kCancelled};
    EXPECT_EQ(Run(u"x"), GREP_CANCELLED);
    EXPECT_EQ(Output(), "C:\\d\\a.txt(1): x\n");
    EXPECT_EQ(U8(params.messageText), "検索を中断しました\n");
    EXPECT_EQ(progress.finished, std::vector<int>{GREP_CANCELLED});
}

TEST_F(Grep, BinaryAndOddLinesDoNotCutLinesShort) {
    fs.AddFile(u"C:\\d\\bin.dat", std::string("ab\0cd x\n", 8));
    fs.AddFile(u"C:\\d\\pair.txt", "\xF0\xA0\xAE\xB7x\n");  // 𠮷x, UTF-8
    params.encoding = KanjiCode::UTF8NoSig;
    EXPECT_EQ(Run(u"x"), GREP_DONE);
    EXPECT_EQ(Output(), "C:\\d\\bin.dat(1): ab cd x\nC:\\d\\pair.txt(1): 𠮷x\n");
}

// Hit lines of UTF-8 files go to a view that writes UTF-8 as their own
// bytes: what it writes is what it would write of their decoded text,
// whatever the line holds (malformed or overlong bytes, NULs, a mark
// mid-file, control characters, lone CRs, a long line) and whichever path
// (plain text, needle and automaton, automaton alone, decoded) finds them.
TEST_F(Grep, AViewTakingUtf8WritesWhatItWouldEncode) {
    const std::string awkward = std::string("設定 1a\r\nファイルを\tx\x01\x1b 2b\nnul ") + std::string(1, '\0') +
                                " 5e ファイルの\n" + "ファイルを " + std::string(70000, 'x') +
                                "9z\n\xEF\xBB\xBF 6f\rlast 7g ファイルが";
    fs.AddFile(u"C:\\d\\a.txt", awkward);
    fs.AddFile(u"C:\\d\\bad.txt", "bad \xC3\x28 3c ファイルの\nok 4d ファイルが\n");
    fs.AddFile(u"C:\\d\\overlong.txt", "ok 3c ファイルの\n\xE0\x81\x81 4d ファイルが\n");
    fs.AddFile(u"C:\\d\\bom.txt", "\xEF\xBB\xBFファイルの 1a\n");
    fs.AddFile(u"C:\\d\\\xDC80.txt", "ファイルが 2b\n");  // a name that was not UTF-8
    fs.AddFile(u"C:\\d\\sjis.txt", "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0 1a\r\n");  // ファイルを
    struct Case {
        const char16_t* text;
        bool regex;
    } cases[] = {{u"ファイル", false}, {u"ファイル[をのが]", true}, {u"[0-9]+[a-z]", true}, {u"a|(?=b)", true}};
    int utf8Lines = 0;
    for (KanjiCode code : {KanjiCode::Detect, KanjiCode::UTF8NoSig, KanjiCode::UTF8, KanjiCode::SJIS}) {
        for (const Case& c : cases) {
            params.encoding = code;
            params.regularExpression = c.regex;
            out.text_.clear();
            params.resultView = &out;
            ASSERT_EQ(Run(c.text), GREP_DONE);
            Utf8RecordingOutput utf8;
            params.resultView = &utf8;
            ASSERT_EQ(Run(c.text), GREP_DONE);
            EXPECT_EQ(utf8.bytes_, Output()) << U8(c.text) << " in code " << int(code);
            utf8Lines += utf8.utf8Lines_;
        }
    }
    EXPECT_GT(utf8Lines, 20);  // the bytes' own path was taken
}

// Malformed UTF-8 reads as '?' on every path, as the editor reads it: an
// overlong form (C0 AF for "/", E0 80 8A for a line end, C0 80 for NUL) is
// no "/", no line end and no blank, and a broken sequence (C3 before "(")
// leaves what follows it. Each kind has a file of its own, so that each is
// searched as production chooses: by its bytes for a search with a needle
// (the plain text; the needle and the automaton; the needle and the decoded
// line), seen in the well-formed line that comes as its own bytes, and by
// its decoded text for the same search written to keep the needle and the
// automaton out. Both find the same lines.
TEST_F(Grep, MalformedUtf8ReadsTheSameOnTheBytesPathAndTheDecodedPath) {
    const struct {
        const char16_t* folder;
        std::string bytes;
        std::vector<std::string> lines;  // as read
    } files[] = {
        {u"C:\\broken", "x\xC3(/y ..c\xC3" "d\nok ../etc [ ] c-d\n", {"x?(/y ..c?d", "ok ../etc [ ] c-d"}},
        {u"C:\\overlong",
         "path=..\xC0\xAF..\xC0\xAF" "etc\nline c\xE0\x80\x8A" "d end\nnul[\xC0\x80]\nok ../etc [ ] c-d\n",
         {"path=..?..?etc", "line c?d end", "nul[?]", "ok ../etc [ ] c-d"}},
    };
    struct Case {
        const char16_t* text;  // taken by its bytes
        bool regex;
        const char16_t* decoded;  // the same, taken decoded
        std::vector<int> broken, overlong;  // the hit lines
    } cases[] = {
        {u"/", false, u"(?=/)/", {1, 2}, {4}},
        {u"..", false, u"(?=[.])[.][.]", {1, 2}, {1, 4}},
        {u"[ ]", false, u"(?=\\[)\\[ \\]", {2}, {4}},
        {u"c.d", true, u"(?=c)c.d", {1, 2}, {2, 4}},
        {u"/e[t]c", true, u"(?=/)/e[t]c", {2}, {4}},
    };
    for (const auto& f : files) {
        fs.AddFolder(f.folder);
        fs.AddFile(std::u16string(f.folder) + u"\\a.txt", f.bytes);
    }
    for (KanjiCode code : {KanjiCode::UTF8NoSig, KanjiCode::UTF8}) {
        params.encoding = code;
        for (const Case& c : cases) {
            for (std::size_t k = 0; k < std::size(files); ++k) {
                params.folder = files[k].folder;
                std::string expected;
                for (int line : k == 0 ? c.broken : c.overlong)
                    expected += U8(files[k].folder) + "\\a.txt(" + std::to_string(line) + "): " +
                                files[k].lines[std::size_t(line - 1)] + "\n";
                const std::string what = U8(c.text) + " in " + U8(files[k].folder) + ", code " + std::to_string(int(code));
                Utf8RecordingOutput bytes, decoded;
                params.resultView = &bytes;
                params.regularExpression = c.regex;
                ASSERT_EQ(Run(c.text), GREP_DONE);
                EXPECT_EQ(bytes.bytes_, expected) << what;
                EXPECT_EQ(bytes.utf8Lines_, 1) << what << ": the bytes' path";
                params.resultView = &decoded;
                params.regularExpression = true;
                ASSERT_EQ(Run(c.decoded), GREP_DONE);
                EXPECT_EQ(decoded.bytes_, expected) << what << ", decoded";
                EXPECT_EQ(decoded.utf8Lines_, 0) << what << ": the decoded path";
            }
        }
    }
}

// A file's encoding is guessed as the editor guesses it: UTF-8 with a stray
// byte, or with emoji, is read as UTF-8 and not in the encoding its
// characters score for (EUC-JP, Shift_JIS), which would read it worse.
TEST_F(Grep, DetectionReadsUtf8AsTheEditorDoes) {
    const std::u16string prose = u"日本語の文章です。ひらがなとカタカナ、それに漢字が混じっています。\n"
                                 u"今日は天気が良いので、散歩に出かけました。\n";
    fs.AddFile(u"C:\\d\\stray.txt", U8(prose + prose + prose) + "\xFF\n" + U8(u"公園で本を読みました。\n"));
    fs.AddFile(u"C:\\d\\emoji.txt", "memo: \xF0\x9F\x8D\xA3 and \xF0\x9F\x8D\xBA tonight\n");
    params.encoding = KanjiCode::Detect;
    ASSERT_EQ(Run(u"本を"), GREP_DONE);
    ASSERT_EQ(Run(u"🍺"), GREP_DONE);
    EXPECT_EQ(Output(), "C:\\d\\stray.txt(8): 公園で本を読みました。\n"
                        "C:\\d\\emoji.txt(1): memo: 🍣 and 🍺 tonight\n");
}

// Shift_JIS files searched as bytes by the automaton give the lines, line
// numbers and text of the decoded search (a look-ahead keeps the automaton
// out of the second run): second bytes that look like letters or a
// backslash start no match, lone first bytes and malformed pairs break none.
TEST_F(Grep, ShiftJisAsBytesFindsWhatTheDecodedSearchFinds) {
    fs.AddFile(u"C:\\d\\a.txt",
               "\x95\x5C" "1a \x83\x5C" "2b\r\n"  // 表1a ソ2b
               "\x83\x41\x83\x61 9\x83\x61z\r\n"  // アャ 9ャz
               "x 1\x83\x41 \x81\x5B\x88\x9F 3\r\n"
               "\x81" "4c \x85\x40 5d\r\r\n"
               "\xB1\xB2 6e\xFD 7\n"
               "\x82\xA0 last 8");
    fs.AddFile(u"C:\\d\\b.txt", "\x93\xfa\x96\x7b\x8c\xea 12ab\r\n0 zero\r\n");  // 日本語 12ab
    const std::pair<const char16_t*, const char16_t*> patterns[] = {
        {u"[0-9]+[a-z]", u"(?=[0-9])[0-9]+[a-z]"}, {u"[0-9]$", u"(?=[0-9])[0-9]$"}, {u"^[0-9]", u"^(?=[0-9])[0-9]"}};
    params.regularExpression = true;
    for (KanjiCode code : {KanjiCode::SJIS, KanjiCode::Detect}) {
        params.encoding = code;
        for (const auto& [bytes, decoded] : patterns) {
            out.text_.clear();
            ASSERT_EQ(Run(decoded), GREP_DONE);
            const std::string expected = Output();
            out.text_.clear();
            ASSERT_EQ(Run(bytes), GREP_DONE);
            EXPECT_EQ(Output(), expected) << U8(bytes) << " in code " << int(code);
        }
    }
    EXPECT_EQ(Output(), "C:\\d\\b.txt(2): 0 zero\n");
}

}  // namespace

namespace {

TEST_F(Grep, ARegexThatGivesUpStopsTheSearchWithThatError) {
    fs.AddFile(u"C:\\d\\a.txt", "hit\n" + std::string(40, 'a') + "\nhit\n");
    fs.AddFile(u"C:\\d\\b.txt", "hit\n");
    params.regularExpression = true;
    EXPECT_EQ(Run(u"hit|(a|a)*\\1b"), GREP_SEARCH_FAILED);  // a back-reference: no shortcut tames it
    EXPECT_EQ(Output(), "C:\\d\\a.txt(1): hit\nError C:\\d\\a.txt: 正規表現の照合が複雑すぎます (2行目)\n");
    EXPECT_EQ(U8(params.messageText), "正規表現の照合が複雑すぎるため、検索を中断しました\n");
    EXPECT_EQ(params.hitCount, 1);
}

}  // namespace

namespace {

// A tree large enough that the search takes helper threads: its output,
// progress lines and hit count must be those of a search on one thread.
class GrepOnThreads : public Grep {
protected:
    GrepOnThreads() {
        fs.readsOnAnyThread = true;
        params.searchSubfolders = true;
        params.progress = &progress;
        for (int f = 0; f < 4; ++f) {
            const std::u16string folder = u"C:\\d\\f" + std::u16string(1, char16_t(u'0' + f));
            fs.AddFolder(folder);
            if (f == 2) fs.MakeUnreadable(folder);
            for (int i = 0; i < 60; ++i) {
                const std::u16string path = folder + u"\\" + std::u16string(1, char16_t(u'a' + i % 26)) +
                                            std::u16string(1, char16_t(u'0' + i / 26)) + u".txt";
                std::string text;
                for (int line = 0; line < i % 7; ++line) text += line % 3 ? "miss\n" : "a hit\n";
                fs.AddFile(path, text);
                if (i % 17 == 5) fs.MakeUnreadable(path);
            }
        }
        // One file whose hits outgrow what a helper keeps of a file.
        std::string many;
        for (int line = 0; line < 20000; ++line) many += "hit\n";
        fs.AddFile(u"C:\\d\\f3\\many.txt", many);
        fs.AddFile(u"C:\\d\\z.txt", "last hit\n");
    }
    struct Result {
        int result;
        std::string output, message;
        std::vector<std::u16string> status;
        int hits;
    };
    Result RunWith(int threads, const std::u16string& text) {
        out.text_.clear();
        progress = ScriptedProgress();
        params.threads = threads;
        const int result = Run(text);
        return Result{result, Output(), U8(params.messageText), progress.status, params.hitCount};
    }
    ScriptedProgress progress;
};

// 0: as many as the search picks (none for a tree this small); 2: one
// helper beside the worker, which records later files itself while the
// helper has the front one; 8: many.
TEST_F(GrepOnThreads, WriteWhatOneThreadWrites) {
    for (const char16_t* text : {u"hit", u"miss", u"nothing"}) {
        const Result one = RunWith(1, text);
        for (int threads : {0, 2, 3, 8}) {
            const Result many = RunWith(threads, text);
            EXPECT_EQ(many.result, GREP_DONE);
            EXPECT_EQ(many.output, one.output) << U8(text) << " on " << threads;
            EXPECT_EQ(many.message, one.message);
            EXPECT_EQ(many.status, one.status);
            EXPECT_EQ(many.hits, one.hits);
        }
    }
    const std::string output = RunWith(0, u"hit").output;
    EXPECT_NE(output.find("Error C:\\d\\f0\\f0.txt: "), std::string::npos);
    EXPECT_EQ(output.find("Error C:\\d\\f2"), std::string::npos);
}

TEST_F(GrepOnThreads, ARegexGivingUpStopsTheSearchWhereOneThreadStops) {
    fs.AddFile(u"C:\\d\\f3\\zz.txt", "hit\n" + std::string(40, 'a') + "\nhit\n");
    params.regularExpression = true;
    const Result one = RunWith(1, u"hit|(a|a)*\\1b"), many = RunWith(3, u"hit|(a|a)*\\1b");
    EXPECT_EQ(one.result, GREP_SEARCH_FAILED);
    EXPECT_EQ(many.result, GREP_SEARCH_FAILED);
    EXPECT_EQ(many.output, one.output);
    EXPECT_EQ(many.message, one.message);
    EXPECT_EQ(many.hits, one.hits);
}

// Together the files' records outgrow what the helpers may hold unwritten,
// so the helpers stop and go on while the worker writes them.
TEST_F(GrepOnThreads, FilesOfManyHitsWriteWhatOneThreadWrites) {
    for (int i = 0; i < 60; ++i) {
        std::string text;
        for (int line = 0; line < 1500 + i; ++line) text += line % 5 ? "a hit\n" : "miss\n";
        fs.AddFile(u"C:\\d\\f1\\big" + std::u16string(1, char16_t(u'a' + i / 10)) +
                       std::u16string(1, char16_t(u'0' + i % 10)) + u".txt",
                   text);
    }
    const Result one = RunWith(1, u"hit"), many = RunWith(3, u"hit");
    EXPECT_EQ(many.result, GREP_DONE);
    EXPECT_EQ(many.output, one.output);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.hits, one.hits);

    out.text_.clear();
    progress = ScriptedProgress();
    progress.onQuery = [&](int n) {
        if (n == 40000) progress.script = {GrepProgress::kCancelled};
    };
    EXPECT_EQ(Run(u"hit"), GREP_CANCELLED);
    const std::string part = Output();
    EXPECT_GT(part.size(), std::size_t(40000));
    EXPECT_EQ(one.output.compare(0, part.size(), part), 0);
}

// Holds the worker at a read (once helpers run) until a helper reads, and
// that helper's first read until the worker has read a few files more (each
// at most a while); counts every file's reads.
class HeldUpFileSystem : public FakeFileSystem {
public:
    bool ReadFile(const std::u16string& path, std::string& bytes, std::u16string& reason) override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++reads[path];
        if (std::this_thread::get_id() == worker) {
            ++workerReads_;
            changed_.notify_all();
            if (hold && workerReads_ == kHoldWorkerAt)
                helperCameInTime = changed_.wait_for(lock, kBound, [&] { return helperReads_ > 0; });
        } else if (helperReads_++ == 0) {
            changed_.notify_all();
            const int until = workerReads_ + kWorkerReads;
            helperLetGoInTime = changed_.wait_for(lock, kBound, [&] { return workerReads_ >= until; });
        }
        lock.unlock();
        return FakeFileSystem::ReadFile(path, bytes, reason);
    }
    void Restart() {
        reads.clear();
        workerReads_ = helperReads_ = 0;
    }
    bool hold = false;  // set when the search has a helper
    std::thread::id worker = std::this_thread::get_id();
    std::map<std::u16string, int> reads;
    bool helperCameInTime = false;
    bool helperLetGoInTime = false;

private:
    static constexpr int kHoldWorkerAt = 30;  // helpers start at the 25th file
    static constexpr int kWorkerReads = 20;
    static constexpr std::chrono::seconds kBound{20};
    std::mutex mutex_;
    std::condition_variable changed_;
    int workerReads_ = 0;
    int helperReads_ = 0;
};

// A helper held up on the file at the front does not hold the search up:
// the worker records the files after it meanwhile. Every file is read once
// (but the one whose hits outgrow a record, which is searched again), and
// the lines come out as one thread writes them, also to a view taking
// UTF-8 hit lines as their bytes (and the others, with a NUL or malformed
// bytes, decoded).
TEST_F(GrepOnThreads, AHelperHeldUpOnAFileHoldsNothingElseUp) {
    using namespace std::string_literals;
    HeldUpFileSystem held;
    held.readsOnAnyThread = true;
    for (const char16_t* folder : {u"C:\\d", u"C:\\d\\f0", u"C:\\d\\f1"}) held.AddFolder(folder);
    for (int i = 0; i < 200; ++i) {
        std::string text = "x\n";
        for (int line = 0; line < i % 5; ++line) text += line % 2 ? "a hit \xe8\xa8\xad\n" : "miss\n";
        if (i % 40 == 7) text = "a hit\0nul\n\xff a hit\n\xe3\x81 hit\n"s;
        held.AddFile(std::u16string(i % 2 ? u"C:\\d\\f1\\" : u"C:\\d\\f0\\") + char16_t(u'a' + i % 26) +
                         char16_t(u'0' + i / 26) + u".txt",
                     text);
    }
    std::string many;
    for (int line = 0; line < 20000; ++line) many += "hit\n";
    const std::u16string manyPath = u"C:\\d\\f1\\many.txt";
    held.AddFile(manyPath, many);
    params.fileSystem = &held;

    Utf8RecordingOutput one8, many8;
    params.resultView = &one8;
    const Result one = RunWith(1, u"hit");
    held.Restart();
    held.hold = true;
    params.resultView = &many8;
    const Result more = RunWith(2, u"hit");

    EXPECT_TRUE(held.helperCameInTime);
    EXPECT_TRUE(held.helperLetGoInTime);
    EXPECT_EQ(more.result, GREP_DONE);
    EXPECT_EQ(many8.bytes_, one8.bytes_);
    EXPECT_EQ(many8.utf8Lines_, one8.utf8Lines_);
    EXPECT_GT(one8.utf8Lines_, 100);
    EXPECT_NE(one8.bytes_.find("a hit nul"), std::string::npos);
    EXPECT_EQ(more.status, one.status);
    EXPECT_EQ(more.hits, one.hits);
    EXPECT_EQ(held.reads.size(), 201u);
    for (const auto& [path, count] : held.reads) {
        if (path != manyPath) {
            EXPECT_EQ(count, 1) << U8(path);
        }
    }
}

// A file handed to a helper costs more than one a local disk gives quickly
// does on the worker's thread, and a tree of a couple of thousand such files
// is done on one thread before helpers would shorten the wait: a search
// picking its own threads starts them past that many files or bytes, or at
// the 25th file when files take a tenth of a millisecond each. Asked for,
// they start at the 25th file.
TEST(GrepHelpers, StartWhenTheTreeOutgrowsOneThreadOrWhenAskedFor) {
    constexpr long long kMiB = 1 << 20;
    const struct {
        int threads, file;
        long long bytesRead;
        double seconds;
        bool due;
    } cases[] = {
        {0, 25, 0, 0.0005, false}, {0, 2000, 20 * kMiB, 0.04, false}, {0, 2048, 31 * kMiB, 0.04, false},
        {0, 2049, 0, 0.04, true},  {0, 300, 32 * kMiB, 0.01, true},   {0, 25, 0, 0.0025, true},
        {0, 24, 0, 1.0, false},    {0, 1000, 0, 0.05, false},         {0, 1000, 0, 0.1, true},
        {2, 24, 0, 0, false},      {2, 25, 0, 0, true},               {8, 25, 0, 0, true},
        {1, 5000, 64 * kMiB, 9, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GrepHelpersDue(c.threads, c.file, c.bytesRead, c.seconds), c.due)
            << c.threads << " threads, file " << c.file << ", " << c.bytesRead << " bytes, " << c.seconds << " s";
}

TEST_F(GrepOnThreads, CancelKeepsTheLinesBeforeItInOrder) {
    const std::string all = RunWith(1, u"hit").output;
    for (int at : {30, 200, 2000}) {
        out.text_.clear();
        progress = ScriptedProgress();
        progress.onQuery = [&](int n) {
            if (n == at) progress.script = {GrepProgress::kCancelled};
        };
        params.threads = 3;
        EXPECT_EQ(Run(u"hit"), GREP_CANCELLED);
        const std::string part = Output();
        EXPECT_FALSE(part.empty());
        EXPECT_EQ(all.compare(0, part.size(), part), 0) << at;
        EXPECT_EQ(U8(params.messageText), "検索を中断しました\n");
    }
}

}  // namespace
