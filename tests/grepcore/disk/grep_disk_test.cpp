// The worker on real folders: links, and several workers at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "grep/engine/grep_engine.h"
#ifdef __unix__
#include <sys/stat.h>
#endif
#include "textengine/regex/regex.h"

namespace {

namespace fs = std::filesystem;

class LinesOutput : public GrepOutput {
public:
    void Append(const std::u16string& text) override { lines.push_back(text); }
    std::vector<std::u16string> lines;
};

class GrepDisk : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::path(TEST_OUTPUT_DIR) / "grep_disk";
        fs::remove_all(root_);
        fs::create_directories(root_ / "sub" / "deeper");
        Write(root_ / "a.txt", "日本語 hit\nno\n");
        Write(root_ / "sub" / "b.txt", "no\r\nhit again\r\n");
        Write(root_ / "sub" / "deeper" / "c.log", "hit\n");
    }
    void TearDown() override { fs::remove_all(root_); }
    static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    // Sorted result lines with the root cut out, '\' as '/'.
    std::vector<std::string> Search(GrepParams& params) {
        LinesOutput out;
        params.resultView = &out;
        params.folder = root_.u16string();
        params.searchSubfolders = true;
        params.searchText = u"hit";
        std::vector<std::string> lines;
        if (GrepThreadProc(params) != GREP_DONE) lines.push_back("result " + std::to_string(params.result));
        for (const auto& l : out.lines) {
            std::u16string cut = l;
            const std::size_t root = cut.find(params.folder);
            if (root == std::u16string::npos)
                ADD_FAILURE() << "a result line without the root " << fs::path(params.folder).string() << ": "
                              << fs::path(l).string();
            else
                cut.erase(root, params.folder.size());
            std::string s = fs::path(cut).string();
            std::replace(s.begin(), s.end(), '\\', '/');
            lines.push_back(s);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    fs::path root_;
};

const std::vector<std::string> kExpected = {
    "/a.txt(1): 日本語 hit\n",
    "/sub/b.txt(2): hit again\n",
    "/sub/deeper/c.log(1): hit\n",
};

TEST_F(GrepDisk, FindsEveryHitOnce) {
    GrepParams params;
    EXPECT_EQ(Search(params), kExpected);
}

#ifdef __unix__
// A link to a file is searched under its own name (one that leads nowhere
// says why it can't be read); a link to a folder is never entered, so a link
// back up cannot loop.
TEST_F(GrepDisk, FollowsLinksToFilesButNotToFolders) {
    fs::create_directory_symlink(root_, root_ / "sub" / "loop");
    fs::create_directory_symlink(root_ / "sub" / "deeper", root_ / "deeper-link");
    fs::create_symlink(root_ / "a.txt", root_ / "alias.txt");
    fs::create_symlink("deeper/c.log", root_ / "sub" / "relative.log");
    fs::create_symlink(root_ / "gone.txt", root_ / "dangling.txt");
    GrepParams params;
    std::vector<std::string> want = kExpected;
    want.push_back("/alias.txt(1): 日本語 hit\n");
    want.push_back("/sub/relative.log(1): hit\n");
    std::sort(want.begin(), want.end());
    std::vector<std::string> got = Search(params);
    ASSERT_EQ(got.size(), want.size() + 1);
    const std::string dangling = "Error /dangling.txt: ";
    const auto error = std::find_if(got.begin(), got.end(), [&](const std::string& l) { return l.rfind(dangling, 0) == 0; });
    ASSERT_NE(error, got.end());
    got.erase(error);
    EXPECT_EQ(got, want);
}

// Opening a pipe nobody writes to would hold the search up for good, also
// through a link.
TEST_F(GrepDisk, PipesAndDevicesAreNotOpened) {
    ASSERT_EQ(mkfifo((root_ / "sub" / "pipe.txt").c_str(), 0600), 0);
    fs::create_symlink(root_ / "sub" / "pipe.txt", root_ / "pipe-link.txt");
    fs::create_symlink("/dev/zero", root_ / "zero.txt");
    GrepParams params;
    EXPECT_EQ(Search(params), kExpected);
}

// A name that is no UTF-8 (here Shift_JIS) is opened by its own bytes: the
// file is searched, the folder entered, and no look-alike is read instead.
TEST_F(GrepDisk, NamesThatAreNoUtf8AreOpenedByTheirOwnBytes) {
    const std::string sjis = "\x93\xfa\x96\x7b";  // 日本
    fs::create_directory(root_ / (sjis + "dir"));
    Write(root_ / (sjis + ".txt"), "hit in the file\n");
    Write(root_ / (sjis + "dir") / "d.txt", "hit in the folder\n");
    Write(root_ / "???{.txt", "hit in a look-alike\n");
    LinesOutput out;
    GrepParams params;
    params.resultView = &out;
    params.folder = root_.u16string();
    params.searchSubfolders = true;
    params.searchText = u"hit in";
    ASSERT_EQ(GrepThreadProc(params), GREP_DONE);
    ASSERT_EQ(out.lines.size(), 3u);
    std::sort(out.lines.begin(), out.lines.end());
    const std::u16string odd = u"\xDC93\xDCfa\xDC96\x7b";
    EXPECT_EQ(out.lines[0], params.folder + u"/???{.txt(1): hit in a look-alike\n");
    EXPECT_EQ(out.lines[1], params.folder + u"/" + odd + u".txt(1): hit in the file\n");
    EXPECT_EQ(out.lines[2], params.folder + u"/" + odd + u"dir/d.txt(1): hit in the folder\n");
}

// A big file is searched in blocks cut at line ends: every line end form
// may stand at a cut, the line numbers run on across the cuts, and a line
// longer than a block is met whole.
TEST_F(GrepDisk, BigFilesKeepTheirLineNumbersAcrossBlocks) {
    const fs::path dir = root_ / "big";
    fs::create_directory(dir);
    std::string text;
    std::vector<int> want;
    const char* ends[] = {"\n", "\r\n", "\r"};
    int line = 0;
    for (; text.size() < (std::size_t(13) << 20); ++line) {
        text += "line " + std::to_string(line) + std::string(std::size_t(line % 61), 'x');
        if (line == 5000) text += std::string(std::size_t(3) << 20, 'y');
        if (line % 997 == 0 || line == 5000 || line % 89 == 13) {
            text += " 日本 hit";
            want.push_back(line + 1);
        }
        text += ends[line % 3];
    }
    text += "last hit";  // no line end after the last line
    want.push_back(line + 1);
    Write(dir / "big.txt", text);
    LinesOutput out;
    GrepParams params;
    params.resultView = &out;
    params.folder = dir.u16string();
    params.searchText = u"hit";
    for (KanjiCode code : {KanjiCode::Detect, KanjiCode::UTF8NoSig}) {
        out.lines.clear();
        params.encoding = code;
        ASSERT_EQ(GrepThreadProc(params), GREP_DONE);
        std::vector<int> got;
        for (const auto& l : out.lines) {
            const std::size_t open = l.find(u'('), close = l.find(u')');
            got.push_back(std::stoi(std::string(l.begin() + open + 1, l.begin() + close)));
        }
        EXPECT_EQ(got, want) << "code " << KanjiCodeNumber(code);
    }
}

// A regex without a needle searches a big file in blocks too: its lines are
// numbered as the text decodes, as when the file is read whole, in the
// blocks decoded for a malformed byte run (an overlong CR, which reads as
// '?' and ends no line) and in those searched as bytes.
TEST_F(GrepDisk, BlocksNumberLinesAsTheTextDecodes) {
    const fs::path dir = root_ / "decoded";
    fs::create_directory(dir);
    std::string text;
    std::vector<int> want;
    for (int line = 0; text.size() < (std::size_t(3) << 20); ++line) {
        const bool malformed = line % 1000 == 7;
        if (malformed) text += "split\xC0\x8D";  // the line reads "split?7 hit"
        text += std::to_string(line % 10) + (line % 3 ? " hit\n" : " miss\n");
        if (line % 3 && !malformed) want.push_back(line + 1);
    }
    Write(dir / "big.txt", text);
    // Searched decoded, and as bytes where a block is well-formed.
    for (const char16_t* pattern : {u"^[0-9].[h]", u"^[0-9][ ][h]"}) {
        LinesOutput out;
        GrepParams params;
        params.resultView = &out;
        params.folder = dir.u16string();
        params.searchText = pattern;
        params.regularExpression = true;
        params.encoding = KanjiCode::UTF8NoSig;
        ASSERT_EQ(GrepThreadProc(params), GREP_DONE);
        std::vector<int> got;
        for (const auto& l : out.lines) {
            const std::size_t open = l.find(u'('), close = l.find(u')');
            got.push_back(std::stoi(std::string(l.begin() + open + 1, l.begin() + close)));
        }
        EXPECT_EQ(got, want) << std::string(pattern, pattern + 12);
    }
}

// A big file whose last line end closes a block exactly still has the empty
// line after it, as a small file has: a pattern matching the empty text
// finds it there too.
TEST_F(GrepDisk, ABigFileEndingWithABlockKeepsItsLastEmptyLine) {
    const fs::path dir = root_ / "exact";
    fs::create_directory(dir);
    std::string text;
    while (text.size() < (std::size_t(384) << 10)) text += std::string(1023, 'x') + "\n";
    Write(dir / "big.txt", text);
    LinesOutput out;
    GrepParams params;
    params.resultView = &out;
    params.folder = dir.u16string();
    params.searchText = u"^";
    params.regularExpression = true;
    ASSERT_EQ(GrepThreadProc(params), GREP_DONE);
    ASSERT_EQ(out.lines.size(), 384u + 1);
    EXPECT_EQ(out.lines.back(), dir.u16string() + u"/big.txt(385): \n");
}

// A file over the size limit is refused before it is read.
TEST_F(GrepDisk, TooLargeAFileIsToldNotRead) {
    const fs::path big = root_ / "huge.txt";
    { std::ofstream(big) << "hit\n"; }
    fs::resize_file(big, std::uintmax_t(kGrepMaxFileBytes) + 1);  // sparse: no disk used
    std::string bytes;
    std::u16string reason;
    EXPECT_FALSE(StdGrepFileSystem().ReadFile(big.u16string(), bytes, reason));
    EXPECT_EQ(reason, u"ファイルが大きすぎます");
    EXPECT_LT(bytes.capacity(), std::size_t(1) << 20);
}

// Files read one after another through one buffer come whole, each block
// but the last ending after a line end, whatever the files before left in
// the buffer: sizes about the first read's room and a block, a file read
// whole after a larger one, and a file read in blocks after one that grew
// the buffer past a block.
TEST_F(GrepDisk, FilesReadThroughOneBufferComeWhole) {
    std::string buffer;
    const std::size_t sizes[] = {0, 1, 16383, 16384, 16385, 5000, 131072, 200000, 1 << 20, 100, 262145, 700000};
    const fs::path path = root_ / "read.txt";
    for (const std::size_t size : sizes) {
        std::string text;
        for (int line = 0; text.size() < size; ++line) text += std::string(std::size_t(line % 97), 'a') + "\n";
        text.resize(size);
        Write(path, text);
        std::string got;
        bool ended = false, cutAfterLineEnds = true;
        std::u16string reason;
        ASSERT_TRUE(StdGrepFileSystem().ReadFileBlocks(
            path.u16string(), buffer,
            [&](const char* b, std::size_t n, bool last) {
                if (!last && (n == 0 || b[n - 1] != '\n')) cutAfterLineEnds = false;
                got.append(b, n);
                ended = last;
                return true;
            },
            reason))
            << size;
        EXPECT_TRUE(ended) << size;
        EXPECT_TRUE(cutAfterLineEnds) << size;
        EXPECT_TRUE(got == text) << size << " bytes, " << got.size() << " read";
    }
}

// Enough files for helper threads, which open them through the folders the
// walk listed lately: every hit once. Once the walk is over those folders
// are let go, so a tree made again under the same names is read anew, also
// by a file read without a walk.
TEST_F(GrepDisk, ATreeMadeAgainIsReadAnew) {
    auto make = [&](int hitLine) {
        fs::remove_all(root_);
        std::vector<std::string> want;
        for (int d = 0; d < 4; ++d) {
            const std::string folder = "d" + std::to_string(d);
            fs::create_directories(root_ / folder);
            for (int f = 0; f < 30; ++f) {
                const std::string name = "f" + std::to_string(f) + ".txt";
                Write(root_ / folder / name, hitLine == 1 ? "hit\nno\n" : "no\nhit\n");
                want.push_back("/" + folder + "/" + name + "(" + std::to_string(hitLine) + "): hit\n");
            }
        }
        std::sort(want.begin(), want.end());
        return want;
    };
    for (int hitLine : {1, 2}) {
        const std::vector<std::string> want = make(hitLine);
        GrepParams params;
        params.threads = 3;  // a search picking its threads keeps a tree this small on one
        EXPECT_EQ(Search(params), want) << "hits on line " << hitLine;
    }
    make(1);
    std::string bytes;
    std::u16string reason;
    ASSERT_TRUE(StdGrepFileSystem().ReadFile((root_ / "d3" / "f29.txt").u16string(), bytes, reason));
    EXPECT_EQ(bytes, "hit\nno\n");
}
#endif

TEST_F(GrepDisk, WorkersOnSeveralThreadsShareNothing) {
    constexpr int kThreads = 4;
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                GrepParams params;
                params.distinguishCase = i % 2 != 0;
                results[i] = Search(params);
                if (results[i] != kExpected) break;
            }
        });
    // Meanwhile this thread compiles and searches too, as the UI thread would.
    for (int i = 0; i < 200; ++i) {
        CompiledRegex* re = regex_compile_literal(u"hit", 1);
        ASSERT_NE(re, nullptr);
        EXPECT_EQ(regex_search_string_from_start(re, u"a HIT"), 1);
        regex_free(re);
    }
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, kExpected);
}

}  // namespace
