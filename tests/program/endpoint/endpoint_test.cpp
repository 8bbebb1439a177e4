// The editor's endpoint for other programs, its tag jump and its line jump,
// through the real application, frame, document and view: records are sent
// by WM_COPYDATA from another process (this program started again as a
// sender), malformed ones are refused without reading past their data, the
// tag jump is tried on a table of caret lines, the line-jump dialog is
// answered as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app_resource.h"
#include "app/base/instance_handoff.h"
#include "app/main_frame.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "program/pavin_app.h"
#include "app/resource.h"
#include "editctrl/edit_ctrl.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "tests/framework/window_test_support.h"
#include "tests/support/editor_program.h"
#include "tests/support/shell_open_client.h"
#include "tests/support/test_files.h"
#include "util/copydata.h"
#include "view/jump_resource.h"
#include "view/file_tab_ctrl.h"
#include "view/pavin_view.h"
#include "view/view_jump.h"
#include "view/view_tabs.h"

namespace {

// The sender: "--copydata-sender <view hwnd> <batch file>" sends each record
// of the batch ([code][cbData][has data] as 32-bit words, then cbData bytes
// when it has data) from a buffer of exactly cbData bytes, and exits with
// the number of records sent.
int RunAsSenderWhenAsked() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc != 4 || wcscmp(argv[1], L"--copydata-sender") != 0) return 0;
    const HWND view = reinterpret_cast<HWND>(static_cast<INT_PTR>(_wcstoui64(argv[2], nullptr, 16)));
    HANDLE f = ::CreateFileW(argv[3], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<char> batch(::GetFileSize(f, nullptr));
    DWORD n = 0;
    ::ReadFile(f, batch.data(), DWORD(batch.size()), &n, nullptr);
    ::CloseHandle(f);
    UINT sent = 0;
    for (std::size_t at = 0; at + 12 <= batch.size();) {
        std::uint32_t head[3];
        std::memcpy(head, batch.data() + at, sizeof head);
        at += sizeof head;
        std::vector<char> data(head[2] ? head[1] : 0);
        if (head[2]) {
            std::memcpy(data.data(), batch.data() + at, head[1]);
            at += head[1];
        }
        COPYDATASTRUCT cds{head[0], head[1], head[2] ? data.data() : nullptr};
        DWORD_PTR reply = 0;
        if (::SendMessageTimeoutW(view, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 20000, &reply))
            ++sent;
    }
    ::ExitProcess(sent);
}
const int senderRan = RunAsSenderWhenAsked();

// A program folder with the shipped data folder, and one editor for the
// whole program (an application object is made once).
struct Editor {
    std::wstring dir;
    CPavinApp app;
    CPavinView* view = nullptr;
    CPavinDoc* doc = nullptr;
};
Editor* theEditor = nullptr;

Editor& GetEditor() {
    if (theEditor) return *theEditor;
    theEditor = new Editor;
    theEditor->dir = wtest::MakeProgramFolder(L"wendrel_endpoint_");
    EXPECT_TRUE(wtest::StartEditor(theEditor->app, theEditor->dir, L"")) << theEditor->app.startupLog.back();
    theEditor->view = wtest::WindowsOf(theEditor->app).view;
    theEditor->doc = theEditor->view ? theEditor->view->GetDocument() : nullptr;
    return *theEditor;
}

class Endpoint : public ::testing::Test {
protected:
    void SetUp() override {
        Editor& e = GetEditor();
        ASSERT_NE(e.doc, nullptr);
        view = e.view;
        doc = e.doc;
        dir = e.dir;
    }
    std::wstring File(const std::wstring& name, const std::string& bytes) {
        const std::wstring p = dir + name;
        wtest::WriteBytes(p, bytes);
        return p;
    }
    void Open(const std::wstring& path) { ASSERT_NE(GetEditor().app.OpenDocumentFile(path.c_str()), nullptr); }
    int CaretLine() { return doc->Current().data.GetCaretPos().line; }

    CPavinView* view = nullptr;
    CPavinDoc* doc = nullptr;
    std::wstring dir;
};

// What the view did with one record.
struct Seen {
    LRESULT reply;
    std::wstring current;
    int caretLine;
    int caretRow;  // the row the window shows the caret on
    bool highlight;
    int files;
};
std::vector<Seen>* theSeen = nullptr;
WNDPROC theViewProc = nullptr;
CPavinDoc* theDoc = nullptr;

LRESULT CALLBACK WatchingViewProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    const LRESULT reply = ::CallWindowProcW(theViewProc, hwnd, msg, wp, lp);
    if (msg == WM_COPYDATA && theSeen) {
        CDocFile& f = theDoc->Current();
        theSeen->push_back({reply, theDoc->GetCurrentPath(), f.data.GetCaretPos().line, f.editor.GetCaretRow(),
                            f.editor.IsSearchHighlightOn(), theDoc->Files().Count()});
    }
    return reply;
}

struct Record {
    DWORD code;
    std::vector<char> bytes;
    DWORD cbData;  // the size sent; the bytes are that many
    bool nullData = false;
};

template <class T>
Record Make(DWORD code, const T& rec) {
    Record r{code, std::vector<char>(sizeof rec), sizeof rec};
    std::memcpy(r.bytes.data(), &rec, sizeof rec);
    return r;
}

Record Sized(Record r, std::size_t size) {
    r.bytes.resize(size, 'x');
    r.cbData = static_cast<DWORD>(size);
    return r;
}

CopyDataPath PathRecord(const std::wstring& path) {
    CopyDataPath r;
    EXPECT_TRUE(MakePathRecord(ToU16(path), r));
    return r;
}

