#include "app/file_list_bar.h"

#include <objbase.h>
#include <process.h>

#include <mutex>
#include <vector>

#include "app/base/winutil.h"
#include "editctrl/text_drawer.h"
#include "framework/app.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "util/pathutil.h"

namespace {

// Posted by the worker when the drive roots are gathered.
constexpr UINT WM_FILELIST_ROOTS = WM_APP + 0x312;
// Where the tree draws a label's text inside its rectangle.
constexpr int kTreeTextInset = 2;

// Posted to itself to read a folder again once a notification is over.
constexpr UINT WM_FILELIST_READ_AGAIN = WM_APP + 0x314;

// The closest folder above path that still exists; empty when none does.
std::wstring NearestExistingFolder(const std::wstring& path) {
    std::u16string folder = ToU16(path);
    for (;;) {
        const size_t length = folder.size();
        CutLastPathElement(folder);
        if (folder.size() == length) return L"";
        if (IsDirectory(ToWide(folder).c_str())) return ToWide(folder);
    }
}

}  // namespace

// What the pane and its worker share; it lives as long as either holds it.
struct CFileListBar::RootsJob {
    std::mutex lock;
    HWND pane = nullptr;  // null once the pane let go
    bool gathered = false;
    std::vector<DriveRoot> roots;
};

CFileListBar::CFileListBar() {
    edgeWidth_ = 5;
    sizes_.minimum = {80, 60};
}

CFileListBar::~CFileListBar() {
    DropWorker();
    DestroyWindow();
}

BOOL CFileListBar::Create(const wchar_t* title, CWnd* parent, CSize size, BOOL hasGripper, UINT id, DWORD style) {
    if (!CSizingControlBar::Create(title, parent, size, hasGripper, id, style)) return FALSE;
    ReadDragFullWindows();
    return TRUE;
}

int CFileListBar::OnCreate(CREATESTRUCTW* cs) {
    if (CSizingControlBar::OnCreate(cs) == -1) return -1;
    const CRect client = GetClientRect();
    if (!tree_.Create(WS_CHILD | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, client, m_hWnd,
                      IDC_FILE_LIST_TREE))
        return -1;
    return 0;
}

void CFileListBar::OnDestroy() {
    // The worker may outlive the pane; nothing it finds reaches a window
    // that is gone.
    DropWorker();
    CSizingControlBar::OnDestroy();
}

void CFileListBar::SetFileListFilter(const std::wstring& filter) {
    filter_ = filter;
    tree_.SetFilter(filter);
    if (!tree_.IsReady() || !tree_.m_hWnd) return;
    if (HTREEITEM selected = TreeView_GetSelection(tree_.m_hWnd)) tree_.SelectPath(tree_.GetItemPath(selected));
}

int CFileListBar::StartFileListThread(const std::wstring& filter) {
    SetFileListFilter(filter);
    if (tree_.IsReady() || roots_) return 0;
    auto job = std::make_shared<RootsJob>();
    job->pane = m_hWnd;
    auto* held = new std::shared_ptr<RootsJob>(job);
    const uintptr_t handle = _beginthreadex(nullptr, 0, &CFileListBar::FileListThreadProc, held, 0, nullptr);
    if (!handle) {
        delete held;
        return 1;
    }
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));  // never waited for
    roots_ = std::move(job);
    return 0;
}

unsigned __stdcall CFileListBar::FileListThreadProc(void* arg) {
    const std::unique_ptr<std::shared_ptr<RootsJob>> held(static_cast<std::shared_ptr<RootsJob>*>(arg));
    RootsJob& job = **held;
    // The shell's icon lookups want COM on the thread that asks.
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<DriveRoot> roots = CFileTreeCtrl::GatherDrives();
    if (SUCCEEDED(com)) ::CoUninitialize();
    std::lock_guard<std::mutex> hold(job.lock);
    job.roots = std::move(roots);
    job.gathered = true;
    if (job.pane) ::PostMessageW(job.pane, WM_FILELIST_ROOTS, 0, 0);
    return 0;
}

void CFileListBar::DropWorker() {
    if (!roots_) return;
    {
        std::lock_guard<std::mutex> hold(roots_->lock);
        roots_->pane = nullptr;
    }
    roots_.reset();
}

