/*
 * Runs the system property sheet modally over CPropertyPage objects and routes the sheet's window
 * through the object. DoModal builds the page records, stores itself in a thread-local slot and
 * calls PropertySheetW. SheetCallback picks the object up from that slot once the window exists,
 * subclasses it and posts two registered messages to it. WindowProc then fits the sheet to its
 * largest page and, when a modal-dialog handler is installed, hands the sheet to that handler.
 * Pages report their apply results through PageApplied, and those reports decide DoModal's result.
 */
#include "framework/property_sheet.h"

#include "framework/modal_loop.h"
#include "framework/seams.h"

#include <algorithm>

namespace {

// The sheet whose system window is being made on this thread.
thread_local CPropertySheet* t_creatingSheet = nullptr;

// Registered by name, so the value is looked up once and is the same for every window in the
// session.
UINT AnswerMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TORKA_AnswerModalDialog");
    return message;
}

UINT FitMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"TORKA_FitSheetToPages");
    return message;
}

}  // namespace

// A null caption becomes empty; caption_ keeps the text alive for the pointer that DoModal puts
// into the header.
CPropertySheet::CPropertySheet(const wchar_t* caption, HWND parent, UINT firstPage) : caption_(caption ? caption : L"") {
    m_psh.dwSize = sizeof(m_psh);
    m_psh.hwndParent = parent;
    m_psh.nStartPage = firstPage;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    // The sheet keeps a plain pointer, and the page gets a backlink; the page must outlive every
    // DoModal.
    page->sheet_ = this;
    pages_.push_back(page);
}

int CPropertySheet::GetActiveIndex() const {
    // Pages not yet shown have no window, so the non-null check skips them; the result is -1 when
    // the sheet isn't running or no page matches.
    if (!m_hWnd) return -1;
    HWND active = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i]->m_hWnd && pages_[i]->m_hWnd == active) return static_cast<int>(i);
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    const int index = GetActiveIndex();
    return index >= 0 ? pages_[static_cast<size_t>(index)] : nullptr;
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (!m_hWnd) return FALSE;
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
}

void CPropertySheet::PressButton(int button) {
    if (m_hWnd) SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
}

int CALLBACK CPropertySheet::SheetCallback(HWND hwnd, UINT msg, LPARAM) {
    // The slot is cleared here, so only the first sheet to initialize after DoModal set it takes
    // it.
    if (msg == PSCB_INITIALIZED && t_creatingSheet) {
        CPropertySheet* sheet = t_creatingSheet;
        t_creatingSheet = nullptr;
        sheet->SubclassWindow(hwnd);
        // The system sizes the sheet in its own font, which may be narrower
        // than the pages' (the Japanese dialog font is wider); the pages
        // exist once the sheet has been made, so it is fitted after that.
        sheet->fitted_ = false;
        // Posted rather than run here, so the sheet's own loop handles them once the pages exist.
        // The fitting was posted first, so a handler that answers the sheet finds it already
        // fitted.
        sheet->PostMessage(FitMessage());
        if (HasModalDialogHandler()) sheet->PostMessage(AnswerMessage());
    }
    return 0;
}

INT_PTR CPropertySheet::DoModal() {
    // Returns -1 for a second run while the window exists, and for a sheet without pages.
    if (m_hWnd || pages_.empty()) return -1;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&classes);
    std::vector<PROPSHEETPAGEW> records;
    for (CPropertyPage* page : pages_) records.push_back(page->MakePage());
    // The header is copied, so flags the caller added to m_psh stay; this call forces page
    // records, the callback and modal mode, and supplies the caption, pages and instance.
    PROPSHEETHEADERW header = m_psh;
    header.dwSize = sizeof(header);
    header.dwFlags |= PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    header.dwFlags &= ~static_cast<DWORD>(PSH_MODELESS);
    header.hInstance = ::GetModuleHandleW(nullptr);
    header.pszCaption = caption_.c_str();
    header.nPages = static_cast<UINT>(records.size());
    header.ppsp = records.data();
    header.pfnCallback = SheetCallback;
    // Reset before each run: every page that reports must report applied, and at least one page
    // must report.
    applied_ = true;
    anyApplied_ = false;
    // The slot is saved and restored, so a sheet opened from another sheet's page leaves the outer
    // value as it found it.
    CPropertySheet* outer = t_creatingSheet;
    t_creatingSheet = this;
    INT_PTR shown;
    {
        ModalLoopScope modal;
        shown = ::PropertySheetW(&header);
    }
    t_creatingSheet = outer;
    // The system destroys the window; the object lets go of it.
    if (m_hWnd) UnsubclassWindow();
    // Handles of windows that are gone are cleared, so GetActiveIndex and PlacePage don't match
    // stale handles.
    for (CPropertyPage* page : pages_)
        if (page->m_hWnd && !::IsWindow(page->m_hWnd)) page->m_hWnd = nullptr;
    if (shown < 0) return -1;
    // For example, one page reporting true and one false gives IDCANCEL; no report at all, as
    // after Cancel, also gives IDCANCEL.
    return anyApplied_ && applied_ ? IDOK : IDCANCEL;
}

