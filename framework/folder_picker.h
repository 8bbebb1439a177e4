// The platform's folder picker, opened on a given folder.
#pragma once

#include <windows.h>

#include <string>

// For SHBrowseForFolderW: selects the folder given as the callback's data.
int CALLBACK FolderPickerCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);

// SHBrowseForFolderW over file-system folders, starting at folder; true
// when a folder was chosen, which folder then holds. The tree's top is the
// desktop, or top when given.
bool PickFolder(HWND owner, const std::wstring& title, std::wstring& folder, const std::wstring& top = {});
