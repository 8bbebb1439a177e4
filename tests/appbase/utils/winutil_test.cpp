/*
 * Tests the Windows helpers of app/base/winutil against the real file system and against recording
 * seams, so no message box or process reaches the desktop. SetUp clears the global record,
 * installs both handlers and makes a fresh folder under the temp path. TearDown removes the
 * handlers, leaves that folder as the current directory and deletes it. Each test calls a helper
 * and checks either what it returns or what the seams recorded.
 */
#include "app/base/winutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/seams.h"
#include "framework/wide.h"
#include "util/pathutil.h"

namespace {

// What the seams saw during one test; startSucceeds lets a test make every program start fail.
struct Recorded {
    std::vector<std::wstring> boxes;     // "caption|text"
    std::vector<std::wstring> processes; // command lines
    std::vector<std::wstring> applications;
    std::vector<std::wstring> opened;    // "verb|file"
    bool startSucceeds = true;
};
// Global so the handlers, whose lambdas capture nothing, can reach it; SetUp replaces it so no
// test sees another's records.
Recorded rec;

// A fresh folder under the test output with the seams recording.
class WinUtil : public ::testing::Test {
protected:
    void SetUp() override {
        rec = Recorded{};
        // Every box is answered with IDOK, so code that asks the user carries on as if confirmed.
        SetMessageBoxHandler([](const MessageBoxRequest& r) {
            rec.boxes.push_back(r.caption + L"|" + r.text);
            return IDOK;
        });
        // Program starts go to processes and applications and succeed as startSucceeds says; any
        // other request goes to opened as "verb|file" and succeeds.
        SetProcessStartHandler([](const ProcessStartRequest& r) {
            if (r.kind == ProcessStartRequest::Process) {
                rec.processes.push_back(r.parameters);
                rec.applications.push_back(r.application);
                return rec.startSucceeds;
            }
            rec.opened.push_back(r.verb + L"|" + r.file);
            return true;
        });
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        // The process id keeps test processes that run at the same time from sharing a folder.
        root_ = std::wstring(tmp) + L"wutil_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root_.c_str(), nullptr);
        // The temp path can hold 8.3 short names, so root_ takes the long form to match the paths
        // the helpers return.
        GetLongPathNameW(root_.c_str(), tmp, MAX_PATH);
        root_ = tmp;
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        SetProcessStartHandler(nullptr);
        // FullPathUsesTheCurrentFolder moves the current directory inside root_, and a folder that
        // is current cannot be removed, so this step must come before RemoveTree.
        SetCurrentDirectoryW(L"C:\\");
        RemoveTree(root_);
    }
    // Depth first: files are deleted and subfolders emptied before the folder itself is removed;
    // failures are ignored.
    static void RemoveTree(const std::wstring& dir) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::wstring name = fd.cFileName;
                // Skipped, else the walk would recurse into the folder itself and its parent.
                if (name == L"." || name == L"..") continue;
                std::wstring p = dir + L"\\" + name;
                if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    RemoveTree(p);
                else
                    DeleteFileW(p.c_str());
            } while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        RemoveDirectoryW(dir.c_str());
    }
    void Touch(const std::wstring& path) {
        // CREATE_ALWAYS leaves an empty file even if one was there; a failed ASSERT here returns
        // only from Touch, not from the test.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    std::wstring root_;
};

TEST_F(WinUtil, ModuleDirHoldsTheRunningProgram) {
    const std::wstring dir = GetModuleDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), L'\\');
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // Prefix at position 0 and no backslash after it: the folder is exactly the one holding the
    // exe, not an ancestor.
    EXPECT_EQ(std::wstring(self).rfind(dir, 0), 0u);
    EXPECT_EQ(std::wstring(self).find(L'\\', dir.size()), std::wstring::npos);
}