CopyDataOpenAtLine AtLine(const std::wstring& path, int line, const char16_t* mode = u"") {
    CopyDataOpenAtLine r;
    EXPECT_TRUE(MakeOpenAtLineRecord(ToU16(path), line, mode, r));
    return r;
}

CopyDataOpenAndSearch Search(const std::wstring& path, const char16_t* pattern, int line) {
    CopyDataOpenAndSearch r;
    EXPECT_TRUE(MakeOpenAndSearchRecord(ToU16(path), pattern, false, false, false, line, r));
    return r;
}

// How the sending process went: the records it got a reply for, and
// whether the application's message loop (when it pumped) asked to end.
struct SendRun {
    DWORD sent = 0;
    bool loopEnded = false;
};

// Sends the records from a second process, the view watched meanwhile;
// this thread answers them while it waits, through the application's own
// message loop when app is given.
std::vector<Seen> SendFromAnotherProcess(HWND view, CPavinDoc* doc, const std::vector<Record>& records,
                                         const std::wstring& dir, CWinApp* app = nullptr, SendRun* run = nullptr) {
    std::string batch;
    for (const Record& r : records) {
        const std::uint32_t head[3] = {r.code, r.cbData, r.nullData ? 0u : 1u};
        batch.append(reinterpret_cast<const char*>(head), sizeof head);
        if (!r.nullData) batch.append(r.bytes.data(), r.cbData);
    }
    const std::wstring batchFile = dir + L"batch.bin";
    wtest::WriteBytes(batchFile, batch);
    std::vector<Seen> seen;
    theSeen = &seen;
    theDoc = doc;
    theViewProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchingViewProc)));

    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    wchar_t hwndText[32];
    swprintf(hwndText, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<INT_PTR>(view)));
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --copydata-sender " + hwndText + L" \"" +
                               batchFile + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    DWORD sent = 0;
    bool loopEnded = false;
    // The loop's GetMessageW handles sent messages inside: a thread timer's
    // posted ticks bring it back out.
    const UINT_PTR tick = app ? ::SetTimer(nullptr, 0, 50, nullptr) : 0;
    if (::CreateProcessW(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        const DWORD start = ::GetTickCount();
        for (;;) {
            const DWORD r = ::MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 1000, QS_ALLINPUT);
            if (r == WAIT_OBJECT_0) break;
            if (app) {
                if (!app->PumpMessage()) loopEnded = true;
            } else {
                MSG msg;
                while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessageW(&msg);
                }
            }
            if (::GetTickCount() - start > 60000) {
                ::TerminateProcess(pi.hProcess, 1000);
                break;
            }
        }
        ::GetExitCodeProcess(pi.hProcess, &sent);
        ::CloseHandle(pi.hProcess);
        ::CloseHandle(pi.hThread);
    }
    if (tick) ::KillTimer(nullptr, tick);
    ::SetWindowLongPtrW(view, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(theViewProc));
    theSeen = nullptr;
    if (run) {
        run->sent = sent;
        run->loopEnded = loopEnded;
    } else {
        EXPECT_EQ(sent, records.size());
    }
    return seen;
}

