// A dialog, message box or common dialog runs a message loop of its own,
// and requests of other programs (shell open, WM_COPYDATA) still reach the
// main window under it. Every modal entry point of the program holds a
// ModalLoopScope while its loop runs, so that such a request can be refused
// instead of changing the document the dialog acts on.
#pragma once

class ModalLoopScope {
public:
    ModalLoopScope();
    ~ModalLoopScope();
    ModalLoopScope(const ModalLoopScope&) = delete;
    ModalLoopScope& operator=(const ModalLoopScope&) = delete;
};

// True while a dialog, message box or popup menu of the program is up
// (also while a test's seam answers one in its place).
bool IsModalLoopRunning();
