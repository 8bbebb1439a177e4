// The hand-off between editor processes, against stand-in editors: each is
// a hidden top-level window with a view child, on a thread of its own, that
// answers the records through the real receiving side.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/base/cmdline_paths.h"
#include "app/copydata_receiver.h"
#include "app/base/instance_handoff.h"
#include "app/startup_files.h"
#include "app/base/winutil.h"
#include "framework/seams.h"
#include "framework/wide.h"

namespace {

// An editor made of a hidden frame and a view child, both owned by a thread of its own.
// WM_COPYDATA sent to the view goes through DispatchCopyData into the overrides below. Each
// override logs a call text under m_, so the test thread can read what the hand-off asked.
class FakeEditor : public CCopyDataTarget {
public:
    // open lists the paths IsFileOpen reports as open. acceptOpen decides what OpenFile returns
    // and whether the path joins that list.
    struct Options {
        std::vector<std::wstring> open;
        bool acceptOpen = true;
        // A slow editor: its replies and its window come late by these fixed
        // times, which are what the hand-off must bear, not waits of the test.
        DWORD replyDelayMs = 0;
        // Run sleeps this long before creating any window, so View() stays null until then.
        DWORD appearAfterMs = 0;
    };
    // The constructor waits for ready_ only when there is no appearance delay. A delayed editor's
    // constructor therefore returns while its window is still missing, which is the case the
    // late-window test needs.
    explicit FakeEditor(Options o) : o_(std::move(o)) {
        // The event is manual-reset, so once Run sets it, every later wait, including the
        // destructor's, returns at once.
        ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] { Run(); });
        if (o_.appearAfterMs == 0) WaitForSingleObject(ready_, 5000);
    }
    // Waiting for ready_ first means threadId_ is already written and the thread has a queue,
    // since Run does both before SetEvent. Only then is WM_QUIT posted and the thread joined.
    ~FakeEditor() override {
        WaitForSingleObject(ready_, 5000);
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
        CloseHandle(ready_);
    }
    // Read without the lock, because view_ is written before ready_ is set and never changes
    // afterwards.
    HWND View() const { return view_; }
    // Returns a copy taken under the lock, so the caller can compare it while the editor thread
    // keeps logging.
    std::vector<std::wstring> Calls() {
        std::lock_guard<std::mutex> lock(m_);
        return calls_;
    }

    // The query is logged before the delay, so a reply that comes too late still shows up in
    // Calls.
    bool IsFileOpen(const std::wstring& p) override {
        Record(L"query|" + p);
        if (o_.replyDelayMs) Sleep(o_.replyDelayMs);
        return std::find(o_.open.begin(), o_.open.end(), p) != o_.open.end();
    }
    // An accepted path is added to open, so a later query for it answers yes.
    bool OpenFile(const std::wstring& p) override {
        Record(L"open|" + p);
        if (o_.acceptOpen) o_.open.push_back(p);
        return o_.acceptOpen;
    }
    bool ActivateFile(const std::wstring& p) override {
        Record(L"activate|" + p);
        return true;
    }
    // The mode is appended after the line number, so an empty mode leaves a trailing "|", as in
    // "line|a|-1|".
    bool OpenAtLine(const std::wstring& p, int line, const std::wstring& mode) override {
        Record(L"line|" + p + L"|" + std::to_wstring(line) + L"|" + mode);
        return true;
    }
    bool OpenAndSearch(const CopyDataOpenAndSearch& r) override {
        Record(L"search|" + std::wstring(AsWide(r.path)) + L"|" + AsWide(r.pattern));
        return true;
    }