TEST_F(Endpoint, AnswersEveryRecordFromAnotherProcessAndRefusesMalformedOnes) {
    const std::wstring a = File(L"a.txt", "zero\none\ntwo\nthree\nfour needle\nfive\n");
    const std::wstring b = File(L"b.txt", "b0\nb1 needle\nb2\nb3\n");
    const std::wstring c = File(L"c.txt", "c\n");
    const std::wstring absent = dir + L"absent.txt";
    Open(a);
    Open(b);
    std::wstring upperA = a;
    ::CharUpperW(upperA.data());
    CopyDataPath unterminated;
    for (auto& u : unterminated.path) u = u'x';
    std::vector<char> longPath(600, 0);  // 300 units with their terminator beyond the field
    for (std::size_t i = 0; i + 2 < longPath.size(); i += 2) longPath[i] = 'y';
    CopyDataOpenAtLine badMode = AtLine(a, 1);
    for (auto& u : badMode.mode) u = u'm';
    CopyDataOpenAndSearch badPattern = Search(b, u"x", 1);
    for (auto& u : badPattern.pattern) u = u'p';
    const int files = doc->Files().Count();

    struct Case {
        const char* what;
        Record record;
        LRESULT reply;
        const std::wstring* current;  // the current file after it
        int caretLine;                // -1: not checked
        int files;
    } cases[] = {
        {"query: open", Make(CD_QUERY_FILE_OPEN, PathRecord(a)), 1, &b, -1, files},
        {"query: case differs", Make(CD_QUERY_FILE_OPEN, PathRecord(upperA)), 0, &b, -1, files},
        {"query: not open", Make(CD_QUERY_FILE_OPEN, PathRecord(c)), 0, &b, -1, files},
        {"query: short", Sized(Make(CD_QUERY_FILE_OPEN, PathRecord(a)), 519), 0, &b, -1, files},
        {"query: long", Sized(Make(CD_QUERY_FILE_OPEN, PathRecord(a)), 521), 0, &b, -1, files},
        {"query: no data", Record{CD_QUERY_FILE_OPEN, {}, 520, true}, 0, &b, -1, files},
        {"query: unterminated", Make(CD_QUERY_FILE_OPEN, unterminated), 0, &b, -1, files},
        {"query: path beyond the field", Record{CD_QUERY_FILE_OPEN, longPath, 600}, 0, &b, -1, files},
        {"activate", Make(CD_ACTIVATE_FILE, PathRecord(a)), 1, &a, -1, files},
        {"activate: not open", Make(CD_ACTIVATE_FILE, PathRecord(c)), 0, &a, -1, files},
        {"activate: unterminated", Make(CD_ACTIVATE_FILE, unterminated), 0, &a, -1, files},
        {"at line", Make(CD_OPEN_AT_LINE, AtLine(b, 2)), 1, &b, 2, files},
        {"at line: past the end", Make(CD_OPEN_AT_LINE, AtLine(b, 99)), 1, &b, 2, files},
        {"at line: negative", Make(CD_OPEN_AT_LINE, AtLine(b, -7)), 1, &b, 2, files},
        {"at line: largest", Make(CD_OPEN_AT_LINE, AtLine(b, INT_MAX)), 1, &b, 2, files},
        {"at line: other file", Make(CD_OPEN_AT_LINE, AtLine(a, 3)), 1, &a, 3, files},
        {"at line: not open", Make(CD_OPEN_AT_LINE, AtLine(c, 0)), 0, &a, 3, files},
        {"at line: unterminated mode", Make(CD_OPEN_AT_LINE, badMode), 0, &a, 3, files},
        {"at line: path record size", Sized(Make(CD_OPEN_AT_LINE, AtLine(b, 1)), 520), 0, &a, 3, files},
        {"search", Make(CD_OPEN_AND_SEARCH, Search(b, u"needle", 1)), 1, &b, 1, files},
        {"search: past the end", Make(CD_OPEN_AND_SEARCH, Search(a, u"needle", 500)), 1, &a, 3, files},
        {"search: negative", Make(CD_OPEN_AND_SEARCH, Search(a, u"needle", -3)), 1, &a, 3, files},
        {"search: line", Make(CD_OPEN_AND_SEARCH, Search(a, u"needle", 4)), 1, &a, 4, files},
        {"search: not open", Make(CD_OPEN_AND_SEARCH, Search(c, u"needle", 0)), 0, &a, 4, files},
        {"search: unterminated pattern", Make(CD_OPEN_AND_SEARCH, badPattern), 0, &a, 4, files},
        {"search: older editor's size", Sized(Make(CD_OPEN_AND_SEARCH, Search(b, u"n", 0)), 2064), 0, &a, 4,
         files},
        {"open", Make(CD_OPEN_FILE, PathRecord(c)), 1, &c, 0, files + 1},
        {"open: open already", Make(CD_OPEN_FILE, PathRecord(a)), 1, &a, 4, files + 1},
        {"open: wrong size", Sized(Make(CD_OPEN_FILE, PathRecord(absent)), 100), 0, &a, 4, files + 1},
        {"unknown code", Make(4711, PathRecord(b)), 0, &a, 4, files + 1},
    };
    std::vector<Record> records;
    for (const Case& k : cases) records.push_back(k.record);
    const std::vector<Seen> seen = SendFromAnotherProcess(view->m_hWnd, doc, records, dir);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const Case& k = cases[i];
        EXPECT_EQ(seen[i].reply, k.reply) << k.what;
        EXPECT_EQ(seen[i].current, *k.current) << k.what;
        if (k.caretLine >= 0) {
            EXPECT_EQ(seen[i].caretLine, k.caretLine) << k.what;
            // Short lines, one row each: the window shows the caret there too.
            EXPECT_EQ(seen[i].caretRow, k.caretLine) << k.what;
        }
        EXPECT_EQ(seen[i].files, k.files) << k.what;
    }
    // The search marks its pattern's hits (an open-at-line does not).
    EXPECT_TRUE(seen[19].highlight);
    EXPECT_FALSE(seen[11].highlight);
}

