/*
 * Shows the document's open files as a tab strip across the top of the view, with a separate close
 * button at its right. Each tab item stores a file id, and titles, paths and activation are looked
 * up in the document by that id. The document reports changes through OnUpdate hints, and the
 * strip is edited to match. The view passes window messages to HandleMessage, which sends them to
 * the notify, draw, command, context-menu and paint handlers. RunCommand both enables and runs the
 * tab commands. Create must run first: most methods return early while the strip has no window.
 */
#include "view/view_tabs.h"

#include "app/doccore/doc_text.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "app/editor_fonts_win.h"
#include "app/resource.h"
#include "framework/cmdtarget.h"
#include "framework/frame.h"
#include "framework/gdi.h"
#include "framework/modal_loop.h"
#include "framework/wide.h"
#include "view/pavin_view.h"
#include "view/query_close_dlg.h"

namespace {

// Height used only when the strip is created; Layout later sets the real height from the row
// count.
constexpr int kDefaultStripHeight = 20;
// At most this many characters are copied into a tooltip request, and a terminator follows them,
// so the request buffer must hold kMaxTipChars + 1 characters.
constexpr size_t kMaxTipChars = 1023;

// Builds the strip's behaviour flags from three settings; ApplySettings compares the result with
// the strip's current flags to skip needless work.
int FlagsFromSettings(const CAppSettings& s) {
    int flags = 0;
    if (s.tabDragMove) flags |= TABF_DRAG_MOVE;
    if (s.closeBtnOnTab) flags |= TABF_CLOSE_BUTTON_ON_TABS;
    if (s.showTabTooltip) flags |= TABF_TOOLTIP;
    return flags;
}

bool IsUtf16HighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

// Scans for the last and second-last backslash, stepping over the unit after a high surrogate so
// it is never tested. For "C:\dir\a.txt" last is 6 and secondLast is 2, so the title is
// "dir\a.txt" with withParent and "a.txt" without it.
std::wstring TabTitleOf(const std::wstring& path, bool withParent) {
    size_t last = std::wstring::npos, secondLast = std::wstring::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == L'\\') {
            secondLast = last;
            last = i;
        } else if (IsUtf16HighSurrogate(path[i]) && i + 1 < path.size()) {
            ++i;
        }
    }
    // With no backslash, or only a leading one as in "\a.txt", the whole path is the title.
    if (last == std::wstring::npos || last == 0) return path;
    // With a single backslash, as in "C:\a.txt", withParent still gives just "a.txt"; a trailing
    // backslash gives an empty title.
    if (withParent && secondLast != std::wstring::npos) return path.substr(secondLast + 1);
    return path.substr(last + 1);
}

CPavinDoc* CViewTabs::Doc() const { return view_.GetDocument(); }

// Creates an owner-drawn strip that never takes focus, with several rows when the setting asks for
// them, and puts the close button at the right edge. It returns false only when the strip fails;
// the button's result is not checked.
bool CViewTabs::Create() {
    DWORD style = WS_CHILD | WS_VISIBLE | TCS_FOCUSNEVER | TCS_OWNERDRAWFIXED;
    if (view_.Context().settings.tabMultiRow) style |= TCS_MULTILINE;
    const CRect client = view_.GetClientRect();
    if (!strip_.CreateStrip(style, CRect(0, 0, client.Width(), kDefaultStripHeight), view_.m_hWnd, IDC_FILE_TAB))
        return false;
    closeButton_.CreateButton(view_.m_hWnd, ID_FILE_CLOSE, client.Width() - CCloseBtn::kSize, 1);
    // Closing several files asks with answers for all of them.
    view_.Context().closeQuestion = &CQueryCloseDlg::Ask;
    return true;
}