// The lower-case path comes back with the case stored on disk, and names after a file are dropped.
// A missing element, a relative path or a wildcard gives 0, and a drive root is returned
// unchanged.
TEST_F(WinUtil, LongPathTakesTheNamesAsStoredOnDisk) {
    CreateDirectoryW((root_ + L"\\Mixed Case 日本").c_str(), nullptr);
    Touch(root_ + L"\\Mixed Case 日本\\File.TXT");
    std::wstring out;
    const std::wstring lower = root_ + L"\\mixed case 日本\\file.txt";
    ASSERT_EQ(GetLongPath(lower.c_str(), out), 1);
    EXPECT_EQ(out, root_ + L"\\Mixed Case 日本\\File.TXT");
    // Nothing after a file is looked at; a missing element fails.
    ASSERT_EQ(GetLongPath((lower + L"\\more").c_str(), out), 1);
    EXPECT_EQ(out, root_ + L"\\Mixed Case 日本\\File.TXT");
    EXPECT_EQ(GetLongPath((root_ + L"\\absent\\x").c_str(), out), 0);
    EXPECT_EQ(GetLongPath(L"relative\\x", out), 0);
    EXPECT_EQ(GetLongPath((root_ + L"\\*").c_str(), out), 0);
    ASSERT_EQ(GetLongPath(L"C:\\", out), 1);
    EXPECT_EQ(out, L"C:\\");
}

TEST_F(WinUtil, FileAndFolderTests) {
    Touch(root_ + L"\\f.txt");
    EXPECT_TRUE(IsFileExist((root_ + L"\\f.txt").c_str()));
    // A folder is not a file, while IsDirectory takes a trailing backslash and a bare drive, and
    // rejects the empty string.
    EXPECT_FALSE(IsFileExist(root_.c_str()));
    EXPECT_FALSE(IsFileExist((root_ + L"\\none").c_str()));
    EXPECT_TRUE(IsDirectory(root_.c_str()));
    EXPECT_TRUE(IsDirectory((root_ + L"\\").c_str()));
    EXPECT_TRUE(IsDirectory(L"C:"));
    EXPECT_TRUE(IsDirectory(L"C:\\"));
    EXPECT_FALSE(IsDirectory((root_ + L"\\f.txt").c_str()));
    EXPECT_FALSE(IsDirectory(L""));
}

TEST_F(WinUtil, FullPathUsesTheCurrentFolder) {
    const std::wstring deep = root_ + L"\\a\\b";
    CreateDirectoryW((root_ + L"\\a").c_str(), nullptr);
    CreateDirectoryW(deep.c_str(), nullptr);
    ASSERT_TRUE(SetCurrentDirectoryW(deep.c_str()));
    std::wstring p = L"..\\..\\x.txt";
    // From root_\a\b the two ".." steps climb to root_, giving root_\x.txt.
    MakeFullPath(p);
    EXPECT_EQ(p, root_ + L"\\x.txt");
    p = L"\\x";
    MakeFullPath(p);
    // A path rooted without a drive takes the drive of the current folder: its first two
    // characters, such as "C:".
    EXPECT_EQ(p, root_.substr(0, 2) + L"\\x");
    p = L"D:\\x";
    MakeFullPath(p);
    EXPECT_EQ(p, L"D:\\x");

    Touch(deep + L"\\Opened.txt");
    EXPECT_EQ(GetOpenedFilePath(L"Opened.txt"), deep + L"\\Opened.txt");
    // Only a file that exists is made full; a missing name comes back as given.
    EXPECT_EQ(GetOpenedFilePath(L"missing.txt"), L"missing.txt");
}

TEST_F(WinUtil, VersionStringOfAModuleWithAndWithoutVersionBlock) {
    wchar_t sys[MAX_PATH];
    GetSystemDirectoryW(sys, MAX_PATH);
    std::wstring out;
    ASSERT_EQ(GetFileVersionString((std::wstring(sys) + L"\\kernel32.dll").c_str(), out), 1);
    int dots = 0;
    for (wchar_t c : out) {
        if (c == L'.') ++dots;
        else EXPECT_TRUE(c >= L'0' && c <= L'9');
    }
    // A version block gives four numbers joined by three dots, and nothing but digits and dots.
    EXPECT_EQ(dots, 3);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    out = L"unchanged";
    // The test program has no version block, so the call gives 0 and leaves out as it was.
    EXPECT_EQ(GetFileVersionString(self, out), 0);
    EXPECT_EQ(out, L"unchanged");
}