private:
    // self comes from the view's GWLP_USERDATA. Records the dispatcher does not mark handled fall
    // through to DefWindowProcW.
    static LRESULT CALLBACK ViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_COPYDATA) {
            auto* self = reinterpret_cast<FakeEditor*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            bool handled = false;
            const LRESULT reply = DispatchCopyData(reinterpret_cast<COPYDATASTRUCT*>(lp), *self, handled);
            if (handled) return reply;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    // Every editor thread calls this. The classes are process-wide, so a repeated registration
    // fails while the first one stays usable. Only the view class gets ViewProc; the frame uses
    // DefWindowProcW.
    static void Register() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TestEditorFrame";
        RegisterClassW(&wc);
        wc.lpfnWndProc = ViewProc;
        wc.lpszClassName = L"TestEditorView";
        RegisterClassW(&wc);
    }
    void Run() {
        threadId_ = GetCurrentThreadId();
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue, for WM_QUIT
        Sleep(o_.appearAfterMs);
        Register();
        // Topmost, so it comes before other programs' windows in window order.
        frame_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"TestEditorFrame", L"fake editor", WS_POPUP, 0,
                                 0, 10, 10, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        // The view's window title comes from kEditorViewWindowName. The first test checks that
        // FindEditorView finds this child from the frame.
        view_ = CreateWindowExW(0, L"TestEditorView", AsWide(kEditorViewWindowName), WS_CHILD, 0, 0, 10, 10, frame_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        // A message sent from another thread is only delivered once this thread retrieves messages
        // in the loop below. So even a sender that finds the view before SetEvent reaches ViewProc
        // with self already set.
        SetWindowLongPtrW(view_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetEvent(ready_);
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        // Destroying the frame also destroys its view child.
        DestroyWindow(frame_);
    }
    // The overrides run on the editor thread while the test reads Calls, so the log is touched
    // only under m_.
    void Record(const std::wstring& call) {
        std::lock_guard<std::mutex> lock(m_);
        calls_.push_back(call);
    }

    Options o_;
    HANDLE ready_;
    std::thread thread_;
    DWORD threadId_ = 0;
    HWND frame_ = nullptr, view_ = nullptr;
    // m_ guards calls_ only. o_.open is changed and read only on the editor thread.
    std::mutex m_;
    std::vector<std::wstring> calls_;
};

using Calls = std::vector<std::wstring>;

// SetUp shortens the hand-off timeouts and routes message boxes and process starts into vectors,
// so nothing is shown or launched. It also creates a temp folder for this process. TearDown undoes
// each of these.
class Handoff : public ::testing::Test {
protected:
    void SetUp() override {
        // Short timeouts keep tests with silent or slow editors brief. TearDown restores the
        // defaults by assigning a value-initialized HandoffTimeouts.
        GetHandoffTimeouts() = HandoffTimeouts{500, 500, 1500};
        // Each box is kept as "caption|text" and answered IDOK, so no dialog blocks the run.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) {
            boxes.push_back(r.caption + L"|" + r.text);
            return IDOK;
        });
        // Starts are recorded and reported as successful without launching anything.
        SetProcessStartHandler([this](const ProcessStartRequest& r) {
            started.push_back(r);
            return true;
        });
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        // The temp path is expanded to its long form in place. Expected paths are built from root,
        // and the parser resolves short names to long ones.
        GetLongPathNameW(tmp, tmp, MAX_PATH);
        // The process id keeps concurrent test processes apart. The space in the name makes every
        // path need quoting on a command line.
        root = std::wstring(tmp) + L"handoff " + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(root.c_str(), nullptr);
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        SetProcessStartHandler(nullptr);
        GetHandoffTimeouts() = HandoffTimeouts{};
        // Tests change the current directory into root or root\sub, and the directory could not be
        // removed while current, so the test leaves it first.
        SetCurrentDirectoryW(L"C:\\");
        // RemoveDirectoryW fails on a non-empty folder, so files go first, then sub, then root.
        for (const auto& f : made) DeleteFileW(f.c_str());
        RemoveDirectoryW((root + L"\\sub").c_str());
        RemoveDirectoryW(root.c_str());
    }
    // Creates an empty file under root and records it for TearDown.
    std::wstring File(const std::wstring& name) {
        const std::wstring p = root + L"\\" + name;
        HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        made.push_back(p);
        return p;
    }
    std::vector<std::wstring> boxes;
    std::vector<ProcessStartRequest> started;
    std::vector<std::wstring> made;
    std::wstring root;
};