// Returns the height the view must reserve above its editors: zero with no tabs, or with a single
// tab when the bar is set to hide. Otherwise it is row height times row count plus 4, e.g.
// 18-pixel items in 2 rows give 40. When tabs carry no close buttons, the width leaves room for
// the separate button.
int CViewTabs::Layout(const CRect& client) {
    if (!strip_.IsWindow()) return 0;
    const bool buttonsOnTabs = view_.Context().settings.closeBtnOnTab != 0;
    const int width = client.Width() - (buttonsOnTabs ? 0 : kCloseButtonWidth);
    const int count = strip_.GetItemCount();
    int height = 0;
    if (count > 0 && !(view_.Context().settings.hideTabBarAtOne && count == 1))
        height = strip_.GetItemRect(0).Height() * strip_.GetRowCount() + 4;
    height_ = height;
    strip_.MoveWindow(0, 0, width, height);
    if (closeButton_.IsWindow()) {
        const CRect own = closeButton_.GetWindowRect();
        closeButton_.SetWindowPos(nullptr, client.right - own.Width(), 1, 0, 0,
                                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The separate button shows only while the strip is visible and tabs have no buttons of
        // their own; SW_SHOWNA shows it without activating it.
        closeButton_.ShowWindow(height != 0 && !buttonsOnTabs ? SW_SHOWNA : SW_HIDE);
    }
    return height;
}

// Works in two independent stages. Colours are copied and the strip repainted only when one of
// them changed. Padding, remeasuring and reselection are redone only when the behaviour flags
// changed.
void CViewTabs::ApplySettings() {
    if (!strip_.IsWindow()) return;
    const CAppSettings& s = view_.Context().settings;
    if (strip_.textColor != s.fileTabTextColor || strip_.activeColor != s.fileTabActiveBkColor ||
        strip_.inactiveColor != s.fileTabNoActiveBkColor || strip_.buttonColor != s.fileTabBtnColor) {
        strip_.textColor = s.fileTabTextColor;
        strip_.activeColor = s.fileTabActiveBkColor;
        strip_.inactiveColor = s.fileTabNoActiveBkColor;
        strip_.buttonColor = s.fileTabBtnColor;
        // Pending painting is flushed, then the whole strip is marked for a redraw in the new
        // colours, and the per-tab buttons are placed again.
        strip_.UpdateWindow();
        strip_.Invalidate(TRUE);
        strip_.PlaceCloseButtons(true);
    }
    const int flags = FlagsFromSettings(s);
    if (flags == strip_.flags) return;
    strip_.flags = flags;
    const bool buttonsOnTabs = (flags & TABF_CLOSE_BUTTON_ON_TABS) != 0;
    strip_.buttonOffsetY = buttonsOnTabs ? 1 : 0;
    // Wide horizontal padding leaves room for a close button inside each tab.
    strip_.SendMessage(TCM_SETPADDING, 0, MAKELPARAM(buttonsOnTabs ? 16 : 3, 3));
    // An item added and taken away makes the strip measure its items again.
    strip_.InsertItem(0, L"", 0);
    strip_.DeleteItem(0);
    strip_.PlaceCloseButtons();
    // The dummy insert and delete at index 0 can shift the selection, so the current file's tab is
    // selected again.
    const int selected = Doc() ? IndexOf(Doc()->Current().id) : -1;
    if (selected >= 0 && strip_.GetCurSel() != selected) strip_.SetCurSel(selected);
}

void CViewTabs::ApplyFont() {
    if (!strip_.IsWindow()) return;
    if (view_.Context().tabFont.GetSafeHandle())
        strip_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(view_.Context().tabFont.GetSafeHandle()), TRUE);
    strip_.PlaceCloseButtons();
}

// Empty when there is no document or no file has the id.
std::wstring CViewTabs::PathOf(int fileId) const {
    CPavinDoc* doc = Doc();
    if (!doc) return L"";
    const CDocFileRecord* file = doc->Files().FindById(fileId);
    return file ? ToWide(file->path) : L"";
}

std::wstring CViewTabs::TitleOfTab(int index) const {
    return TabTitleOf(PathOf(strip_.GetItemFileId(index)), view_.Context().settings.tabTitleIsPathName != 0);
}

