/*
 * Wraps the common toolbar control for a frame that places and sizes it. Create makes the child
 * control, LoadToolBar or SetStandardButtons fill it, and UpdateButtons refreshes each button's
 * state through a command target. While docked, the bar keeps a non-client margin from MarginsAt:
 * a gripper strip plus a border. WM_NCCALCSIZE, NcPaint and the layout methods all use that same
 * margin. SetVertical switches between a line and a stacked column before CalcFixedLayout or
 * DragSizeAt measure, and mouse moves over buttons drive fly-by prompts in the owner frame's
 * status text.
 */
#include "framework/toolbar.h"

#include <algorithm>
#include <vector>

#include "framework/cmdtarget.h"
#include "framework/frame.h"

namespace {

// The strip a docked toolbar is grabbed by, and the border on its other sides.
constexpr int kGripper = 10;
// A docked bar's leading margin is kGripper + kBorder, 12 units; the other three sides get kBorder
// each.
constexpr int kBorder = 2;

}  // namespace

BOOL CToolBar::Create(HWND parent, UINT id, DWORD extraStyle) {
    // The frame places and sizes the bar; the control never moves itself.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER |
                        extraStyle;
    if (!CreateEx(0, TOOLBARCLASSNAMEW, L"", style, CRect(0, 0, 0, 0), parent,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    // The control needs the TBBUTTON size before any TB_ADDBUTTONSW, so the loaders below depend
    // on Create having run first.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT resourceId) {
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    HRSRC res = ::FindResourceW(inst, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(241));
    if (!res) return FALSE;
    const auto* words = static_cast<const WORD*>(::LockResource(::LoadResource(inst, res)));
    // The resource header is four WORDs, 8 bytes; command ids start at words[4].
    if (!words || ::SizeofResource(inst, res) < 8) return FALSE;
    const int width = words[1], height = words[2], count = words[3];
    // Every id must fit: for example, count 5 needs 8 + 2*5 = 18 bytes.
    if (::SizeofResource(inst, res) < static_cast<DWORD>(8 + 2 * count)) return FALSE;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(width, height));
    // Only non-zero ids take an image, because separators draw none; this is the image count the
    // bitmap is split into.
    int images = 0;
    for (int i = 0; i < count; ++i)
        if (words[4 + i]) ++images;
    // The bitmap is loaded from the module by the same resource id as the toolbar data.
    TBADDBITMAP bitmap{inst, resourceId};
    if (SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&bitmap)) == -1)
        return FALSE;
    std::vector<TBBUTTON> buttons;
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        b.idCommand = words[4 + i];
        if (b.idCommand) {
            // Images go to non-separators in order, so ids {100, 0, 101} give images 0, –, 1.
            b.iBitmap = image++;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
        } else {
            b.fsStyle = BTNS_SEP;
        }
        buttons.push_back(b);
    }
    return SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())) != 0;
}

BOOL CToolBar::SetStandardButtons(const UINT* ids, const int* images, int count) {
    // Puts the system's small standard images in the image list, so images[i] indexes them. ids
    // and images must both hold count entries, and a separator's id is ignored.
    SendMessage(TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    std::vector<TBBUTTON> buttons;
    for (int i = 0; i < count; ++i) {
        TBBUTTON b{};
        if (images[i] < 0) {
            b.fsStyle = BTNS_SEP;
        } else {
            b.iBitmap = images[i];
            b.idCommand = static_cast<int>(ids[i]);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = BTNS_BUTTON;
        }
        buttons.push_back(b);
    }
    return static_cast<BOOL>(SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data())));
}

int CToolBar::GetButtonCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }

void CToolBar::UpdateButtons(CCmdTarget* target) {
    const int n = GetButtonCount();
    for (int i = 0; i < n; ++i) {
        TBBUTTON b{};
        if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
        // Separators have no command, so they get no CCmdUI update.
        if (b.fsStyle & BTNS_SEP) continue;
        CCmdUI ui = CCmdUI::ForToolBarButton(m_hWnd, static_cast<UINT>(b.idCommand));
        ui.DoUpdate(target);
    }
}

// --- layout -------------------------------------------------------------

