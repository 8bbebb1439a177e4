#include "framework/folder_picker.h"

#include <shlobj.h>

int CALLBACK FolderPickerCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    if (msg != BFFM_INITIALIZED) return 0;
    // By its item list the picker finds and opens the folder; a path it
    // cannot parse is offered as text.
    PIDLIST_ABSOLUTE folder = nullptr;
    const auto* path = reinterpret_cast<const wchar_t*>(data);
    if (path && *path && SUCCEEDED(::SHParseDisplayName(path, nullptr, &folder, 0, nullptr)) && folder) {
        ::SendMessageW(hwnd, BFFM_SETSELECTIONW, FALSE, reinterpret_cast<LPARAM>(folder));
        ::CoTaskMemFree(folder);
    } else if (path && *path) {
        ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
    }
    return 0;
}

namespace {

// Lists the folder and every folder above it once. Listing a folder whose
// contents changed since it was last listed moves its access time, and
// Wine's picker cannot select a folder whose times move while it opens, so
// this is done before the picker opens.
void ListFolderAndParents(std::wstring folder) {
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    // A path has far fewer levels than this; the bound only guards the loop.
    for (int level = 0; level < 256 && !folder.empty(); ++level) {
        WIN32_FIND_DATAW entry;
        const HANDLE listing = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (listing != INVALID_HANDLE_VALUE) ::FindClose(listing);
        const std::size_t cut = folder.find_last_of(L"\\/");
        // Stops at the drive ("C:") and before a share's server name.
        if (cut == std::wstring::npos || cut < 2) break;
        folder.resize(cut);
    }
}

}  // namespace

bool PickFolder(HWND owner, const std::wstring& title, std::wstring& folder, const std::wstring& top) {
    // A top that does not parse leaves the desktop at the top.
    PIDLIST_ABSOLUTE root = nullptr;
    if (!top.empty()) ::SHParseDisplayName(top.c_str(), nullptr, &root, 0, nullptr);
    if (!folder.empty()) ListFolderAndParents(folder);
    BROWSEINFOW info{};
    info.pidlRoot = root;
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = FolderPickerCallback;
    info.lParam = folder.empty() ? 0 : reinterpret_cast<LPARAM>(folder.c_str());
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderW(&info);
    ::CoTaskMemFree(root);
    if (!chosen) return false;
    wchar_t path[MAX_PATH] = {};
    const bool ok = ::SHGetPathFromIDListW(chosen, path) != FALSE;
    ::CoTaskMemFree(chosen);
    if (ok) folder = path;
    return ok;
}