// Linear search returning the first tab with the id, or -1.
int CViewTabs::IndexOf(int fileId) const {
    const int count = strip_.GetItemCount();
    for (int i = 0; i < count; ++i)
        if (strip_.GetItemFileId(i) == fileId) return i;
    return -1;
}

// Tab order of file ids; empty before the strip exists.
std::vector<int> CViewTabs::FileIds() const {
    std::vector<int> ids;
    const int count = strip_.IsWindow() ? strip_.GetItemCount() : 0;
    for (int i = 0; i < count; ++i) ids.push_back(strip_.GetItemFileId(i));
    return ids;
}

// Closing from the button is allowed only while the document holds more than one file.
void CViewTabs::UpdateCloseButtonState() {
    CPavinDoc* doc = Doc();
    if (closeButton_.IsWindow()) ::EnableWindow(closeButton_.m_hWnd, doc && doc->Files().Count() > 1);
}

void CViewTabs::SelectTabOf(int fileId) {
    const int index = IndexOf(fileId);
    if (index >= 0) strip_.SetCurSel(index);
    view_.Invalidate(TRUE);
}

// Ids below 1 are treated as no file, and nothing is activated.
void CViewTabs::ActivateTab(int index) {
    const int id = strip_.GetItemFileId(index);
    if (id >= 1 && Doc()) Doc()->ActivateFileById(id, true, true);
}

// Does nothing without a document or strip. Each hint edits only the tabs it concerns, except
// HINT_TAB_TITLES, which rebuilds every title.
void CViewTabs::OnUpdate(LPARAM hint, CCmdTarget* hintObject) {
    CPavinDoc* doc = Doc();
    if (!doc || !strip_.IsWindow()) return;
    switch (hint) {
    case HINT_FILE_ADDED: {
        const int id = IdOfHintObject(hintObject);
        // The new tab is selected only when the insert succeeded.
        const int at = strip_.InsertItem(id, TabTitleOf(PathOf(id), view_.Context().settings.tabTitleIsPathName != 0), id);
        if (at >= 0) strip_.SetCurSel(at);
        UpdateCloseButtonState();
        break;
    }
    case HINT_FILE_CLOSED: {
        // Relies on the closed file's tab being the selected one, since that is the tab removed.
        const int selected = strip_.GetCurSel();
        if (selected >= 0) strip_.DeleteItem(selected);
        view_.Invalidate(TRUE);
        UpdateCloseButtonState();
        break;
    }
    case HINT_SELECT_TAB:
        SelectTabOf(IdOfHintObject(hintObject));
        break;
    case HINT_TAB_TITLES:
        UpdateTitles();
        break;
    case HINT_MODIFIED_CHANGED: {
        // Only the current file's tab is retitled, with the modified mark appended when needed.
        const int index = IndexOf(doc->Current().id);
        if (index < 0) break;
        std::wstring title = TabTitleOf(doc->GetCurrentPath(), view_.Context().settings.tabTitleIsPathName != 0);
        if (doc->IsModified()) title += AsWide(kModifiedMark);
        // An unchanged title skips both the text update and the relayout.
        if (strip_.GetItemText(index) == title) break;
        strip_.SetItemText(index, title);
        view_.RecalcLayout();
        break;
    }
    case HINT_SAVE_ALL:
        SaveAll();
        break;
    }
}

// Also reapplies the multi-row style from settings. Tabs whose file id is no longer in the
// document keep their text. It dereferences the document without a check, so callers must have
// one, as OnUpdate does.
void CViewTabs::UpdateTitles() {
    CPavinDoc* doc = Doc();
    strip_.ModifyStyle(TCS_MULTILINE, view_.Context().settings.tabMultiRow ? TCS_MULTILINE : 0);
    const int count = strip_.GetItemCount();
    for (int i = 0; i < count; ++i) {
        const CDocFileRecord* file = doc->Files().FindById(strip_.GetItemFileId(i));
        if (!file) continue;
        std::wstring title = TabTitleOf(ToWide(file->path), view_.Context().settings.tabTitleIsPathName != 0);
        if (file->IsModified()) title += AsWide(kModifiedMark);
        strip_.SetItemText(i, title);
    }
    view_.RecalcLayout();
}

