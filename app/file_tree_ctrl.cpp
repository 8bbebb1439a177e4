/*
 * Fills a tree control with drives, folders and the files that match a filter, reading each folder
 * when it is expanded. A small folder is read and inserted at once on the window's thread. A large
 * one goes to a reader thread through a shared Reading; the reader posts WM_FOLDER_READ, and the
 * items then go in kInsertBatch at a time, one posted WM_FOLDER_BATCH per batch. SelectPath walks
 * down a path, re-reading each folder on the way; when that folder goes to a reader, the rest of
 * the walk is kept and resumed once the last batch is in. Expansions made by the code itself set
 * quiet_, so OnItemExpanded ignores them, and a collapse drops its items later through
 * WM_FOLDER_CLOSED.
 */
#include "app/file_tree_ctrl.h"

#include <objbase.h>
#include <process.h>

#include <algorithm>

#include "app/base/winutil.h"
#include "framework/wide.h"
#include "util/pathutil.h"

namespace {

// Posted by the reader thread when a large folder is read; then to itself
// while batches of items remain.
constexpr UINT WM_FOLDER_READ = WM_APP + 0x310;
// Each batch message inserts at most kInsertBatch items, so the window handles its other messages
// between batches.
constexpr UINT WM_FOLDER_BATCH = WM_APP + 0x311;
// Posted to itself when a folder closed: its items go once the tree is out
// of its notification.
constexpr UINT WM_FOLDER_CLOSED = WM_APP + 0x313;

// Shows the wait cursor for its scope and puts back the previous cursor when it ends.
class WaitCursor {
public:
    WaitCursor() : old_(::SetCursor(::LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { ::SetCursor(old_); }

private:
    HCURSOR old_;
};

// Turns the tree's redrawing off for a scope; on exit it turns redrawing on and invalidates the
// whole window, so many insertions or deletions are painted once.
class RedrawOff {
public:
    explicit RedrawOff(HWND hwnd) : hwnd_(hwnd) { ::SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0); }
    ~RedrawOff() {
        ::SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
        ::InvalidateRect(hwnd_, nullptr, TRUE);
    }

private:
    HWND hwnd_;
};

}  // namespace

// What the tree and a reader share; it lives as long as either holds it.
struct CFileTreeCtrl::Reading {
    std::wstring folder, filter;
    bool withFiles = false;
    // Atomic so the reader can poll it without the lock; StopReader sets it so a reader can stop
    // early.
    std::atomic<bool> cancel{false};
    std::mutex lock;
    // The reader reads this under the lock before it posts, so once StopReader clears it, no
    // message reaches the tree.
    HWND tree = nullptr;  // null once the tree let go
    // Set together with listing under the lock; OnReaderDone inserts nothing until it is true.
    bool done = false;
    FolderListing listing;
};

CFileTreeCtrl::CFileTreeCtrl() = default;

CFileTreeCtrl::~CFileTreeCtrl() {
    StopReader();
    DestroyWindow();
}

// showFiles_ stays false until InsertDrives, so folders read before the drives are in list no
// files.
BOOL CFileTreeCtrl::Create(DWORD style, const RECT& rect, HWND parent, UINT id) {
    // A pane made again (a new frame) starts over.
    StopReader();
    ready_.store(false);
    showFiles_ = false;
    return CreateEx(WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"", style, rect, parent,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

void CFileTreeCtrl::OnDestroy() {
    StopReader();
    CWnd::OnDestroy();
}

// Static and uses its own ShellIcons, so the pane's worker can call it. The drive strings come
// back NUL-separated with a final NUL; a result of 0 or over 511 gives no drives. A drive whose
// icon lookup fails is left out.
std::vector<DriveRoot> CFileTreeCtrl::GatherDrives() {
    std::vector<DriveRoot> drives;
    wchar_t buffer[512] = {};
    const DWORD n = ::GetLogicalDriveStringsW(511, buffer);
    if (n == 0 || n > 511) return drives;
    ShellIcons icons;
    for (const wchar_t* p = buffer; *p; p += wcslen(p) + 1) {
        DriveRoot root;
        root.path = p;
        if (icons.Lookup(root.path, true, &root.icon, &root.openIcon)) drives.push_back(root);
    }
    return drives;
}

// Fails only when there is no system image list. Every item is deleted, so the reader is stopped
// and closedItem_ cleared first; each drive gets a dummy child so it shows an expand button.
bool CFileTreeCtrl::InsertDrives(const std::vector<DriveRoot>& drives) {
    HIMAGELIST images = SystemSmallImageList();
    if (!images) return false;
    TreeView_SetImageList(m_hWnd, images, TVSIL_NORMAL);
    showFiles_ = true;
    StopReader();
    closedItem_ = nullptr;
    TreeView_DeleteAllItems(m_hWnd);
    for (const DriveRoot& d : drives) {
        TVINSERTSTRUCTW ins{};
        ins.hParent = TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        ins.item.pszText = const_cast<wchar_t*>(d.path.c_str());
        ins.item.iImage = d.icon;
        ins.item.iSelectedImage = d.openIcon;
        if (HTREEITEM item = TreeView_InsertItem(m_hWnd, &ins)) ResetToDummy(item);
    }
    return true;
}

bool CFileTreeCtrl::FillDrives() { return InsertDrives(GatherDrives()); }

// A root item keeps the whole path as its text; any other takes what follows the last backslash
// once a trailing one is removed, e.g. "C:\Work\src\" gives "src". Returns null when the icon
// lookup fails.
HTREEITEM CFileTreeCtrl::InsertPathItem(HTREEITEM parent, const std::wstring& path) {
    const bool root = parent == TVI_ROOT || parent == nullptr;
    int icon, openIcon;
    if (!icons_.Lookup(path, true, &icon, &openIcon)) return nullptr;
    std::wstring text = path;
    if (!root) {
        std::u16string p = ToU16(path);
        RemoveTrailingBackslash(p);
        text = ToWide(p.substr(p.rfind(u'\\') + 1));
    }
    TVINSERTSTRUCTW ins{};
    ins.hParent = root ? TVI_ROOT : parent;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    ins.item.pszText = const_cast<wchar_t*>(text.c_str());
    ins.item.iImage = icon;
    ins.item.iSelectedImage = openIcon;
    return TreeView_InsertItem(m_hWnd, &ins);
}

// Deletes the first child again and again until none is left. closedItem_ is cleared unless it is
// item itself, so a later WM_FOLDER_CLOSED finds null instead of a deleted handle.
void CFileTreeCtrl::DeleteChildren(HTREEITEM item) {
    if (!TreeView_GetChild(m_hWnd, item)) return;
    if (item != closedItem_) closedItem_ = nullptr;  // it may go with them
    RedrawOff off(m_hWnd);
    while (HTREEITEM child = TreeView_GetChild(m_hWnd, item)) TreeView_DeleteItem(m_hWnd, child);
}

// With no child or a single child, a plain deletion is done.
void CFileTreeCtrl::DropChildrenAtOnce(HTREEITEM item) {
    HTREEITEM first = TreeView_GetChild(m_hWnd, item);
    if (!first || !TreeView_GetNextSibling(m_hWnd, first)) {
        DeleteChildren(item);
        return;
    }
    // One at a time, each deletion costs the tree a walk over the rest (a
    // folder of 20,000 files took minutes, drawn or not): a collapse that
    // resets the item drops them in one step. It acts on an open item only,
    // and never from inside the tree's own notification.
    const bool wasQuiet = quiet_;
    // quiet_ makes OnItemExpanded ignore the notifications of this collapse, so it neither
    // re-reads the folder nor posts WM_FOLDER_CLOSED.
    quiet_ = true;
    if (!(TreeView_GetItemState(m_hWnd, item, TVIS_EXPANDED) & TVIS_EXPANDED))
        TreeView_SetItemState(m_hWnd, item, TVIS_EXPANDED, TVIS_EXPANDED);
    TreeView_Expand(m_hWnd, item, TVE_COLLAPSE | TVE_COLLAPSERESET);
    quiet_ = wasQuiet;
    DeleteChildren(item);  // whatever the reset left
}

// One child with empty text stands for a folder that has not been read; it gives the item an
// expand button, and the expansion deletes it before filling.
void CFileTreeCtrl::ResetToDummy(HTREEITEM item) {
    DeleteChildren(item);
    TVINSERTSTRUCTW ins{};
    ins.hParent = item;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<wchar_t*>(L"");
    TreeView_InsertItem(m_hWnd, &ins);
}

// Text longer than MAX_PATH is cut; a failed lookup gives an empty string.
std::wstring CFileTreeCtrl::GetItemText(HTREEITEM item) const {
    wchar_t text[MAX_PATH + 1] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = MAX_PATH;
    if (!TreeView_GetItem(m_hWnd, &tv)) return L"";
    return text;
}

// Collects the texts from item up to its root, then joins them root first with AppendPathElement.
std::wstring CFileTreeCtrl::GetItemPath(HTREEITEM item) const {
    std::vector<std::wstring> parts;
    for (HTREEITEM i = item; i; i = TreeView_GetParent(m_hWnd, i)) parts.push_back(GetItemText(i));
    std::u16string path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) path = AppendPathElement(path, ToU16(*it));
    return ToWide(path);
}

// A null parent searches the root items; the first child whose text is the same path element as
// name is returned.
HTREEITEM CFileTreeCtrl::FindChild(HTREEITEM parent, const std::wstring& name) const {
    HTREEITEM child = parent ? TreeView_GetChild(m_hWnd, parent) : TreeView_GetRoot(m_hWnd);
    for (; child; child = TreeView_GetNextSibling(m_hWnd, child))
        if (SamePathElement(ToU16(GetItemText(child)), ToU16(name))) return child;
    return nullptr;
}

// Inserts entries from index from up to, but not including, to, in their order; each folder gets a
// dummy child so it can be expanded later.
void CFileTreeCtrl::InsertEntries(HTREEITEM item, const std::vector<FolderEntry>& entries, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        const FolderEntry& e = entries[i];
        TVINSERTSTRUCTW ins{};
        ins.hParent = item;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        ins.item.pszText = const_cast<wchar_t*>(e.name.c_str());
        ins.item.iImage = e.icon;
        ins.item.iSelectedImage = e.openIcon;
        HTREEITEM added = TreeView_InsertItem(m_hWnd, &ins);
        if (added && e.folder) ResetToDummy(added);
    }
}

// item's children must already be gone. A reader still working on item is stopped first.
// ReadFolder gets kLargeFolder as its limit: a complete listing is given its icons here and
// inserted at once, an incomplete one goes to a reader.
void CFileTreeCtrl::FillFolder(HTREEITEM item, const std::wstring& folder) {
    WaitCursor wait;
    if (pendingItem_ == item) StopReader();
    FolderListing listing = ReadFolder(folder, filter_, showFiles_, kLargeFolder, nullptr);
    if (!listing.complete) {
        ResetToDummy(item);  // shown while the reader works
        StartReader(item, folder);
        return;
    }
    icons_.Fill(folder, listing.entries, nullptr);
    RedrawOff off(m_hWnd);
    InsertEntries(item, listing.entries, 0, listing.entries.size());
}

// The new Reading is shared between reading_ and a heap-held shared_ptr handed to the thread, so
// it lives until both let go; inserted_ starts again at 0.
void CFileTreeCtrl::StartReader(HTREEITEM item, const std::wstring& folder) {
    StopReader();
    reading_ = std::make_unique<Reading>();
    reading_->tree = m_hWnd;
    reading_->folder = folder;
    reading_->filter = filter_;
    reading_->withFiles = showFiles_;
    pendingItem_ = item;
    inserted_ = 0;
    // Passed through the thread's void* argument; ReaderProc takes it over, and it is deleted here
    // only when no thread starts.
    auto* held = new std::shared_ptr<Reading>(reading_);
    const uintptr_t handle = _beginthreadex(nullptr, 0, &CFileTreeCtrl::ReaderProc, held, 0, nullptr);
    if (!handle) {
        delete held;
        // No thread: read it here after all.
        pendingItem_ = nullptr;
        FolderListing listing = ReadFolder(folder, filter_, showFiles_, 0, nullptr);
        icons_.Fill(folder, listing.entries, nullptr);
        RedrawOff off(m_hWnd);
        InsertEntries(item, listing.entries, 0, listing.entries.size());
        reading_.reset();
        return;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));  // never waited for
}

