/*
 * Implements a dockable bar that the user resizes by dragging its inner edges, keeping separate
 * docked-horizontal, docked-vertical and floating sizes in a SizingBarSizes. Layout calls from the
 * dock machinery pass through CalcDynamicLayout to CalcFixedLayout, where the first visible sizing
 * bar of a row shares the row's length among its bars. The non-client area is computed, hit-tested
 * and painted here, with grip edges, a gripper and a close button when docked. A drag runs
 * OnTrackBegin on the press, OnTrackUpdateSize on each move and OnTrackEnd on release or lost
 * capture, with the mouse captured in between.
 */
#include "framework/sizing_bar.h"

#include <algorithm>
#include <string>

#include "framework/app.h"
#include "framework/frame.h"

namespace {

const wchar_t kSizingBarClass[] = L"TORKA_SizingBar";
// The frame between the window's edge and what it holds, when docked.
constexpr int kInset = 5;
// Side in pixels of the square close button; the gripper lines start kCloseSize + 2 pixels away
// from it.
constexpr int kCloseSize = 11;

// Created on first use; holds pointers it does not own, added in OnCreate and removed in OnDestroy
// and in the destructor.
std::vector<CSizingControlBar*>& LiveBars() {
    static std::vector<CSizingControlBar*> bars;
    return bars;
}

// Example: profile name Main and control id 1234 give the section Main-SCBar-1234, so each bar
// keeps its own entries.
std::wstring StateSection(const wchar_t* profileName, int id) {
    return std::wstring(profileName) + L"-SCBar-" + std::to_wstring(id);
}

}  // namespace

CSizingControlBar::CSizingControlBar() { sizes_.minimum = {32, 32}; }

CSizingControlBar::~CSizingControlBar() {
    auto& bars = LiveBars();
    // Erasing again is harmless after OnDestroy, since removing an absent pointer changes nothing.
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    DestroyWindow();
}

const std::vector<CSizingControlBar*>& CSizingControlBar::AllBars() { return LiveBars(); }

BOOL CSizingControlBar::Create(const wchar_t* title, CWnd* parent, CSize size, BOOL hasGripper, UINT id, DWORD style) {
    sizes_.SetAll({size.cx, size.cy});
    gripperWidth_ = hasGripper ? 12 : 0;
    scbStyle_ = style & 0xFFFF;
    CWnd::RegisterWindowClass(kSizingBarClass, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                              reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    // Bit 22 is cleared and WS_CLIPCHILDREN is added so that painting the bar leaves its child
    // windows alone; only the low 16 bits become the bar's own style.
    const DWORD windowStyle = ((style & 0xFFFF0000u) & ~0x00400000u) | WS_CLIPCHILDREN;
    CreateEx(0, kSizingBarClass, title, windowStyle, CRect(0, 0, size.cx, size.cy), parent ? parent->m_hWnd : nullptr,
             reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
    // Tracking, the tracker and hiding through the close button all act on m_pDockSite, which is
    // set only when the parent is a frame.
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent)) m_pDockSite = frame;
    return m_hWnd != nullptr;
}

int CSizingControlBar::OnCreate(CREATESTRUCTW* cs) {
    if (CControlBar::OnCreate(cs) == -1) return -1;
    LiveBars().push_back(this);
    ReadDragFullWindows();
    return 0;
}

void CSizingControlBar::OnDestroy() {
    // A drag in progress is ended first, so capture is released and an inverted tracker is erased.
    if (tracking_) OnTrackEnd();
    auto& bars = LiveBars();
    bars.erase(std::remove(bars.begin(), bars.end(), this), bars.end());
    CControlBar::OnDestroy();
}

void CSizingControlBar::ReadDragFullWindows() {
    BOOL full = TRUE;
    ::SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &full, 0);
    dragFullWindows_ = full != FALSE;
}