TEST_F(Endpoint, ARecordTooLargeToDeliverNeitherEndsTheProgramNorChangesAnything) {
    const std::wstring a = File(L"large.txt", "keep\n");
    Open(a);
    doc->Current().data.InsertText(u"unsaved ", 0);
    const int files = doc->Files().Count();
    // Wine cannot copy a record of megabytes into the editor (its loop's
    // GetMessageW fails); a smaller one that arrives is refused unread.
    const std::vector<Record> records = {Sized(Make(CD_OPEN_FILE, PathRecord(a)), 3 << 20),
                                         Sized(Make(CD_OPEN_FILE, PathRecord(a)), 64 << 10)};
    SendRun run;
    const std::vector<Seen> seen = SendFromAnotherProcess(view->m_hWnd, doc, records, dir, &GetEditor().app, &run);
    EXPECT_FALSE(run.loopEnded);
    for (const Seen& k : seen) EXPECT_EQ(k.reply, 0);
    EXPECT_EQ(doc->Files().Count(), files);
    EXPECT_EQ(doc->GetCurrentPath(), a);
    EXPECT_TRUE(doc->Current().data.IsModified());
    // The endpoint still answers.
    CopyDataPath query = PathRecord(a);
    COPYDATASTRUCT cds{CD_QUERY_FILE_OPEN, sizeof query, &query};
    EXPECT_EQ(::SendMessageW(view->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
}

// Another program asking to open what is no file (a folder, a device) gets
// its reply first; the editor tells its user why afterwards, so the sender
// never waits on a box nobody in its process can see.
TEST_F(Endpoint, AnOpenOfWhatIsNoFileIsAnsweredFirstAndToldAfter) {
    const int files = doc->Files().Count();
    const std::wstring folder = dir + L"a folder";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    struct Told {
        std::size_t repliesBefore;
        std::wstring text;
    };
    static std::vector<Told> told;
    told.clear();
    SetMessageBoxHandler([](const MessageBoxRequest& r) {
        told.push_back({theSeen ? theSeen->size() : SIZE_MAX, r.text});
        return IDOK;
    });
    const std::vector<Seen> seen = SendFromAnotherProcess(
        view->m_hWnd, doc, {Make(CD_OPEN_FILE, PathRecord(folder)), Make(CD_OPEN_FILE, PathRecord(L"NUL"))}, dir);
    wtest::Pump();
    SetMessageBoxHandler(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(doc->Files().Count(), files);
    ASSERT_EQ(told.size(), 2u);
    for (std::size_t i = 0; i < told.size(); ++i) {
        // Shown only once the record it tells of had its reply.
        EXPECT_GT(told[i].repliesBefore, i) << i;
        EXPECT_NE(told[i].text.find(i == 0 ? folder : L"NUL"), std::wstring::npos) << i;
    }
}

// While the close question about one file is open, another program asks to
// show or open other files; the answer then acts on the file asked about.
TEST_F(Endpoint, TheCloseQuestionActsOnTheFileItAskedAboutWhateverArrivesMeanwhile) {
    const std::wstring a = File(L"asked-other.txt", "other\n");
    const std::wstring b = File(L"asked.txt", "asked\n");
    const std::wstring c = File(L"asked-new.txt", "new\n");
    Open(a);
    Open(b);
    doc->Current().data.InsertText(u"typed ", 0);
    const int files = doc->Files().Count();
    struct Answer {
        int button;
        const char* what;
    } answers[] = {{IDCANCEL, "cancel"}, {IDNO, "discard"}};
    for (const Answer& answer : answers) {
        std::vector<Seen> meanwhile;
        std::wstring asked;
        const MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& box) {
            if (box.text.find(L"変更を保存しますか") == std::wstring::npos) return IDOK;
            asked = box.text;
            meanwhile = SendFromAnotherProcess(view->m_hWnd, doc,
                                               {Make(CD_ACTIVATE_FILE, PathRecord(a)),
                                                Make(CD_OPEN_AT_LINE, AtLine(a, 0)),
                                                Make(CD_OPEN_AND_SEARCH, Search(a, u"other", 0)),
                                                Make(CD_OPEN_FILE, PathRecord(c))},
                                               dir);
            return answer.button;
        });
        const bool closed = doc->CloseCurrentFile(true);
        SetMessageBoxHandler(old);
        EXPECT_NE(asked.find(b), std::wstring::npos) << answer.what;
        ASSERT_EQ(meanwhile.size(), 4u) << answer.what;
        for (const Seen& k : meanwhile) {
            EXPECT_EQ(k.reply, 0) << answer.what;
            EXPECT_EQ(k.current, b) << answer.what;
        }
        EXPECT_LT(doc->Files().FindByPath(ToU16(c)), 0) << answer.what;
        if (answer.button == IDCANCEL) {
            EXPECT_FALSE(closed);
            EXPECT_EQ(doc->GetCurrentPath(), b);
            EXPECT_EQ(doc->Files().Count(), files);
        }
    }
    // Discarded was the file asked about; the other one is there, untouched.
    EXPECT_LT(doc->Files().FindByPath(ToU16(b)), 0);
    EXPECT_GE(doc->Files().FindByPath(ToU16(a)), 0);
    EXPECT_EQ(doc->Files().Count(), files - 1);
}

// What the three kinds of outside request got while a dialog of the editor
// was up, each sent from this thread as its sender sends it: the shell's
// open, another instance's hand-off of a file, the grep program's jump.
struct Meanwhile {
    int shellAck = -2;            // 1 done, 0 refused
    bool handedOver = true;       // another instance's offer of the file
    bool shown = true;            // another instance's request to show a file open here
    LRESULT atLine = -1;          // another instance's line for a file open here
    LRESULT search = -1;          // the grep program's open-and-search
    bool stillFound = false;      // the question which editor has a file
    std::wstring currentBefore, currentAfter;
};

// Without the shell, which waits for its answer in a loop of its own, no
// message of this thread runs meanwhile.
Meanwhile AskFromOutside(CPavinDoc* doc, HWND frame, const std::wstring& fresh, const std::wstring& openHere,
                         bool shellToo = true) {
    Meanwhile m;
    m.currentBefore = doc->GetCurrentPath();
    wtest::ShellOpenClient shell;
    if (shellToo && shell.Initiate(frame, AfxGetApp()->ShellOpenName().c_str(), L"system")) {
        m.shellAck = shell.Execute(wtest::OpenCommand(fresh));
        shell.Terminate();
    }
    m.handedOver = OfferFileToRunningEditor(fresh);
    const HWND view = FindEditorWindowWithFile(openHere);
    m.stillFound = view != nullptr;
    if (view) {
        m.shown = SendActivateFile(view, openHere);
        const CopyDataOpenAtLine line = AtLine(openHere, 1);
        m.atLine = SendCopyDataRecord(view, CD_OPEN_AT_LINE, &line, sizeof line, 5000);
        const CopyDataOpenAndSearch search = Search(openHere, u"here", 1);
        m.search = SendCopyDataRecord(view, CD_OPEN_AND_SEARCH, &search, sizeof search, 5000);
    }
    m.currentAfter = doc->GetCurrentPath();
    return m;
}

// Each request was refused (the shell's answer as given: -2 when it was not
// asked), the file to open is not open, the current file stayed.
void ExpectRefused(const Meanwhile& m, CPavinDoc* doc, const std::wstring& fresh, int shellAck) {
    EXPECT_EQ(m.shellAck, shellAck);
    EXPECT_FALSE(m.handedOver);
    EXPECT_FALSE(m.shown);
    EXPECT_TRUE(m.stillFound);
    EXPECT_EQ(m.atLine, 0);
    EXPECT_EQ(m.search, 0);
    EXPECT_EQ(m.currentAfter, m.currentBefore);
    EXPECT_LT(doc->Files().FindByPath(ToU16(fresh)), 0);
}

void SelectComboData(HWND dialog, int id, int data) {
    const HWND combo = ::GetDlgItem(dialog, id);
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (::SendMessageW(combo, CB_GETITEMDATA, i, 0) == data) ::SendMessageW(combo, CB_SETCURSEL, i, 0);
}

// While a message box, a file dialog or a dialog of the editor is up, the
// shell, another instance and the grep program ask to open or show files:
// each is refused (the sender learns it), the question which editor has a
// file is still answered, and the dialog then acts on the file it was
// opened for. Once no dialog is up the same requests are served.
TEST_F(Endpoint, WhileADialogIsUpRequestsFromOutsideAreRefusedAndTheDialogActsOnItsFile) {
    const std::wstring here = File(L"guard-here.txt", "zero\nhere\n");
    Open(here);
    const HWND frame = ::GetAncestor(view->m_hWnd, GA_ROOT);
    struct Scenario {
        const char* name;
        std::wstring fresh;  // what the requests ask to open
    } scenarios[] = {{"open failure box", File(L"guard-fresh-1.txt", "fresh 1\n")},
                     {"save as", File(L"guard-fresh-2.txt", "fresh 2\n")},
                     {"file format", File(L"guard-fresh-3.txt", "fresh 3\n")}};
    std::vector<Meanwhile> seen;
    const auto ask = [&](const std::wstring& fresh) { seen.push_back(AskFromOutside(doc, frame, fresh, here)); };

    // A file another program holds: its open fails with a box, and OK on the
    // box takes away the failed file's record, not one opened meanwhile.
    const std::wstring locked = File(L"guard-locked.txt", "held\n");
    const HANDLE hold = ::CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    const int filesBefore = doc->Files().Count();
    std::vector<std::wstring> boxes;
    MessageBoxHandler old = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        ask(scenarios[0].fresh);
        return IDOK;
    });
    EXPECT_EQ(GetEditor().app.OpenDocumentFile(locked.c_str()), nullptr);
    SetMessageBoxHandler(old);
    ::CloseHandle(hold);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"ドキュメントを開くことに失敗しました"), std::wstring::npos);
    EXPECT_EQ(doc->Files().Count(), filesBefore);
    EXPECT_LT(doc->Files().FindByPath(ToU16(locked)), 0);
    EXPECT_EQ(doc->GetCurrentPath(), here);
    EXPECT_EQ(wtest::ReadBytes(locked), "held\n");

    // Save As of an untitled file: the typed text goes to the chosen name.
    GetEditor().app.OnFileNew();
    const int untitled = doc->Current().id;
    doc->Current().data.InsertText(u"MY NOTES", 1);
    const std::wstring notes = dir + L"guard-mynotes.txt";
    SetFileDialogHandler([&](FileDialogRequest& r) {
        ask(scenarios[1].fresh);
        r.path = notes;
        return true;
    });
    EXPECT_TRUE(doc->DoSave(nullptr, true));
    SetFileDialogHandler(nullptr);
    EXPECT_EQ(wtest::ReadBytes(notes), "MY NOTES");
    EXPECT_EQ(doc->Current().id, untitled);
    EXPECT_EQ(doc->GetCurrentPath(), notes);
    EXPECT_FALSE(doc->Current().IsModified());

    // The file-format dialog: UTF-16 chosen lands on the file it was opened
    // for, and on no other file.
    const KanjiCode codeBefore = doc->Current().kanjiCode;
    ASSERT_NE(codeBefore, KanjiCode::Unicode);
    std::map<int, KanjiCode> codesBefore;
    for (const auto& record : doc->Files().Records()) codesBefore[record->id] = record->kanjiCode;
    SetModalDialogHandler([&](const ModalDialogRequest& r) {
        ask(scenarios[2].fresh);
        SelectComboData(r.dialog, IDC_FILE_KANJI_CODE, KanjiCodeNumber(KanjiCode::Unicode));
        ::SendMessageW(r.dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_TRUE(doc->OnFileFormat());
    SetModalDialogHandler(nullptr);
    EXPECT_EQ(doc->GetCurrentPath(), notes);
    EXPECT_EQ(doc->Current().kanjiCode, KanjiCode::Unicode);

    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(scenarios[i].name);
        ExpectRefused(seen[i], doc, scenarios[i].fresh, 0);
    }
    for (const auto& record : doc->Files().Records()) {
        if (record->id == untitled) continue;
        const auto before = codesBefore.find(record->id);
        if (before == codesBefore.end())
            ADD_FAILURE() << "opened while the file-format dialog was up: " << wtest::Utf8(AsWide(record->path.c_str()));
        else
            EXPECT_EQ(record->kanjiCode, before->second) << wtest::Utf8(AsWide(record->path.c_str()));
    }

    // No dialog up: the same requests are served.
    const Meanwhile after = AskFromOutside(doc, frame, scenarios[0].fresh, here);
    EXPECT_EQ(after.shellAck, 1);
    EXPECT_TRUE(after.handedOver);
    EXPECT_TRUE(after.shown);
    EXPECT_EQ(after.atLine, 1);
    EXPECT_EQ(after.search, 1);
    EXPECT_EQ(after.currentAfter, here);
    EXPECT_GE(doc->Files().FindByPath(ToU16(scenarios[0].fresh)), 0);
}

// ---- Menus and a tab's drag run loops of their own, as a dialog does.

// Drives an open menu (or a drag) from inside its loop: a thread timer,
// which the loop runs with its other messages, asks from outside once, then
// moves the highlight down with posted keys to the wanted command and
// chooses it, or ends the loop when no command is wanted. The frame's procedure asks
// again when that command arrives, before it runs.
struct MenuDriver {
    std::function<void(std::vector<Meanwhile>&)> ask;
    UINT want = 0;  // 0: the menu closes without a command
    std::function<void()> close;
    std::vector<Meanwhile> inLoop, atCommand;
    bool busy = false, asked = false, chosen = false, timedOut = false;
    int steps = 0;
    WNDPROC frameProc = nullptr;
};
MenuDriver* theDriver = nullptr;

// The open menu of this thread: its window, with the menu it shows.
HMENU OpenMenu() {
    HMENU found = nullptr;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM p) {
            wchar_t name[16] = {};
            if (!::IsWindowVisible(w) || !::GetClassNameW(w, name, 16) || wcscmp(name, L"#32768") != 0) return TRUE;
            *reinterpret_cast<HMENU*>(p) = reinterpret_cast<HMENU>(::SendMessageW(w, MN_GETHMENU, 0, 0));
            return *reinterpret_cast<HMENU*>(p) ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

void CALLBACK DriveMenu(HWND, UINT, UINT_PTR, DWORD) {
    MenuDriver& d = *theDriver;
    if (d.busy || d.chosen) return;
    d.busy = true;
    const HWND frame = AfxGetApp()->m_pMainWnd->m_hWnd;
    if (!d.asked) {
        d.ask(d.inLoop);
        d.asked = true;
    } else if (d.want == 0 || ++d.steps > 60) {
        d.timedOut = d.want != 0;
        d.chosen = true;
        d.close();
    } else if (const HMENU menu = OpenMenu()) {
        UINT hilited = 0;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
            if (::GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_HILITE) hilited = ::GetMenuItemID(menu, i);
        d.chosen = hilited == d.want;
        ::PostMessageW(frame, WM_KEYDOWN, d.chosen ? VK_RETURN : VK_DOWN, 0);
    }
    d.busy = false;
}

LRESULT CALLBACK AskingFrameProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MenuDriver& d = *theDriver;
    if ((msg == WM_COMMAND || msg == WM_SYSCOMMAND) && d.want && LOWORD(wp) == d.want) d.ask(d.atCommand);
    return ::CallWindowProcW(d.frameProc, hwnd, msg, wp, lp);
}

// Runs open (which returns when the menu's loop has ended) under the
// driver, then the messages left behind, the chosen command among them.
void RunMenu(MenuDriver& d, HWND frame, const std::function<void()>& open) {
    theDriver = &d;
    d.frameProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AskingFrameProc)));
    const UINT_PTR tick = ::SetTimer(nullptr, 0, 30, DriveMenu);
    open();
    ::KillTimer(nullptr, tick);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    ::SetWindowLongPtrW(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(d.frameProc));
    theDriver = nullptr;
}

