/*
 * Binds dialog and property-page windows to their C++ objects and moves data between controls and
 * members. Create, CreateIndirect and DoModal mark the object as waiting; the first message
 * reaching DialogProc takes it, subclasses the window with CWnd's procedure and dispatches that
 * message, and later messages go through WindowProc. Property pages bind instead from the page
 * record at WM_INITDIALOG and turn the sheet's notifications into virtual calls. UpdateData runs
 * DoDataExchange with a CDataExchange whose failed flag stops the remaining DDX and DDV calls
 * after the first bad field.
 */
#include "framework/dialog.h"

#include <algorithm>

#include <cwchar>
#include <vector>

#include "framework/modal_loop.h"
#include "framework/property_sheet.h"
#include "framework/seams.h"

namespace {

HINSTANCE Instance() { return ::GetModuleHandleW(nullptr); }

// Posted to a modal dialog at its start when a test answers dialogs.
UINT AnswerMessage() {
    // Registered once per process, so posting and matching use the same value.
    static const UINT message = ::RegisterWindowMessageW(L"TORKA_AnswerModalDialog");
    return message;
}

}  // namespace

void CDialog::Bind(HWND hwnd, CDialog* dialog) {
    // Attaches first, then swaps in StdWndProc, keeping the dialog manager's procedure in
    // superProc_.
    dialog->Attach(hwnd);
    dialog->superProc_ = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StdWndProc)));
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (FromHandle(hwnd)) return FALSE;  // bound: CWnd's procedure has handled it
    // Takes the waiting object; one that is not a dialog is put back so it still finds its own
    // window.
    CWnd* creating = ExchangeCreating(nullptr);
    auto* dialog = dynamic_cast<CDialog*>(creating);
    if (!dialog) {
        ExchangeCreating(creating);
        return FALSE;
    }
    return BindAndDispatch(hwnd, dialog, msg, wParam, lParam);
}

INT_PTR CDialog::BindAndDispatch(HWND hwnd, CDialog* dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    Bind(hwnd, dialog);
    // The message that bound the object is handled here, its default
    // processing included, so the system must not do it again.
    LRESULT result = dialog->Dispatch(msg, wParam, lParam);
    // A dialog procedure returns these messages' results directly; every other message returns
    // TRUE with its result in DWLP_MSGRESULT. A WM_CTLCOLORSTATIC brush, for example, is returned
    // as is.
    switch (msg) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return static_cast<INT_PTR>(result);
    }
    // The handler may have destroyed the window.
    if (::IsWindow(hwnd)) ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
}

BOOL CDialog::Create(UINT templateId, HWND parent) {
    SetTemplate(templateId);
    return CreateIndirect(nullptr, parent);
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, HWND parent) {
    // An object holds at most one window, so a second creation fails.
    if (m_hWnd) return FALSE;
    if (dialogTemplate) indirect_ = dialogTemplate;
    modal_ = false;
    // The object waits for its window's first message; creations may nest.
    CWnd* outer = ExchangeCreating(this);
    HWND hwnd = indirect_ ? ::CreateDialogIndirectParamW(Instance(), indirect_, parent, DialogProc, 0)
                          : ::CreateDialogParamW(Instance(), MAKEINTRESOURCEW(templateId_), parent, DialogProc, 0);
    // The outer waiting object is restored even on failure, so nested creations each bind their
    // own window.
    ExchangeCreating(outer);
    // Clears any handle bound during a creation that then failed; success also needs this object
    // to be the one bound.
    if (!hwnd) {
        m_hWnd = nullptr;
        return FALSE;
    }
    return m_hWnd == hwnd;
}

INT_PTR CDialog::DoModal(HWND parent) {
    // Returns -1 while the object already has a window; otherwise the value given to EndDialog, or
    // the system's failure value.
    if (m_hWnd) return -1;
    modal_ = true;
    ModalLoopScope modal;
    CWnd* outer = ExchangeCreating(this);
    INT_PTR result = indirect_ ? ::DialogBoxIndirectParamW(Instance(), indirect_, parent, DialogProc, 0)
                               : ::DialogBoxParamW(Instance(), MAKEINTRESOURCEW(templateId_), parent, DialogProc, 0);
    ExchangeCreating(outer);
    modal_ = false;
    return result;
}

