/*
 * Runs the program's main frame window. LoadFrame creates it, and creation builds the view from
 * the context. RecalcLayout then places the undocked toolbars, the status bar, the dock bars and
 * the view, and it stores the area left over in innerArea_, which DockBarAt later measures
 * against. Bars enter controlBars_ through DockControlBar or FloatControlBar, and only bars listed
 * there are saved by SaveBarState and restored by LoadBarState. Commands and their enabled or
 * checked state go, in order, to the view, to the document (only when there is no view), to the
 * frame and then to the application, both at idle time and when a menu opens.
 */
#include "framework/frame.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "framework/app.h"
#include "framework/bars.h"
#include "framework/cmdids.h"
#include "framework/doc.h"
#include "framework/modal_loop.h"
#include "framework/resource_text.h"
#include "framework/shell_open.h"

namespace {

// LoadFrame registers this class only once per module, so the icon of the first frame to register
// it is the one every frame uses.
const wchar_t kFrameClass[] = L"TORKA_Frame";

// The part of a resource string before its first '\n'.
CString FirstLine(const CString& text) {
    // Example: "Torka\nFile" gives "Torka"; a text with no '\n' is returned whole.
    const std::wstring& s = text.str();
    size_t n = s.find(L'\n');
    return n == std::wstring::npos ? text : CString(s.substr(0, n));
}

// Offers updates to the frame's whole route rather than the frame alone.
class RouteTarget : public CCmdTarget {
public:
    // CCmdUI updates ask their target through OnCmdMsg; this forwarder sends each question through
    // RouteCmdMsg instead. It holds a raw pointer and is only built on the stack for the length of
    // one update pass.
    explicit RouteTarget(CFrameWnd* frame) : frame_(frame) {}
    bool OnCmdMsg(UINT id, CCmdUI* ui) override { return frame_->RouteCmdMsg(id, ui); }

private:
    CFrameWnd* frame_;
};

}  // namespace

// One resource id names the icon, the title string and the menu. The stock application icon is
// used when the program has none.
BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, HWND parent, CCreateContext* context) {
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    HICON icon = ::LoadIconW(inst, MAKEINTRESOURCEW(resourceId));
    if (!icon) icon = ::LoadIconW(nullptr, IDI_APPLICATION);
    // The class carries the program's icon; a second frame finds it there.
    WNDCLASSW existing{};
    if (!::GetClassInfoW(inst, kFrameClass, &existing))
        CWnd::RegisterWindowClass(kFrameClass, CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW),
                                  reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), icon);
    resourceId_ = resourceId;
    // The title is only the first line of the string resource; a document's title is put in front
    // of it later by OnUpdateFrameTitle.
    appTitle_ = FirstLine(LoadResourceString(resourceId));
    HMENU menu = ::LoadMenuW(inst, MAKEINTRESOURCEW(resourceId));
    BOOL ok = CreateEx(0, kFrameClass, appTitle_, style, CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), parent, menu,
                       context);
    // On failure no window owns the loaded menu, so it is freed here. After a successful creation
    // the window holds it.
    if (!ok && menu) ::DestroyMenu(menu);
    return ok;
}

int CFrameWnd::OnCreate(CREATESTRUCTW* cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // The context passed to CreateEx in LoadFrame arrives here as lpCreateParams; when there is no
    // context, no view is built.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context && !OnCreateClient(cs, context)) return -1;
    return 0;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCTW*, CCreateContext* context) {
    // A context without a view factory still counts as success, which gives a frame with no view.
    if (!context->newView) return TRUE;
    CView* view = context->newView();
    if (!view) return FALSE;
    view->SetDocument(context->document);
    CWnd::RegisterWindowClass(L"TORKA_View", CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), nullptr);
    // A failed CreateEx may already have disposed of the view object, so it is deleted only if the
    // watch reports that it is still alive.
    CWndLifeWatch watch(view);
    if (!view->CreateEx(WS_EX_CLIENTEDGE, L"TORKA_View", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                        CRect(0, 0, 0, 0), m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(AFX_IDW_PANE_FIRST)))) {
        if (watch.Alive()) delete view;
        return FALSE;
    }
    SetActiveView(view);
    return TRUE;
}