// Each editor answers only for its own path. The second path has a non-ASCII character and a
// space.
TEST_F(Handoff, FindsTheEditorThatHasTheFile) {
    const std::wstring a = root + L"\\a.txt", b = root + L"\\表 b.txt";
    FakeEditor ea({{a}}), eb({{b}});
    EXPECT_EQ(FindEditorWindowWithFile(a), ea.View());
    EXPECT_EQ(FindEditorWindowWithFile(b), eb.View());
    EXPECT_EQ(FindEditorWindowWithFile(root + L"\\none.txt"), nullptr);
    EXPECT_EQ(FindEditorView(GetParent(ea.View())), ea.View());

    // Too long for a record: refused before any editor is asked.
    const Calls before = ea.Calls();
    // A 300-character name is refused with null, and the unchanged call log shows no query was
    // sent.
    EXPECT_EQ(FindEditorWindowWithFile(L"C:\\" + std::wstring(300, L'x')), nullptr);
    EXPECT_EQ(ea.Calls(), before);
}

TEST_F(Handoff, AnEditorThatDoesNotAnswerInTimeCountsAsNo) {
    const std::wstring a = root + L"\\slow.txt";
    // A query timeout of 100 ms against a reply that takes 600 ms.
    GetHandoffTimeouts().queryMs = 100;
    FakeEditor slow({{a}, true, 600});
    EXPECT_EQ(FindEditorWindowWithFile(a), nullptr);
}

// A topmost window created later comes first in window order, so refusing is offered the file
// first. It declines, accepting is never asked, and one new editor process is started instead.
TEST_F(Handoff, OfferGoesToTheFirstEditorElseANewEditorStarts) {
    const std::wstring a = root + L"\\a b.txt";
    {
        FakeEditor accepting({});
        FakeEditor refusing({{}, false});  // made later: first in window order
        OpenFileInRunningEditor(a);
        EXPECT_EQ(refusing.Calls(), Calls{L"open|" + a});
        EXPECT_TRUE(accepting.Calls().empty());
    }
    ASSERT_EQ(started.size(), 1u);
    const std::wstring program = GetModuleDir() + L"wendrel.exe";
    EXPECT_EQ(started[0].kind, ProcessStartRequest::Process);
    EXPECT_EQ(started[0].application, program);
    // Both the program and the file are quoted in the parameters.
    EXPECT_EQ(started[0].parameters, L"\"" + program + L"\" \"" + a + L"\"");
    EXPECT_TRUE(started[0].waitForIdle);

    // With an editor that accepts, the file goes there and started stays at one.
    FakeEditor accepting({});
    OpenFileInRunningEditor(a);
    EXPECT_EQ(accepting.Calls(), Calls{L"open|" + a});
    EXPECT_EQ(started.size(), 1u);
}

// Each send first queries for the file, then sends a line record. r=11 and m=cpp arrive as 11 and
// cpp, no options arrive as -1 with an empty mode, and a ten-character mode arrives empty.
TEST_F(Handoff, FileOptionsGoToTheEditorThatHasTheFile) {
    const std::wstring a = root + L"\\a.txt";
    FakeEditor e({{a}});
    CCmdLineEntry entry{ToU16(a), {{u"r", u"11"}, {u"m", u"cpp"}}};
    SendFileOptions(entry);
    SendFileOptions(CCmdLineEntry{ToU16(a), {}});
    SendOpenAtLine(a, 3, L"0123456789");  // a mode name too long is left out
    EXPECT_EQ(e.Calls(), (Calls{L"query|" + a, L"line|" + a + L"|11|cpp", L"query|" + a, L"line|" + a + L"|-1|",
                                L"query|" + a, L"line|" + a + L"|3|"}));
}