// Out-of-range indices are ignored. The tab is removed and then inserted at to, counted after the
// removal: in [A,B,C,D], moving 0 to 2 gives [B,C,A,D]. The moved file is then activated.
void CViewTabs::MoveTab(int from, int to) {
    const int count = strip_.GetItemCount();
    if (from < 0 || from >= count || to < 0 || to >= count) return;
    std::wstring text = strip_.GetItemText(from);
    // Titles longer than 520 characters are cut to 520 when the tab is moved.
    if (text.size() > 520) text.resize(520);
    const int id = strip_.GetItemFileId(from);
    strip_.DeleteItem(from);
    strip_.InsertItem(to, text, id);
    if (Doc()) Doc()->ActivateFileById(id, true, true);
}

// Selection sort by title without the modified mark. For [c,a,b], k=0 moves a to the front, giving
// [a,c,b], and k=1 moves b, giving [a,b,c]. Equal titles keep their order because only a strictly
// smaller title wins and MoveTab shifts the others in order. Each move activates a file, and the
// first tab is activated at the end.
void CViewTabs::SortTabs() {
    const int count = strip_.GetItemCount();
    for (int k = 0; k + 1 < count; ++k) {
        int smallest = k;
        std::wstring smallestTitle = TitleOfTab(k);
        for (int j = k + 1; j < count; ++j) {
            std::wstring title = TitleOfTab(j);
            if (title < smallestTitle) {
                smallest = j;
                smallestTitle = std::move(title);
            }
        }
        if (smallest != k) MoveTab(smallest, k);
    }
    if (count > 0) ActivateTab(0);
}

// Invalid indices and a missing document are ignored. The selected tab's file is noted, the target
// is made current and closed, and the noted file is made current again if it still exists.
void CViewTabs::CloseTab(int index) {
    CPavinDoc* doc = Doc();
    if (!doc || index < 0 || index >= strip_.GetItemCount()) return;
    const int noted = strip_.GetItemFileId(strip_.GetCurSel());
    ActivateTab(index);
    doc->CloseCurrentFile(true);
    // The closed file itself is gone: the neighbour the document chose stays.
    if (noted >= 1 && doc->Files().FindById(noted)) doc->ActivateFileById(noted, true, true);
}

// Collects the file ids left of the selected tab, right of it, or both for Others, and never the
// selected one. With 5 tabs and tab 2 selected, Left gives tabs 0 and 1, Right gives 3 and 4, and
// Others gives all four. The document closes them as one batch.
void CViewTabs::CloseSeveral(Side side) {
    CPavinDoc* doc = Doc();
    const int selected = strip_.GetCurSel();
    if (!doc || selected < 0) return;
    const std::vector<int> all = FileIds();
    std::vector<int> ids;
    for (int i = 0; i < int(all.size()); ++i) {
        const bool left = i < selected, right = i > selected;
        if ((left && side != Side::Right) || (right && side != Side::Left)) ids.push_back(all[size_t(i)]);
    }
    doc->CloseFiles(ids);
}