void CSizingControlBar::LoadState(const wchar_t* profileName) {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    const std::wstring section = StateSection(profileName, GetDlgCtrlID());
    // Each key is read with the current value as its default, so a missing entry leaves that size
    // unchanged; the explicit CWinApp:: call bypasses any override.
    sizes_.Load([&](std::u16string_view key, int current) {
        const std::wstring k(key.begin(), key.end());
        return static_cast<int>(app->CWinApp::GetProfileInt(section.c_str(), k.c_str(), current));
    });
}

void CSizingControlBar::SaveState(const wchar_t* profileName) {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    const std::wstring section = StateSection(profileName, GetDlgCtrlID());
    sizes_.Save([&](std::u16string_view key, int value) {
        const std::wstring k(key.begin(), key.end());
        app->CWinApp::WriteProfileInt(section.c_str(), k.c_str(), value);
    });
}

std::vector<CSizingControlBar*> CSizingControlBar::RowSizingBars() const {
    std::vector<CSizingControlBar*> row;
    if (!m_pDockBar) return row;
    const int at = m_pDockBar->Find(this);
    if (at < 0) return row;
    size_t first, last;
    // RowBounds gives the range [first, last) of the row around index at; hidden bars and bars
    // that are not sizing bars are skipped. An empty row results when Find does not hold this bar.
    RowBounds(m_pDockBar->m_arrBars, static_cast<size_t>(at), &first, &last);
    for (size_t i = first; i < last; ++i)
        if (auto* bar = dynamic_cast<CSizingControlBar*>(m_pDockBar->m_arrBars[i]); bar && bar->IsVisible())
            row.push_back(bar);
    return row;
}

void CSizingControlBar::NegotiateRow(bool horizontal) {
    // Called only for the row's first visible sizing bar, so m_pDockBar is set and Find succeeds.
    std::vector<CControlBar*>& list = m_pDockBar->m_arrBars;
    const int at = m_pDockBar->Find(this);
    size_t first, last;
    RowBounds(list, static_cast<size_t>(at), &first, &last);
    std::vector<RowBar> table;
    // The table holds every bar of the row in list order, including hidden and non-sizing ones
    // (which enter with their window size), so table[i - first] matches list[i] below.
    for (size_t i = first; i < last; ++i) {
        CControlBar* bar = list[i];
        RowBar row;
        row.visible = bar->IsVisible();
        if (auto* sizing = dynamic_cast<CSizingControlBar*>(bar)) {
            row.size = sizing->sizes_.Docked(horizontal);
            row.minimum = sizing->sizes_.minimum;
            row.keepSize = sizing->keepSize_;
        } else {
            const CSize s = bar->GetWindowRect().Size();
            row.sizing = false;
            row.size = {s.cx, s.cy};
        }
        table.push_back(row);
    }
    const CRect& area = m_pDockBar->m_rect;
    // Example: a horizontal dock bar 800 pixels wide offers 802; a vertical one 600 high offers
    // 598.
    const int length = horizontal ? area.Width() + 2 : area.Height() - 2;
    if (!DistributeRowSpace(table, length, horizontal)) {
        // When the row cannot fit, this bar moves to a row of its own unless it is already alone,
        // and all sizes stay as they were.
        if (last - first > 1) MoveToOwnRow(list, static_cast<size_t>(at));
        return;
    }
    for (size_t i = first; i < last; ++i)
        if (auto* sizing = dynamic_cast<CSizingControlBar*>(list[i])) {
            sizing->sizes_.Docked(horizontal) = table[i - first].size;
            sizing->keepSize_ = false;
        }
}

CSize CSizingControlBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
    if (stretch) return horizontal ? CSize(0x7FFF, sizes_.horz.cy) : CSize(sizes_.vert.cx, 0x7FFF);
    if (m_pDockBar && rowNeedsNegotiation_) {
        const auto row = RowSizingBars();
        // Only the row's first visible sizing bar negotiates, so one layout pass fits the row
        // once; the flag is then cleared whichever bar this is.
        if (!row.empty() && row.front() == this) NegotiateRow(horizontal != FALSE);
    }
    rowNeedsNegotiation_ = false;
    const BarSize s = sizes_.DockedAtLeastMinimum(horizontal != FALSE);
    return CSize(s.cx, s.cy);
}

