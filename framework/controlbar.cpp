/*
 * Lays out and moves dockable bars for a frame. A CDockBar keeps one edge's bars in m_arrBars as
 * rows separated by null entries. Insert, InsertAt and Remove edit that list, PlaceForPoint turns
 * a drop point into a row and a place, and Layout positions the rows from the frame's edge inwards
 * while shrinking the free rectangle. A CControlBar is dragged from StartDrag on; its WindowProc
 * then routes captured mouse and key messages to DragTo and EndDrag, which dock or float it
 * through its dock site. A floating bar lives in a CMiniDockFrameWnd that sizes the bar to its
 * client area, forwards its commands to the frame and docks it again when moved over an edge.
 */
#include "framework/controlbar.h"

#include <algorithm>
#include <cstdlib>

#include "framework/barcore/row_space.h"
#include "framework/frame.h"

namespace {

const wchar_t kMiniFrameClass[] = L"TORKA_MiniDockFrame";
// A press that moves less than this is a click, not a drag.
constexpr int kDragThreshold = 4;

}  // namespace

// Fills four one-pixel strips with the opaque background of ExtTextOutW. The top and left strips
// stop one pixel short, so the bottom-right colour owns the top-right and bottom-left corners; for
// a 10x5 rectangle the top strip is 9 wide, the left 4 tall, the right 5 tall and the bottom 10
// wide.
void Draw3dRect(HDC dc, const CRect& r, COLORREF topLeft, COLORREF bottomRight) {
    auto fill = [dc](int x, int y, int w, int h, COLORREF c) {
        ::SetBkColor(dc, c);
        RECT f{x, y, x + w, y + h};
        ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &f, nullptr, 0, nullptr);
    };
    const int w = r.Width(), h = r.Height();
    fill(r.left, r.top, w - 1, 1, topLeft);
    fill(r.left, r.top, 1, h - 1, topLeft);
    fill(r.right - 1, r.top, 1, h, bottomRight);
    fill(r.left, r.bottom - 1, w, 1, bottomRight);
}

void CDockBar::Insert(CControlBar* bar) {
    // Each row after the first starts after a null break, so one bar alone is [A] and adding B
    // gives [A, null, B].
    if (!m_arrBars.empty()) m_arrBars.push_back(nullptr);
    m_arrBars.push_back(bar);
}

void CDockBar::InsertAt(CControlBar* bar, size_t row, size_t place, bool newRow) {
    InsertInRow(m_arrBars, bar, row, place, newRow);
}

size_t CDockBar::RowCount() const {
    // Rows are the null breaks plus one, so [A, B, null, C] has two rows; this holds only because
    // Remove never leaves a break at either end or two breaks together.
    return m_arrBars.empty() ? 0 : 1 + static_cast<size_t>(std::count(m_arrBars.begin(), m_arrBars.end(), nullptr));
}

bool CDockBar::PlaceOf(const CControlBar* bar, size_t* row, size_t* place) const {
    const int at = Find(bar);
    if (at < 0) return false;
    RowPlaceOf(m_arrBars, static_cast<size_t>(at), row, place);
    return true;
}