// Reads the listing and fills its icons with its own ShellIcons, both honouring cancel. The result
// is stored under the lock even when cancelled, and the message is posted only while tree is set.
unsigned __stdcall CFileTreeCtrl::ReaderProc(void* arg) {
    const std::unique_ptr<std::shared_ptr<Reading>> held(static_cast<std::shared_ptr<Reading>*>(arg));
    Reading* r = held->get();
    // The shell's icon lookups want COM on the thread that asks.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    FolderListing listing = ReadFolder(r->folder, r->filter, r->withFiles, 0, &r->cancel);
    ShellIcons icons;
    icons.Fill(r->folder, listing.entries, &r->cancel);
    if (SUCCEEDED(com)) ::CoUninitialize();
    std::lock_guard<std::mutex> hold(r->lock);
    r->listing = std::move(listing);
    r->done = true;
    if (r->tree) ::PostMessageW(r->tree, WM_FOLDER_READ, 0, 0);
    return 0;
}

// Sets cancel before taking the lock so a busy reader can stop early; clearing tree under the lock
// means the reader has either posted already or never will. A message already posted then finds
// reading_ null and does nothing. A pending walk is dropped as well.
void CFileTreeCtrl::StopReader() {
    if (reading_) {
        reading_->cancel.store(true);
        std::lock_guard<std::mutex> hold(reading_->lock);
        reading_->tree = nullptr;
    }
    reading_.reset();
    pendingItem_ = nullptr;
    pendingWalk_.clear();
}