CSize CSizingControlBar::CalcDynamicLayout(int length, DWORD mode) {
    if (mode & (LM_HORZDOCK | LM_VERTDOCK)) {
        // A length of -1 marks that the row must be fitted again by the next fixed layout.
        if (length == -1) rowNeedsNegotiation_ = true;
        return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZDOCK) != 0);
    }
    FloatAsk ask = (mode & LM_LENGTHY) ? FloatAsk::LengthY : FloatAsk::Length;
    if (mode & (LM_MRUWIDTH | LM_COMMIT)) ask = FloatAsk::Query;
    const BarSize s = sizes_.FloatingLayout(length, ask);
    return CSize(s.cx, s.cy);
}

CSize CSizingControlBar::DragSizeAt(UINT edge) {
    // Dock bar ids pick the docked size for their orientation; any other edge value picks the
    // floating size.
    const BarSize s = IsDockBarId(edge) ? sizes_.DockedAtLeastMinimum(IsHorizontalDock(edge)) : sizes_.floating;
    return CSize(s.cx, s.cy);
}

// --- frame --------------------------------------------------------------

void CSizingControlBar::CalcNcRects(CRect& r, bool computeEdges) {
    // r: the window's rectangle in any coordinates; becomes the client's.
    const CRect window = r;
    // When floating, the close rectangle stays empty and r stays the whole window, so no frame is
    // drawn.
    closeRect_.SetRectEmpty();
    if (!m_pDockBar) return;
    if (computeEdges) {
        scbStyle_ &= ~SCBS_EDGEALL;
        const UINT id = m_pDockBar->GetId();
        const bool horizontal = m_pDockBar->IsHorizontal();
        // The edge facing the frame's centre is always a grip; the last branch covers the right
        // dock bar.
        scbStyle_ |= id == AFX_IDW_DOCKBAR_TOP      ? SCBS_EDGEBOTTOM
                     : id == AFX_IDW_DOCKBAR_BOTTOM ? SCBS_EDGETOP
                     : id == AFX_IDW_DOCKBAR_LEFT   ? SCBS_EDGERIGHT
                                                    : SCBS_EDGELEFT;
        // Edges toward a visible sizing neighbour also become grips; for example, the middle bar
        // of three in a top row gets its bottom, left and right edges.
        const auto row = RowSizingBars();
        const auto me = std::find(row.begin(), row.end(), this);
        if (me != row.end() && me != row.begin()) scbStyle_ |= horizontal ? SCBS_EDGELEFT : SCBS_EDGETOP;
        if (me != row.end() && me + 1 != row.end()) scbStyle_ |= horizontal ? SCBS_EDGERIGHT : SCBS_EDGEBOTTOM;
    }
    // Example: the first of two bars docked on top, 200 by 100, has bottom and right grips, giving
    // a client of 185 by 85 before the gripper takes 12 more from the left.
    r.InflateRect(-kInset, -kInset);
    if (scbStyle_ & SCBS_EDGELEFT) r.left += edgeWidth_;
    if (scbStyle_ & SCBS_EDGERIGHT) r.right -= edgeWidth_;
    if (scbStyle_ & SCBS_EDGETOP) r.top += edgeWidth_;
    if (scbStyle_ & SCBS_EDGEBOTTOM) r.bottom -= edgeWidth_;
    if (gripperWidth_ > 0) {
        CRect strip = r;
        // Horizontal docks put the gripper on the left with the close button at its top-left;
        // vertical docks put it on top with the button at its top-right.
        if (IsHorizontalDock(m_pDockBar->GetId())) {
            strip.right = strip.left + gripperWidth_;
            r.left += gripperWidth_;
            closeRect_ = CRect(strip.left, strip.top, strip.left + kCloseSize, strip.top + kCloseSize);
        } else {
            strip.bottom = strip.top + gripperWidth_;
            r.top += gripperWidth_;
            closeRect_ = CRect(strip.right - kCloseSize, strip.top, strip.right, strip.top + kCloseSize);
        }
        closeRect_.OffsetRect(-window.left, -window.top);
        if (scbStyle_ & SCBS_NOCLOSE) closeRect_.SetRectEmpty();
    }
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
}

