/*
 * Tests the grep worker's Windows file-system adapter against a real folder tree made under the
 * temp directory. SetUp writes a.txt and sub\b.txt, each with one "hit" line. SearchHits runs
 * GrepThreadProc over the root with sub-folders on and collects its text in a Lines view. The
 * tests check that a listing reports each entry's kind, that a missing folder gives a reason, that
 * output lines take the form "path(line): text", and how links to files and to folders are
 * treated.
 */
#include "grep/winfs/grep_folder_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Gathers everything the worker appends into one string, so a test can find an expected line
// anywhere in it.
class Lines : public GrepOutput {
public:
    void Append(const std::u16string& text) override { all += text; }
    std::u16string all;
};

class WinGrep : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        // The process id in the name keeps two test processes running at once from sharing one
        // folder.
        root_ = std::wstring(tmp) + L"wgrep_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root_.c_str(), nullptr);
        CreateDirectoryW((root_ + L"\\sub").c_str(), nullptr);
        Write(root_ + L"\\a.txt", "hit\n");
        // CRLF line ends put "hit" on the second line, so the search must report it as "(2)".
        Write(root_ + L"\\sub\\b.txt", "x\r\nhit\r\n");
    }
    void TearDown() override {
        // The link names the tests may create go first, because RemoveDirectoryW removes only
        // empty folders. Names that were never made just fail to delete.
        DeleteFileW((root_ + L"\\alias.txt").c_str());
        RemoveDirectoryW((root_ + L"\\loop").c_str());
        DeleteFileW((root_ + L"\\sub\\b.txt").c_str());
        RemoveDirectoryW((root_ + L"\\sub").c_str());
        DeleteFileW((root_ + L"\\a.txt").c_str());
        RemoveDirectoryW(root_.c_str());
    }
    static void Write(const std::wstring& path, const std::string& bytes) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD n;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
        CloseHandle(h);
    }
    // Widens each wchar_t to one char16_t; both are 16-bit units on Windows, so the path is
    // unchanged.
    std::u16string Root() const { return std::u16string(root_.begin(), root_.end()); }
    // "hit" searched under the root, sub-folders included: the hit count.
    int SearchHits() {
        GrepParams params;
        params.resultView = &out;
        params.fileSystem = &WinGrepFileSystem();
        params.folder = Root();
        params.searchSubfolders = true;
        params.searchText = u"hit";
        EXPECT_EQ(GrepThreadProc(params), GREP_DONE);
        return params.hitCount;
    }
    std::wstring root_;
    Lines out;
};

TEST_F(WinGrep, ListsEveryEntryWithItsKind) {
    std::vector<std::u16string> names;
    std::u16string reason;
    ASSERT_TRUE(WinGrepFileSystem().ListFolder(Root(), [&](const GrepDirEntry& e) {
        // "." and ".." are dropped in case the listing reports them, and folders get a trailing
        // backslash so the comparison also checks each entry's kind.
        if (e.name != u"." && e.name != u"..") names.push_back(e.name + (e.directory ? u"\\" : u""));
        return true;
    }, reason));
    // Sorted, because the test assumes no order for the entries.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a.txt", u"sub\\"}));

    EXPECT_FALSE(WinGrepFileSystem().ListFolder(Root() + u"\\missing", [](const GrepDirEntry&) { return true; }, reason));
    EXPECT_FALSE(reason.empty());
    // A missing folder's reason must be non-empty and must not end in a line break.
    EXPECT_NE(reason.back(), u'\n');
}

TEST_F(WinGrep, SearchWritesWindowsPathsAndSkipsJunctionLoops) {
    // A link back to the root would loop if followed; Wine may not make one.
    const bool linked = CreateSymbolicLinkW((root_ + L"\\loop").c_str(), root_.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY);
    // Two hits whether or not the link exists: if the loop were followed, the same files would add
    // more hits.
    EXPECT_EQ(SearchHits(), 2);
    EXPECT_NE(out.all.find(Root() + u"\\a.txt(1): hit\n"), std::u16string::npos);
    EXPECT_NE(out.all.find(Root() + u"\\sub\\b.txt(2): hit\n"), std::u16string::npos);
    // The skip comes after the checks, so the hit count is still tested where no link could be
    // made.
    if (!linked) GTEST_SKIP() << "no symbolic links here";
}

// A link to a file is searched under its own name; a link to a folder (under
// Wine a Unix link, shown as a plain folder) is never entered.
TEST_F(WinGrep, LinksToFilesAreSearchedLinksToFoldersAreNot) {
    // A link counts only if its target can be reached through it.
    const bool folderLink = CreateSymbolicLinkW((root_ + L"\\loop").c_str(), root_.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
                            GetFileAttributesW((root_ + L"\\loop\\a.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool fileLink = CreateSymbolicLinkW((root_ + L"\\alias.txt").c_str(), (root_ + L"\\a.txt").c_str(), 0) &&
                          GetFileAttributesW((root_ + L"\\alias.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!folderLink && !fileLink) GTEST_SKIP() << "no symbolic links here (Unix links: tests/outside/sulki-scenarios)";
    // A working file link adds a third hit, from alias.txt.
    EXPECT_EQ(SearchHits(), fileLink ? 3 : 2) << std::string(out.all.begin(), out.all.end());
    if (fileLink) {
        EXPECT_NE(out.all.find(Root() + u"\\alias.txt(1): hit\n"), std::u16string::npos);
    }
    // No output line names "loop", so the folder link was never searched.
    EXPECT_EQ(out.all.find(u"loop"), std::u16string::npos);
}

}  // namespace