void CFileTreeCtrl::OnReaderDone() {
    if (!reading_ || !pendingItem_) return;
    {
        std::lock_guard<std::mutex> hold(reading_->lock);
        if (!reading_->done) return;
    }
    // The dummy child goes once the real ones arrive.
    DeleteChildren(pendingItem_);
    InsertNextBatch();
}

// Inserts the next batch with redraw off. For 2,300 entries the calls insert 0–500, 500–1000,
// 1000–1500, 1500–2000 and 2000–2300: the first from OnReaderDone, each later one from a posted
// WM_FOLDER_BATCH.
void CFileTreeCtrl::InsertNextBatch() {
    if (!reading_ || !pendingItem_) return;
    const auto& entries = reading_->listing.entries;
    const size_t to = std::min(entries.size(), inserted_ + kInsertBatch);
    {
        RedrawOff off(m_hWnd);
        InsertEntries(pendingItem_, entries, inserted_, to);
    }
    inserted_ = to;
    if (inserted_ < entries.size()) {
        PostMessage(WM_FOLDER_BATCH);
        return;
    }
    // Copied before the state is cleared, since WalkFrom may start a new reader and set
    // pendingWalk_ again.
    const HTREEITEM done = pendingItem_;
    const std::vector<std::wstring> walk = pendingWalk_;
    const size_t index = pendingWalkIndex_;
    reading_.reset();
    pendingItem_ = nullptr;
    pendingWalk_.clear();
    if (!walk.empty()) WalkFrom(done, walk, index);
}