CDocument* CFrameWnd::GetActiveDocument() const { return activeView_ ? activeView_->GetDocument() : nullptr; }

void CFrameWnd::ShowControlBar(CWnd* bar, bool show) {
    if (!bar || !bar->m_hWnd) return;
    bar->ShowWindow(show ? SW_SHOW : SW_HIDE);
    // A floating bar lives inside its mini frame, so the mini frame is shown or hidden with it.
    // SW_SHOWNA shows it without taking activation from the main frame.
    if (auto* control = dynamic_cast<CControlBar*>(bar))
        if (CMiniDockFrameWnd* mini = control->GetFloatingFrame()) mini->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::EnableDocking(DWORD align) {
    const std::pair<DWORD, UINT> edges[] = {{CBRS_ALIGN_TOP, AFX_IDW_DOCKBAR_TOP},
                                            {CBRS_ALIGN_BOTTOM, AFX_IDW_DOCKBAR_BOTTOM},
                                            {CBRS_ALIGN_LEFT, AFX_IDW_DOCKBAR_LEFT},
                                            {CBRS_ALIGN_RIGHT, AFX_IDW_DOCKBAR_RIGHT}};
    // At most one dock bar is made for each edge, so calling this again only adds the edges that
    // are still missing.
    for (const auto& [flag, id] : edges)
        if ((align & flag) && !GetDockBar(id)) dockBars_.push_back(std::make_unique<CDockBar>(id));
}

CDockBar* CFrameWnd::GetDockBar(UINT id) const {
    for (const auto& dock : dockBars_)
        if (dock->GetId() == id) return dock.get();
    return nullptr;
}

namespace {

// Any other id maps to 0, which no dock style matches.
DWORD AlignOf(UINT dockBarId) {
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT: return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    }
    return 0;
}

// How near the inner area's edge a dropped bar docks.
constexpr int kDockZone = 32;

}  // namespace

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, const POINT* dropAt) {
    if (!bar || !bar->m_hWnd) return;
    // Id 0 takes the first edge, in the order top, bottom, left, right, that both the bar's style
    // allows and the frame has a dock bar for. If there is none, the bar is left alone.
    if (dockBarId == 0)
        for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
            if ((bar->m_dwDockStyle & AlignOf(id)) && GetDockBar(id)) {
                dockBarId = id;
                break;
            }
    CDockBar* dock = GetDockBar(dockBarId);
    if (!dock) return;
    if (std::find(controlBars_.begin(), controlBars_.end(), bar) == controlBars_.end()) controlBars_.push_back(bar);
    bar->m_pDockSite = this;
    // A bar that is already on this dock bar and has no drop point keeps its row and place, and
    // only the layout is redone.
    if (bar->m_pDockBar == dock && !dropAt) {
        RecalcLayout();
        return;
    }
    if (bar->m_pDockBar) bar->m_pDockBar->Remove(bar);
    const bool visible = bar->IsVisible();
    // Both links are cut and the bar is moved back under the frame before the mini frame is
    // destroyed. Otherwise the bar window would be destroyed along with its parent.
    if (CMiniDockFrameWnd* mini = bar->floatFrame_) {
        bar->floatFrame_ = nullptr;
        mini->bar_ = nullptr;
        ::SetParent(bar->m_hWnd, m_hWnd);
        mini->DestroyWindow();
    } else if (::GetParent(bar->m_hWnd) != m_hWnd) {
        ::SetParent(bar->m_hWnd, m_hWnd);
    }
    if (dropAt) {
        // The drop point is given in screen coordinates, and the dock bar picks the row and place
        // in frame client coordinates.
        POINT p = *dropAt;
        ScreenToClient(&p);
        size_t row = 0, place = 0;
        bool newRow = true;
        dock->PlaceForPoint(p, &row, &place, &newRow);
        dock->InsertAt(bar, row, place, newRow);
    } else {
        dock->Insert(bar);
    }
    bar->m_pDockBar = dock;
    // lastDockId_ is where a float that fails comes back to, and SaveBarState writes it out.
    bar->lastDockId_ = dockBarId;
    bar->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    // SWP_FRAMECHANGED makes the bar recompute its non-client area for the docked state.
    bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar* bar, POINT screen) {
    if (!bar || !bar->m_hWnd) return;
    if (std::find(controlBars_.begin(), controlBars_.end(), bar) == controlBars_.end()) controlBars_.push_back(bar);
    bar->m_pDockSite = this;
    const bool visible = bar->IsVisible();
    if (bar->m_pDockBar) {
        bar->m_pDockBar->Remove(bar);
        bar->m_pDockBar = nullptr;
    }
    // A bar that is already floating reuses its mini frame and is only moved. If no mini frame can
    // be created, the bar is docked again at lastDockId_ (or, when that is 0, at the first allowed
    // edge).
    CMiniDockFrameWnd* mini = bar->floatFrame_;
    if (!mini) {
        mini = new CMiniDockFrameWnd;
        if (!mini->Create(this, bar, screen)) {
            delete mini;
            DockControlBar(bar, bar->lastDockId_);
            return;
        }
        bar->floatFrame_ = mini;
        ::SetParent(bar->m_hWnd, mini->m_hWnd);
    }
    bar->floatPos_ = screen;
    // The floating size is the bar's horizontal layout at its most recently used width.
    // FrameSizeFor adds the mini frame's border and caption to it.
    const CSize client = bar->CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH);
    const CSize size = CMiniDockFrameWnd::FrameSizeFor(client, bar);
    mini->SetWindowPos(nullptr, screen.x, screen.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    bar->SetWindowPos(nullptr, 0, 0, client.cx, client.cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    bar->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    mini->ShowWindow(visible ? SW_SHOWNA : SW_HIDE);
    RecalcLayout();
}

UINT CFrameWnd::DockBarAt(POINT screen, const CControlBar* bar) const {
    POINT p = screen;
    ::ScreenToClient(m_hWnd, &p);
    const DWORD allowed = bar ? bar->m_dwDockStyle : CBRS_ALIGN_ANY;
    // First, a dock bar that is allowed, already holds bars and contains the point wins outright.
    for (const auto& dock : dockBars_)
        if ((allowed & AlignOf(dock->GetId())) && !dock->m_arrBars.empty() && dock->m_rect.PtInRect(p))
            return dock->GetId();
    CRect outer = innerArea_;
    outer.InflateRect(kDockZone, kDockZone);
    if (!outer.PtInRect(p)) return 0;
    // Otherwise the nearest allowed edge strictly within kDockZone is chosen. Example: with
    // innerArea_ (0,40)-(800,560) and the point (10,300), the distances are left 10, right 790,
    // top 260 and bottom 260, so the left edge is chosen. A point more than 32 pixels outside the
    // area gives 0.
    const std::pair<int, UINT> distances[] = {{p.x - innerArea_.left, AFX_IDW_DOCKBAR_LEFT},
                                              {innerArea_.right - p.x, AFX_IDW_DOCKBAR_RIGHT},
                                              {p.y - innerArea_.top, AFX_IDW_DOCKBAR_TOP},
                                              {innerArea_.bottom - p.y, AFX_IDW_DOCKBAR_BOTTOM}};
    UINT best = 0;
    int nearest = kDockZone;
    for (const auto& [distance, id] : distances)
        if (distance < nearest && (allowed & AlignOf(id)) && GetDockBar(id)) {
            nearest = distance;
            best = id;
        }
    return best;
}

// Only forgets the bar; its window and any floating frame are left as they are.
void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    if (bar->m_pDockBar) bar->m_pDockBar->Remove(bar);
    bar->m_pDockBar = nullptr;
    controlBars_.erase(std::remove(controlBars_.begin(), controlBars_.end(), bar), controlBars_.end());
}

