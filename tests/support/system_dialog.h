// A system dialog (a common dialog that runs its own modal loop) answered
// from inside that loop: a timer finds the thread's shown dialog window and
// hands it to the script, which ends it.
#pragma once

#include <windows.h>

#include <cwchar>
#include <functional>
#include <utility>

namespace wtest {

inline std::function<void(HWND)>& SystemDialogScript() {
    static std::function<void(HWND)> script;
    return script;
}

inline BOOL CALLBACK FindShownSystemDialog(HWND hwnd, LPARAM out) {
    wchar_t cls[16] = {};
    ::GetClassNameW(hwnd, cls, 16);
    if (std::wcscmp(cls, L"#32770") == 0 && ::IsWindowVisible(hwnd)) {
        *reinterpret_cast<HWND*>(out) = hwnd;
        return FALSE;
    }
    return TRUE;
}

inline void CALLBACK SystemDialogTick(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindShownSystemDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) return;
    ::KillTimer(nullptr, id);
    SystemDialogScript()(dialog);
}

// Runs open (which shows the dialog) with script answering the dialog.
template <class Open>
auto AnswerSystemDialog(Open open, std::function<void(HWND)> script) {
    SystemDialogScript() = std::move(script);
    ::SetTimer(nullptr, 0, 50, SystemDialogTick);
    return open();
}

}  // namespace wtest