RECT CPropertySheet::PageArea() const {
    // The tab control's window rectangle, mapped into sheet client coordinates and shrunk by
    // TCM_ADJUSTRECT to the display area below the tabs; without a tab control the result is an
    // empty rectangle.
    HWND tab = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0));
    RECT area{};
    if (!tab) return area;
    ::GetWindowRect(tab, &area);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&area), 2);
    ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    return area;
}

void CPropertySheet::PlacePage(HWND page) const {
    // Before the fitting, the system places pages itself.
    if (!fitted_ || !page) return;
    const RECT area = PageArea();
    RECT now{};
    ::GetWindowRect(page, &now);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&now), 2);
    // Skips the move when the page already fills the area.
    if (::EqualRect(&now, &area)) return;
    ::SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPropertySheet::FitToPages() {
    HWND tab = reinterpret_cast<HWND>(::SendMessageW(m_hWnd, PSM_GETTABCONTROL, 0, 0));
    if (!tab) return;
    SIZE need{0, 0};
    for (const CPropertyPage* page : pages_) {
        const SIZE size = page->LaidOutSize(m_hWnd);
        need.cx = std::max(need.cx, size.cx);
        need.cy = std::max(need.cy, size.cy);
    }
    const RECT area = PageArea();
    // The sheet only grows, never shrinks. For example, an area of 300 by 200 with a largest page
    // of 340 by 190 gives dx 40 and dy 0.
    const int dx = std::max<int>(0, need.cx - (area.right - area.left));
    const int dy = std::max<int>(0, need.cy - (area.bottom - area.top));
    // Set even without growth, so that PlacePage still places pages made later.
    fitted_ = true;
    if (dx == 0 && dy == 0) return;

    // The tab control grows, the pages fill it, the buttons keep their
    // place at the bottom right.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children) {
        bool isPage = false;
        // Pages are left out here and placed at the end.
        for (const CPropertyPage* page : pages_) isPage = isPage || page->m_hWnd == child;
        if (isPage) continue;
        RECT rc{};
        ::GetWindowRect(child, &rc);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        if (child == tab) {
            ::SetWindowPos(child, nullptr, 0, 0, rc.right - rc.left + dx, rc.bottom - rc.top + dy,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        } else {
            // Below the tab control: down by the growth; right of its middle: across too.
            const RECT tabRect = area;
            const int moveY = rc.top >= tabRect.bottom ? dy : 0;
            // For example, an area from 7 to 307 has its middle at 157, so a button at 200 moves
            // right by dx and one at 100 stays put.
            const int moveX = rc.left >= (tabRect.left + tabRect.right) / 2 ? dx : 0;
            ::SetWindowPos(child, nullptr, rc.left + moveX, rc.top + moveY, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Grown about its middle, on the screen's work area.
    const CRect frame = GetWindowRect();
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Half the growth goes each way, but the top-left never leaves the work area: with left 10 and
    // dx 40, the result is the larger of -10 and the work area's left.
    const int left = std::max<int>(work.left, frame.left - dx / 2);
    const int top = std::max<int>(work.top, frame.top - dy / 2);
    ::SetWindowPos(m_hWnd, nullptr, left, top, frame.Width() + dx, frame.Height() + dy, SWP_NOZORDER | SWP_NOACTIVATE);
    for (const CPropertyPage* page : pages_) PlacePage(page->m_hWnd);
}

LRESULT CPropertySheet::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == FitMessage()) {
        FitToPages();
        return 0;
    }
    if (msg == AnswerMessage()) {
        // Hands the sheet's window to the handler, which answers it as it would a dialog.
        AnswerModalDialog({0, m_hWnd});
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}