namespace {

// Example: profile "Main" and control id 5 give the section "Main-Bar5". Bars with the same
// control id share a section.
std::wstring BarSection(const wchar_t* profileName, int id) {
    return std::wstring(profileName) + L"-Bar" + std::to_wstring(id);
}

}  // namespace

void CFrameWnd::LoadBarState(const wchar_t* profileName) {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    auto read = [app](const std::wstring& section, const wchar_t* key, int fallback) {
        return static_cast<int>(app->CWinApp::GetProfileInt(section.c_str(), key, fallback));
    };
    // Docked bars go back row by row, each dock bar's rows in order: the
    // bars with a saved row leave their dock bars first and come back
    // sorted by row and place.
    struct Docked {
        CControlBar* bar;
        UINT dockId;
        int row, place;
    };
    std::vector<Docked> docked;
    // Works on a copy, because docking and floating can add to controlBars_ while the loop runs.
    const std::vector<CControlBar*> bars = controlBars_;
    for (CControlBar* bar : bars) {
        const std::wstring section = BarSection(profileName, bar->GetDlgCtrlID());
        const UINT dockId = static_cast<UINT>(read(section, L"DockBarID", 0));
        if (dockId == 0) continue;  // never saved: as created
        const bool visible = read(section, L"Visible", 1) != 0;
        if (dockId == AFX_IDW_DOCKBAR_FLOAT) {
            const UINT last = static_cast<UINT>(read(section, L"LastDockBarID", static_cast<int>(bar->lastDockId_)));
            // A saved LastDockBarID is taken only if it names a real dock bar.
            if (IsDockBarId(last)) bar->lastDockId_ = last;
            FloatControlBar(bar, CPoint(read(section, L"FloatX", 100), read(section, L"FloatY", 100)));
        } else if (IsDockBarId(dockId) && GetDockBar(dockId)) {
            const int row = read(section, L"DockRow", -1);
            // SaveBarState writes -1 when the bar was not in a dock bar, so such a bar is simply
            // added to the end of its dock bar.
            if (row < 0) {
                DockControlBar(bar, dockId);
            } else {
                bar->floatPos_ = CPoint(read(section, L"FloatX", 100), read(section, L"FloatY", 100));
                docked.push_back({bar, dockId, row, std::max(0, read(section, L"DockPlace", 0))});
                // Docking first does the reparenting, unfloating and m_pDockBar bookkeeping. The
                // bar is then taken out of the dock bar's rows so that the loop below can insert
                // it in its saved order.
                DockControlBar(bar, dockId);
                GetDockBar(dockId)->Remove(bar);
            }
        }
        ShowControlBar(bar, visible);
    }
    // The stable sort keeps the controlBars_ order when two bars have the same dock bar, row and
    // place.
    std::stable_sort(docked.begin(), docked.end(), [](const Docked& a, const Docked& b) {
        return a.dockId != b.dockId ? a.dockId < b.dockId : a.row != b.row ? a.row < b.row : a.place < b.place;
    });
    // Saved rows come back in their order after the rows of the bars that
    // kept their places; a row past the last is made at the end.
    UINT dockId = 0;
    int savedRow = -1;
    size_t row = 0;
    // Row numbers are renumbered, not copied. Example: the top dock bar keeps 1 row of unsaved
    // bars, and saved bars have rows 0, 0 and 2. They go into rows 1, 1 and 2, each added after
    // the bars already in its row (SIZE_MAX).
    for (const Docked& d : docked) {
        CDockBar* dock = GetDockBar(d.dockId);
        if (d.dockId != dockId)
            row = dock->RowCount();
        else if (d.row != savedRow)
            ++row;
        dockId = d.dockId;
        savedRow = d.row;
        dock->InsertAt(d.bar, row, SIZE_MAX, false);
    }
    RecalcLayout();
}

