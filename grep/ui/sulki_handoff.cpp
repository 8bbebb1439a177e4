/*
 * Turns a double-clicked result line into a request that an editor open the hit's file at its line
 * and search for the same text there. HitOf reads the path and line from the result line and makes
 * the path full, using the stored long names where they can be found. HandOffResultLine then picks
 * one of two ways to send it, by the protocol DetectEditor chose. The current editor is asked for
 * the window already showing the file, or told to open it and then polled for that window. The
 * older editor's windows are found by class name and asked one by one whether they hold the file;
 * if none does, pavin.exe is started and polled for.
 */
#include "grep/ui/sulki_handoff.h"

#include "app/base/instance_handoff.h"
#include "app/base/winutil.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "grep/engine/grep_result_line.h"
#include "util/copydata.h"

namespace {

// The line's path as the editors name the file: full, with the long names
// and their case as stored on disk.
bool HitOf(const std::wstring& lineText, std::wstring& path, int& line) {
    std::u16string p;
    // A line that is not a hit, such as the searching or summary line, hands nothing over.
    if (!ParseGrepResultLine(ToU16(lineText), p, line)) return false;
    path = ToWide(p);
    MakeFullPath(path);
    std::wstring onDisk;
    if (GetLongPath(path.c_str(), onDisk)) path = onDisk;
    return true;
}

// A started editor shows its window a little after it is idle: look again
// for a bounded time.
template <class Find>
HWND FindWithin(Find find, DWORD ms) {
    // The DWORD subtraction below stays correct when the tick count wraps. The loop retries every
    // 50 ms until ms have passed.
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (const HWND hwnd = find()) return hwnd;
        if (::GetTickCount() - start >= ms) return nullptr;
        ::Sleep(50);
    }
}

bool HandToCurrentEditor(const std::wstring& path, int line, const SulkiSearchSpec& search) {
    CopyDataOpenAndSearch record;
    if (!MakeOpenAndSearchRecord(ToU16(path), ToU16(search.text), search.matchCase, search.matchWidth, search.regex,
                                 line, record))
        return false;
    HWND view = FindEditorWindowWithFile(path);
    // No window shows the file yet: the running editor is asked to open it, and its window is
    // awaited.
    if (!view) {
        OpenFileInRunningEditor(path);
        view = FindWithin([&] { return FindEditorWindowWithFile(path); }, GetHandoffTimeouts().retryMs);
        if (!view) return false;
    }
    SendCopyDataRecord(view, CD_OPEN_AND_SEARCH, &record, sizeof record, GetHandoffTimeouts().openMs);
    BringEditorForward(view);
    return true;
}

bool MakePavinRequest(const SulkiSearchSpec& search, int line, PavinSearchRequest& out) {
    out = PavinSearchRequest{};
    // The pattern field holds at most 1024 units; a longer text fails here and nothing is sent.
    if (!FillRecordText(out.pattern, 1024, ToU16(search.text))) return false;
    out.matchCase = search.matchCase;
    out.widthSensitive = search.matchWidth;
    out.regex = search.regex;
    out.line = line;
    return true;
}

bool HandToOlderEditor(const std::wstring& path, int line, const SulkiSearchSpec& search,
                       const std::wstring& programDir) {
    PavinSearchRequest request;
    if (!MakePavinRequest(search, line, request)) return false;
    HWND main = FindPavinWindowWithFile(path);
    if (main) {
        BringEditorForward(main);
    } else {
        const std::wstring program = programDir + L"pavin.exe";
        // Both the program and the path are quoted, so spaces in either survive.
        const std::wstring commandLine = L"\"" + program + L"\" \"" + path + L"\"";
        if (!StartProcess(commandLine.c_str(), nullptr, true, program.c_str())) return false;
        main = FindWithin([&] { return FindPavinWindowWithFile(path); }, GetHandoffTimeouts().retryMs);
        if (!main) return false;
    }
    SendCopyDataRecord(main, CD_OPEN_AND_SEARCH, &request, sizeof request, GetHandoffTimeouts().openMs);
    return true;
}

struct PavinSearch {
    const CopyDataPath* query;
    HWND found;
};

BOOL CALLBACK VisitPavinWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<PavinSearch*>(param);
    wchar_t name[64] = {};
    if (!::GetClassNameW(hwnd, name, 64) || wcscmp(name, kPavinClassName) != 0) return TRUE;
    // A reply of 1 means this window has the file open; any other reply, including a timeout,
    // moves on to the next window.
    if (SendCopyDataRecord(hwnd, CD_QUERY_FILE_OPEN, search->query, sizeof(CopyDataPath),
                           GetHandoffTimeouts().queryMs) != 1)
        return TRUE;
    search->found = hwnd;
    // FALSE stops EnumWindows at the first window that has the file.
    return FALSE;
}

}  // namespace

int DetectEditor(const std::wstring& programDir) {
    // For example, with only wendrel.exe present the result is current; with both, or with
    // neither, it is older.
    int protocol = kOlderEditor;
    if (IsFileExist((programDir + L"wendrel.exe").c_str())) {
        protocol = kCurrentEditor;
        if (IsFileExist((programDir + L"pavin.exe").c_str())) protocol = kOlderEditor;
    }
    return protocol;
}

HWND FindPavinWindowWithFile(const std::wstring& path) {
    CopyDataPath record;
    if (!MakePathRecord(ToU16(path), record)) return nullptr;
    PavinSearch search{&record, nullptr};
    ::EnumWindows(VisitPavinWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool HandOffResultLine(const std::wstring& lineText, const SulkiSearchSpec& search, int protocol,
                       const std::wstring& programDir) {
    std::wstring path;
    int line = 0;
    if (!HitOf(lineText, path, line)) return false;
    if (search.text.size() >= 1024) return false;
    return protocol == kCurrentEditor ? HandToCurrentEditor(path, line, search)
                                      : HandToOlderEditor(path, line, search, programDir);
}
