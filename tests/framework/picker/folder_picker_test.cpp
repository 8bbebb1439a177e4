// The folder picker opens on the folder it is given: by its item list, by
// its text when the path does not parse, and under Wine also when the
// folder's contents changed just before.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>

#include "framework/folder_picker.h"

namespace {

// Stands in for the picker: records the selection it is asked for as text.
std::wstring selected;
LRESULT CALLBACK FakePickerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == BFFM_SETSELECTIONW && wp == TRUE) {
        selected = reinterpret_cast<const wchar_t*>(lp);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

TEST(FolderPicker, CallbackSelectsTheStartFolderOnceThePickerIsReady) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = FakePickerProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FakeFolderPicker";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(L"FakeFolderPicker", L"", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // A path that does not parse (no such folder) is offered as text.
    const wchar_t* start = L"C:\\start 日本";
    FolderPickerCallback(hwnd, BFFM_SELCHANGED, 0, reinterpret_cast<LPARAM>(start));
    EXPECT_TRUE(selected.empty());
    FolderPickerCallback(hwnd, BFFM_INITIALIZED, 0, reinterpret_cast<LPARAM>(start));
    EXPECT_EQ(selected, start);
    DestroyWindow(hwnd);
}

// The real picker's tree, read on a timer while it runs modal.
std::wstring g_pickerSelection;
std::wstring g_pickerExpected;
int g_pickerTicks = 0;

BOOL CALLBACK FindPicker(HWND w, LPARAM found) {
    wchar_t cls[32] = {};
    ::GetClassNameW(w, cls, 32);
    if (std::wstring(cls) == L"#32770" && ::IsWindowVisible(w)) *reinterpret_cast<HWND*>(found) = w;
    return TRUE;
}

BOOL CALLBACK FindTree(HWND w, LPARAM found) {
    wchar_t cls[32] = {};
    ::GetClassNameW(w, cls, 32);
    if (std::wstring(cls) == WC_TREEVIEWW) *reinterpret_cast<HWND*>(found) = w;
    return TRUE;
}

void CALLBACK ReadPicker(HWND, UINT, UINT_PTR id, DWORD) {
    HWND picker = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindPicker, reinterpret_cast<LPARAM>(&picker));
    if (!picker) {
        if (++g_pickerTicks > 100) ::KillTimer(nullptr, id);
        return;
    }
    HWND tree = nullptr;
    ::EnumChildWindows(picker, FindTree, reinterpret_cast<LPARAM>(&tree));
    if (tree) {
        wchar_t text[MAX_PATH] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        if (item.hItem) ::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        g_pickerSelection = text;
    }
    // The tree expands to the folder in steps: read again until it is there
    // or the time is up.
    if (g_pickerSelection != g_pickerExpected && ++g_pickerTicks < 300) return;
    ::KillTimer(nullptr, id);
    ::PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
}

// What the picker's tree selects when opened as the programs open it, but
// with top as the tree's top: there it lists no drives, so a host whose root
// folder cannot be read (as in some sandboxes) leaves it unharmed.
std::wstring SelectionOfPicker(const std::wstring& top, std::wstring folder) {
    g_pickerSelection.clear();
    g_pickerTicks = 0;
    ::SetTimer(nullptr, 0, 100, ReadPicker);
    PickFolder(nullptr, L"検索フォルダの選択", folder, top);
    return g_pickerSelection;
}

TEST(FolderPicker, OpensOnTheGivenFolderNotTheTopOfTheDrive) {
    wchar_t windows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    g_pickerExpected = L"system32";
    EXPECT_EQ(SelectionOfPicker(windows, std::wstring(windows) + L"\\system32"), g_pickerExpected);
}

// A file saved into a folder a moment before the picker opens on it:
// without the folder listed first, Wine's picker selected nothing in
// every run.
TEST(FolderPicker, OpensOnAFolderWhoseContentsJustChanged) {
    wchar_t windows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(windows, MAX_PATH);
    const std::wstring folder = std::wstring(windows) + L"\\help", saved = folder + L"\\保存.txt";
    ::CloseHandle(::CreateFileW(saved.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ::DeleteFileW(saved.c_str());
    g_pickerExpected = L"help";
    EXPECT_EQ(SelectionOfPicker(windows, folder), g_pickerExpected);
}

}  // namespace
