/*
 * Builds the about box. When the dialog opens, it reads the running executable's file version and
 * shows it as the version line. The link control is drawn with blue text and shows a hand cursor.
 * A click on it hands the control's own text to the shell to open. The version line is built by
 * VersionLineOf; the header also exposes that text as VersionLine.
 */
#include "app/about_dlg.h"

#include "app/app_resource.h"
#include "app/app_version.h"
#include "app/base/winutil.h"
#include "framework/seams.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

std::wstring CAboutDlg::VersionLineOf(const std::wstring& fileVersion) {
    // A file whose version cannot be read still names the version it was built as.
    return L"wendrel Version " + (fileVersion.empty() ? std::wstring(L"" WENDREL_VERSION_TEXT) : fileVersion);
}

BOOL CAboutDlg::OnInitDialog() {
    wchar_t module[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring version;
    if (!GetFileVersionString(module, version)) version.clear();
    version_ = VersionLineOf(version).c_str();
    SetDlgItemText(IDC_ABOUT_VERSION, version_);
    return CDialog::OnInitDialog();
}

bool CAboutDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == IDC_ABOUT_LINK && HIWORD(wParam) == STN_CLICKED) {
        // The address opened is whatever text the control shows, so changing the resource's text
        // changes the target.
        const CString address = GetDlgItemText(IDC_ABOUT_LINK);
        ShellExecuteOpen(m_hWnd, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
        return true;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CAboutDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CTLCOLORSTATIC:
        // The base handler runs first so its brush, and the background it stands for, is kept;
        // only the text colour is then turned blue.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(IDC_ABOUT_LINK)) {
            const LRESULT brush = CDialog::WindowProc(msg, wParam, lParam);
            ::SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
            return brush;
        }
        break;
    case WM_SETCURSOR:
        // For WM_SETCURSOR the window under the mouse arrives in wParam. Returning TRUE stops the
        // default handling from putting the arrow back.
        if (reinterpret_cast<HWND>(wParam) == GetDlgItem(IDC_ABOUT_LINK)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    }
    return CDialog::WindowProc(msg, wParam, lParam);
}
