/*
 * Carries out the view's tool commands: starting a grep program with the selection, showing the
 * saved file in a browser, copying or opening the link under the caret, running the selection as
 * macro text and opening a colour picker. RunToolCommand is the single entry point. With a ui
 * object it only sets the enabled state; otherwise it runs the command. It returns false for ids
 * it does not own. The picker is given the view window and WM_INSERT_COLOR_TEXT, and
 * InsertColorText puts a picked text into the selection.
 */
#include "view/view_tools.h"

#include <string>
#include <vector>

#include "app/macro_calls.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "app/resource.h"
#include "app/base/torka_win_app.h"
#include "app/base/winutil.h"
#include "editctrl/core/transfer_text.h"
#include "editctrl/edit_ctrl.h"
#include "framework/app.h"
#include "framework/cmdtarget.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "grep/engine/grep_cmdline.h"
#include "view/pavin_view.h"
#include "view/select_color_dlg.h"

namespace {

// The root ancestor owns the error message box.
HWND TopWindow(const CPavinView& view) { return ::GetAncestor(view.m_hWnd, GA_ROOT); }

// The process's current folder; empty when it can't be had.
std::u16string CurrentFolder() {
    // The first call returns the needed size including the terminator, and the second fills the
    // buffer. A length at or above that size means the folder grew between the calls, and an empty
    // folder is returned.
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::vector<wchar_t> folder(size);
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    if (length == 0 || length >= size) return {};
    return ToU16(std::wstring(folder.data(), length));
}

// Runs the grep program from the module's folder with the selected search text and, when the
// setting asks, the current folder. A warning box appears if it cannot start.
void LaunchGrep(CPavinView& view) {
    const std::u16string folder = view.Context().settings.searchDirAsCurrentDir ? CurrentFolder() : std::u16string();
    CEditCtrl* editor = view.CurrentEditor();
    const std::u16string text = editor ? editor->Model().SelectedSearchText() : std::u16string();
    const std::wstring program = GetModuleDir() + L"sulki.exe";
    const std::wstring line = ToWide(BuildSulkiCommandLine(ToU16(program), text, folder));
    if (!StartProcess(line.c_str(), nullptr, false, program.c_str()))
        ShowMessageBox(TopWindow(view), L"起動に失敗しました", L"Error", MB_OK | MB_ICONWARNING);
}

// Holds a reference to the settings' path string, so it must not outlive the settings it came
// from.
struct Browser {
    const std::u16string& path;
    const wchar_t* service;
};

// Any id not named here, including the "other" commands, uses the third browser's path and
// service.
Browser BrowserOf(const CAppSettings& settings, UINT id) {
    switch (id) {
    case ID_TOOL_BROWSER_FIREFOX:
    case ID_LINK_OPEN_FIREFOX:
        return {settings.browserFirefox, L"Firefox"};
    case ID_TOOL_BROWSER_IE:
    case ID_LINK_OPEN_IE:
    case ID_LINK_NEW_WINDOW_IE:
        return {settings.browserIe, L"Iexplore"};
    default:
        return {settings.browserNs, L"Netscape"};
    }
}

void PreviewInBrowser(CPavinView& view, UINT id) {
    CPavinDoc* doc = view.GetDocument();
    if (!doc || !view.CurrentEditor()) return;
    // The browser shows the file on disk: it is saved first, and a new file
    // is given its name now; refused, cancelled or failed: nothing opens.
    if (!doc->OnFileSave()) return;
    const Browser browser = BrowserOf(view.Context().settings, id);
    OpenURL(browser.service, doc->GetCurrentPath().c_str(), AsWide(browser.path.c_str()));
}

std::wstring LinkAtCaret(CEditCtrl* editor) { return editor ? editor->GetLinkAtCaret() : std::wstring(); }

void CopyLink(CEditCtrl& editor) {
    EditPos start, end;
    if (editor.GetLinkRangeAtCaret(start, end)) editor.CopyTextToClipboard(start, end, false);
}

// Nothing happens when the caret is on no link. New-window commands start the browser program
// directly with the address; the others go through OpenURL with the service name.
void OpenLink(const CAppSettings& settings, CEditCtrl& editor, UINT id) {
    const std::wstring link = LinkAtCaret(&editor);
    if (link.empty()) return;
    // "www.…" and mail addresses become addresses a browser takes; a link
    // is never handed to the shell, which would run whatever it names.
    const std::wstring address = ToWide(transfer::LinkAddress(ToU16(link)));
    const Browser browser = BrowserOf(settings, id);
    if (id == ID_LINK_NEW_WINDOW_IE || id == ID_LINK_NEW_WINDOW_NS)
        ExecBrowser(AsWide(browser.path.c_str()), address.c_str());
    else
        OpenURL(browser.service, address.c_str(), AsWide(browser.path.c_str()));
}

// Runs nothing when the editor has no edit data or the selection is empty.
void RunSelection(CMacroLink& macros, CEditCtrl& editor) {
    if (!editor.GetEditData()) return;
    // The macro reader takes line feeds: the selection is read with them.
    const std::u16string text = editor.Model().SelectedTextWithLineFeeds();
    if (!text.empty()) macros.RunText(ToWide(text));
}

void OpenColorPicker(CPavinView& view) {
    if (CSelectColorDlg* picker = view.ColorPicker()) picker->Open(view.m_hWnd, view.m_hWnd, WM_INSERT_COLOR_TEXT);
}

bool IsLinkCommand(UINT id) {
    switch (id) {
    case ID_LINK_COPY:
    case ID_LINK_OPEN:
    case ID_LINK_OPEN_FIREFOX:
    case ID_LINK_OPEN_IE:
    case ID_LINK_OPEN_OTHER:
    case ID_LINK_NEW_WINDOW_IE:
    case ID_LINK_NEW_WINDOW_NS:
        return true;
    }
    return false;
}

}  // namespace

