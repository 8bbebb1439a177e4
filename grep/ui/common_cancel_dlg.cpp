/*
 * Builds an in-memory dialog template with no items, then creates the status lines, the progress
 * bar and the cancel button as child windows in OnInitDialog, and only after that resumes the
 * suspended worker. The worker reaches the dialog through CCancelDlgLink. SetStatus and QueryState
 * send messages, so each call blocks until the dialog thread answers. Finished posts
 * WM_CANCELDLG_FINISHED, whose handler stores the result and ends the dialog with IDOK.
 * OnInitDialog sets the link's window handle and RunWorkerWithCancelDlg clears it; once the link
 * is abandoned, no link call reaches the window. RunWorkerWithCancelDlg then waits for the thread
 * while pumping messages, so a send from the worker is still answered.
 */
#include "grep/ui/common_cancel_dlg.h"

#include <commctrl.h>

#include "framework/seams.h"

namespace {

// A DWORD goes into the WORD-based template as two WORDs, low half first, which is the layout the
// template's DWORD fields have in memory.
void PushDword(std::vector<WORD>& t, DWORD v) {
    t.push_back(LOWORD(v));
    t.push_back(HIWORD(v));
}

// Copies the wide text and then its terminating zero, so an empty string still adds the one zero
// WORD the template needs there.
void PushText(std::vector<WORD>& t, const wchar_t* s) {
    while (*s) t.push_back(*s++);
    t.push_back(0);
}

// A template without items: the controls are made in OnInitDialog, placed
// by the client size the template gives.
std::vector<WORD> BuildTemplate(const wchar_t* caption, short cx, short cy) {
    std::vector<WORD> t;
    // DS_SETFONT means the point size and face name follow the caption; without it those two
    // fields must not be written.
    PushDword(t, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT | DS_CENTER);
    PushDword(t, 0);
    t.push_back(0);  // no items
    // x and y stay zero because DS_CENTER places the dialog; cx and cy are the client size in
    // dialog units, so the pixel size CreateControls lays out depends on the font.
    for (short v : {short(0), short(0), cx, cy}) t.push_back(static_cast<WORD>(v));
    t.push_back(0);  // no menu
    t.push_back(0);  // the system dialog class
    PushText(t, caption);
    // The point size of the DS_SETFONT font, which comes before its face name.
    t.push_back(9);
    PushText(t, L"MS UI Gothic");
    return t;
}

}  // namespace

// The message is sent rather than posted, so text's buffer is still alive while the dialog copies
// it into the control; a line number other than 1 or 2 is ignored by WindowProc.
void CCancelDlgLink::SetStatus(int line, const std::wstring& text) {
    const HWND hwnd = dialog.load();
    if (hwnd && !abandoned.load())
        ::SendMessageW(hwnd, WM_CANCELDLG_SETSTATUS, line, reinterpret_cast<LPARAM>(text.c_str()));
}

// A missing window or an abandoned link reads as kCancelled, so a polling worker stops instead of
// waiting; otherwise the dialog thread returns state_, which is kPaused while the confirmation box
// is open.
int CCancelDlgLink::QueryState() {
    const HWND hwnd = dialog.load();
    if (!hwnd || abandoned.load()) return CCommonCancelDlg::kCancelled;
    return static_cast<int>(::SendMessageW(hwnd, WM_CANCELDLG_QUERYSTATE, 0, 0));
}

// Posted, so the worker does not wait for the dialog to close.
void CCancelDlgLink::Finished(int result) {
    const HWND hwnd = dialog.load();
    if (hwnd && !abandoned.load()) ::PostMessageW(hwnd, WM_CANCELDLG_FINISHED, result, 0);
}