void CFrameWnd::SaveBarState(const wchar_t* profileName) const {
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (CControlBar* bar : controlBars_) {
        const std::wstring section = BarSection(profileName, bar->GetDlgCtrlID());
        app->CWinApp::WriteProfileInt(section.c_str(), L"Visible", bar->IsVisible() ? 1 : 0);
        app->CWinApp::WriteProfileInt(section.c_str(), L"DockBarID", static_cast<int>(bar->GetDockBarId()));
        app->CWinApp::WriteProfileInt(section.c_str(), L"LastDockBarID", static_cast<int>(bar->lastDockId_));
        app->CWinApp::WriteProfileInt(section.c_str(), L"FloatX", bar->floatPos_.x);
        app->CWinApp::WriteProfileInt(section.c_str(), L"FloatY", bar->floatPos_.y);
        size_t row = 0, place = 0;
        // DockRow and DockPlace are -1 for a floating or undocked bar, which LoadBarState reads as
        // "no saved place".
        const bool docked = bar->m_pDockBar && bar->m_pDockBar->PlaceOf(bar, &row, &place);
        app->CWinApp::WriteProfileInt(section.c_str(), L"DockRow", docked ? static_cast<int>(row) : -1);
        app->CWinApp::WriteProfileInt(section.c_str(), L"DockPlace", docked ? static_cast<int>(place) : -1);
    }
}

