// A client of the editor's shell open on the test's own thread: a window
// that holds the conversation a file association holds with a running
// editor (initiate, execute [open("path")] commands, terminate).
#pragma once

#include <windows.h>

#include <dde.h>

#include <cstring>
#include <string>

#include "tests/support/wait_until.h"

namespace wtest {

class ShellOpenClient {
public:
    ShellOpenClient() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"wendrel_test_dde_client";
        ::RegisterClassW(&wc);
        window_ = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                  nullptr);
    }
    ~ShellOpenClient() { ::DestroyWindow(window_); }
    ShellOpenClient(const ShellOpenClient&) = delete;
    ShellOpenClient& operator=(const ShellOpenClient&) = delete;

    HWND Window() const { return window_; }

    // Initiates on (service, topic) with the frame; true when it answered.
    bool Initiate(HWND frame, const wchar_t* service, const wchar_t* topic) {
        State() = {};
        const ATOM s = ::GlobalAddAtomW(service), t = ::GlobalAddAtomW(topic);
        ::SendMessageW(frame, WM_DDE_INITIATE, reinterpret_cast<WPARAM>(window_), MAKELPARAM(s, t));
        ::GlobalDeleteAtom(s);
        ::GlobalDeleteAtom(t);
        return State().server == frame;
    }
    // Posts the commands to the server and waits (bounded) for its answer:
    // 1 done, 0 refused, -1 no answer came.
    int Execute(const std::wstring& text) {
        State().ack = -1;
        const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL commands = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
        std::memcpy(::GlobalLock(commands), text.c_str(), bytes);
        ::GlobalUnlock(commands);
        ::PostMessageW(State().server, WM_DDE_EXECUTE, reinterpret_cast<WPARAM>(window_),
                       reinterpret_cast<LPARAM>(commands));
        WaitUntil([] { return State().ack >= 0; });
        return State().ack;
    }
    // Ends the conversation; true when the server answered the end.
    bool Terminate() {
        ::PostMessageW(State().server, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window_), 0);
        return WaitUntil([] { return State().terminated; });
    }

private:
    struct Conversation {
        HWND server = nullptr;
        int ack = -1;
        bool terminated = false;
    };
    static Conversation& State() {
        static Conversation state;
        return state;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        switch (msg) {
        case WM_DDE_ACK:
            if (!State().server) {  // the answer to the initiate: two atoms
                State().server = reinterpret_cast<HWND>(wParam);
                ::GlobalDeleteAtom(LOWORD(lParam));
                ::GlobalDeleteAtom(HIWORD(lParam));
            } else {
                UINT_PTR status = 0, commands = 0;
                ::UnpackDDElParam(WM_DDE_ACK, lParam, &status, &commands);
                ::FreeDDElParam(WM_DDE_ACK, lParam);
                ::GlobalFree(reinterpret_cast<HGLOBAL>(commands));
                State().ack = (status & 0x8000) ? 1 : 0;
            }
            return 0;
        case WM_DDE_TERMINATE:
            State().terminated = true;
            return 0;
        }
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    HWND window_ = nullptr;
};

// The command that opens path.
inline std::wstring OpenCommand(const std::wstring& path) { return L"[open(\"" + path + L"\")]"; }

}  // namespace wtest