// SetTemplate is handed a pointer into template_, which is built first in the initializer list
// because it is the first member declared.
CCommonCancelDlg::CCommonCancelDlg(int flags, HANDLE thread, CCancelDlgLink* link, const wchar_t* caption,
                                   short widthDlu, short heightDlu)
    : template_(BuildTemplate(caption, widthDlu, heightDlu)), flags_(flags), link_(link), thread_(thread) {
    SetTemplate(reinterpret_cast<const DLGTEMPLATE*>(template_.data()));
}

// Each control gets the dialog's own font from WM_GETFONT, and the id travels in the HMENU
// argument, as child windows require.
HWND CCommonCancelDlg::MakeControl(const wchar_t* cls, DWORD style, const RECT& r, int id, const wchar_t* text) {
    const HWND hwnd = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, m_hWnd,
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (hwnd) ::SendMessageW(hwnd, WM_SETFONT, SendMessage(WM_GETFONT), FALSE);
    return hwnd;
}

bool CCommonCancelDlg::CreateControls() {
    const CRect client = GetClientRect();
    const int r = client.right, b = client.bottom, c = client.right / 2;
    line1_ = MakeControl(L"STATIC", SS_LEFT | SS_NOPREFIX, CRect(10, 10, r - 10, 30), kIdLine1, L"msg");
    if (!line1_) return false;
    if (flags_ & kProgressBar) {
        progress_ = MakeControl(PROGRESS_CLASSW, PBS_SMOOTH, CRect(10, 40, r - 10, 50), kIdProgress, L"");
        if (!progress_) return false;
    }
    if (flags_ & kSecondLine) {
        line2_ = MakeControl(L"STATIC", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, CRect(10, 40, r - 10, 60), kIdLine2,
                             L"");
        if (!line2_) return false;
    }
    if (flags_ & kCancelButton) {
        cancel_ = MakeControl(L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, CRect(c - 40, b - 30, c + 40, b - 10), IDCANCEL,
                              L"キャンセル");
        if (!cancel_) return false;
    }
    return true;
}

// On failure the dialog ends with 2, which RunWorkerWithCancelDlg counts as not finished, so the
// worker is resumed there and reads cancelled. The handle is stored in the link before the worker
// is resumed, so the worker's first call already reaches this window; resumed_ records whether
// ResumeThread succeeded.
BOOL CCommonCancelDlg::OnInitDialog() {
    if (!CreateControls()) {
        EndDialog(2);
        return TRUE;
    }
    link_->dialog.store(m_hWnd);
    state_ = kRunning;
    if (thread_ && ::ResumeThread(thread_) != static_cast<DWORD>(-1)) resumed_ = true;
    return TRUE;
}

// Also reached from WM_CLOSE, and does nothing without a cancel button. State is kPaused before
// the box opens, so a QueryState sent meanwhile is answered with kPaused by the box's own loop.
// Yes turns it into kCancelled, but the dialog stays open until the worker posts Finished.
void CCommonCancelDlg::OnCancel() {
    if (!(flags_ & kCancelButton)) return;
    state_ = kPaused;  // the worker waits at its next poll
    const int answer = ShowMessageBox(m_hWnd, L"キャンセルしますか", L"確認", MB_YESNO | MB_ICONQUESTION);
    state_ = answer == IDYES ? kCancelled : kRunning;
}

