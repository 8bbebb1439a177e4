// Shell open by dynamic data exchange: the main window answers a
// conversation on the program's name and the topic "system", and opens the
// files its [open("path")] commands name, as a file association asks a
// program that is already running. While a dialog or message box of the
// program is up, a menu of it is open or a tab dragged, the commands are
// refused (framework/modal_loop.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The paths of the commands, in order; false when a command is other than
// [open("path")] (or [open(path)]) or the text does not read as commands.
bool ParseShellOpenCommands(const std::wstring& commands, std::vector<std::wstring>& paths);

// The conversation's messages to window, answered when the application
// has shell open enabled and window is its main window; true when msg was
// one of them (result is then the message's result).
bool HandleShellOpenMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);