void CDialog::EndDialog(INT_PTR result) {
    result_ = result;
    // Only a modal dialog ends; a modeless one is hidden and keeps its window. result_ is set
    // either way.
    if (modal_)
        ::EndDialog(m_hWnd, result);
    else
        ShowWindow(SW_HIDE);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // Only keyboard messages go to IsDialogMessageW, so Tab and arrow keys navigate modeless
    // dialogs while other messages dispatch normally.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    return ::IsDialogMessageW(m_hWnd, msg);
}

CString CDialog::GetDlgItemText(int id) const {
    HWND item = GetDlgItem(id);
    // A missing item reads as empty; the count actually copied sets the length, since the text may
    // change between the two calls.
    int n = item ? ::GetWindowTextLengthW(item) : 0;
    std::vector<wchar_t> buf(static_cast<size_t>(n) + 1);
    n = item ? ::GetWindowTextW(item, buf.data(), n + 1) : 0;
    return CString(buf.data(), n);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate != FALSE);
    DoDataExchange(&dx);
    // FALSE when any exchange step failed.
    return !dx.failed;
}

BOOL CDialog::OnInitDialog() {
    // Fills the controls from members; TRUE lets the system put the focus on the first control.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Closes only when every field reads and validates.
    if (UpdateData(TRUE)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(WPARAM wParam, LPARAM) {
    switch (LOWORD(wParam)) {
    case IDOK:
        OnOK();
        return true;
    case IDCANCEL:
        OnCancel();
        return true;
    }
    return false;
}

LRESULT CDialog::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const BOOL result = OnInitDialog();
        // Posted, not called, so the answer runs after WM_INITDIALOG returns and the modal loop is
        // running.
        if (modal_ && HasModalDialogHandler()) PostMessage(AnswerMessage());
        return result;
    }
    case WM_COMMAND:
        if (OnCommand(wParam, lParam)) return 0;
        break;
    }
    // A registered message is not a constant, so it is matched after the switch; a dialog from an
    // in-memory template passes 0 as its id.
    if (msg == AnswerMessage() && modal_) {
        AnswerModalDialog({indirect_ ? 0u : templateId_, m_hWnd});
        return 0;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
}

PROPSHEETPAGEW CPropertyPage::MakePage() {
    PROPSHEETPAGEW page{};
    page.dwSize = sizeof(page);
    page.hInstance = Instance();
    // Either way lParam carries the object, for PageProc to bind.
    if (dialogTemplate_) {
        page.dwFlags = PSP_DLGINDIRECT;
        page.pResource = dialogTemplate_;
    } else {
        page.pszTemplate = MAKEINTRESOURCEW(templateId_);
    }
    page.pfnDlgProc = PageProc;
    page.lParam = reinterpret_cast<LPARAM>(this);
    return page;
}

namespace {

// Always FALSE, so the dialog manager handles every message itself.
INT_PTR CALLBACK MeasuringProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

SIZE CPropertyPage::LaidOutSize(HWND parent) const {
    // A hidden copy of the page, made by the dialog manager as the sheet
    // makes the page, so fonts and dialog units are the page's own.
    HWND copy = dialogTemplate_ ? ::CreateDialogIndirectParamW(Instance(), dialogTemplate_, parent, MeasuringProc, 0)
                                : ::CreateDialogParamW(Instance(), MAKEINTRESOURCEW(templateId_), parent, MeasuringProc, 0);
    // A copy that could not be made measures 0 by 0.
    if (!copy) return {0, 0};
    ::ShowWindow(copy, SW_HIDE);
    RECT client{};
    ::GetClientRect(copy, &client);
    SIZE size{client.right, client.bottom};
    // The size grows to cover each child: a client of 200 by 100 with a child reaching x 230 gives
    // 230 by 100.
    for (HWND child = ::GetWindow(copy, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rc{};
        ::GetWindowRect(child, &rc);
        ::MapWindowPoints(nullptr, copy, reinterpret_cast<POINT*>(&rc), 2);
        size.cx = std::max<LONG>(size.cx, rc.right);
        size.cy = std::max<LONG>(size.cy, rc.bottom);
    }
    ::DestroyWindow(copy);
    return size;
}

INT_PTR CALLBACK CPropertyPage::PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages before WM_INITDIALOG get default handling; only that message carries the page
    // record to bind with.
    if (FromHandle(hwnd) || msg != WM_INITDIALOG) return FALSE;
    // The sheet passes a copy of the page record; its lParam names the page.
    auto* page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEW*>(lParam)->lParam);
    return BindAndDispatch(hwnd, page, msg, wParam, lParam);
}