LRESULT CCommonCancelDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (progressMessage_ && msg == progressMessage_) {
        if (line1_) ::SetWindowTextW(line1_, L"データ取得中");
        if (progress_) ::SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(lParam), 0);
        return 0;
    }
    switch (msg) {
    case WM_CANCELDLG_FINISHED:
        result_ = static_cast<int>(wParam);
        EndDialog(IDOK);
        return 0;
    case WM_CANCELDLG_SETSTATUS: {
        const HWND line = wParam == 1 ? line1_ : wParam == 2 ? line2_ : nullptr;
        if (line) ::SetWindowTextW(line, reinterpret_cast<const wchar_t*>(lParam));
        return 0;
    }
    case WM_CANCELDLG_QUERYSTATE:
        return state_;
    case WM_CANCELDLG_SETRANGE:
        // The range runs from 0 to lParam, the position goes back to 0, and wParam becomes the
        // step for STEPIT.
        if (progress_) {
            ::SendMessageW(progress_, PBM_SETRANGE32, 0, lParam);
            ::SendMessageW(progress_, PBM_SETPOS, 0, 0);
            ::SendMessageW(progress_, PBM_SETSTEP, wParam, 0);
        }
        return 0;
    case WM_CANCELDLG_SETPOS:
        if (progress_) ::SendMessageW(progress_, PBM_SETPOS, wParam, 0);
        return 0;
    case WM_CANCELDLG_STEPIT:
        if (progress_) ::SendMessageW(progress_, PBM_STEPIT, 0, 0);
        return 0;
    case WM_CANCELDLG_SETPROGRESSMSG:
        progressMessage_ = static_cast<UINT>(wParam);
        return 0;
    // Closing goes through the same question as the button, so the dialog never ends on its own
    // before the worker has finished.
    case WM_CLOSE:
        OnCancel();
        return 0;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

// The remaining wait is recomputed from GetTickCount on each round, and the unsigned subtraction
// stays right across the counter's wrap; for example, timeoutMs 500 with 450 spent waits 50 more.
bool WaitPumpingMessages(HANDLE object, DWORD timeoutMs) {
    // Input is left queued: a key or click given meanwhile is for the
    // owner's own loop to take (or drop), not for a command run in here.
    constexpr DWORD kWakeFor = QS_ALLINPUT & ~QS_INPUT;
    constexpr UINT kTake = PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE | PM_QS_PAINT;
    const DWORD start = ::GetTickCount();
    bool quit = false;
    int quitCode = 0;
    bool ended = false;
    for (;;) {
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            const DWORD spent = ::GetTickCount() - start;
            wait = spent >= timeoutMs ? 0 : timeoutMs - spent;
        }
        const DWORD r = ::MsgWaitForMultipleObjects(1, &object, FALSE, wait, kWakeFor);
        if (r == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        if (r != WAIT_OBJECT_0 + 1) break;  // timed out or failed
        MSG m;
        // Only sent, posted and paint messages are removed, matching kWakeFor, so keyboard and
        // mouse messages stay queued.
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | kTake)) {
            if (m.message == WM_QUIT) {
                // Kept for the outer loop once the wait is over.
                quit = true;
                quitCode = static_cast<int>(m.wParam);
                continue;
            }
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
        // With no time left, one pass of messages has run; the object is tested once more without
        // blocking, so an end that came during that pass still counts.
        if (timeoutMs != INFINITE && wait == 0) {
            ended = ::WaitForSingleObject(object, 0) == WAIT_OBJECT_0;
            break;
        }
    }
    // WM_QUIT is posted again only after the wait, so the caller's own loop sees it and ends.
    if (quit) ::PostQuitMessage(quitCode);
    return ended;
}

int RunWorkerWithCancelDlg(CCommonCancelDlg& dialog, HANDLE thread, CCancelDlgLink& link, HWND owner) {
    // DoModal gives IDOK only when WM_CANCELDLG_FINISHED arrived; the 2 from a failed
    // OnInitDialog, or any other value, counts as not finished.
    const INT_PTR shown = dialog.DoModal(owner);
    const bool finished = shown == IDOK;
    if (!finished) {
        // The dialog never ran the worker or went before it ended: the
        // worker reads "cancelled" from now on.
        link.abandoned.store(true);
        // A worker that was never resumed would never end, and the wait below would not return.
        if (!dialog.ResumedWorker()) ::ResumeThread(thread);
    }
    // Cleared before the wait, so a later link call does not target the window that is gone.
    link.dialog.store(nullptr);
    // No timeout: this returns once the worker thread has ended, and messages the worker sends are
    // still served meanwhile.
    WaitPumpingMessages(thread);
    return finished ? dialog.GetResult() : CCommonCancelDlg::kCancelled;
}