// Space is taken in this order: undocked toolbars from the top, the status bar from the bottom,
// each dock bar from what remains, and the view gets the rest.
void CFrameWnd::RecalcLayout() {
    if (!m_hWnd) return;
    CRect client = GetClientRect();
    int top = 0, bottom = client.bottom;
    // Toolbars that never docked keep fixed rows at the top.
    for (CToolBar* bar : toolBars_) {
        // A toolbar with a docking frame is placed by its dock bar or its mini frame, not here.
        if (!bar->IsVisible() || bar->GetDockingFrame()) continue;
        const int h = bar->CalcFixedLayout(TRUE, TRUE).cy;
        bar->MoveWindow(0, top, client.Width(), h);
        top += h;
    }
    if (statusBar_ && statusBar_->m_hWnd && (statusBar_->GetStyle() & WS_VISIBLE)) {
        // The status bar is sized first so that its own height is settled before it is measured.
        statusBar_->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
        int h = statusBar_->GetWindowRect().Height();
        bottom -= h;
        statusBar_->MoveWindow(0, bottom, client.Width(), h);
        statusBar_->RecalcParts();
    }
    // The clamp keeps the free area from having a negative height when the window is very short.
    CRect free(0, top, client.Width(), bottom > top ? bottom : top);
    if (!dockBars_.empty()) {
        HDWP batch = ::BeginDeferWindowPos(4);
        for (UINT id : {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT})
            if (CDockBar* dock = GetDockBar(id)) dock->Layout(free, batch);
        // The dock bars' moves are applied together when the batch ends.
        if (batch) ::EndDeferWindowPos(batch);
    }
    // DockBarAt measures its docking zones from this area.
    innerArea_ = free;
    if (activeView_ && activeView_->m_hWnd) activeView_->MoveWindow(free.left, free.top, free.Width(), free.Height());
}

// A menu item's status text is the first line of the string that has the command's id.
CString CFrameWnd::GetMessageString(UINT id) { return FirstLine(LoadResourceString(id)); }

CString CFrameWnd::GetIdleMessage() const {
    CString text = LoadResourceString(AFX_IDS_IDLEMESSAGE);
    // When the resource is missing, a built-in text is used.
    return text.IsEmpty() ? CString(L"レディ") : text;
}