// Visits every tab twice: first saving modified files that already have a path, then asking for
// names for the others. The tab selected at the start, by index, is selected again at the end.
void CViewTabs::SaveAll() {
    CPavinDoc* doc = Doc();
    if (!doc) return;
    const int noted = strip_.GetCurSel();
    const int count = strip_.GetItemCount();
    // A tab counts as modified when either the current file or the document reports a change.
    const auto modified = [doc] { return doc->Current().IsModified() || doc->IsModified(); };
    // Files with a name first, then the ones that need one.
    for (int i = 0; i < count; ++i) {
        ActivateTab(i);
        if (!modified() || doc->NeedsSaveAs()) continue;
        const std::wstring path = doc->GetPathName().GetString();
        // A failed save ends this pass only; the second pass still runs.
        if (!doc->DoSave(path.c_str(), true)) break;
    }
    for (int i = 0; i < count; ++i) {
        ActivateTab(i);
        if (!modified() || !doc->NeedsSaveAs()) continue;
        if (!doc->DoSave(nullptr, true)) break;
    }
    if (noted >= 0) ActivateTab(noted);
}

// With a ui object it only sets the enabled state. Without one it runs the command, silently
// ignoring it when disabled. It returns false for ids it does not own so the caller can route them
// elsewhere.
bool CViewTabs::RunCommand(UINT id, CCmdUI* ui) {
    const int count = strip_.IsWindow() ? strip_.GetItemCount() : 0;
    const int selected = count ? strip_.GetCurSel() : -1;
    const bool several = count > 1;
    const bool notFirst = several && selected > 0;
    const bool notLast = several && selected >= 0 && selected < count - 1;
    bool enabled;
    switch (id) {
    case ID_WINDOW_NEXT:
    case ID_WINDOW_PREV:
    case ID_TAB_SORT: enabled = several; break;
    case ID_TAB_MOVE_LEFT:
    case ID_TAB_MOVE_FIRST:
    case ID_TAB_CLOSE_LEFT: enabled = notFirst; break;
    case ID_TAB_MOVE_RIGHT:
    case ID_TAB_MOVE_LAST:
    case ID_TAB_CLOSE_RIGHT: enabled = notLast; break;
    case ID_TAB_CLOSE_OTHERS: enabled = notFirst || notLast; break;
    default: return false;
    }
    if (ui) {
        ui->Enable(enabled);
        return true;
    }
    if (!enabled) return true;
    switch (id) {
    // Wraps around: with 3 tabs, next from 2 goes to 0 and previous from 0 goes to 2.
    case ID_WINDOW_NEXT: ActivateTab((selected + 1) % count); break;
    case ID_WINDOW_PREV: ActivateTab((selected + count - 1) % count); break;
    case ID_TAB_MOVE_LEFT: MoveTab(selected, selected - 1); break;
    case ID_TAB_MOVE_RIGHT: MoveTab(selected, selected + 1); break;
    case ID_TAB_MOVE_FIRST: MoveTab(selected, 0); break;
    case ID_TAB_MOVE_LAST: MoveTab(selected, count - 1); break;
    case ID_TAB_SORT: SortTabs(); break;
    case ID_TAB_CLOSE_LEFT: CloseSeveral(Side::Left); break;
    case ID_TAB_CLOSE_RIGHT: CloseSeveral(Side::Right); break;
    case ID_TAB_CLOSE_OTHERS: CloseSeveral(Side::Others); break;
    }
    return true;
}

void CViewTabs::OnNotify(NMHDR& hdr) {
    // For the strip's own TABN_ notifications, idFrom carries the tab index.
    const int index = int(hdr.idFrom);
    switch (hdr.code) {
    case TABN_MIDDLECLICK:
        if (view_.Context().settings.tabCloseAtMClick) CloseTab(index);
        break;
    case TABN_CLOSEBUTTON:
        CloseTab(index);
        break;
    case TABN_MOVED:
        // A drag moves the selected tab to the index where it was dropped.
        MoveTab(strip_.GetCurSel(), index);
        break;
    case TABN_GETTOOLTIP: {
        auto& request = reinterpret_cast<FileTabTipRequest&>(hdr);
        request.text[0] = L'\0';
        // An untitled file has no path to show.
        const std::wstring path = PathOf(strip_.GetItemFileId(index));
        if (path.find(L':') == std::wstring::npos) break;
        // At most kMaxTipChars characters are copied, then terminated.
        const size_t n = path.copy(request.text, kMaxTipChars);
        request.text[n] = L'\0';
        break;
    }
    case TCN_SELCHANGE:
        // Selecting a tab with the mouse makes its file current in the document.
        ActivateTab(strip_.GetCurSel());
        break;
    }
}