void CToolBar::SetVertical(bool vertical) {
    // Returns early when nothing changes, which keeps the per-layout calls from CalcFixedLayout
    // cheap.
    if (!m_hWnd || vertical == vertical_) return;
    vertical_ = vertical;
    // Stacked, every button ends a line; separators would be lines of
    // their own and go while the buttons stand in a column.
    const int n = GetButtonCount();
    for (int i = 0; i < n; ++i) {
        TBBUTTON b{};
        if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
        // Clears WRAP on every button but HIDDEN only on separators, so a button hidden for
        // another reason stays hidden.
        BYTE state = b.fsState & ~(TBSTATE_WRAP | ((b.fsStyle & BTNS_SEP) ? TBSTATE_HIDDEN : 0));
        // Stacked, a separator becomes hidden and a button wraps; in a line, both keep the cleared
        // state.
        if (vertical) state |= (b.fsStyle & BTNS_SEP) ? TBSTATE_HIDDEN : TBSTATE_WRAP;
        TBBUTTONINFOW info{};
        info.cbSize = sizeof(info);
        info.dwMask = TBIF_BYINDEX | TBIF_STATE;
        info.fsState = state;
        SendMessage(TB_SETBUTTONINFOW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info));
    }
    // Removes CCS_VERT when going to a line and adds it when stacking.
    ModifyStyle(vertical ? 0 : CCS_VERT, vertical ? CCS_VERT : 0);
    Invalidate();
}

CSize CToolBar::ButtonsExtent() const {
    CRect all;
    const int n = GetButtonCount();
    for (int i = 0; i < n; ++i) {
        TBBUTTON b{};
        if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&b))) continue;
        // Hidden buttons, including separators while stacked, are left out so the extent matches
        // what is shown.
        if (b.fsState & TBSTATE_HIDDEN) continue;
        RECT r{};
        if (!SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r))) continue;
        // Only the right and bottom are grown, so the extent is measured from the client origin.
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    if (all.bottom == 0) {
        // No buttons yet: one button's height, so the bar can still be grabbed.
        const DWORD size = static_cast<DWORD>(SendMessage(TB_GETBUTTONSIZE));
        // The HIWORD of TB_GETBUTTONSIZE is the button height; the width is left as it was.
        all.bottom = HIWORD(size);
    }
    return CSize(all.right, all.bottom);
}

CRect CToolBar::MarginsAt(UINT edge) {
    // An edge that is not a dock bar id, as when floating, gets no margin.
    if (!IsDockBarId(edge)) return CRect(0, 0, 0, 0);
    const int lead = kGripper + kBorder;
    // The gripper leads along the dock direction: a top dock gives (12, 2, 2, 2), and a left dock
    // gives (2, 12, 2, 2).
    return IsHorizontalDock(edge) ? CRect(lead, kBorder, kBorder, kBorder) : CRect(kBorder, lead, kBorder, kBorder);
}

CRect CToolBar::Margins() const { return MarginsAt(GetDockBarId()); }

CSize CToolBar::SizeWithMargins() const {
    const CSize buttons = ButtonsExtent();
    const CRect m = Margins();
    return CSize(buttons.cx + m.left + m.right, buttons.cy + m.top + m.bottom);
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horizontal) {
    SetVertical(!horizontal);
    CSize size = SizeWithMargins();
    // Stretching fills the dock's length with 0x7FFF, the largest 16-bit signed value.
    if (stretch) (horizontal ? size.cx : size.cy) = 0x7FFF;
    return size;
}

CSize CToolBar::CalcDynamicLayout(int, DWORD mode) {
    // Floating, the buttons stand in one line.
    const bool horizontal = (mode & LM_VERTDOCK) == 0;
    return CalcFixedLayout((mode & LM_STRETCH) != 0, horizontal);
}

CSize CToolBar::DragSizeAt(UINT edge) {
    // Both extents are measured once per drag; WM_NCLBUTTONDOWN clears dragExtentKnown_ so they
    // are measured again.
    if (!dragExtentKnown_) {
        // Laid out the other way and back before anything is painted.
        const bool was = vertical_;
        for (bool vertical : {false, true}) {
            SetVertical(vertical);
            dragExtent_[vertical] = ButtonsExtent();
        }
        SetVertical(was);
        dragExtentKnown_ = true;
    }
    // Floating, the buttons stand in one line, as at the top or bottom.
    const CSize buttons = dragExtent_[IsDockBarId(edge) && !IsHorizontalDock(edge)];
    const CRect m = MarginsAt(edge);
    return CSize(buttons.cx + m.left + m.right, buttons.cy + m.top + m.bottom);
}

