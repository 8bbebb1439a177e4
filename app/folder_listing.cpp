/*
 * Lists a folder's sub-folders and filtered files with FindFirstFileExW, then finds each entry's
 * small shell icon. ReadFolder gathers folders and files apart, sorts each group and joins them
 * with folders first. ShellIcons::Fill then asks Lookup for each entry's icons and keeps only the
 * entries that got one. Lookup first defers to a process-wide lookup set by SetShellIconLookup.
 * Otherwise it asks by path for folders and for files whose type gives each file its own icon, and
 * other files reuse icons cached per lower-cased extension in byExtension_.
 */
#include "app/folder_listing.h"

#include <shellapi.h>

#include "framework/wide.h"
#include "util/pathutil.h"

FolderListing ReadFolder(const std::wstring& folder, const std::wstring& filter, bool withFiles, size_t limit,
                         const std::atomic<bool>* cancel) {
    FolderListing listing;
    std::vector<std::u16string> folders, files;
    const std::u16string list = ToU16(filter);
    // The pattern *.* asks for every entry; the filter is applied to each name by MatchFileExt,
    // not by the find call.
    const std::wstring pattern = ToWide(AppendPathElement(ToU16(folder), u"*.*"));
    WIN32_FIND_DATAW data;
    // FindExInfoBasic leaves out the short name. A folder that cannot be opened gives
    // INVALID_HANDLE_VALUE and an empty listing that still counts as complete.
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Checked before each entry, so a cancel takes effect between two names; the entries
            // already gathered are still sorted and returned.
            if (cancel && cancel->load()) {
                listing.complete = false;
                break;
            }
            const std::u16string name = AsU16(data.cFileName);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Folders are kept whatever the filter or withFiles says.
                if (name != u"." && name != u"..") folders.push_back(name);
            } else if (withFiles && MatchFileExt(name, list)) {
                files.push_back(name);
            }
            // The test comes after the push, so an incomplete listing holds limit + 1 entries:
            // with limit 100, reading stops once the 101st is kept.
            if (limit && folders.size() + files.size() > limit) {
                listing.complete = false;
                break;
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    // Each group is sorted on its own, so folders come first whatever their names.
    SortFileNames(folders);
    SortFileNames(files);
    listing.entries.reserve(folders.size() + files.size());
    for (const auto& f : folders) listing.entries.push_back({ToWide(f), true});
    for (const auto& f : files) listing.entries.push_back({ToWide(f), false});
    return listing;
}

namespace {

// Null until a test installs its own lookup; it is atomic because Lookup also runs on the tree's
// worker threads.
std::atomic<ShellIconLookup> theIconLookup{nullptr};

// The shell's small icon and small open icon of what it is asked.
bool AskShell(const std::wstring& asked, DWORD attributes, UINT flags, int* icon, int* openIcon) {
    // SHGFI_SYSICONINDEX makes SHGetFileInfoW fill iIcon with an index into the system image list,
    // instead of creating an icon handle that would need destroying.
    flags |= SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
    SHFILEINFOW closed{}, open{};
    // Two calls are needed because the open icon is only given with SHGFI_OPENICON; if either call
    // fails, both outputs become -1.
    if (!::SHGetFileInfoW(asked.c_str(), attributes, &closed, sizeof(closed), flags) ||
        !::SHGetFileInfoW(asked.c_str(), attributes, &open, sizeof(open), flags | SHGFI_OPENICON)) {
        *icon = *openIcon = -1;
        return false;
    }
    *icon = closed.iIcon;
    *openIcon = open.iIcon;
    return true;
}

std::wstring ClassesText(const std::wstring& key, const wchar_t* value) {
    wchar_t text[MAX_PATH] = {};
    // RegGetValueW takes the buffer size in bytes, not characters; a value longer than the buffer
    // fails the call and reads as empty.
    DWORD size = sizeof(text);
    // RRF_NOEXPAND keeps %1 and environment references as written, which the DefaultIcon test
    // below relies on.
    if (::RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), value, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                       nullptr, text, &size) != ERROR_SUCCESS)
        return L"";
    return text;
}

