#include "framework/modal_loop.h"

#include <climits>
#include <map>
#include <vector>

namespace {

// Modal loops run on the thread that owns the windows; they nest.
int& Depth() {
    static int depth = 0;
    return depth;
}

// The menus whose commands have yet to run, by owner; the releases that
// wait for the running command to end.
struct MenuHolds {
    std::map<HWND, int> held;
    int commandsRunning = 0;
    std::vector<HWND> deferred;
};

MenuHolds& Holds() {
    static MenuHolds holds;
    return holds;
}

UINT ReleaseMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TORKA_MenuLoopRelease");
    return message;
}

void Release(HWND owner, int count) {
    const auto it = Holds().held.find(owner);
    if (it == Holds().held.end()) return;
    if (count > it->second) count = it->second;
    it->second -= count;
    Depth() -= count;
    if (it->second == 0) Holds().held.erase(it);
}

bool IsCommandQueued(HWND owner) {
    MSG queued;
    return ::PeekMessageW(&queued, owner, WM_COMMAND, WM_SYSCOMMAND, PM_NOREMOVE | PM_NOYIELD) != FALSE;
}

}  // namespace

ModalLoopScope::ModalLoopScope() { ++Depth(); }

ModalLoopScope::~ModalLoopScope() { --Depth(); }

bool IsModalLoopRunning() { return Depth() > 0; }

bool TakeMenuLoopMessage(HWND owner, UINT msg) {
    MenuHolds& holds = Holds();
    switch (msg) {
    case WM_ENTERMENULOOP:
        ++holds.held[owner];
        ++Depth();
        return false;
    case WM_EXITMENULOOP:
        if (holds.held.count(owner) && !::PostMessageW(owner, ReleaseMessage(), 0, 0)) Release(owner, 1);
        return false;
    case WM_NCDESTROY:
        // Posts to a window that is gone are dropped.
        Release(owner, INT_MAX);
        return false;
    default:
        if (msg != ReleaseMessage()) return false;
        if (!holds.held.count(owner)) return true;
        if (holds.commandsRunning > 0) {
            holds.deferred.push_back(owner);
        } else if (IsCommandQueued(owner)) {
            // The menu posts its command before its loop ends; should one
            // still wait, the release goes behind it once more.
            if (!::PostMessageW(owner, ReleaseMessage(), 0, 0)) Release(owner, 1);
        } else {
            Release(owner, 1);
        }
        return true;
    }
}

MenuCommandScope::MenuCommandScope() { ++Holds().commandsRunning; }

MenuCommandScope::~MenuCommandScope() {
    MenuHolds& holds = Holds();
    if (--holds.commandsRunning > 0) return;
    std::vector<HWND> owners;
    owners.swap(holds.deferred);
    for (HWND owner : owners) Release(owner, 1);
}