CRect CToolBar::GetGripperRect() const {
    if (!m_pDockBar) return CRect();
    const CRect w = GetWindowRect();
    // The strip lies along the leading edge the margin reserved, in window coordinates.
    return m_pDockBar->IsHorizontal() ? CRect(0, 0, kGripper + kBorder, w.Height())
                                      : CRect(0, 0, w.Width(), kGripper + kBorder);
}

void CToolBar::NcPaint() {
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc) return;
    const CRect w = GetWindowRect();
    const CRect whole(0, 0, w.Width(), w.Height());
    const CRect m = Margins();
    ::ExcludeClipRect(dc, m.left, m.top, whole.right - m.right, whole.bottom - m.bottom);
    ::FillRect(dc, &whole, ::GetSysColorBrush(COLOR_BTNFACE));
    if (m_pDockBar) {
        const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
        Draw3dRect(dc, whole, light, shadow);
        // Two raised lines along the gripper strip.
        for (int i = 0; i < 2; ++i) {
            // The two lines start at 3 and 6 and are each 3 wide, so both fit inside the 12-unit
            // gripper.
            const int at = kBorder + 1 + i * 3;
            const CRect line = m_pDockBar->IsHorizontal() ? CRect(at, 3, at + 3, whole.bottom - 3)
                                                          : CRect(3, at, whole.right - 3, at + 3);
            Draw3dRect(dc, line, light, shadow);
        }
    }
    ::ReleaseDC(m_hWnd, dc);
}

// --- fly-by help ----------------------------------------------------------

CFrameWnd* CToolBar::OwnerFrame() const {
    // A docked bar reports to its dock site; otherwise it uses the frame that is its parent.
    if (m_pDockSite) return m_pDockSite;
    return WndCast<CFrameWnd>(GetParentOfChild(m_hWnd));
}

void CToolBar::ShowFlyBy(int index) {
    // An unchanged index returns here, so the status text is set only when the hovered button
    // changes.
    if (index == flyByIndex_) return;
    flyByIndex_ = index;
    CFrameWnd* frame = OwnerFrame();
    if (!frame) return;
    TBBUTTON b{};
    if (index >= 0 && SendMessage(TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&b)) &&
        !(b.fsStyle & BTNS_SEP))
        frame->SetMessageText(frame->GetMessageString(static_cast<UINT>(b.idCommand)));
    else
        frame->SetMessageText(frame->GetIdleMessage());
}

LRESULT CToolBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCALCSIZE: {
        // The first RECT is adjusted in place, whichever form lParam has.
        auto* r = reinterpret_cast<RECT*>(lParam);  // rgrc[0] leads NCCALCSIZE_PARAMS too
        const CRect m = Margins();
        r->left += m.left;
        r->top += m.top;
        // Clamping keeps the client rect from inverting when the window is smaller than its
        // margins.
        r->right = std::max(r->left, r->right - m.right);
        r->bottom = std::max(r->top, r->bottom - m.bottom);
        return 0;
    }
    case WM_NCPAINT:
        NcPaint();
        return 0;
    case WM_NCHITTEST:
        if (m_pDockBar) {
            POINT p = CPoint::FromLParam(lParam);
            ScreenToClient(&p);
            // Margin hits report HTCAPTION, so the non-client button messages below start drags
            // and toggles.
            if (!GetClientRect().PtInRect(p)) return HTCAPTION;
        }
        break;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION && m_pDockBar) {
            // Forces DragSizeAt to measure again for this drag.
            dragExtentKnown_ = false;
            StartDrag(CPoint::FromLParam(lParam));
            return 0;
        }
        break;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && m_pDockBar) {
            ToggleDocking();
            return 0;
        }
        break;
    case WM_MOUSEMOVE:
        if (flyBy_ && !IsDragging()) {
            POINT at = CPoint::FromLParam(lParam);
            const LRESULT hit = SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&at));
            // A negative hit means no button; leave tracking is requested on entering a new one,
            // so WM_MOUSELEAVE restores the idle prompt.
            if (hit >= 0 && hit != flyByIndex_) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, m_hWnd, 0};
                ::TrackMouseEvent(&track);
            }
            ShowFlyBy(hit >= 0 ? static_cast<int>(hit) : -1);
        }
        break;
    case WM_MOUSELEAVE:
        if (flyBy_) ShowFlyBy(-1);
        break;
    }
    return CControlBar::WindowProc(msg, wParam, lParam);
}
