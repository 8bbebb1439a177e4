/*
 * Carries out the requests that arrive by WM_COPYDATA against the document: whether a path is
 * open, opening through the application, activating a file, and moving to a line with an optional
 * edit mode or search highlight. Each request apart from the open check is refused first while the
 * document refuses outside requests. The line-moving requests only act once ActivateFileByPath has
 * made the file current, so GoToLine and the highlight work on that file.
 */
#include "app/doc_copydata.h"

#include "app/pavin_doc.h"
#include "framework/app.h"
#include "framework/wide.h"

// FindByPath gives an index, negative when no open file has that path.
bool CDocCopyDataTarget::IsFileOpen(const std::wstring& path) { return doc_.Files().FindByPath(ToU16(path)) >= 0; }

bool CDocCopyDataTarget::OpenFile(const std::wstring& path) {
    if (doc_.RefusesOutsideRequests()) return false;
    CWinApp* app = AfxGetApp();
    return app && app->OpenDocumentFile(path.c_str()) != nullptr;
}

bool CDocCopyDataTarget::ActivateFile(const std::wstring& path) {
    if (doc_.RefusesOutsideRequests() || !doc_.ActivateFileByPath(path)) return false;
    if (view_) SetForegroundWindow(GetAncestor(view_, GA_ROOT));
    return true;
}

void CDocCopyDataTarget::GoToLine(int line) {
    CDocFile& file = doc_.Current();
    // Lines out of range, including -1 for "no line", leave the caret where it is.
    if (line < 0 || line >= file.data.GetLineCount()) return;
    file.data.SetCaretPos(line, 0);
    if (file.editor.GetSafeHwnd()) file.editor.UpdateCaret(1, true);
}

bool CDocCopyDataTarget::OpenAtLine(const std::wstring& path, int line, const std::wstring& mode) {
    if (doc_.RefusesOutsideRequests() || !doc_.ActivateFileByPath(path)) return false;
    GoToLine(line);
    if (!mode.empty()) {
        // An unknown name leaves the first mode selected.
        CDocEditModes* modes = doc_.Context().editModes;
        const int found = modes ? modes->Find(ToU16(mode)) : -1;
        // An unknown name makes Find return a negative value, so index 0 is used; the document's
        // record is set even when there is no mode table.
        const int index = found < 0 ? 0 : found;
        if (modes) modes->Select(index);
        doc_.Current().editMode = index;
        doc_.UpdateAllViews(nullptr, HINT_EDIT_MODE_CHANGED);
        // Runs one idle pass right away after the mode change.
        if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
    }
    if (view_) SetFocus(view_);
    return true;
}

bool CDocCopyDataTarget::OpenAndSearch(const CopyDataOpenAndSearch& record) {
    if (doc_.RefusesOutsideRequests() || !doc_.ActivateFileByPath(AsWide(record.path))) return false;
    CEditCtrl& editor = doc_.Current().editor;
    if (editor.GetSafeHwnd())
        editor.SetSearchHighlight(AsWide(record.pattern), record.matchCase != 0, record.widthSensitive != 0,
                                  record.regex != 0);
    GoToLine(record.line);
    if (takeSearch) takeSearch(record);
    const HWND top = view_ ? GetAncestor(view_, GA_ROOT) : nullptr;
    // A minimised main window is restored; otherwise its placement is left alone.
    if (top && IsIconic(top)) ShowWindow(top, SW_SHOWNORMAL);
    return true;
}