// A menu of the menu bar, the system menu, the tab's and the editing
// window's popup menus, a tab being dragged: while one is open, and when
// the command chosen from it arrives, the shell, another instance and the
// grep program are refused; the command acts on the file that was current,
// and once it has run (or the loop ended without one) the requests are
// served again.
TEST_F(Endpoint, WhileAMenuOrATabDragIsOnRequestsFromOutsideAreRefused) {
    const std::wstring a = File(L"menu-a.txt", "zero\nhere\n");
    const HWND frame = ::GetAncestor(view->m_hWnd, GA_ROOT);
    CFileTabCtrl& strip = view->Tabs().Strip();
    const auto tabPoint = [&](bool screen) {
        const CRect tab = strip.GetItemRect(strip.GetCurSel());
        POINT p{(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2};
        if (screen) ::ClientToScreen(strip.m_hWnd, &p);
        return MAKELPARAM(p.x, p.y);
    };
    const auto postEscape = [&] { ::PostMessageW(frame, WM_KEYDOWN, VK_ESCAPE, 0); };
    const std::function<void()> endMenu = [] { ::EndMenu(); };
    struct Case {
        const char* name;
        std::function<void()> open;
        UINT want;
        std::function<void()> close;
    } cases[] = {
        {"file menu, close", [&] { ::SendMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, 'f'); }, ID_FILE_CLOSE, endMenu},
        {"file menu, none", [&] { ::SendMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, 'f'); }, 0, endMenu},
        {"system menu, none", [&] { ::SendMessageW(frame, WM_SYSCOMMAND, SC_KEYMENU, ' '); }, 0, endMenu},
        {"tab menu, close",
         [&] { ::SendMessageW(view->m_hWnd, WM_CONTEXTMENU, WPARAM(view->m_hWnd), tabPoint(true)); }, ID_FILE_CLOSE,
         endMenu},
        {"editing menu, select all",
         [&] { ::SendMessageW(view->m_hWnd, WM_CONTEXTMENU, WPARAM(view->m_hWnd), MAKELPARAM(-1, -1)); },
         ID_SELECT_ALL, endMenu},
        {"tab drag, escape", [&] { ::SendMessageW(strip.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, tabPoint(false)); }, 0,
         postEscape},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring fresh = File(L"menu-fresh-" + std::to_wstring(++n) + L".txt", "fresh\n");
        Open(a);
        doc->Current().data.SetCaretPos(0, 0);
        const int files = doc->Files().Count();
        MenuDriver d;
        d.want = c.want;
        d.close = c.close;
        // The command's ask runs no message: a request's message would come
        // in only when the frame took the next one.
        d.ask = [&](std::vector<Meanwhile>& into) {
            into.push_back(AskFromOutside(doc, frame, fresh, a, &into == &d.inLoop));
        };
        RunMenu(d, frame, c.open);
        EXPECT_FALSE(d.timedOut);
        ASSERT_EQ(d.inLoop.size(), 1u);
        ExpectRefused(d.inLoop[0], doc, fresh, 0);
        EXPECT_EQ(d.inLoop[0].currentBefore, a);
        ASSERT_EQ(d.atCommand.size(), c.want ? 1u : 0u);
        if (c.want) {
            ExpectRefused(d.atCommand[0], doc, fresh, -2);
        }
        EXPECT_FALSE(doc->RefusesOutsideRequests());
        if (c.want == ID_FILE_CLOSE) {
            EXPECT_LT(doc->Files().FindByPath(ToU16(a)), 0);
            EXPECT_EQ(doc->Files().Count(), files - 1);
        } else {
            EXPECT_EQ(doc->GetCurrentPath(), a);
            EXPECT_EQ(doc->Files().Count(), files);
        }
        if (c.want == ID_SELECT_ALL) {
            EXPECT_EQ(doc->Current().data.GetSelectedText(), u"zero\nhere\n");
        }
    }
    Open(a);
    const Meanwhile after = AskFromOutside(doc, frame, dir + L"menu-fresh-1.txt", a);
    EXPECT_EQ(after.shellAck, 1);
    EXPECT_TRUE(after.handedOver);
    EXPECT_TRUE(after.shown);
    EXPECT_EQ(after.atLine, 1);
    EXPECT_EQ(after.search, 1);
}

