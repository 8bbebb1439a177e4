// The hold a menu's owner keeps on outside requests: from the start of the
// menu's loop until the command chosen from it has been handled, even when
// the command runs a loop of its own or arrives after the loop's end, and
// never longer.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "framework/modal_loop.h"

namespace {

// What each command saw of the hold, as it began and after it had run the
// queue (as a dialog of the command would).
struct Seen {
    bool atStart;
    bool afterLoop;
};
std::vector<Seen>* theSeen = nullptr;

void RunQueue() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return RunMenuOwnerMessage(hwnd, msg, [&]() -> LRESULT {
        if (msg != WM_COMMAND && msg != WM_SYSCOMMAND) return ::DefWindowProcW(hwnd, msg, wParam, lParam);
        const bool atStart = IsModalLoopRunning();
        RunQueue();
        theSeen->push_back({atStart, IsModalLoopRunning()});
        return 0;
    });
}

enum class Step { Enter, Exit, Command, SysCommand, Destroy };

TEST(MenuHold, HoldsFromTheMenusLoopUntilItsCommandHasRunAndNoLonger) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = OwnerProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TORKA_MenuHoldTest";
    ::RegisterClassW(&wc);
    struct Case {
        const char* name;
        std::vector<Step> steps;  // Command: posted, as a menu posts it
        std::size_t commands;
    } cases[] = {
        {"a command chosen", {Step::Enter, Step::Command, Step::Exit}, 1},
        {"a system command chosen", {Step::Enter, Step::SysCommand, Step::Exit}, 1},
        {"closed without a command", {Step::Enter, Step::Exit}, 0},
        {"the command posted after the loop's end", {Step::Enter, Step::Exit, Step::Command}, 1},
        {"two menus before the queue runs", {Step::Enter, Step::Exit, Step::Enter, Step::Command, Step::Exit}, 1},
        {"a loop inside another", {Step::Enter, Step::Enter, Step::Exit, Step::Command, Step::Exit}, 1},
        {"the window destroyed with a release waiting", {Step::Enter, Step::Exit, Step::Destroy}, 0},
        {"the window destroyed within the loop", {Step::Enter, Step::Destroy}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(IsModalLoopRunning());
        const HWND owner = ::CreateWindowW(wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                           wc.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
        std::vector<Seen> seen;
        theSeen = &seen;
        bool destroyed = false;
        for (Step step : c.steps) {
            switch (step) {
            case Step::Enter: ::SendMessageW(owner, WM_ENTERMENULOOP, FALSE, 0); break;
            case Step::Exit: ::SendMessageW(owner, WM_EXITMENULOOP, FALSE, 0); break;
            case Step::Command: ::PostMessageW(owner, WM_COMMAND, 100, 0); break;
            case Step::SysCommand: ::PostMessageW(owner, WM_SYSCOMMAND, SC_RESTORE, 0); break;
            case Step::Destroy:
                ::DestroyWindow(owner);
                destroyed = true;
                break;
            }
            EXPECT_EQ(IsModalLoopRunning(), !destroyed);
        }
        RunQueue();
        theSeen = nullptr;
        ASSERT_EQ(seen.size(), c.commands);
        for (const Seen& s : seen) {
            EXPECT_TRUE(s.atStart);
            EXPECT_TRUE(s.afterLoop);
        }
        EXPECT_FALSE(IsModalLoopRunning());
        if (!destroyed) ::DestroyWindow(owner);
    }
}

}  // namespace