CRect CSizingControlBar::EdgeRect(DWORD edge) const {
    // The whole strip from the window's border to the client, so the grip
    // is as wide as the frame there.
    const CRect w = GetWindowRect();
    const int width = w.Width(), height = w.Height();
    // Example: with edgeWidth_ at 5 the band is 10 wide, so a 200-wide window's right grip spans x
    // 190 to 200.
    const int band = kInset + edgeWidth_;
    switch (edge) {
    case SCBS_EDGELEFT: return CRect(0, 0, band, height);
    case SCBS_EDGERIGHT: return CRect(width - band, 0, width, height);
    case SCBS_EDGETOP: return CRect(0, 0, width, band);
    default: return CRect(0, height - band, width, height);
    }
}

UINT CSizingControlBar::NcHitTest(POINT screen) const {
    const CRect w = GetWindowRect();
    const CPoint p(screen.x - w.left, screen.y - w.top);
    // Because of this order, a corner inside two bands reports the earlier edge; the close button
    // is tested after the edges, and everything else counts as client.
    const std::pair<DWORD, UINT> edges[] = {
        {SCBS_EDGELEFT, HTLEFT}, {SCBS_EDGERIGHT, HTRIGHT}, {SCBS_EDGETOP, HTTOP}, {SCBS_EDGEBOTTOM, HTBOTTOM}};
    for (const auto& [edge, hit] : edges)
        if ((scbStyle_ & edge) && EdgeRect(edge).PtInRect(p)) return hit;
    if (!(scbStyle_ & SCBS_NOCLOSE) && closeRect_.PtInRect(p)) return HTCLOSE;
    return HTCLIENT;
}

void CSizingControlBar::NcPaint() {
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc) return;
    const CRect w = GetWindowRect();
    CRect whole(0, 0, w.Width(), w.Height());
    CRect client = whole;
    // The client rectangle in window coordinates.
    {
        CRect c = GetClientRect();
        POINT origin{0, 0};
        ClientToScreen(&origin);
        c.OffsetRect(origin.x - w.left, origin.y - w.top);
        client = c;
    }
    ::ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
    ::FillRect(dc, &whole, ::GetSysColorBrush(COLOR_BTNFACE));
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const int inset = (scbStyle_ & SCBS_SHOWEDGES) ? 1 : 0;
    for (DWORD edge : {SCBS_EDGELEFT, SCBS_EDGERIGHT, SCBS_EDGETOP, SCBS_EDGEBOTTOM}) {
        if (!(scbStyle_ & edge)) continue;
        CRect e = EdgeRect(edge);
        if (edge == SCBS_EDGELEFT || edge == SCBS_EDGERIGHT) {
            // Example: the left band from 0 to 10 is drawn as a raised rectangle from x 5 to 10,
            // shortened by 5 at the top and bottom, next to the client.
            e.top += kInset;
            e.bottom -= kInset;
            (edge == SCBS_EDGELEFT ? e.left : e.right) += edge == SCBS_EDGELEFT ? kInset : -kInset;
        } else {
            e.left += kInset;
            e.right -= kInset;
            (edge == SCBS_EDGETOP ? e.top : e.bottom) += edge == SCBS_EDGETOP ? kInset : -kInset;
        }
        e.InflateRect(-inset, -inset);
        Draw3dRect(dc, e, light, shadow);
    }
    if (m_pDockBar && gripperWidth_ > 0) NcPaintGripper(dc, client);
    ::ReleaseDC(m_hWnd, dc);
}