// Link commands are enabled only while the caret is on a link and are consumed even without an
// editor. Run-selection is enabled only while there is a selection.
bool RunToolCommand(CPavinView& view, UINT id, CCmdUI* ui) {
    CEditCtrl* editor = view.CurrentEditor();
    if (IsLinkCommand(id)) {
        if (ui) {
            ui->Enable(!LinkAtCaret(editor).empty());
        } else if (editor) {
            if (id == ID_LINK_COPY)
                CopyLink(*editor);
            else if (id != ID_LINK_OPEN)
                OpenLink(view.Context().settings, *editor, id);
        }
        return true;
    }
    switch (id) {
    case ID_SEARCH_GREP:
        if (ui)
            ui->Enable(true);
        else
            LaunchGrep(view);
        return true;
    case ID_TOOL_BROWSER_FIREFOX:
    case ID_TOOL_BROWSER_IE:
    case ID_TOOL_BROWSER_OTHER:
        if (ui)
            ui->Enable(true);
        else
            PreviewInBrowser(view, id);
        return true;
    case ID_TOOL_RUN_SELECTION:
        if (ui)
            ui->Enable(editor && editor->Model().HasSelection());
        else if (editor && editor->Model().HasSelection())
            RunSelection(view.Context().macros, *editor);
        return true;
    case ID_TOOL_COLOR_DATA:
        if (ui)
            ui->Enable(true);
        else
            OpenColorPicker(view);
        return true;
    }
    return false;
}

// Ignored without an editor or text. The picked text replaces the selection, and the title is
// updated because the file has changed.
void InsertColorText(CPavinView& view, const wchar_t* text) {
    CEditCtrl* editor = view.CurrentEditor();
    if (!editor || !text) return;
    editor->Model().ReplaceSelection(AsU16(text), false);
    if (CPavinDoc* doc = view.GetDocument()) doc->UpdateTitle();
}