void CDockBar::PlaceForPoint(POINT client, size_t* row, size_t* place, bool* newRow) const {
    const bool horizontal = IsHorizontal();
    // Rows run from the frame's edge inwards: for the top and left edges a
    // row further in has larger coordinates, for the others smaller ones.
    const bool inwardsGrows = id_ == AFX_IDW_DOCKBAR_TOP || id_ == AFX_IDW_DOCKBAR_LEFT;
    const int across = horizontal ? client.y : client.x;
    const int along = horizontal ? client.x : client.y;
    *place = 0;
    *newRow = true;
    // Each pass takes one row, from first up to the next null or the end; placeInRow counts the
    // row's entries, hidden ones included, up to the last visible bar whose middle lies before the
    // point.
    size_t r = 0, first = 0;
    while (first < m_arrBars.size()) {
        size_t last = first;
        while (last < m_arrBars.size() && m_arrBars[last]) ++last;
        bool seen = false;
        int bandStart = 0, bandEnd = 0;
        size_t placeInRow = 0;
        for (size_t i = first; i < last; ++i) {
            CControlBar* bar = m_arrBars[i];
            if (!bar->IsVisible()) continue;
            const CRect w = bar->GetWindowRect();
            POINT tl = w.TopLeft(), br = w.BottomRight();
            ::ScreenToClient(::GetParent(bar->m_hWnd), &tl);
            ::ScreenToClient(::GetParent(bar->m_hWnd), &br);
            const int start = horizontal ? tl.y : tl.x, end = horizontal ? br.y : br.x;
            bandStart = seen ? std::min(bandStart, start) : start;
            bandEnd = seen ? std::max(bandEnd, end) : end;
            seen = true;
            if ((horizontal ? (tl.x + br.x) / 2 : (tl.y + br.y) / 2) < along) placeInRow = i - first + 1;
        }
        // A point inside the row's band joins that row; a point on the edge side of it gets a new
        // row before it. With top rows banded 0-26 and 26-52, y 30 joins row 1, and y 60 falls
        // through to row 2, a new last row.
        if (seen && across >= bandStart && across < bandEnd) {
            *row = r;
            *place = placeInRow;
            *newRow = false;
            return;
        }
        // A row with no visible bar has no band and is skipped.
        if (seen && (inwardsGrows ? across < bandStart : across >= bandEnd)) {
            *row = r;
            return;
        }
        ++r;
        first = last + 1;
    }
    *row = r;
}

// Returns the entry's index in m_arrBars, null breaks counted, or -1 when the bar is not here.
int CDockBar::Find(const CControlBar* bar) const {
    for (size_t i = 0; i < m_arrBars.size(); ++i)
        if (m_arrBars[i] == bar) return static_cast<int>(i);
    return -1;
}

void CDockBar::Remove(CControlBar* bar) {
    const int at = Find(bar);
    if (at < 0) return;
    m_arrBars.erase(m_arrBars.begin() + at);
    // No empty rows: two breaks in a row, or one at either end, go.
    std::vector<CControlBar*> tidy;
    for (CControlBar* b : m_arrBars)
        if (b || (!tidy.empty() && tidy.back())) tidy.push_back(b);
    while (!tidy.empty() && !tidy.back()) tidy.pop_back();
    m_arrBars = tidy;
}