TEST_F(Endpoint, AModeNameSelectsThatEditModeAndAnUnknownOneTheFirst) {
    const std::wstring t = File(L"mode.txt", "x\n");
    Open(t);
    const int cpp = GetEditor().app.EditModes().FindEditMode(u"C++");
    ASSERT_GT(cpp, 0);
    const std::vector<Record> records = {Make(CD_OPEN_AT_LINE, AtLine(t, 0, u"C++"))};
    SendFromAnotherProcess(view->m_hWnd, doc, records, dir);
    EXPECT_EQ(GetEditor().app.Context().settings.editMode, cpp);
    EXPECT_EQ(doc->Current().editMode, cpp);
    SendFromAnotherProcess(view->m_hWnd, doc, {Make(CD_OPEN_AT_LINE, AtLine(t, 0, u"NoSuch"))}, dir);
    EXPECT_EQ(GetEditor().app.Context().settings.editMode, 0);
}

TEST_F(Endpoint, FindNextGoesOnWithTheSearchARecordBrought) {
    const std::wstring t = File(L"next.txt", "x\nNeedle 1\nx\nneedle 2\nNEEDLE 3\n");
    Open(t);
    CSearchCondition& condition = view->SearchCondition();
    condition.pattern = u"other";
    condition.replacement = u"kept";
    condition.direction = -1;
    condition.matchCase = 1;
    CopyDataOpenAndSearch record = Search(t, u"needle", 0);
    COPYDATASTRUCT cds{CD_OPEN_AND_SEARCH, sizeof record, &record};
    ASSERT_EQ(::SendMessageW(view->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
    EXPECT_EQ(condition.pattern, u"needle");
    EXPECT_EQ(condition.matchCase, 0);
    EXPECT_EQ(condition.replacement, u"kept");
    EXPECT_EQ(condition.direction, -1);

    // Case-insensitive, from the record: every line with the word is a hit.
    for (int expected : {1, 3, 4}) {
        view->OnCmdMsg(ID_SEARCH_NEXT, nullptr);
        EXPECT_EQ(CaretLine(), expected);
    }
}

// A block of size bytes that ends where an unreadable page begins: reading
// one byte past it faults.
class GuardedBlock {
public:
    explicit GuardedBlock(std::size_t size) {
        SYSTEM_INFO si;
        ::GetSystemInfo(&si);
        page_ = si.dwPageSize;
        base_ = static_cast<char*>(::VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old = 0;
        ::VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
        data_ = base_ + page_ - size;
        std::memset(data_, 'z', size);  // no terminator anywhere
    }
    ~GuardedBlock() { ::VirtualFree(base_, 0, MEM_RELEASE); }
    void* data() const { return data_; }

private:
    std::size_t page_ = 0;
    char* base_ = nullptr;
    char* data_ = nullptr;
};

TEST_F(Endpoint, MalformedRecordsAreRefusedWithoutReadingPastTheirData) {
    struct Case {
        DWORD code;
        DWORD size;
    } cases[] = {
        {CD_QUERY_FILE_OPEN, 520}, {CD_QUERY_FILE_OPEN, 2},    {CD_QUERY_FILE_OPEN, 519}, {CD_OPEN_FILE, 520},
        {CD_OPEN_FILE, 7},         {CD_ACTIVATE_FILE, 520},    {CD_ACTIVATE_FILE, 1},     {CD_OPEN_AT_LINE, 544},
        {CD_OPEN_AT_LINE, 520},    {CD_OPEN_AT_LINE, 543},     {CD_OPEN_AND_SEARCH, 2584}, {CD_OPEN_AND_SEARCH, 2064},
        {CD_OPEN_AND_SEARCH, 520}, {CD_OPEN_AND_SEARCH, 2583},
    };
    for (const Case& c : cases) {
        GuardedBlock block(c.size);
        COPYDATASTRUCT cds{c.code, c.size, block.data()};
        EXPECT_EQ(::SendMessageW(view->m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 0)
            << c.code << " " << c.size;
    }
}

// Selects the line and runs the tag jump as the command does.
void JumpFrom(CPavinView* view, CPavinDoc* doc, const std::wstring& list, int line) {
    ASSERT_TRUE(doc->ActivateFileByPath(list));
    doc->Current().data.SetCaretPos(line, 0);
    view->OnCmdMsg(ID_EDIT_TAG_JUMP, nullptr);
}

TEST_F(Endpoint, TagJumpOpensTheFileAndLineTheCaretLineNames) {
    const std::string lines10 = "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n";
    const std::wstring main = File(L"main.c", lines10);
    const std::wstring notes = File(L"my notes.txt", lines10);
    const std::wstring japanese = File(L"日本語.txt", lines10);
    ::CreateDirectoryW((dir + L"dir (old)").c_str(), nullptr);
    const std::wstring old = File(L"dir (old)\\a.c", lines10);
    ::CreateDirectoryW((dir + L"x(1)").c_str(), nullptr);
    const std::wstring grepped = File(L"x(1)\\b.txt", lines10);
    const std::wstring other = File(L"other.txt", lines10);
    ::DeleteFileW((dir + L"missing.c").c_str());
    for (const auto& p : {main, notes, japanese, old, grepped}) Open(p);
    // The caret lines; relative names are taken against the list's folder.
    const std::string listText = wtest::Utf8(main) + "(3): error C2065\n"     // 0
                                 "main.c:4:2: warning\n"                   // 1
                                 "my notes.txt(2): x\n"                    // 2
                                 "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt:5\n"  // 3
                                 "dir (old)\\a.c(2)\n"                     // 4
                                 "missing.c(3): no such file\n"            // 5
                                 "main.c(4294967298): wraps to 2 unless clamped\n"  // 6
                                 + wtest::Utf8(grepped) + "(7):  grep hit\n"  // 7
                                 "main.c:0\n"                              // 8
                                 "other.txt(6)\n"                          // 9
                                 "main.c\n";                               // 10
    const std::wstring list = File(L"list.txt", "\xef\xbb\xbf" + listText);
    Open(list);
    struct Case {
        int caretLine;
        const std::wstring* file;  // null: no jump
        int line;
    } cases[] = {
        {0, &main, 2}, {1, &main, 3},  {2, &notes, 1},  {3, &japanese, 4}, {4, &old, 1},  {5, nullptr, 0},
        {6, &main, 0}, {7, &grepped, 6}, {8, nullptr, 0}, {9, &other, 5},  {10, &main, 0},
    };
    for (const Case& c : cases) {
        // Each target starts at its first line.
        for (const std::wstring* p : {&main, &notes, &japanese, &old, &grepped})
            if (doc->ActivateFileByPath(*p)) doc->Current().data.SetCaretPos(0, 0);
        // A word of the caret line is selected, as a double-click leaves it.
        ASSERT_TRUE(doc->ActivateFileByPath(list));
        CEditCtrl& listEditor = doc->Current().editor;
        listEditor.Model().SelectRange({0, c.caretLine}, {2, c.caretLine}, false);
        JumpFrom(view, doc, list, c.caretLine);
        const std::wstring expected = c.file ? *c.file : list;
        EXPECT_EQ(doc->GetCurrentPath(), expected) << c.caretLine;
        if (c.file) {
            EXPECT_EQ(CaretLine(), c.line) << c.caretLine;
            EXPECT_FALSE(listEditor.Model().HasSelection()) << c.caretLine;
        }
    }
}

// Answers the next modal dialog of this thread from its message loop.
std::function<void(HWND)> theAnswer;
BOOL CALLBACK FindLineJumpDialog(HWND hwnd, LPARAM found) {
    wchar_t caption[64] = {};
    ::GetWindowTextW(hwnd, caption, 64);
    if (wcscmp(caption, L"指定行へ移動") != 0 || !::IsWindowVisible(hwnd)) return TRUE;
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}
void CALLBACK AnswerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindLineJumpDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    ::KillTimer(nullptr, timer);
    theAnswer(dialog);
}

TEST_F(Endpoint, LineJumpDialogEnablesOkForALineAboveZeroAndMovesTheCaretThere) {
    const std::wstring t = File(L"jump.txt", "l1\n  l2\nl3\nl4\nl5\n");
    Open(t);
    struct Case {
        std::vector<const wchar_t*> typed;  // each typed in turn; the OK state after each
        std::vector<bool> okEnabled;
        bool pressOk;
        int caretLine;
    } cases[] = {
        {{L"3"}, {true}, true, 2},
        {{L"0", L"abc", L"-2", L"2"}, {false, false, false, true}, true, 1},
        {{L"999"}, {true}, true, 5},  // clamped to the last line (the empty one after the last line end)
        {{L"1"}, {true}, true, 0},
        {{L"4"}, {true}, false, 0},   // cancelled: the caret stays
    };
    for (const Case& c : cases) {
        doc->Current().data.SetCaretPos(doc->Current().data.GetCaretPos().line, 1);
        std::vector<bool> states;
        bool okAtStart = true;
        theAnswer = [&](HWND dialog) {
            okAtStart = ::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE;
            for (const wchar_t* text : c.typed) {
                ::SetDlgItemTextW(dialog, IDC_LINE_JUMP_NUMBER, text);
                states.push_back(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)) != FALSE);
            }
            ::SendMessageW(dialog, WM_COMMAND, c.pressOk ? IDOK : IDCANCEL, 0);
        };
        ::SetTimer(nullptr, 0, 20, AnswerDialog);
        view->OnCmdMsg(ID_SEARCH_JUMP_LINE, nullptr);
        EXPECT_FALSE(okAtStart);  // it starts at 0
        EXPECT_EQ(states, c.okEnabled);
        EXPECT_EQ(CaretLine(), c.caretLine);
        EXPECT_EQ(doc->Current().data.GetCaretPos().column, c.pressOk ? 0 : 1);
    }
}

}  // namespace