void CSizingControlBar::NcPaintGripper(HDC dc, const CRect& client) {
    const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const bool horizontal = m_pDockBar && m_pDockBar->IsHorizontal();
    const bool hasClose = !(scbStyle_ & SCBS_NOCLOSE) && !closeRect_.IsRectEmpty();
    // Two raised lines 3 pixels apart along the gripper strip.
    for (int i = 0; i < 2; ++i) {
        CRect line;
        if (horizontal) {
            // Each line is 3 pixels wide, set 2 and 5 pixels into the gripper strip, and stops
            // kCloseSize + 2 short of the corner that holds the close button.
            const int x = client.left - gripperWidth_ + 2 + i * 3;
            line = CRect(x, client.top + (hasClose ? kCloseSize + 2 : 0), x + 3, client.bottom);
        } else {
            const int y = client.top - gripperWidth_ + 2 + i * 3;
            line = CRect(client.left, y, client.right - (hasClose ? kCloseSize + 2 : 0), y + 3);
        }
        if (!line.IsRectEmpty()) Draw3dRect(dc, line, light, shadow);
    }
    if (!hasClose) return;
    // The close button's cross, drawn with lines so no symbol font is needed.
    CRect b = closeRect_;
    // A pushed button draws a sunken border, a hot one a raised border, and an idle one none.
    if (closePushed_)
        ::DrawEdge(dc, &b, BDR_SUNKENOUTER, BF_RECT);
    else if (closeHot_)
        ::DrawEdge(dc, &b, BDR_RAISEDINNER, BF_RECT);
    const int shift = closePushed_ ? 1 : 0;
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = ::SelectObject(dc, pen);
    // The cross is inset 3 pixels and shifts one pixel while pushed; each diagonal is drawn twice,
    // one pixel apart, to make it two pixels thick.
    const int l = b.left + 3 + shift, t = b.top + 3 + shift, r = b.right - 3 + shift, btm = b.bottom - 3 + shift;
    for (int d = 0; d < 2; ++d) {
        ::MoveToEx(dc, l + d, t, nullptr);
        ::LineTo(dc, r + d, btm);
        ::MoveToEx(dc, r - 1 + d, t, nullptr);
        ::LineTo(dc, l - 1 + d, btm);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

// --- tracking -----------------------------------------------------------

void CSizingControlBar::OnTrackBegin(UINT hit) {
    CFrameWnd* frame = m_pDockSite;
    if (!frame || !m_pDockBar) return;
    tracking_ = true;
    trackHit_ = hit;
    ::SetCapture(m_hWnd);
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    const bool horizontal = m_pDockBar->IsHorizontal();
    const bool axisX = hit == HTLEFT || hit == HTRIGHT;
    BarSize& mine = sizes_.Docked(horizontal);
    trackStartSize_ = axisX ? mine.cx : mine.cy;
    const bool acrossRow = axisX != horizontal;  // e.g. the right edge of a left-docked bar
    const auto row = RowSizingBars();
    trackNeighbour_ = nullptr;
    // A drag across the row sets the whole row's thickness: at least the largest minimum among its
    // bars, and at most the start plus the frame's inner extent, less 4.
    if (acrossRow) {
        trackMin_ = 0;
        for (CSizingControlBar* bar : row) trackMin_ = std::max(trackMin_, axisX ? bar->sizes_.minimum.cx : bar->sizes_.minimum.cy);
        const CRect inner = frame->GetInnerArea();
        trackMax_ = trackStartSize_ + (axisX ? inner.Width() : inner.Height()) - 4;
    } else {
        trackMin_ = axisX ? sizes_.minimum.cx : sizes_.minimum.cy;
        const auto me = std::find(row.begin(), row.end(), this);
        const bool leading = hit == HTLEFT || hit == HTTOP;
        if (me != row.end()) {
            // Along the row, the neighbour on the dragged side gives up or takes the space; for
            // example, own 150 and a neighbour of 100 with minimum 32 allow up to 218, and with no
            // neighbour the bar can only shrink.
            if (leading && me != row.begin()) trackNeighbour_ = *(me - 1);
            if (!leading && me + 1 != row.end()) trackNeighbour_ = *(me + 1);
        }
        if (trackNeighbour_) {
            const BarSize& n = trackNeighbour_->sizes_.Docked(horizontal);
            neighbourStartSize_ = axisX ? n.cx : n.cy;
            trackMax_ = trackStartSize_ + neighbourStartSize_ -
                        (axisX ? trackNeighbour_->sizes_.minimum.cx : trackNeighbour_->sizes_.minimum.cy);
        } else {
            trackMax_ = trackStartSize_;
        }
    }
    // Keeps trackMax_ no lower than trackMin_, as std::clamp requires.
    trackMax_ = std::max(trackMax_, trackMin_);
    if (!dragFullWindows_) OnTrackInvertTracker();
}

void CSizingControlBar::OnTrackUpdateSize(POINT screen) {
    const bool horizontal = m_pDockBar && m_pDockBar->IsHorizontal();
    const bool axisX = trackHit_ == HTLEFT || trackHit_ == HTRIGHT;
    // The distance is measured from the press point, so each move recomputes the size from the
    // start values.
    const int delta = axisX ? screen.x - trackStart_.x : screen.y - trackStart_.y;
    const bool leading = trackHit_ == HTLEFT || trackHit_ == HTTOP;
    // Leading edges grow when moved left or up; example: HTLEFT starting at 150 with the mouse 20
    // pixels left gives 170, clamped to the range set in OnTrackBegin.
    const int wanted = std::clamp(trackStartSize_ + (leading ? -delta : delta), trackMin_, trackMax_);
    BarSize& mine = sizes_.Docked(horizontal);
    int& current = axisX ? mine.cx : mine.cy;
    if (wanted == current) return;
    // The old tracker is erased before the size changes and is drawn again at the new size below.
    if (!dragFullWindows_) OnTrackInvertTracker();
    current = wanted;
    // The neighbour takes the opposite change, so the pair's total stays fixed: 170 leaves it at
    // 100 - 20 = 80.
    if (trackNeighbour_) {
        BarSize& n = trackNeighbour_->sizes_.Docked(horizontal);
        (axisX ? n.cx : n.cy) = neighbourStartSize_ - (wanted - trackStartSize_);
    }
    const bool acrossRow = axisX != horizontal;
    if (acrossRow)
        for (CSizingControlBar* bar : RowSizingBars()) {
            BarSize& s = bar->sizes_.Docked(horizontal);
            (axisX ? s.cx : s.cy) = wanted;
        }
    if (dragFullWindows_) {
        if (m_pDockSite) m_pDockSite->RecalcLayout();
    } else {
        OnTrackInvertTracker();
    }
}

CRect CSizingControlBar::TrackerRect() const {
    // The dragged edge where the drag has taken it, in frame client coordinates.
    CRect r = GetWindowRect();
    if (m_pDockSite) {
        POINT tl = r.TopLeft(), br = r.BottomRight();
        m_pDockSite->ScreenToClient(&tl);
        m_pDockSite->ScreenToClient(&br);
        r = CRect(tl.x, tl.y, br.x, br.y);
    }
    const bool horizontal = m_pDockBar && m_pDockBar->IsHorizontal();
    const BarSize& mine = const_cast<SizingBarSizes&>(sizes_).Docked(horizontal);
    switch (trackHit_) {
    // The strip is 4 pixels at the new edge, measured from the fixed opposite side; example:
    // HTRIGHT with left 10 and cx 170 covers x 176 to 180.
    case HTLEFT: r.left = r.right - mine.cx; r.right = r.left + 4; break;
    case HTRIGHT: r.right = r.left + mine.cx; r.left = r.right - 4; break;
    case HTTOP: r.top = r.bottom - mine.cy; r.bottom = r.top + 4; break;
    default: r.bottom = r.top + mine.cy; r.top = r.bottom - 4; break;
    }
    return r;
}

void CSizingControlBar::OnTrackInvertTracker() {
    if (!m_pDockSite) return;
    const CRect r = TrackerRect();
    // DCX_LOCKWINDOWUPDATE lets drawing through while window updates are locked; PATINVERT with
    // the gray brush undoes itself when drawn a second time.
    HDC dc = ::GetDCEx(m_pDockSite->m_hWnd, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc) dc = ::GetDC(m_pDockSite->m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(GRAY_BRUSH));
    ::PatBlt(dc, r.left, r.top, r.Width(), r.Height(), PATINVERT);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_pDockSite->m_hWnd, dc);
}

void CSizingControlBar::OnTrackEnd() {
    if (!tracking_) return;
    if (!dragFullWindows_) OnTrackInvertTracker();
    // tracking_ is cleared before ReleaseCapture, so the WM_CAPTURECHANGED that follows does not
    // end the drag a second time.
    tracking_ = false;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (m_pDockSite) m_pDockSite->RecalcLayout();
}

void CSizingControlBar::OnUpdateCmdUI(CFrameWnd*) {
    // The close button's hot and pushed states are polled from the cursor and left button during
    // idle updates, and the frame is repainted only when one of them changes.
    if ((scbStyle_ & SCBS_NOCLOSE) || !m_pDockBar || tracking_) return;
    POINT p;
    ::GetCursorPos(&p);
    const bool hot = NcHitTest(p) == HTCLOSE;
    const bool pushed = hot && (::GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    if (hot == closeHot_ && pushed == closePushed_) return;
    closeHot_ = hot;
    closePushed_ = pushed;
    NcPaint();
}

LRESULT CSizingControlBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCALCSIZE: {
        auto* r = reinterpret_cast<RECT*>(lParam);  // rgrc[0] leads NCCALCSIZE_PARAMS too
        CRect rect(*r);
        CalcNcRects(rect, true);
        *r = rect;
        return 0;
    }
    case WM_NCPAINT:
        NcPaint();
        return 0;
    // Nothing is drawn in the client; BeginPaint and EndPaint only validate it.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_NCHITTEST:
        if (!m_pDockBar) break;
        return NcHitTest(CPoint::FromLParam(lParam));
    case WM_NCLBUTTONDOWN:
        // NcHitTest returns only the four edge codes from this range; the press point is in screen
        // coordinates, as for any non-client message.
        if (m_pDockBar && !tracking_ && wParam >= HTLEFT && wParam <= HTBOTTOMRIGHT) {
            trackStart_ = CPoint::FromLParam(lParam);  // the drag counts from the press
            OnTrackBegin(static_cast<UINT>(wParam));
            return 0;
        }
        if (wParam == HTCLOSE) {
            // Never to the default handling, which would close the window.
            closeHot_ = closePushed_ = true;
            NcPaint();
            return 0;
        }
        break;
    case WM_NCLBUTTONUP:
        if (wParam == HTCLOSE) {
            closePushed_ = false;
            NcPaint();
            if (m_pDockSite) m_pDockSite->ShowControlBar(this, false);
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        // Under capture, mouse moves arrive in client coordinates and are converted here to the
        // screen coordinates the drag started in.
        if (tracking_) {
            POINT p = CPoint::FromLParam(lParam);
            ClientToScreen(&p);
            OnTrackUpdateSize(p);
            return 0;
        }
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        if (tracking_) {
            OnTrackEnd();
            return 0;
        }
        break;
    case WM_CAPTURECHANGED:
        if (tracking_ && reinterpret_cast<HWND>(lParam) != m_hWnd) {
            OnTrackEnd();
            return 0;
        }
        break;
    case WM_LBUTTONDOWN:
        // A press in the client area of a docked bar starts moving the bar, unless SCBS_NODRAG is
        // set or a drag is already under way.
        if (m_pDockBar && !tracking_ && !IsDragging() && !(scbStyle_ & SCBS_NODRAG)) {
            POINT p = CPoint::FromLParam(lParam);
            ClientToScreen(&p);
            StartDrag(p);
            return 0;
        }
        break;
    case WM_LBUTTONDBLCLK:
        if (m_pDockBar) {
            ToggleDocking();
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        // Every move or resize recomputes the frame, because the grip edges depend on where the
        // bar sits in its row.
        pos->flags |= SWP_FRAMECHANGED;
        dockBarId_ = GetDockBarId();
        // A docked bar being shown asks NegotiateRow to keep its size until the row is next
        // fitted.
        if (m_pDockBar && (pos->flags & SWP_SHOWWINDOW)) keepSize_ = true;
        break;
    }
    case WM_SETTINGCHANGE:
        ReadDragFullWindows();
        break;
    }
    return CControlBar::WindowProc(msg, wParam, lParam);
}