void CDockBar::Layout(CRect& free, HDWP& batch) {
    const bool horizontal = IsHorizontal();
    // m_rect starts as an empty strip on the outer side of free and ends stretched to free's new
    // inner side, covering all rows.
    m_rect = free;
    if (horizontal)
        (id_ == AFX_IDW_DOCKBAR_TOP ? m_rect.bottom = m_rect.top : m_rect.top = m_rect.bottom);
    else
        (id_ == AFX_IDW_DOCKBAR_LEFT ? m_rect.right = m_rect.left : m_rect.left = m_rect.right);
    // area keeps the original free rectangle, so every row starts at the same along position while
    // free shrinks row by row.
    const CRect area = free;
    size_t first = 0;
    while (first < m_arrBars.size()) {
        size_t last = first;
        while (last < m_arrBars.size() && m_arrBars[last]) ++last;
        // Asking the row's bars for their sizes negotiates the row; a bar
        // that can't fit moves to a row of its own, and the row is asked again.
        std::vector<CSize> sizes;
        const size_t before = m_arrBars.size();
        for (size_t i = first; i < last; ++i) {
            CControlBar* bar = m_arrBars[i];
            // Hidden bars keep an empty size, so sizes stays indexed like the row's entries.
            sizes.push_back(bar->IsVisible() ? bar->CalcDynamicLayout(-1, horizontal ? LM_HORZDOCK | LM_HORZ : LM_VERTDOCK)
                                             : CSize());
            if (m_arrBars.size() != before) break;
        }
        // When asking for sizes changed the list, the same row is measured again from the same
        // first entry, since its end and sizes no longer hold.
        if (m_arrBars.size() != before) continue;
        int thickness = 0;
        // Bars overlap by two pixels along the row, and a horizontal row begins two pixels before
        // the area: bars 100 and 80 long with area.left 0 land at -2 and 96.
        int pos = horizontal ? area.left - 2 : area.top;
        for (size_t i = first; i < last; ++i) {
            CControlBar* bar = m_arrBars[i];
            if (!bar->IsVisible()) continue;
            const CSize s = sizes[i - first];
            const int across = horizontal ? s.cy : s.cx;
            const int along = horizontal ? s.cx : s.cy;
            int x, y;
            if (horizontal) {
                x = pos;
                // Top rows hang from free's current top and bottom rows sit on its current bottom,
                // so each row lands just inside the rows already laid out.
                y = id_ == AFX_IDW_DOCKBAR_TOP ? free.top : free.bottom - across;
            } else {
                y = pos;
                x = id_ == AFX_IDW_DOCKBAR_LEFT ? free.left : free.right - across;
            }
            // A bar is drawn afresh where it lands: bits copied from its old
            // place count as painted, and the frame, erasing the room another
            // bar left, paints over them (a row moving up showed an empty bar).
            batch = ::DeferWindowPos(batch, bar->m_hWnd, nullptr, x, y, s.cx, s.cy,
                                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOCOPYBITS);
            pos += along - 2;
            // The row's thickness is its thickest visible bar, so a row of hidden bars takes no
            // room.
            thickness = std::max(thickness, across);
        }
        switch (id_) {
        case AFX_IDW_DOCKBAR_TOP: free.top += thickness; break;
        case AFX_IDW_DOCKBAR_BOTTOM: free.bottom -= thickness; break;
        case AFX_IDW_DOCKBAR_LEFT: free.left += thickness; break;
        // Any id other than top, bottom and left is treated as the right edge.
        default: free.right -= thickness; break;
        }
        first = last + 1;
    }
    // Rows thicker than the frame leave an empty free rectangle rather than an inverted one.
    if (free.right < free.left) free.right = free.left;
    if (free.bottom < free.top) free.bottom = free.top;
    // For the top edge with free.top 0 and rows 26 and 28 thick, free.top ends at 54 and m_rect
    // covers 0 to 54.
    switch (id_) {
    case AFX_IDW_DOCKBAR_TOP: m_rect.bottom = free.top; break;
    case AFX_IDW_DOCKBAR_BOTTOM: m_rect.top = free.bottom; break;
    case AFX_IDW_DOCKBAR_LEFT: m_rect.right = free.left; break;
    default: m_rect.left = free.right; break;
    }
}

// --- CControlBar ---------------------------------------------------------

bool CControlBar::IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE); }

// The default size is the window's current size, whatever the flags.
CSize CControlBar::CalcFixedLayout(BOOL, BOOL) { return GetWindowRect().Size(); }