void CFileListBar::OnRootsGathered() {
    if (!roots_) return;
    std::vector<DriveRoot> roots;
    {
        std::lock_guard<std::mutex> hold(roots_->lock);
        if (!roots_->gathered) return;
        roots.swap(roots_->roots);
    }
    roots_.reset();
    if (tree_.IsReady() || !tree_.InsertDrives(roots)) return;
    tree_.ShowWindow(SW_SHOW);
    tree_.SetReady();
    Invalidate();
}

LRESULT CFileListBar::OnCustomDraw(NMTVCUSTOMDRAW& draw) {
    switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
        return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT:
        break;
    default:
        return CDRF_DODEFAULT;
    }
    // The underscores of a name that the rasteriser dropped, drawn over the
    // tree's text in its place and colour.
    auto item = reinterpret_cast<HTREEITEM>(draw.nmcd.dwItemSpec);
    const std::wstring text = tree_.GetItemText(item);
    if (text.find(L'_') == std::wstring::npos) return CDRF_DODEFAULT;
    RECT label{};
    if (!TreeView_GetItemRect(tree_.m_hWnd, item, &label, TRUE)) return CDRF_DODEFAULT;
    HDC dc = draw.nmcd.hdc;
    HGDIOBJ oldFont = ::SelectObject(dc, reinterpret_cast<HFONT>(tree_.SendMessage(WM_GETFONT)));
    const bool selected = (draw.nmcd.uItemState & CDIS_SELECTED) && ::GetFocus() == tree_.m_hWnd;
    const COLORREF oldColour = ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    const int y = label.top + (label.bottom - label.top - size.cy) / 2;
    DrawLostGlyphs(dc, label.left + kTreeTextInset, y, text.c_str(), static_cast<int>(text.size()), nullptr, label);
    ::SetTextColor(dc, oldColour);
    ::SelectObject(dc, oldFont);
    return CDRF_DODEFAULT;
}

void CFileListBar::OnDoubleClick() {
    HTREEITEM selected = TreeView_GetSelection(tree_.m_hWnd);
    if (!selected) return;
    // Folders carry children (a dummy until read); a double click on one
    // only opens or closes it.
    if (TreeView_GetChild(tree_.m_hWnd, selected)) return;
    const std::wstring path = tree_.GetItemPath(selected);
    if (path.empty() || IsDirectory(path.c_str())) return;
    if (!IsFileExist(path.c_str())) {
        // Gone since its folder was read (or its folder with it): say so,
        // and read the nearest folder that is still there again.
        ShowMessageBox(m_hWnd, (ToWide(PathForMessage(ToU16(path))) + L"\nファイルが存在しません。").c_str(), L"wendrel", MB_OK | MB_ICONEXCLAMATION);
        readAgain_ = NearestExistingFolder(path);
        if (!readAgain_.empty()) PostMessage(WM_FILELIST_READ_AGAIN);
        return;
    }
    if (CWinApp* app = AfxGetApp()) app->OpenDocumentFile(path.c_str());
}

LRESULT CFileListBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_FILELIST_ROOTS:
        OnRootsGathered();
        return 0;
    case WM_FILELIST_READ_AGAIN:
        if (!readAgain_.empty() && tree_.IsReady()) tree_.SelectPath(readAgain_);
        readAgain_.clear();
        return 0;
    case WM_SIZE:
        if (tree_.m_hWnd) tree_.MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_PAINT:
        if (!tree_.IsReady()) {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            ::SetBkMode(dc, TRANSPARENT);
            HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
            ::TextOutW(dc, 2, 2, L"initializing ...", 16);
            ::SelectObject(dc, old);
            ::EndPaint(m_hWnd, &ps);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->idFrom == IDC_FILE_LIST_TREE) {
            if (hdr->code == TVN_ITEMEXPANDEDW) tree_.OnItemExpanded(*reinterpret_cast<const NMTREEVIEWW*>(lParam));
            if (hdr->code == NM_DBLCLK) OnDoubleClick();
            if (hdr->code == NM_CUSTOMDRAW) return OnCustomDraw(*reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
        }
        break;
    }
    }
    return CSizingControlBar::WindowProc(msg, wParam, lParam);
}