// Returns false for clicks below the strip, and for a negative screen y, as sent when the menu key
// is used. A click on the strip but on no tab is consumed without a menu. The tab under the cursor
// is made current before the menu opens.
bool CViewTabs::OnContextMenu(HWND from, CPoint screen) {
    CPoint point = screen;
    view_.ScreenToClient(&point);
    if (screen.y < 0 || point.y >= height_) return false;
    CPoint onStrip = screen;
    strip_.ScreenToClient(&onStrip);
    const int hit = strip_.HitTest(onStrip);
    if (hit < 0) return true;
    if (hit != strip_.GetCurSel()) ActivateTab(hit);
    // The path's tip would lie over the menu.
    strip_.Tip().Hide();
    // The menu comes from the program's resources, and its first submenu is used when it has one.
    HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TAB_MENU));
    if (!menu) return true;
    HMENU popup = ::GetSubMenu(menu, 0);
    CFrameWnd* frame = view_.GetParentFrame();
    // The menu's commands act on this tab's file: it stays current meanwhile.
    ModalLoopScope modal;
    ::TrackPopupMenu(popup ? popup : menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                     frame ? frame->m_hWnd : view_.m_hWnd, nullptr);
    ::DestroyMenu(menu);
    return true;
}

// With no tabs the whole client area is filled with the button face colour. Otherwise only the
// band right of the strip, within the strip's height, is filled, where the separate close button
// sits.
void CViewTabs::Paint() {
    CPaintDC dc(view_.m_hWnd);
    const CRect client = view_.GetClientRect();
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    if (!strip_.IsWindow() || strip_.GetItemCount() == 0) {
        dc.FillSolidRect(client, face);
        return;
    }
    if (height_ > 0) {
        const CRect strip = strip_.GetWindowRect();
        dc.FillSolidRect(CRect(strip.Width(), 0, client.right, height_), face);
    }
}

// Returns true when the message is consumed, with result set to TRUE for owner drawing handled
// here.
bool CViewTabs::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    switch (msg) {
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr || hdr->hwndFrom != strip_.m_hWnd) return false;
        OnNotify(*hdr);
        return true;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->hwndItem == strip_.m_hWnd) {
            strip_.DrawItem(*item);
            result = TRUE;
            return true;
        }
        // Draw requests not from the strip go to the close-button drawer, which reports whether
        // the item was its own.
        if (CCloseBtn::DrawIfCloseButton(item)) {
            result = TRUE;
            return true;
        }
        return false;
    }
    case WM_COMMAND:
        // Only a click on this view's own close button is taken and routed as ID_FILE_CLOSE.
        if (reinterpret_cast<HWND>(lParam) == closeButton_.m_hWnd && closeButton_.m_hWnd &&
            HIWORD(wParam) == BN_CLICKED) {
            view_.OnCmdMsg(ID_FILE_CLOSE, nullptr);
            return true;
        }
        return false;
    case WM_CONTEXTMENU:
        return OnContextMenu(reinterpret_cast<HWND>(wParam), CPoint::FromLParam(lParam));
    case WM_LBUTTONDBLCLK: {
        const CPoint point = CPoint::FromLParam(lParam);
        // A double-click below the strip is left to the view; one on the strip is consumed even
        // when the setting to create a file is off.
        if (point.y >= height_) return false;
        if (view_.Context().settings.tabCreateAtDblClick)
            if (CFrameWnd* frame = view_.GetParentFrame()) frame->SendMessage(WM_COMMAND, ID_FILE_NEW);
        return true;
    }
    case WM_PAINT:
        Paint();
        return true;
    }
    return false;
}