void CFrameWnd::SetMessageText(const wchar_t* text) {
    if (statusBar_ && statusBar_->m_hWnd) statusBar_->SetMessageText(text);
}

void CFrameWnd::ActivateFrame(int cmdShow) {
    // -1 uses the show command the application was started with.
    if (cmdShow == -1) {
        CWinApp* app = AfxGetApp();
        cmdShow = app ? app->m_nCmdShow : SW_SHOWNORMAL;
    }
    ShowWindow(cmdShow);
    ::SetForegroundWindow(m_hWnd);
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, BOOL makeVisible) {
    // The view fills itself before the title is set and the frame is shown.
    if (activeView_) activeView_->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (makeVisible) {
        ActivateFrame();
        if (activeView_) activeView_->SetFocus();
    }
}

void CFrameWnd::OnUpdateFrameTitle() {
    CDocument* document = GetActiveDocument();
    if (!document || document->GetTitle().IsEmpty()) {
        SetWindowText(appTitle_);
        return;
    }
    CString title = document->GetTitle();
    // Example: document "Report.txt" and application "Torka" give "Report.txt - Torka". The text
    // is set only when it changed.
    if (!appTitle_.IsEmpty()) title += CString(L" - ") + appTitle_;
    if (GetWindowText() != title) SetWindowText(title);
}

// The first handler that returns true ends the route. A null ui means "run the command"; a
// non-null ui means "update its state".
bool CFrameWnd::RouteCmdMsg(UINT id, CCmdUI* ui) {
    if (activeView_ && activeView_->OnCmdMsg(id, ui)) return true;
    if (!activeView_)
        if (CDocument* document = GetActiveDocument(); document && document->OnCmdMsg(id, ui)) return true;
    if (OnCmdMsg(id, ui)) return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, ui);
}

bool CFrameWnd::OnCmdMsg(UINT id, CCmdUI* ui) {
    switch (id) {
    case ID_INDICATOR_CAPS:
    case ID_INDICATOR_NUM:
        // An indicator is enabled while its key's toggle bit (the low bit of GetKeyState) is set.
        if (ui) ui->Enable((::GetKeyState(id == ID_INDICATOR_CAPS ? VK_CAPITAL : VK_NUMLOCK) & 1) != 0);
        return true;
    case ID_VIEW_STATUS_BAR:
        // Without a status bar window the command is not claimed, so it goes on to the
        // application.
        if (!statusBar_ || !statusBar_->m_hWnd) return false;
        if (ui)
            ui->SetCheck((statusBar_->GetStyle() & WS_VISIBLE) ? 1 : 0);
        else
            ShowControlBar(statusBar_, !(statusBar_->GetStyle() & WS_VISIBLE));
        return true;
    case ID_VIEW_TOOLBAR: {
        if (toolBars_.empty() || !toolBars_.front()->m_hWnd) return false;
        CToolBar* bar = toolBars_.front();
        if (ui)
            ui->SetCheck((bar->GetStyle() & WS_VISIBLE) ? 1 : 0);
        else
            ShowControlBar(bar, !(bar->GetStyle() & WS_VISIBLE));
        return true;
    }
    }
    return false;
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    RouteTarget route(this);
    for (CToolBar* bar : toolBars_)
        if (bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE)) bar->UpdateButtons(&route);
    if (statusBar_ && statusBar_->m_hWnd) statusBar_->UpdatePanes(&route);
    // Works on a copy, because a bar's update may change controlBars_.
    for (CControlBar* bar : std::vector<CControlBar*>(controlBars_))
        if (bar->IsVisible()) bar->OnUpdateCmdUI(this);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages are checked against the accelerator table.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable)
        return ::TranslateAcceleratorW(m_hWnd, m_hAccelTable, msg);
    return FALSE;
}