// Expansions made by this code are ignored. On expand the children, the dummy among them, are
// deleted and the folder is read. On collapse the items are dropped later, once the tree is out of
// its notification.
void CFileTreeCtrl::OnItemExpanded(const NMTREEVIEWW& info) {
    if (quiet_) return;
    HTREEITEM item = info.itemNew.hItem;
    if (!item) return;
    if (pendingItem_ == item) StopReader();
    if (info.action & TVE_EXPAND) {
        DeleteChildren(item);
        FillFolder(item, GetItemPath(item));
    } else if (info.action & TVE_COLLAPSE) {
        closedItem_ = item;
        PostMessage(WM_FOLDER_CLOSED);
    }
}

// Either path itself or the folder that holds it must exist. Any reader is stopped before walking
// from the root items.
bool CFileTreeCtrl::SelectPath(const std::wstring& path) {
    // At least the path's folder must exist.
    if (!IsDirectory(path.c_str())) {
        std::u16string folder = ToU16(path);
        CutLastPathElement(folder);
        if (!IsDirectory(ToWide(folder).c_str())) return false;
    }
    const std::vector<std::u16string> parts = SplitDrivePath(ToU16(path));
    if (parts.empty()) return false;
    std::vector<std::wstring> elements;
    for (const auto& p : parts) elements.push_back(ToWide(p));
    StopReader();
    return WalkFrom(nullptr, elements, 0);
}

