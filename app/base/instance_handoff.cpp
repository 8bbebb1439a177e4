/*
 * Lets one editor process hand files to another. It finds editor views by enumerating top-level
 * windows and looking for a child with the view's window name. It then sends them fixed-size path
 * records through WM_COPYDATA with a timeout. A file that no running editor accepts starts a new
 * wendrel.exe next to this module. The command-line options r and m go to the editor that already
 * holds the file.
 */
#include "app/base/instance_handoff.h"

#include <algorithm>

#include "util/cmdline_files.h"
#include "util/copydata.h"
#include "app/base/winutil.h"
#include "framework/seams.h"
#include "framework/wide.h"

// A function-local static, so every caller reads, and may change, the same timeouts.
HandoffTimeouts& GetHandoffTimeouts() {
    static HandoffTimeouts timeouts;
    return timeouts;
}

LRESULT SendCopyDataRecord(HWND view, DWORD code, const void* record, DWORD size, UINT timeoutMs) {
    COPYDATASTRUCT cds{};
    cds.dwData = code;
    cds.cbData = size;
    cds.lpData = const_cast<void*>(record);
    DWORD_PTR reply = 0;
    // Messages sent to this thread meanwhile are still handled, so a
    // receiver that sends back (activation) cannot deadlock the two.
    if (!SendMessageTimeoutW(view, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG | SMTO_NORMAL,
                             timeoutMs, &reply))
        return 0;
    // The reply is 0 when the send timed out or the receiver hung. Callers count only a reply of
    // exactly 1 as success.
    return static_cast<LRESULT>(reply);
}

namespace {

struct ViewSearch {
    const CopyDataPath* query;  // null: the first view will do
    HWND found;
};

// Returning FALSE stops EnumWindows. With a query, only a view that answers 1 to
// CD_QUERY_FILE_OPEN ends the search. Without one, the first view found does.
BOOL CALLBACK VisitTopLevelWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<ViewSearch*>(param);
    const HWND view = FindEditorView(hwnd);
    if (!view) return TRUE;
    if (search->query && SendCopyDataRecord(view, CD_QUERY_FILE_OPEN, search->query, sizeof(CopyDataPath),
                                    GetHandoffTimeouts().queryMs) != 1)
        return TRUE;
    search->found = view;
    return FALSE;
}

HWND SearchViews(const CopyDataPath* query) {
    ViewSearch search{query, nullptr};
    EnumWindows(VisitTopLevelWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HWND FindEditorView(HWND topLevel) {
    // Only direct children are searched, and any window class matches the name.
    return FindWindowExW(topLevel, nullptr, nullptr, AsWide(kEditorViewWindowName));
}

HWND FindFirstEditorView() { return SearchViews(nullptr); }

HWND FindEditorWindowWithFile(const std::wstring& path) {
    CopyDataPath record;
    if (!MakePathRecord(ToU16(path), record)) return nullptr;
    return SearchViews(&record);
}

bool OfferFileToRunningEditor(const std::wstring& path) {
    CopyDataPath record;
    if (!MakePathRecord(ToU16(path), record)) return false;
    // The file is offered to the first view found, not to one that already has it open.
    const HWND view = FindFirstEditorView();
    return view && SendCopyDataRecord(view, CD_OPEN_FILE, &record, sizeof record, GetHandoffTimeouts().openMs) == 1;
}

bool StartEditorWithFile(const std::wstring& path) {
    const std::wstring program = GetModuleDir() + L"wendrel.exe";
    const std::wstring line = L"\"" + program + L"\" \"" + path + L"\"";
    // Both the program and the path are quoted, so paths containing spaces reach the new process
    // whole.
    return StartProcess(line.c_str(), nullptr, true, program.c_str());
}

void OpenFileInRunningEditor(const std::wstring& path) {
    if (!OfferFileToRunningEditor(path)) StartEditorWithFile(path);
}

void BringEditorForward(HWND window) {
    const HWND top = GetAncestor(window, GA_ROOT);
    // A minimised window is restored asynchronously; any other window is brought to the
    // foreground.
    if (top && IsIconic(top))
        ShowWindowAsync(top, SW_RESTORE);  // another process: never wait on it
    else
        SetForegroundWindow(top ? top : window);
}

bool SendActivateFile(HWND view, const std::wstring& path) {
    CopyDataPath record;
    if (!MakePathRecord(ToU16(path), record)) return false;
    return SendCopyDataRecord(view, CD_ACTIVATE_FILE, &record, sizeof record, GetHandoffTimeouts().queryMs) == 1;
}

void SendOpenAtLine(const std::wstring& path, int line, const std::wstring& mode) {
    CopyDataOpenAtLine record;
    if (!MakeOpenAtLineRecord(ToU16(path), line, ToU16(mode), record)) return;
    // The record goes only to a view that reports having this file open; with none, nothing is
    // sent.
    const HWND view = FindEditorWindowWithFile(path);
    if (view) SendCopyDataRecord(view, CD_OPEN_AT_LINE, &record, sizeof record, GetHandoffTimeouts().queryMs);
}

void SendFileOptions(const CCmdLineEntry& entry) {
    const std::u16string r = entry.GetOption(u"r");
    // Worked examples: r="120" gives 120, "12x" gives 12, "x" gives 0, and an absent r gives -1.
    // Clamping after each digit to kCmdLineMaxLine keeps line from overflowing.
    long long line = r.empty() ? -1 : 0;
    for (char16_t c : r) {
        if (c < u'0' || c > u'9') break;
        line = std::min<long long>(line * 10 + (c - u'0'), kCmdLineMaxLine);
    }
    SendOpenAtLine(ToWide(entry.path), static_cast<int>(line), ToWide(entry.GetOption(u"m")));
}