LRESULT CPropertyPage::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        switch (header->code) {
        case PSN_SETACTIVE:
            // A page made after the sheet was fitted takes the fitted area.
            if (sheet_) sheet_->PlacePage(m_hWnd);
            // 0 accepts the activation and -1 refuses it.
            return OnSetActive() ? 0 : -1;
        case PSN_KILLACTIVE:
            // FALSE lets the page be left; TRUE keeps it active.
            return OnKillActive() ? FALSE : TRUE;
        case PSN_APPLY: {
            const BOOL applied = OnApply();
            if (sheet_) sheet_->PageApplied(applied != FALSE);
            // A refused apply keeps the page shown.
            return applied ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        }
        case PSN_RESET:
            OnReset();
            return 0;
        }
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}

void CDataExchange::Fail(int id) {
    // With failed set, later DDX and DDV calls return at once; the bad field gets the focus with
    // its text selected for retyping.
    failed = true;
    if (HWND item = m_pDlgWnd->GetDlgItem(id)) {
        ::SetFocus(item);
        ::SendMessageW(item, EM_SETSEL, 0, -1);
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (dx->failed) return;
    if (dx->m_bSaveAndValidate)
        value = dx->m_pDlgWnd->GetDlgItemText(id);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    if (dx->failed) return;
    if (!dx->m_bSaveAndValidate) {
        // Sixteen characters hold any int; the longest, -2147483648, takes 11.
        wchar_t buf[16];
        std::swprintf(buf, 16, L"%d", value);
        dx->m_pDlgWnd->SetDlgItemText(id, buf);
        return;
    }
    CString text = dx->m_pDlgWnd->GetDlgItemText(id);
    const wchar_t* s = text;
    while (*s == L' ') ++s;
    wchar_t* end = nullptr;
    errno = 0;
    long long n = std::wcstoll(s, &end, 10);
    while (end && *end == L' ') ++end;
    if (end == s || *end || errno || n < INT_MIN || n > INT_MAX) {
        ShowMessageBox(dx->m_pDlgWnd->m_hWnd, L"整数を入力してください。", L"メッセージ", MB_ICONEXCLAMATION);
        dx->Fail(id);
        return;
    }
    value = static_cast<int>(n);
}

void DDV_MinMaxInt(CDataExchange* dx, int id, int value, int min, int max) {
    // Checks only when saving a field that read cleanly, using the value DDX just stored: with min
    // 1 and max 10, a 0 shows the range and fails.
    if (dx->failed || !dx->m_bSaveAndValidate || (value >= min && value <= max)) return;
    wchar_t text[96];
    std::swprintf(text, 96, L"%d から %d までの整数を入力してください。", min, max);
    ShowMessageBox(dx->m_pDlgWnd->m_hWnd, text, L"メッセージ", MB_ICONEXCLAMATION);
    dx->Fail(id);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (dx->failed) return;
    // Saving stores the button state as returned, so a three-state box can give 2.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(dx->m_pDlgWnd->IsDlgButtonChecked(id));
    else
        dx->m_pDlgWnd->CheckDlgButton(id, static_cast<UINT>(value));
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    if (dx->failed) return;
    HWND button = dx->m_pDlgWnd->GetDlgItem(id);
    if (!button) return;
    // id names the group's first button. Saving gives -1 when no button is checked; loading -1
    // unchecks them all.
    if (dx->m_bSaveAndValidate) value = -1;
    // The group runs from its first button up to the next WS_GROUP.
    for (int index = 0; button; ++index) {
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
        } else {
            ::SendMessageW(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        button = ::GetWindow(button, GW_HWNDNEXT);
        if (button && (::GetWindowLongPtrW(button, GWL_STYLE) & WS_GROUP)) break;
    }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    if (dx->failed) return;
    HWND combo = dx->m_pDlgWnd->GetDlgItem(id);
    // Saving gives CB_ERR, which is -1, when nothing is selected; loading -1 clears the selection.
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Exchanges the combo box's window text, which for an editable combo is its edit field.
void DDX_CBString(CDataExchange* dx, int id, CString& value) { DDX_Text(dx, id, value); }