CSize CControlBar::CalcDynamicLayout(int, DWORD mode) {
    // The length is ignored; only LM_STRETCH and LM_HORZ reach CalcFixedLayout.
    return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

void CControlBar::ToggleDocking() {
    // A docked bar floats at floatPos_, where its floating frame was last moved to; a floating one
    // goes back to lastDockId_.
    if (!m_pDockSite) return;
    if (m_pDockBar)
        m_pDockSite->FloatControlBar(this, floatPos_);
    else
        m_pDockSite->DockControlBar(this, lastDockId_);
}

void CControlBar::StartDrag(POINT screen) {
    // Ignored without a dock site or while a drag runs. The capture sends the bar's later mouse
    // messages to the drag branch of WindowProc.
    if (!m_pDockSite || dragging_) return;
    dragging_ = true;
    // With dragShown_ false, the first DragTo does not try to erase an outline never drawn.
    dragShown_ = false;
    dragStart_ = screen;
    const CRect r = GetWindowRect();
    dragGrab_ = CPoint(screen.x - r.left, screen.y - r.top);
    dragRect_ = r;
    ::SetCapture(m_hWnd);
}

void CControlBar::InvertDragRect() {
    // DrawFocusRect inverts pixels, so drawing the same two nested rectangles again erases them;
    // this needs dragRect_ unchanged between the two calls.
    HDC dc = ::GetDC(nullptr);
    ::DrawFocusRect(dc, &dragRect_);
    CRect inner = dragRect_;
    inner.InflateRect(-1, -1);
    ::DrawFocusRect(dc, &inner);
    ::ReleaseDC(nullptr, dc);
}

CSize CControlBar::DragSizeAt(UINT) { return GetWindowRect().Size(); }

void CControlBar::DragTo(POINT screen) {
    // The old outline is erased before dragRect_ changes, or its inverted pixels would stay on
    // screen.
    if (dragShown_) InvertDragRect();
    // The outline takes the shape the bar would take dropped here, still
    // under the mouse where it was grabbed, as far as the shape allows.
    const UINT edge = m_pDockSite ? m_pDockSite->DockBarAt(screen, this) : 0;
    CSize size = DragSizeAt(edge ? edge : AFX_IDW_DOCKBAR_FLOAT);
    // Floating, the outline is the mini frame's size, caption and borders included.
    if (!edge) size = CMiniDockFrameWnd::FrameSizeFor(size, this);
    // The grab offset is clamped into the new shape: grabbed 150 pixels in, a 100-wide outline
    // puts the mouse at its 99th pixel.
    const CPoint grab(std::min<int>(dragGrab_.x, std::max<int>(size.cx - 1, 0)),
                      std::min<int>(dragGrab_.y, std::max<int>(size.cy - 1, 0)));
    dragRect_ = CRect(CPoint(screen.x - grab.x, screen.y - grab.y), size);
    InvertDragRect();
    dragShown_ = true;
}

void CControlBar::EndDrag(bool drop, POINT screen) {
    if (!dragging_) return;
    // dragging_ is cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise come
    // back into EndDrag.
    dragging_ = false;
    if (dragShown_) InvertDragRect();
    dragShown_ = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (!drop || !m_pDockSite) return;
    // A release less than kDragThreshold from the start on both axes, such as 3 pixels right and 2
    // down, is a click and changes nothing.
    const bool moved =
        std::abs(screen.x - dragStart_.x) >= kDragThreshold || std::abs(screen.y - dragStart_.y) >= kDragThreshold;
    if (!moved) return;
    const UINT edge = m_pDockSite->DockBarAt(screen, this);
    if (edge)
        m_pDockSite->DockControlBar(this, edge, &screen);
    else
        m_pDockSite->FloatControlBar(this, CPoint(screen.x - dragGrab_.x, screen.y - dragGrab_.y));
}

LRESULT CControlBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // While dragging, these messages are used up here, other keys included; mouse points arrive in
    // client coordinates and become screen points.
    if (dragging_) {
        POINT p = CPoint::FromLParam(lParam);
        switch (msg) {
        case WM_MOUSEMOVE:
            ClientToScreen(&p);
            DragTo(p);
            return 0;
        case WM_LBUTTONUP:
            ClientToScreen(&p);
            EndDrag(true, p);
            return 0;
        case WM_RBUTTONDOWN:
            EndDrag(false, p);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) EndDrag(false, p);
            return 0;
        // lParam names the window gaining the capture; losing it to another window cancels the
        // drag.
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != m_hWnd) EndDrag(false, p);
            return 0;
        }
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

void CControlBar::OnDestroy() {
    // The bar leaves its dock site before the window is gone.
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    CWnd::OnDestroy();
}

// --- CMiniDockFrameWnd ---------------------------------------------------