void CFrameWnd::OnInitMenuPopup(HMENU popup, UINT, BOOL sysMenu) {
    if (sysMenu) return;
    // The recent-file items are rebuilt before the loop, so the new items get their state set as
    // well.
    if (CWinApp* app = AfxGetApp()) app->UpdateRecentFileMenu(popup);
    RouteTarget route(this);
    const int n = ::GetMenuItemCount(popup);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_FTYPE;
        if (!::GetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info)) continue;
        // Submenus, separators and items with id 0 have no command to update.
        if (info.hSubMenu || (info.fType & MFT_SEPARATOR) || info.wID == 0) continue;
        CCmdUI ui = CCmdUI::ForMenuItem(popup, static_cast<UINT>(i), info.wID);
        ui.DoUpdate(&route);
    }
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    CDocument* document = GetActiveDocument();
    // The frame's own document first, then, for the main window, every
    // other one the program holds.
    if (document && !document->CanCloseFrame(this)) return;
    // Only the main frame asks the application to save every modified document.
    if (app && app->m_pMainWnd == this && !app->SaveAllModified()) return;
    if (document)
        document->OnCloseDocument();  // destroys this frame
    else
        DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    CWnd::OnDestroy();
    CWinApp* app = AfxGetApp();
    // Destroying the main frame clears the application's pointer to it and ends the message loop.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
}

LRESULT CFrameWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // Outside requests are refused while a menu of the frame is open and
    // until the command chosen from it has run.
    return RunMenuOwnerMessage(m_hWnd, msg, [&] { return FrameMessage(msg, wParam, lParam); });
}

LRESULT CFrameWnd::FrameMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT answered = 0;
    // The shell-open protocol is handled first and answered with the value it sets.
    if (HandleShellOpenMessage(m_hWnd, msg, wParam, lParam, answered)) return answered;
    switch (msg) {
    case WM_SIZE:
        // Default processing runs first, and the layout is then redone for the new client size.
        CWnd::WindowProc(msg, wParam, lParam);
        RecalcLayout();
        return 0;
    case WM_SETFOCUS:
        // Focus given to the frame passes on to its view.
        if (activeView_ && activeView_->m_hWnd) {
            activeView_->SetFocus();
            return 0;
        }
        break;
    case WM_COMMAND:
        // Menus, accelerators and toolbar buttons; notifications of other
        // child controls stay with their owner.
        if (lParam == 0 || WndCast<CToolBar>(reinterpret_cast<HWND>(lParam))) {
            // Runs the command (ui is null) through the whole route.
            RouteCmdMsg(LOWORD(wParam), nullptr);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr->code == TTN_GETDISPINFOW) {
            // Toolbar tips: the command's short name after '\n'.
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
            // The text must still exist after this handler returns, so it is kept in a static. All
            // frames share it, and the next tip replaces it.
            static CString tip;
            CString text = LoadResourceString(static_cast<UINT>(hdr->idFrom));
            size_t n = text.str().find(L'\n');
            tip = n == std::wstring::npos ? text : CString(text.str().substr(n + 1));
            info->lpszText = const_cast<wchar_t*>(tip.GetString());
            return 0;
        }
        break;
    }
    case WM_INITMENUPOPUP:
        OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_MENUSELECT: {
        UINT flags = HIWORD(wParam);
        // A flags value of 0xFFFF with no menu handle means the menu closed. Popups and separators
        // clear the status text.
        if (flags == 0xFFFF && lParam == 0)
            SetMessageText(GetIdleMessage());
        else if (!(flags & (MF_POPUP | MF_SEPARATOR)))
            SetMessageText(GetMessageString(LOWORD(wParam)));
        else
            SetMessageText(L"");
        return 0;
    }
    case WM_EXITMENULOOP:
        SetMessageText(GetIdleMessage());
        // Falls through to default processing after the idle text is restored.
        break;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DROPFILES:
        OnDropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