// Goes down elements from index, starting below level (null for the root items). A missing element
// selects the deepest item found and gives false. An item without children ends the walk. Each
// folder on the way is collapsed, emptied, read and expanded under quiet_. When the read went to a
// reader, the rest of the walk is stored and true is returned; InsertNextBatch resumes it from the
// next element.
bool CFileTreeCtrl::WalkFrom(HTREEITEM level, const std::vector<std::wstring>& elements, size_t index) {
    HTREEITEM found = level;
    for (size_t i = index; i < elements.size(); ++i) {
        HTREEITEM item = FindChild(found, elements[i]);
        if (!item) {
            if (found) TreeView_SelectItem(m_hWnd, found);
            return false;
        }
        found = item;
        if (!TreeView_GetChild(m_hWnd, item)) break;  // a file: selected, not opened
        // Open folders are read again, with the filter as it is now.
        quiet_ = true;
        if (TreeView_GetItemState(m_hWnd, item, TVIS_EXPANDED) & TVIS_EXPANDED)
            TreeView_Expand(m_hWnd, item, TVE_COLLAPSE);
        DropChildrenAtOnce(item);
        FillFolder(item, GetItemPath(item));
        TreeView_Expand(m_hWnd, item, TVE_EXPAND);
        quiet_ = false;
        // FillFolder started a reader for this folder, so its items are not in yet.
        if (pendingItem_ == item) {
            pendingWalk_ = elements;
            pendingWalkIndex_ = i + 1;
            TreeView_SelectItem(m_hWnd, item);
            return true;
        }
    }
    if (found) TreeView_SelectItem(m_hWnd, found);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE);
    return found != nullptr;
}

LRESULT CFileTreeCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_FOLDER_READ:
        OnReaderDone();
        return 0;
    case WM_FOLDER_CLOSED:
        // A folder opened again before this message came has been filled anew, so its items are
        // kept.
        if (closedItem_ && !(TreeView_GetItemState(m_hWnd, closedItem_, TVIS_EXPANDED) & TVIS_EXPANDED)) {
            // Shown closed first: this message comes before the paint, and
            // dropping many items takes a while.
            ::UpdateWindow(m_hWnd);
            DropChildrenAtOnce(closedItem_);
            ResetToDummy(closedItem_);
        }
        closedItem_ = nullptr;
        return 0;
    case WM_FOLDER_BATCH:
        InsertNextBatch();
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