// One open-at-line record is sent under every code and size. Only the size each code expects gets
// a reply of 1: 520 for a query and 544 for open-at-line. Every other pair, and the unknown code
// 4711, gets 0 and leaves no log entry.
TEST_F(Handoff, RecordsOfTheWrongSizeAreRefused) {
    FakeEditor e({{L"C:\\a.txt"}});
    CopyDataOpenAtLine big;
    MakeOpenAtLineRecord(u"C:\\a.txt", 5, u"m", big);
    struct Case {
        DWORD code, size;
        LRESULT reply;
    } cases[] = {
        {CD_QUERY_FILE_OPEN, 520, 1}, {CD_QUERY_FILE_OPEN, 519, 0}, {CD_QUERY_FILE_OPEN, 544, 0},
        {CD_QUERY_FILE_OPEN, 0, 0},   {CD_ACTIVATE_FILE, 10, 0},    {CD_OPEN_FILE, 521, 0},
        {CD_OPEN_AT_LINE, 520, 0},    {CD_OPEN_AT_LINE, 544, 1},    {CD_OPEN_AND_SEARCH, 544, 0},
        {4711, 520, 0},
    };
    for (const auto& c : cases) {
        // A zero size goes with a null lpData.
        COPYDATASTRUCT cds{c.code, c.size, c.size ? &big : nullptr};
        EXPECT_EQ(SendMessageW(e.View(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), c.reply)
            << c.code << " " << c.size;
    }
    EXPECT_EQ(e.Calls(), (Calls{L"query|C:\\a.txt", L"line|C:\\a.txt|5|m"}));
}

TEST_F(Handoff, SingleInstanceHandsFilesToTheRunningEditor) {
    // The non-null start value shows the call writes null when single-instance mode is off.
    // Returning true means start-up continues here.
    HANDLE mutex = reinterpret_cast<HANDLE>(1);
    EXPECT_TRUE(CheckSingleInstance(false, L"x", mutex));
    EXPECT_EQ(mutex, nullptr);
    // The first editor keeps the mutex.
    HANDLE held = nullptr;
    // The first call with nothing running creates the mutex and returns true. This process then
    // holds it for the rest of the test.
    ASSERT_TRUE(CheckSingleInstance(true, L"", held));
    ASSERT_NE(held, nullptr);

    const std::wstring a = File(L"a.txt"), b = File(L"b.txt");
    {
        FakeEditor e({{a}});
        EXPECT_FALSE(CheckSingleInstance(true, L"\"" + a + L"\" /r5", mutex));
        EXPECT_EQ(mutex, nullptr);
        EXPECT_EQ(e.Calls(), (Calls{L"query|" + a, L"query|" + a, L"line|" + a + L"|4|"}));
        // No file: the running editor is brought forward.
        EXPECT_FALSE(CheckSingleInstance(true, L"", mutex));
    }
    {
        // The running editor's view appears only after a while: wait for it
        // rather than start another editor.
        FakeEditor late({{}, true, 0, 300});
        // The window appears 300 ms late, yet the file is still handed over rather than a new
        // editor being started. The first call logged is the open, not a query.
        EXPECT_FALSE(CheckSingleInstance(true, L"\"" + b + L"\"", mutex));
        const Calls calls = late.Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(calls[0], L"open|" + b);
    }
    {
        // An editor that takes nothing: the file opens here.
        FakeEditor refusing({{}, false});
        // A query, then a refused open: the call returns true, so this process opens b itself.
        EXPECT_TRUE(CheckSingleInstance(true, L"\"" + b + L"\"", mutex));
        EXPECT_EQ(refusing.Calls(), (Calls{L"query|" + b, L"open|" + b}));
    }
    // A non-numeric /r gives one error box and false. started stays empty across the whole test.
    EXPECT_FALSE(CheckSingleInstance(true, L"x /ry", mutex));
    EXPECT_EQ(boxes, Calls{L"Error|起動オプションエラー：/rのあとは数字の指定が必要です"});
    EXPECT_TRUE(started.empty());
    CloseHandle(held);
}

// Logs opens and new documents. openSucceeds and openStopped steer how ProcessCommandLine treats a
// failed open.
class RecordingHost : public CStartupFileHost {
public:
    bool OpenDocumentFile(const std::wstring& path) override {
        calls.push_back(L"open|" + path);
        return openSucceeds;
    }
    bool NewDocumentWithPath(const std::wstring& path) override {
        calls.push_back(L"new|" + path);
        return true;
    }
    bool OpenWasStopped() const override { return openStopped; }
    Calls calls;
    bool openSucceeds = true, openStopped = false;
};

std::wstring CurrentDir() {
    wchar_t dir[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, dir);
    return dir;
}

// With root current, "a.txt" resolves against root and opens here. b stays in the other editor.
// The missing new.txt becomes a new document with its full path, and /d sub moves the current
// directory.
TEST_F(Handoff, CommandLineFilesOpenHereUnlessAnotherEditorHasThem) {
    const std::wstring a = File(L"a.txt"), b = File(L"b.txt");
    CreateDirectoryW((root + L"\\sub").c_str(), nullptr);
    FakeEditor other({{b}});
    RecordingHost host;
    SetCurrentDirectoryW(root.c_str());
    EXPECT_EQ(ProcessCommandLine(L"a.txt \"" + b + L"\" new.txt /r3 /d sub", host, L"C:\\"), StartupFiles::Opened);
    EXPECT_EQ(host.calls, (Calls{L"open|" + a, L"new|" + root + L"\\new.txt"}));
    EXPECT_EQ(CurrentDir(), root + L"\\sub");
    // b stays where it is; the options of a file opened here go to this
    // process's own view (none here).
    EXPECT_EQ(other.Calls(), (Calls{L"query|" + a, L"query|" + a, L"query|" + b, L"query|" + root + L"\\new.txt",
                                    L"query|" + root + L"\\new.txt"}));

    // All files elsewhere: the last is activated there and start-up stops.
    host.calls.clear();
    // Every file is already elsewhere: the host is not called, the last file is activated there,
    // and the result is Stop.
    EXPECT_EQ(ProcessCommandLine(L"\"" + b + L"\"", host, L"C:\\"), StartupFiles::Stop);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(other.Calls().back(), L"activate|" + b);
    // A line asked for goes there with it.
    EXPECT_EQ(ProcessCommandLine(L"\"" + b + L"\" /r2", host, L"C:\\"), StartupFiles::Stop);
    const Calls last = other.Calls();
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[last.size() - 2], L"line|" + b + L"|1|");
    EXPECT_EQ(last.back(), L"activate|" + b);

    // No file: a new untitled file, in the initial folder.
    EXPECT_EQ(ProcessCommandLine(L"", host, root), StartupFiles::NewFile);
    EXPECT_EQ(CurrentDir(), root);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(boxes.empty());

    // An option the editor has no use for is named, and start-up goes on.
    EXPECT_EQ(ProcessCommandLine(L"/tmp/a.txt /q 1", host, root), StartupFiles::NewFile);
    EXPECT_EQ(boxes, Calls{L"Error|起動オプションエラー：次の引数は解釈できません\n/tmp/a.txt\n/q 1"});
}