namespace {
constexpr DWORD kMiniStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kMiniExStyle = WS_EX_TOOLWINDOW;
}  // namespace

DWORD CMiniDockFrameWnd::StyleFor(const CControlBar* bar) {
    // Only sizing bars get a sizing border.
    return kMiniStyle | (bar && bar->IsSizingBar() ? WS_THICKFRAME : 0);
}

CSize CMiniDockFrameWnd::FrameSizeFor(CSize client, const CControlBar* bar) {
    RECT r{0, 0, client.cx, client.cy};
    ::AdjustWindowRectEx(&r, StyleFor(bar), FALSE, kMiniExStyle);
    return CSize(r.right - r.left, r.bottom - r.top);
}

BOOL CMiniDockFrameWnd::Create(CFrameWnd* dockSite, CControlBar* bar, POINT screen) {
    dockSite_ = dockSite;
    bar_ = bar;
    CWnd::RegisterWindowClass(kMiniFrameClass, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                              reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // The floating client size comes from the bar's horizontal layout with LM_MRUWIDTH; the
    // frame's top-left corner is the given screen point.
    const CSize client = bar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    const CSize size = FrameSizeFor(client, bar);
    return CreateEx(kMiniExStyle, kMiniFrameClass, bar->GetWindowText(), StyleFor(bar),
                    CRect(screen.x, screen.y, screen.x + size.cx, screen.y + size.cy), dockSite->m_hWnd, nullptr);
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SIZE:
        // Passes the width, then the height with LM_LENGTHY, to the bar's layout before filling
        // the client area with it; minimizing is skipped.
        if (bar_ && bar_->m_hWnd && wParam != SIZE_MINIMIZED) {
            const int cx = LOWORD(lParam), cy = HIWORD(lParam);
            bar_->CalcDynamicLayout(cx, LM_HORZ);
            bar_->CalcDynamicLayout(cy, LM_HORZ | LM_LENGTHY);
            bar_->MoveWindow(0, 0, cx, cy);
        }
        return 0;
    case WM_MOVE:
        if (bar_) {
            const CRect r = GetWindowRect();
            // Remembers where the frame is, so ToggleDocking floats the bar there again.
            bar_->floatPos_ = r.TopLeft();
        }
        break;
    case WM_CLOSE:
        // Closing hides the bar through the frame, and returning 0 keeps default processing from
        // destroying this window.
        if (bar_ && dockSite_) dockSite_->ShowControlBar(bar_, false);
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
        // A floating bar's buttons still speak to the frame it belongs to.
        if (dockSite_ && dockSite_->m_hWnd) return ::SendMessageW(dockSite_->m_hWnd, msg, wParam, lParam);
        break;
    case WM_NCLBUTTONDBLCLK:
        // Returns at once, touching no member, since this object goes with its window.
        if (wParam == HTCAPTION && bar_) {
            bar_->ToggleDocking();  // ends this window
            return 0;
        }
        break;
    case WM_ENTERSIZEMOVE:
        // moving_ tells a move from a mere resize, so only a moved frame can dock its bar at the
        // cursor when the move ends.
        moving_ = false;
        break;
    case WM_MOVING:
        moving_ = true;
        break;
    case WM_EXITSIZEMOVE:
        if (moving_ && bar_ && dockSite_) {
            POINT p;
            ::GetCursorPos(&p);
            if (const UINT edge = dockSite_->DockBarAt(p, bar_)) {
                dockSite_->DockControlBar(bar_, edge, &p);  // ends this window
                return 0;
            }
        }
        break;
    case WM_DESTROY:
        // The frame going first: the bar stays with the frame, still
        // counted as floating, so its state is saved as such.
        if (bar_ && bar_->m_hWnd && ::GetParent(bar_->m_hWnd) == m_hWnd) {
            ::SetParent(bar_->m_hWnd, dockSite_->m_hWnd);
            bar_->floatFrame_ = nullptr;
        }
        bar_ = nullptr;
        break;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