TEST_F(WinUtil, BrowserStartsByItsQuotedPathAndReportsAMissingProgramOrAFailure) {
    CreateDirectoryW((root_ + L"\\Web Browser").c_str(), nullptr);
    const std::wstring web = root_ + L"\\Web Browser\\web.exe";
    Touch(web);
    EXPECT_TRUE(ExecBrowser(web.c_str(), L"C:\\my docs\\a.html"));
    ASSERT_EQ(rec.processes.size(), 1u);
    // Both the program path and the target are quoted, since both hold spaces here.
    EXPECT_EQ(rec.processes[0], L"\"" + web + L"\" \"C:\\my docs\\a.html\"");
    EXPECT_EQ(rec.applications[0], web);
    EXPECT_TRUE(rec.boxes.empty());

    rec.startSucceeds = false;
    EXPECT_FALSE(ExecBrowser(web.c_str(), L"x"));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0], L"Error|アプリケーションの起動に失敗しました。\n"
                            L"ツール→オプション→設定タブで，ブラウザの設定を確認してください。");

    // A setting naming no program starts nothing and says which it is.
    for (const wchar_t* missing : {L"C:\\none\\none.exe", L"", L"web.exe"}) {
        // The record is cleared so each setting is checked for its own single box.
        rec.boxes.clear();
        EXPECT_FALSE(ExecBrowser(missing, L"x"));
        ASSERT_EQ(rec.boxes.size(), 1u);
        EXPECT_EQ(rec.boxes[0], std::wstring(L"Error|ブラウザのプログラムが見つかりません。\n") + missing +
                                    L"\nツール→オプション→設定タブで，ブラウザの設定を確認してください。");
    }
    // Only the first start and the failing one: none of the three missing settings reached a
    // start.
    EXPECT_EQ(rec.processes.size(), 2u);
}

TEST_F(WinUtil, BrowserBoxesShortenTheirPathsAsEveryMessageDoes) {
    const std::wstring missing =
        L"C:\\Program Files\\a browser with a rather long folder name\\and a longer one below it\\bin\\web.exe";
    const std::wstring batch = root_ + L"\\browse.bat";
    Touch(batch);
    const std::wstring page =
        L"C:\\Users\\someone\\Documents\\pages of a project with a long name\\drafts for review\\100%.html";
    struct Case {
        const wchar_t *browser, *target;
        std::wstring named;  // the path the box names
    } cases[] = {{missing.c_str(), L"x", missing}, {batch.c_str(), page.c_str(), page}};
    for (const Case& c : cases) {
        rec.boxes.clear();
        EXPECT_FALSE(ExecBrowser(c.browser, c.target));
        ASSERT_EQ(rec.boxes.size(), 1u);
        const std::wstring shown = ToWide(PathForMessage(ToU16(c.named)));
        // The paths are long enough to be shortened, so finding the short form proves the box
        // shortened them.
        ASSERT_LT(shown.size(), c.named.size());
        EXPECT_NE(rec.boxes[0].find(L"\n" + shown + L"\n"), std::wstring::npos) << rec.boxes[0];
    }
    // Neither case started a program; the second box names the page, not the batch file.
    EXPECT_TRUE(rec.processes.empty());
}

TEST_F(WinUtil, OpenUrlStartsTheBrowserWhenNoServiceAnswers) {
    const std::wstring web = root_ + L"\\web.exe";
    Touch(web);
    // No service of that name answers, so OpenURL falls back to the program path and quotes the
    // URL like ExecBrowser.
    EXPECT_TRUE(OpenURL(L"NO_SUCH_BROWSER_SERVICE", L"http://example.invalid/", web.c_str()));
    ASSERT_EQ(rec.processes.size(), 1u);
    EXPECT_EQ(rec.processes[0], L"\"" + web + L"\" \"http://example.invalid/\"");
}

TEST_F(WinUtil, HelpDocumentOpensOnlyAnExistingFile) {
    OpenHelpDocument(L"no_such_help_file.html");
    EXPECT_TRUE(rec.opened.empty());
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0], L"Error|ファイルが見つかりません");

    const std::wstring docDir = GetModuleDir() + L"doc";
    // made tells whether the test created doc, so only a folder it made is removed. The file is
    // deleted before the asserts so a failure does not leave it behind.
    const bool made = CreateDirectoryW(docDir.c_str(), nullptr);
    Touch(docDir + L"\\help_test.html");
    OpenHelpDocument(L"help_test.html");
    DeleteFileW((docDir + L"\\help_test.html").c_str());
    if (made) RemoveDirectoryW(docDir.c_str());
    ASSERT_EQ(rec.opened.size(), 1u);
    EXPECT_EQ(rec.opened[0], L"open|" + docDir + L"\\help_test.html");
}

}  // namespace
