// A dialog, message box or common dialog runs a message loop of its own,
// and requests of other programs (shell open, WM_COPYDATA) still reach the
// main window under it. Every modal entry point of the program holds a
// ModalLoopScope while its loop runs, so that such a request can be refused
// instead of changing the document the dialog acts on.
#pragma once

#include <windows.h>

class ModalLoopScope {
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// True while a dialog, message box or menu of the program is up, or a
// command chosen from a menu has yet to run (also while a test's seam
// answers a dialog in its place).
bool IsModalLoopRunning();

// A menu (of the menu bar, the system menu or a popup) runs a loop of its
// own too, but the command chosen from it is posted to the menu's owner and
// runs after the loop has ended. The owner is held from WM_ENTERMENULOOP
// until that command has been handled: WM_EXITMENULOOP posts a release
// behind the command, and a release that arrives while a command runs (a
// command may run a loop) waits for its end. A menu closed without a
// command is released by the post alone, a window destroyed meanwhile with
// the window.

// Takes the hold's own messages; true when msg was a release (answered).
bool TakeMenuLoopMessage(HWND owner, UINT msg);

// Held while the owner handles a command.
class MenuCommandScope {
public:
    MenuCommandScope();
    ~MenuCommandScope();
    MenuCommandScope(const MenuCommandScope&) = delete;
    MenuCommandScope& operator=(const MenuCommandScope&) = delete;
};

// The procedure of a window that owns menus runs every message through
// here; handle is its own handling of msg.
template <class Handle>
LRESULT RunMenuOwnerMessage(HWND owner, UINT msg, Handle handle) {
    if (TakeMenuLoopMessage(owner, msg)) return 0;
    if (msg != WM_COMMAND && msg != WM_SYSCOMMAND) return handle();
    MenuCommandScope command;
    return handle();
}