// Each bad line stops start-up with exactly one box and never reaches the host.
TEST_F(Handoff, CommandLineRefusals) {
    RecordingHost host;
    struct Case {
        std::wstring line, box;
    } cases[] = {
        {L"\"" + root + L"\\missing dir\\x.txt\"", L"Error|無効なパスが指定されました"},
        {L"\"" + root + L"\\" + std::wstring(240, L'n') + L"\"", L"Error|ファイル名が長すぎます"},
        {L"a /r1x", L"Error|起動オプションエラー：/rのあとは数字の指定が必要です"},
    };
    for (const auto& c : cases) {
        boxes.clear();
        EXPECT_EQ(ProcessCommandLine(c.line, host, L""), StartupFiles::Stop);
        EXPECT_EQ(boxes, Calls{c.box});
    }
    EXPECT_TRUE(host.calls.empty());
    // An open that fails without having been stopped ends start-up with Stop, unlike the stopped
    // read in the next test.
    host.openSucceeds = false;
    EXPECT_EQ(ProcessCommandLine(L"\"" + File(L"x.txt") + L"\"", host, L""), StartupFiles::Stop);
}

// A file whose read the user stopped is left out, and start-up goes on: with
// the files that follow it, or, when no file was opened, a new untitled one.
TEST_F(Handoff, AStoppedReadLeavesOnlyThatFileOut) {
    const std::wstring a = File(L"a.txt"), b = File(L"b.txt");
    RecordingHost host;
    host.openSucceeds = false;
    host.openStopped = true;
    // Both opens fail as stopped, so both files are tried, no box is shown, and the result is
    // NewFile.
    EXPECT_EQ(ProcessCommandLine(L"\"" + a + L"\" \"" + b + L"\"", host, L""), StartupFiles::NewFile);
    EXPECT_EQ(host.calls, (Calls{L"open|" + a, L"open|" + b}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Handoff, ShortcutsAndShortNamesResolveToTheFile) {
    // COM must be initialized on this thread before the shell link object can be created.
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    const std::wstring target = File(L"Long Target Name.txt");
    // The uppercase extension checks that a .LNK file is still taken as a shortcut.
    const std::wstring link = root + L"\\to target.LNK";
    {
        IShellLinkW* sl = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                               reinterpret_cast<void**>(&sl))));
        sl->SetPath(target.c_str());
        IPersistFile* pf = nullptr;
        ASSERT_TRUE(SUCCEEDED(sl->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf))));
        ASSERT_TRUE(SUCCEEDED(pf->Save(link.c_str(), TRUE)));
        pf->Release();
        sl->Release();
        made.push_back(link);
    }
    const std::wstring broken = File(L"broken.lnk");  // not a shortcut inside
    wchar_t shorter[MAX_PATH] = {};
    GetShortPathNameW(target.c_str(), shorter, MAX_PATH);

    CCommandLineFiles files;
    std::wstring error;
    // The shortcut resolves to its target, the broken .lnk stays as given, and the short name
    // becomes the long path.
    ASSERT_TRUE(ParseEditorCommandLine(L"\"" + link + L"\" \"" + broken + L"\" \"" + shorter + L"\"", files, error));
    ASSERT_EQ(files.Entries().size(), 3u);
    EXPECT_EQ(ToWide(files.Entries()[0].path), target);
    EXPECT_EQ(ToWide(files.Entries()[1].path), broken);
    EXPECT_EQ(ToWide(files.Entries()[2].path), target);
    CoUninitialize();
}

// The program name is dropped, whether quoted or bare, along with the whitespace after it. A quote
// left unclosed, an empty line or null all give an empty result.
TEST(CommandLineArgumentsOf, DropsTheProgramName) {
    struct Case {
        const wchar_t *line, *args;
    } cases[] = {
        {L"\"C:\\Program Files\\w\\wendrel.exe\" a.txt /r2", L"a.txt /r2"},
        {L"wendrel.exe   \"a b.txt\"", L"\"a b.txt\""},
        {L"wendrel.exe", L""},
        {L"\"C:\\unclosed", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(CommandLineArguments(c.line), c.args);
    EXPECT_EQ(CommandLineArguments(nullptr), L"");
}

}  // namespace
