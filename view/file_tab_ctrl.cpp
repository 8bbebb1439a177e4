/*
 * Runs a common tab control as a strip of file tabs: it draws the titles itself, lays close
 * buttons over the tabs, reorders tabs by OLE drag and drop within the strip, reports middle
 * clicks and shows a delayed tooltip. The parent learns of each action through a WM_NOTIFY whose
 * idFrom holds the tab's index, and the parent does the moving and closing itself. flags chooses
 * the features, and placedOn_ keeps the tab rectangles from the last button placement. dragSource
 * and insertIndex are shared by StartDrag, the drag callbacks and DrawItem, and tipTab_ and
 * tipPoint_ link mouse moves to the tip timer; most calls need the window that CreateStrip makes.
 */
#include "view/file_tab_ctrl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "editctrl/text_drawer.h"
#include "framework/gdi.h"

namespace {

constexpr UINT_PTR kTipTimer = 102;
constexpr UINT kTipDelayMs = 200;
constexpr int kMinTabWidth = 48;
// A middle press and release this close count as a click.
constexpr int kClickSlop = 5;

// The tab index travels in a global memory block under the registered format.
FORMATETC TabIndexFormatEtc() {
    return {static_cast<CLIPFORMAT>(CFileTabCtrl::TabIndexFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

bool CarriesTabIndex(IDataObject* data) {
    FORMATETC format = TabIndexFormatEtc();
    return data && data->QueryGetData(&format) == S_OK;
}

// Each channel is scaled to 85%: a face channel of 240 becomes 204.
COLORREF Darkened(COLORREF c) {
    const auto channel = [](int v) { return v * 85 / 100 > 255 ? 255 : v * 85 / 100; };
    return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

}  // namespace

CFileTabCtrl::CFileTabCtrl()
    : textColor(::GetSysColor(COLOR_WINDOWTEXT)),
      activeColor(::GetSysColor(COLOR_BTNFACE)),
      inactiveColor(Darkened(::GetSysColor(COLOR_BTNFACE))),
      buttonColor(::GetSysColor(COLOR_BTNFACE)) {}

CFileTabCtrl::~CFileTabCtrl() { DestroyWindow(); }

// Registered once per process; registering the same name again yields the same number, so another
// window's drag can carry this format, and the drag callbacks therefore also check dragSource.
UINT CFileTabCtrl::TabIndexFormat() {
    static const UINT format = ::RegisterClipboardFormatW(L"TORKA_EditCtrl_CF_TAB_IDX");
    return format;
}

BOOL CFileTabCtrl::CreateStrip(DWORD style, const RECT& rect, HWND parent, UINT id) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!CreateEx(0, WC_TABCONTROLW, L"", style, rect, parent,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    // Without OLE on the thread the strip works, only without dragging.
    dropTarget_.Register(m_hWnd);
    // The selected tab's close button starts at 0, 0; PlaceCloseButtons moves it over the tab.
    closeButton_.CreateButton(m_hWnd, kCloseButtonId, 0, 0);
    SendMessage(TCM_SETMINTABWIDTH, 0, kMinTabWidth);
    tip_.Create(::GetModuleHandleW(nullptr));
    return TRUE;
}

int CFileTabCtrl::GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }

int CFileTabCtrl::GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }

// The single close button follows the selection, so the buttons are placed again.
void CFileTabCtrl::SetCurSel(int index) {
    SendMessage(TCM_SETCURSEL, WPARAM(index));
    PlaceCloseButtons();
}

int CFileTabCtrl::InsertItem(int index, const std::wstring& text, int fileId) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    item.lParam = fileId;
    // TCM_INSERTITEM returns the index the tab actually got, or -1 on failure; the file id rides
    // in the item's lParam.
    const int at = int(SendMessage(TCM_INSERTITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item)));
    PlaceCloseButtons();
    return at;
}

void CFileTabCtrl::DeleteItem(int index) {
    SendMessage(TCM_DELETEITEM, WPARAM(index));
    // The tab control repaints only the tabs that remain: where the last
    // one stood, its outline would stay.
    Invalidate(TRUE);
    PlaceCloseButtons();
}

std::wstring CFileTabCtrl::GetItemText(int index) const {
    // Titles longer than 2047 units come back cut.
    wchar_t text[2048] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = int(sizeof text / sizeof text[0]);
    if (!SendMessage(TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item))) return L"";
    // The control may point pszText at its own storage instead of the buffer, so the text is read
    // through pszText.
    return item.pszText ? item.pszText : L"";
}