// Whether each file of the extension shows an icon of its own (a program,
// a shortcut): its class's icon names the file itself, or a handler hands
// the icons out, or the class is a shortcut's.
bool HasIconsOfItsOwn(const std::wstring& extension) {
    if (extension.empty()) return false;
    // The default value of the extension's key names its class; an extension with no class shares
    // one icon for all its files.
    const std::wstring type = ClassesText(extension, nullptr);
    if (type.empty()) return false;
    // A DefaultIcon that holds %1 points the icon at each file itself.
    if (ClassesText(type + L"\\DefaultIcon", nullptr).find(L"%1") != std::wstring::npos) return true;
    HKEY handler = nullptr;
    if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, (type + L"\\shellex\\IconHandler").c_str(), 0, KEY_READ, &handler) ==
        ERROR_SUCCESS) {
        ::RegCloseKey(handler);
        return true;
    }
    // Only the presence of IsShortcut matters: the null buffers ask for no data.
    return ::RegGetValueW(HKEY_CLASSES_ROOT, type.c_str(), L"IsShortcut", RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

}  // namespace

void SetShellIconLookup(ShellIconLookup lookup) { theIconLookup.store(lookup); }

bool LookUpShellIconOfTheShell(const std::wstring& path, bool folder, int* icon, int* openIcon) {
    // Folders and roots are asked with a trailing backslash.
    std::wstring asked = path;
    // C:\Work becomes C:\Work\, while a path that already ends in a backslash, such as C:\, is
    // left as it is.
    if (folder && (asked.empty() || asked.back() != L'\\')) asked += L'\\';
    // With no SHGFI_USEFILEATTRIBUTES, the shell looks at the item itself on disk.
    return AskShell(asked, 0, 0, icon, openIcon);
}

bool ShellIcons::Lookup(const std::wstring& path, bool folder, int* icon, int* openIcon) {
    // An installed test lookup takes every path, folders included, and bypasses the cache.
    if (ShellIconLookup lookup = theIconLookup.load()) return lookup(path, folder, icon, openIcon);
    if (folder) return LookUpShellIconOfTheShell(path, folder, icon, openIcon);
    // Asking the shell about one file costs milliseconds: most files show
    // their extension's icon, asked once per extension.
    const size_t dot = path.rfind(L'.');
    const size_t slash = path.rfind(L'\\');
    // A dot before the last backslash belongs to a folder name: C:\a.b\file gives an empty
    // extension, while C:\a\x.TXT gives .TXT.
    std::wstring extension =
        dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash) ? L"" : path.substr(dot);
    // Lower-casing makes .TXT and .txt share one cache entry.
    for (auto& c : extension) c = static_cast<wchar_t>(::towlower(c));
    auto known = byExtension_.find(extension);
    if (known == byExtension_.end()) {
        Icons icons;
        // The class is read once per extension; files with no extension share the empty-string
        // entry, which HasIconsOfItsOwn marks as not own.
        icons.own = HasIconsOfItsOwn(extension);
        // SHGFI_USEFILEATTRIBUTES with FILE_ATTRIBUTE_NORMAL lets the shell answer from the name
        // alone. A failure caches -1, so later files of that extension are dropped as well.
        if (!icons.own) AskShell(path, FILE_ATTRIBUTE_NORMAL, SHGFI_USEFILEATTRIBUTES, &icons.icon, &icons.openIcon);
        known = byExtension_.emplace(extension, icons).first;
    }
    // Types whose files have their own icons skip the cached indexes and are asked by full path
    // every time.
    if (known->second.own) return LookUpShellIconOfTheShell(path, folder, icon, openIcon);
    *icon = known->second.icon;
    *openIcon = known->second.openIcon;
    // The -1 left by a failed shell query reports no icon.
    return *icon >= 0;
}

void ShellIcons::Fill(const std::wstring& folder, std::vector<FolderEntry>& entries, const std::atomic<bool>* cancel) {
    std::vector<FolderEntry> kept;
    kept.reserve(entries.size());
    for (FolderEntry& e : entries) {
        if (cancel && cancel->load()) break;
        // Entries without icons are never moved to kept and so leave the listing; on cancel, the
        // entries not yet reached are dropped too.
        if (Lookup(ToWide(AppendPathElement(ToU16(folder), ToU16(e.name))), e.folder, &e.icon, &e.openIcon))
            kept.push_back(std::move(e));
    }
    entries.swap(kept);
}

HIMAGELIST SystemSmallImageList() {
    SHFILEINFOW info{};
    // Any query with SHGFI_SYSICONINDEX returns the system image list's handle; the root of C: is
    // only something to ask about, and the icon index in info goes unused.
    return reinterpret_cast<HIMAGELIST>(
        ::SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}