void CFileTabCtrl::SetItemText(int index, const std::wstring& text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessage(TCM_SETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    Invalidate(TRUE);  // a shorter title leaves its old width behind otherwise
    PlaceCloseButtons();
}

int CFileTabCtrl::GetItemFileId(int index) const {
    TCITEMW item{};
    item.mask = TCIF_PARAM;
    // Returns -1 for a negative index or for one the control does not have.
    if (index < 0 || !SendMessage(TCM_GETITEMW, WPARAM(index), reinterpret_cast<LPARAM>(&item))) return -1;
    return int(item.lParam);
}

CRect CFileTabCtrl::GetItemRect(int index) const {
    CRect rect;
    SendMessage(TCM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(static_cast<RECT*>(&rect)));
    return rect;
}

int CFileTabCtrl::GetRowCount() const { return int(SendMessage(TCM_GETROWCOUNT)); }

int CFileTabCtrl::HitTest(POINT point) const {
    TCHITTESTINFO info{point, 0};
    return int(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

void CFileTabCtrl::Notify(UINT code, int index) {
    // The tab index goes in idFrom, and the send returns only after the parent has handled it.
    NMHDR hdr{m_hWnd, UINT_PTR(index), code};
    ::SendMessageW(GetParentHandle(), WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&hdr));
}

void CFileTabCtrl::DrawItem(const DRAWITEMSTRUCT& item) {
    const int index = int(item.itemID);
    const bool selected = index == GetCurSel();
    CDC dc(item.hDC);
    const RECT& r = item.rcItem;
    dc.SetBkColor(selected ? activeColor : inactiveColor);
    dc.SetTextColor(textColor);
    std::wstring text = GetItemText(index);
    if (text.size() > 512) text.resize(512);
    // The whole line of text inside the item, its descent included (an
    // unselected tab is lower than the selected one).
    TEXTMETRICW tm{};
    ::GetTextMetricsW(item.hDC, &tm);
    // The text sits three pixels below the top where the item is tall enough, otherwise as low as
    // keeps it inside, and never above the top: top 2, bottom 22 and height 16 give 5.
    const int textY = std::max<int>(r.top, std::min<int>(r.top + 3, r.bottom - tm.tmHeight - 1));
    // The selected tab indents its text 8 pixels and the others 4; ETO_OPAQUE fills the whole item
    // with the background.
    dc.ExtTextOut(r.left + (selected ? 8 : 4), textY, ETO_OPAQUE, &r, text.c_str(), int(text.size()));
    DrawLostGlyphs(item.hDC, r.left + (selected ? 8 : 4), textY, text.c_str(), int(text.size()), nullptr, r);
    // Where a dragged tab would land: a bar at this item's left edge, or at
    // its right edge when the next item is the place.
    if (dragSource >= 0 && insertIndex >= 0) {
        if (index == insertIndex) dc.FillSolidRect(CRect(r.left, r.top + 1, r.left + 2, r.bottom - 1), textColor);
        // An insert index one past the last tab marks the last tab's right edge.
        if (index == insertIndex - 1)
            dc.FillSolidRect(CRect(r.right - 2, r.top + 1, r.right, r.bottom - 1), textColor);
    }
}

CRect CFileTabCtrl::TabRoom() const {
    CRect room = GetClientRect();
    // When the tabs overflow one row, the control shows up-down arrows that cover the right end of
    // the strip.
    HWND arrows = ::FindWindowExW(m_hWnd, nullptr, UPDOWN_CLASSW, nullptr);
    if (arrows && ::IsWindowVisible(arrows)) {
        RECT r{};
        ::GetWindowRect(arrows, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        // The arrows' rectangle, mapped into client coordinates, trims the room at its left edge.
        room.right = std::min<LONG>(room.right, r.left);
    }
    return room;
}

void CFileTabCtrl::PlaceButton(CCloseBtn& button, int index, const CRect& room) {
    const CRect tab = GetItemRect(index);
    const bool selected = index == GetCurSel();
    const int x = tab.right - CCloseBtn::kSize - 3;
    // Unselected tabs sit 2 pixels lower, so their buttons sit lower too.
    const int y = tab.top + buttonOffsetY + (selected ? 0 : 2);
    button.background = selected ? buttonColor : inactiveColor;
    button.tabIndex = index;
    // A tab scrolled out of sight, or cut off by the scroll arrows, shows
    // no button: it would lie over the arrows or beside the strip.
    const bool inSight = x >= room.left && x + CCloseBtn::kSize <= room.right;
    button.SetWindowPos(nullptr, x, y, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (inSight ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    button.Invalidate(TRUE);
}

void CFileTabCtrl::PlaceCloseButtons(bool redraw) {
    if (!m_hWnd) return;
    const int count = GetItemCount();
    const int selected = GetCurSel();
    const CRect room = TabRoom();
    placedOn_.clear();
    // Recorded before placing, so TabsMovedUnderButtons later compares against these rectangles.
    for (int i = 0; i < count; ++i) placedOn_.push_back(GetItemRect(i));
    if ((flags & TABF_SELECTED_CLOSE_BUTTON) && selected >= 0)
        PlaceButton(closeButton_, selected, room);
    else if (closeButton_.IsWindow())
        closeButton_.ShowWindow(SW_HIDE);
    // When per-tab buttons are off, they are destroyed; when on, they are created as tabs appear,
    // reused, and hidden rather than destroyed when surplus.
    if (!(flags & TABF_CLOSE_BUTTON_ON_TABS)) {
        tabButtons_.clear();
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (i >= int(tabButtons_.size())) {
            auto button = std::make_unique<CCloseBtn>();
            // If a button cannot be made, the tabs from this one on get none.
            if (!button->CreateButton(m_hWnd, kCloseButtonId, 0, 0)) break;
            tabButtons_.push_back(std::move(button));
        }
        PlaceButton(*tabButtons_[size_t(i)], i, room);
        if (redraw) {
            const CRect tab = GetItemRect(i);
            InvalidateRect(&tab, FALSE);
        }
    }
    for (size_t i = size_t(count); i < tabButtons_.size(); ++i) tabButtons_[i]->ShowWindow(SW_HIDE);
}

bool CFileTabCtrl::TabsMovedUnderButtons() const {
    if (!(flags & (TABF_SELECTED_CLOSE_BUTTON | TABF_CLOSE_BUTTON_ON_TABS))) return false;
    const int count = GetItemCount();
    // A changed count or any moved rectangle means the buttons stand where tabs used to be.
    if (count != int(placedOn_.size())) return true;
    for (int i = 0; i < count; ++i)
        if (GetItemRect(i) != placedOn_[size_t(i)]) return true;
    return false;
}

void CFileTabCtrl::SetInsertIndex(int index) {
    // Repaints only on a change, since drag-over arrives at every mouse move.
    if (insertIndex == index) return;
    insertIndex = index;
    Invalidate(FALSE);
}

DWORD CFileTabCtrl::OnDragOver(IDataObject* data, DWORD, POINT point) {
    // Only our own drag moves tabs: an index from elsewhere names nothing here.
    if (dragSource < 0 || !CarriesTabIndex(data)) {
        SetInsertIndex(-1);
        return DROPEFFECT_NONE;
    }
    const int hit = HitTest(point);
    if (hit < 0) {
        SetInsertIndex(-1);
        return DROPEFFECT_NONE;
    }
    // Over the dragged tab itself the marker still shows, but a drop there is refused.
    if (hit == dragSource) {
        SetInsertIndex(hit);
        return DROPEFFECT_NONE;
    }
    const CRect tab = GetItemRect(hit);
    // The right half of a tab means after it: for a tab from 100 to 200, x 160 gives hit + 1.
    SetInsertIndex(point.x > (tab.left + tab.right) / 2 ? hit + 1 : hit);
    return DROPEFFECT_MOVE;
}

void CFileTabCtrl::OnDragLeave() {
    insertIndex = -1;
    Invalidate(FALSE);
}

bool CFileTabCtrl::Drop(IDataObject* data, DWORD, POINT) {
    bool moved = false;
    FORMATETC format = TabIndexFormatEtc();
    STGMEDIUM medium{};
    if (dragSource >= 0 && insertIndex >= 0 && data && SUCCEEDED(data->GetData(&format, &medium))) {
        if (medium.tymed == TYMED_HGLOBAL) {
            const CGlobalLock block(medium.hGlobal);
            int32_t dragged = -1;
            if (block.data() && block.size() >= sizeof dragged) std::memcpy(&dragged, block.data(), sizeof dragged);
            // The block's index must be this drag's own and must still name a tab.
            if (dragged == dragSource && dragged < GetItemCount()) {
                int to = insertIndex;
                // The dragged tab leaves its place first, so places after it move down by one:
                // dragging tab 1 before tab 4 moves it to 3, and an insert index of 1 or 2 leaves
                // it where it is.
                if (dragged < to) --to;
                if (to != dragged) {
                    // The strip itself moves nothing; the parent reorders the tabs on TABN_MOVED.
                    Notify(TABN_MOVED, to);
                    moved = true;
                }
            }
        }
        ::ReleaseStgMedium(&medium);
    }
    insertIndex = -1;
    Invalidate(FALSE);
    return moved;
}

void CFileTabCtrl::StartDrag(int index) {
    COleDataSource source;
    const int32_t dragged = index;
    source.CacheGlobalData(TabIndexFormat(), GlobalFromBytes(&dragged, sizeof dragged));
    dragSource = index;
    // DoDragDrop returns only when the drag ends; meanwhile dragSource lets this strip's own
    // OnDragOver and Drop accept the data.
    source.DoDragDrop(DROPEFFECT_MOVE);
    dragSource = -1;
    insertIndex = -1;
    // The strip may have been destroyed while the drag ran.
    if (m_hWnd) Invalidate(FALSE);
}

void CFileTabCtrl::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
    HideTip();
    const CPoint point = CPoint::FromLParam(lParam);
    const int hit = HitTest(point);
    // A press on another tab changes the selection, so the selected tab's button is hidden before
    // the control repaints.
    if ((flags & (TABF_DRAG_MOVE | TABF_SELECTED_CLOSE_BUTTON | TABF_CLOSE_BUTTON_ON_TABS)) && hit >= 0 &&
        hit != GetCurSel() && closeButton_.IsWindow())
        closeButton_.ShowWindow(SW_HIDE);
    // Default handling can notify the parent, which may destroy the strip; the watch tells whether
    // the strip still exists.
    CWndLifeWatch watch(this);
    DefWindowProc(WM_LBUTTONDOWN, wParam, lParam);
    if (!watch.Alive() || !m_hWnd) return;
    // The strip keeps no keyboard: the parent hands it to the file's window.
    if (::GetFocus() == m_hWnd) ::SetFocus(GetParentHandle());
    // A drag starts from any press on a tab when moving is enabled; Drop ignores a drag that ends
    // where it began.
    if ((flags & TABF_DRAG_MOVE) && hit >= 0 && hit < GetItemCount()) StartDrag(hit);
}

void CFileTabCtrl::OnMouseMove(POINT point) {
    if (!(flags & TABF_TOOLTIP)) return;
    if (!trackingLeave_) {
        // Asks once for WM_MOUSELEAVE; that message clears trackingLeave_, so the next entry asks
        // again.
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        trackingLeave_ = ::TrackMouseEvent(&track) != FALSE;
    }
    const int hit = HitTest(point);
    // The tip names one tab: on another one (or none) it goes.
    if (tip_.IsShown() && hit != int(tip_.value)) tip_.Hide();
    if (hit < 0) return;
    // Moving to a new tab restarts the 200 ms wait and records where the cursor stood.
    if (hit != tipTab_) {
        KillTimer(kTipTimer);
        SetTimer(kTipTimer, kTipDelayMs);
        tipPoint_ = point;
    }
    // Cleared after every move, so once a tip is up, only the first move over its tab skips the
    // restart.
    tipTab_ = -1;
}

void CFileTabCtrl::HideTip() {
    KillTimer(kTipTimer);
    tip_.Hide();
    tipTab_ = -1;
}

void CFileTabCtrl::OnTipTimer() {
    KillTimer(kTipTimer);
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    // The cursor must not have moved since the timer was set.
    if (cursor != tipPoint_) return;
    const int hit = HitTest(cursor);
    tipTab_ = hit;
    if (hit < 0) return;
    FileTabTipRequest request{};
    request.hdr = {m_hWnd, UINT_PTR(hit), TABN_GETTOOLTIP};
    ::SendMessageW(GetParentHandle(), WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&request));
    // The parent's text is cut at 1023 units, and empty text shows no tip.
    request.text[1023] = L'\0';
    if (!request.text[0]) return;
    tip_.text = request.text;
    tip_.framed = true;
    tip_.CalcTextSize();
    CPoint screen = tipPoint_;
    ClientToScreen(&screen);
    // A flat rectangle just above the cursor point anchors the tip.
    const CRect hot(screen.x - 8, screen.y - 6, screen.x + 12, screen.y - 6);
    // Below the strip, so the tab's title stays in sight, and on the screen.
    CPoint stripBottom(0, GetClientRect().bottom);
    ClientToScreen(&stripBottom);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromPoint(screen, MONITOR_DEFAULTTONEAREST), &monitor);
    const int width = tip_.textSize.cx + 2;
    // Keeps the tip inside the monitor's work area: work right 1920, width 302 and hot left 1800
    // give left 1618.
    const int left = std::max<int>(monitor.rcWork.left, std::min<int>(hot.left, monitor.rcWork.right - width));
    // The offset moves the tip from the hot rectangle to 2 pixels below the strip, at that left
    // edge.
    tip_.offset = {left - hot.left, stripBottom.y + 2 - hot.top};
    tip_.Show(hit, hot);
}

LRESULT CFileTabCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DRAWITEM:
        // The close buttons are owner drawn, so their draw requests come to this window.
        if (CCloseBtn::DrawIfCloseButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCloseButtonId && HIWORD(wParam) == BN_CLICKED) {
            const CCloseBtn* button = WndCast<CCloseBtn>(reinterpret_cast<HWND>(lParam));
            // A per-tab button reports its own tab, while the single button stands for the
            // selection.
            const bool onTab = button && button != &closeButton_;
            Notify(TABN_CLOSEBUTTON, onTab ? button->tabIndex : GetCurSel());
        }
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK: {
        // A double click on the empty part of the row belongs to the view.
        CPoint point = CPoint::FromLParam(lParam);
        if (HitTest(point) < 0) {
            // Forwarded in the parent's coordinates.
            MapWindowPoints(GetParentHandle(), &point, 1);
            ::SendMessageW(GetParentHandle(), WM_LBUTTONDBLCLK, wParam, point.ToLParam());
            return 0;
        }
        break;
    }
    case WM_MBUTTONDOWN: {
        const CPoint point = CPoint::FromLParam(lParam);
        // Only a press on a tab is captured, so its release arrives here even off the strip.
        if (HitTest(point) >= 0) {
            middleDown_ = point;
            middleCaptured_ = true;
            ::SetCapture(m_hWnd);
        }
        return 0;
    }
    case WM_MBUTTONUP: {
        if (!middleCaptured_ || ::GetCapture() != m_hWnd) break;
        middleCaptured_ = false;
        ::ReleaseCapture();
        const CPoint up = CPoint::FromLParam(lParam);
        const POINT down = middleDown_;
        middleDown_ = {-1, -1};
        // A click needs both points within 5 pixels of each other and on the same tab.
        if (std::abs(up.x - down.x) <= kClickSlop && std::abs(up.y - down.y) <= kClickSlop) {
            const int tab = HitTest(down);
            if (tab >= 0 && tab == HitTest(up)) Notify(TABN_MIDDLECLICK, tab);
        }
        return 0;
    }
    // Losing capture to another window cancels the pending middle click.
    case WM_CAPTURECHANGED:
        middleCaptured_ = false;
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(CPoint::FromLParam(lParam));
        break;
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        HideTip();
        break;
    case WM_TIMER:
        if (wParam == kTipTimer) {
            OnTipTimer();
            return 0;
        }
        break;
    case WM_HSCROLL: {
        // Scrolling with the arrows moves every tab, so all buttons follow once the control has
        // moved the tabs.
        const LRESULT result = Default();
        PlaceCloseButtons(true);
        return result;
    }
    case WM_SIZE: {
        // A narrower strip scrolls to keep the selected tab in sight.
        const LRESULT result = Default();
        if (TabsMovedUnderButtons()) PlaceCloseButtons(true);
        return result;
    }
    case WM_PAINT:
        // Whatever moved the tabs (a scroll of the control's own), the
        // buttons are on them before they show.
        if (TabsMovedUnderButtons()) PlaceCloseButtons(true);
        break;
    case WM_SETFONT: {
        const LRESULT result = Default();
        // The tip draws in the strip's font, and tab widths change with the font, so the buttons
        // are placed again.
        tip_.font = reinterpret_cast<HFONT>(wParam);
        PlaceCloseButtons();
        return result;
    }
    case WM_DESTROY: {
        // The drop target is revoked while the window still exists; the per-tab buttons go after
        // default handling.
        dropTarget_.Revoke();
        const LRESULT result = Default();
        tabButtons_.clear();
        HideTip();
        return result;
    }
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
