/*
 * The view keeps one editing window per open file, all children of the view with the same id,
 * under a tab strip; RecalcLayout puts the strip at the top and only the current file's editor
 * below it. Document hints in OnUpdate create editor windows, push settings and fonts, and switch
 * files. Commands pass down a chain: status panes, tabs, text operations, search, jump, tools,
 * print and then the current editor. Editor notifications update the shared caret position and
 * fire macro events, and WM_COPYDATA from other processes goes to the document, with its error
 * reports shown only after the sender has its reply.
 */
#include "view/pavin_view.h"

#include <windowsx.h>

#include "app/editor_fonts_win.h"
#include "app/doc_copydata.h"
#include "app/macro_calls.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "app/resource.h"
#include "editctrl/syntax/editmode.h"
#include "editctrl/edit_ctrl.h"
#include "framework/app.h"
#include "framework/seams.h"
#include "view/edit_context_menu.h"
#include "view/edit_settings.h"
#include "view/view_commands.h"
#include "view/view_textops.h"
#include "view/view_search.h"
#include "view/view_jump.h"
#include "view/select_color_dlg.h"
#include "view/view_tools.h"
#include "view/view_print.h"

namespace {

// Hidden until the document makes the file current.
constexpr DWORD kEditorStyleHidden = WS_CHILD | WS_VSCROLL;
constexpr DWORD kEditorStyleShown = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
constexpr UINT kEditorId = 1;

}  // namespace

CPavinView::CPavinView(CAppContext& context) : context_(context) {}
CPavinView::~CPavinView() = default;

// Built lazily, and only once the window exists and a profile is present; until then callers get
// null.
CSelectColorDlg* CPavinView::ColorPicker() {
    if (!m_colorPicker && m_hWnd) {
        if (context_.profile) m_colorPicker = std::make_unique<CSelectColorDlg>(*context_.profile);
    }
    return m_colorPicker.get();
}

// dynamic_cast gives null when there is no document or it is of another type, so every caller
// checks it.
CPavinDoc* CPavinView::GetDocument() const { return dynamic_cast<CPavinDoc*>(CView::GetDocument()); }

// Null when there is no document or the current file's editor has no window yet.
CEditCtrl* CPavinView::CurrentEditor() const {
    CPavinDoc* doc = GetDocument();
    if (!doc) return nullptr;
    CEditCtrl& editor = doc->Current().editor;
    return editor.IsWindow() ? &editor : nullptr;
}

int CPavinView::OnCreate(CREATESTRUCTW* cs) {
    if (CView::OnCreate(cs) == -1) return -1;
    SetWindowText(kWindowName);
    if (!tabs_.Create()) return -1;
    // The first file (the document's hidden head) gets its window now.
    if (CPavinDoc* doc = GetDocument()) {
        CDocFile& first = doc->Current();
        first.editor.SetEditData(&first.data);
        // The first file's editor starts hidden; it shows once the document makes that file
        // current.
        if (!first.editor.Create(nullptr, L"", kEditorStyleHidden, GetClientRect(), m_hWnd, kEditorId)) return -1;
        first.editor.RecalcLineWidth(true);
    }
    ApplyFonts();
    m_searchDialogs = CreateSearchDialogs(m_hWnd, context_.profile);
    return 0;
}

void CPavinView::OnInitialUpdate() {
    // The document has its files by now; nothing to redraw beyond layout.
    RecalcLayout();
}

// tabs_.Layout returns the height the strip takes; the editor fills the rest. Example: a 800x600
// client with a 24-pixel strip puts the editor at (0, 24), 800 wide and 576 high.
void CPavinView::RecalcLayout() {
    if (!m_hWnd) return;
    const CRect client = GetClientRect();
    const int top = tabs_.Layout(client);
    if (CEditCtrl* editor = CurrentEditor()) editor->MoveWindow(0, top, client.Width(), client.Height() - top);
    Invalidate(TRUE);
}

void CPavinView::ApplySettings(CEditCtrl& editor) {
    // The current edit mode decides C-style indent and the comment and tag bits.
    const CEditModeTable* modes = context_.editModeTable;
    // C-style indent is on unless a valid mode table entry turns it off: no table, a negative mode
    // or one past the table's end all count as on.
    const bool cStyleIndent = !modes || context_.settings.editMode < 0 || context_.settings.editMode >= modes->Count() ||
                              modes->Entry(context_.settings.editMode).cStyleIndent != 0;
    if (CEditData* data = editor.GetEditData()) ApplyEditSettings(context_.settings, *data, cStyleIndent);
    const CStrToken& language = context_.modeLanguage;
    // True only when the mode language has no row comments and neither a block opener nor a
    // closer.
    const bool noComments =
        language.RowCommentCount() == 0 && language.OpenComment().empty() && language.CloseComment().empty();
    ApplySettingsToEditor(editor, context_.settings, noComments, language.TagLanguageMode());
    tabs_.ApplySettings();
}

// Only files whose editor already has a window are updated; others get their settings when
// CreateEditorOf builds them.
void CPavinView::ApplySettingsToEditors() {
    CPavinDoc* doc = GetDocument();
    if (!doc) return;
    for (const auto& record : doc->Files().Records()) {
        CEditCtrl& editor = static_cast<CDocFile&>(*record).editor;
        if (editor.IsWindow()) ApplySettings(editor);
    }
}

// Without a font handle nothing is sent to the editors, but the tabs and the layout are still
// refreshed.
void CPavinView::ApplyFonts() {
    if (context_.editorFont.GetSafeHandle()) {
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(context_.editorFont.GetSafeHandle()), FALSE);
        // Every open file shows the one editor font.
        if (CPavinDoc* doc = GetDocument())
            for (const auto& record : doc->Files().Records()) {
                CEditCtrl& editor = static_cast<CDocFile&>(*record).editor;
                if (editor.IsWindow()) editor.SetFont(context_.editorFont);
            }
    }
    tabs_.ApplyFont();
    RecalcLayout();
}

// An unknown id or no document does nothing. An existing window is reused; a new one is created
// visible. If Create fails, the font, wrap, settings and layout steps are skipped.
void CPavinView::CreateEditorOf(int id) {
    CPavinDoc* doc = GetDocument();
    if (!doc) return;
    auto* file = static_cast<CDocFile*>(doc->Files().FindById(id));
    if (!file) return;
    CEditCtrl& editor = file->editor;
    editor.SetEditData(&file->data);
    if (!editor.IsWindow() && !editor.Create(nullptr, L"", kEditorStyleShown, GetClientRect(), m_hWnd, kEditorId))
        return;
    if (context_.editorFont.GetSafeHandle()) editor.SetFont(context_.editorFont);
    editor.SetWrapMode(WrapModeFromNumber(context_.settings.lineMode), context_.settings.lineLen);
    ApplySettings(editor);
    RecalcLayout();
}

void CPavinView::OnUpdate(CView*, LPARAM hint, CCmdTarget* hintObject) {
    // The tab strip sees every hint before the editor does.
    tabs_.OnUpdate(hint, hintObject);
    // Fetched once, before the switch: for HINT_SELECT_TAB this is already the newly current file.
    CEditCtrl* editor = CurrentEditor();
    switch (hint) {
    case HINT_FILE_ADDED:
        CreateEditorOf(IdOfHintObject(hintObject));
        break;
    case HINT_FILE_CLOSED:
        Invalidate(TRUE);
        // The closed file's window no longer covers the area, so the next current editor is
        // repainted and sized.
        RecalcLayout();
        break;
    case HINT_TEXT_CHANGED:
        if (editor) editor->RefreshLayout(0);
        break;
    case HINT_FILE_SAVED:
        if (editor) editor->InvalidateAll(TRUE);
        break;
    case HINT_SETTINGS_CHANGED:
        ApplySettingsToEditors();
        // The strip's width and the view's close button follow the
        // close-button setting.
        RecalcLayout();
        break;
    case HINT_EDIT_MODE_CHANGED:
        if (editor) {
            ApplySettings(*editor);
            // The current file keeps the mode now in the settings.
            if (CPavinDoc* doc = GetDocument()) doc->Current().editMode = context_.settings.editMode;
        }
        break;
    case HINT_FRAME_MOVED:
        if (editor) editor->UpdateCaret();
        break;
    case HINT_FONT_CHANGED:
        ApplyFonts();
        break;
    case HINT_SELECT_TAB:
        // The document shows the file's window; it takes the view's place.
        if (editor) ApplySettings(*editor);
        RecalcLayout();
        if (editor) {
            editor->SetFocus();
            // The status bar's caret pane shows this file's caret, focused or not.
            editor->UpdateCaret(0, true);
        }
        break;
    }
}

// Status panes are answered first; then each handler in turn may claim the id, and the first that
// does ends the search. Editor commands are tried only when a current editor exists.
bool CPavinView::OnCmdMsg(UINT id, CCmdUI* ui) {
    switch (id) {
    case ID_INDICATOR_CARET_POS:
        if (ui) {
            wchar_t text[64];
            ::wsprintfW(text, L" %d 行，%d 列", context_.caretPosition.line, context_.caretPosition.column);
            // The pane stays blank while no file has an editor; the numbers are 1-based, as
            // WM_EDIT_CARETMOVED stores them.
            ui->SetText(CurrentEditor() ? text : L"");
        }
        return true;
    case ID_INDICATOR_FORMAT:
        if (ui) ui->SetText(context_.formatStatusText.c_str());
        return true;
    case ID_INDICATOR_BOX: {
        CEditCtrl* editor = CurrentEditor();
        // The box indicator is lit only while the current editor is in box selection.
        if (ui) ui->Enable(editor && editor->DispData().boxSelection != 0);
        return true;
    }
    }
    if (tabs_.RunCommand(id, ui)) return true;
    if (RunTextOpCommand(*this, id, ui)) return true;
    if (RunSearchCommand(*this, id, ui)) return true;
    if (RunJumpCommand(*this, id, ui)) return true;
    if (RunToolCommand(*this, id, ui)) return true;
    if (RunPrintCommand(*this, id, ui)) return true;
    if (CEditCtrl* editor = CurrentEditor())
        if (RunEditorCommand(*editor, id, ui, context_.settings)) return true;
    return CView::OnCmdMsg(id, ui);
}

LRESULT CPavinView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The tab strip and then the search code get first pick of every message; whichever claims it
    // returns its own result.
    if (LRESULT result; tabs_.HandleMessage(msg, wParam, lParam, result)) return result;
    if (LRESULT result = 0; HandleSearchMessage(*this, msg, result)) return result;
    switch (msg) {
    case WM_SIZE:
        // The base class handles the size first, so RecalcLayout reads the new client rectangle.
        CView::WindowProc(msg, wParam, lParam);
        RecalcLayout();
        return 0;
    case WM_SETFOCUS:
        if (CEditCtrl* editor = CurrentEditor()) {
            editor->SetFocus();
            return 0;
        }
        break;
    case WM_ERASEBKGND:
        // The editing window covers the view; before the first file the
        // window background shows.
        if (CurrentEditor()) return 0;
        break;
    case WM_EDIT_CARETMOVED:
        context_.caretPosition.column = static_cast<int>(wParam) + 1;
        context_.caretPosition.line = static_cast<int>(lParam) + 1;
        context_.macros.FireEvent("on-cursor-moved");
        return 0;
    case WM_EDIT_MODIFIEDCHANGED:
        if (CPavinDoc* doc = GetDocument()) doc->UpdateTitle();
        return 0;
    case WM_EDIT_SELCHANGED:
        context_.macros.FireEvent("on-selection-changed");
        return 0;
    case WM_CONTEXTMENU:
        if (CEditCtrl* editor = CurrentEditor())
            if (ShowEditContextMenu(*editor, ::GetAncestor(m_hWnd, GA_ROOT), GET_X_LPARAM(lParam),
                                    GET_Y_LPARAM(lParam)))
                return 0;
        break;
    case WM_INSERT_COLOR_TEXT:
        InsertColorText(*this, reinterpret_cast<const wchar_t*>(wParam));
        return 0;
    case WM_EDIT_DBLCLK:
        if (context_.settings.enableTagJump) TagJump(*this);
        return 0;
    case WM_COPYDATA: {
        CPavinDoc* doc = GetDocument();
        if (!doc) break;
        // A message the target does not handle falls through to the base window procedure.
        CDocCopyDataTarget target(*doc, m_hWnd);
        // Find-next goes on with the grep program's search; direction and
        // the replace fields stay as they were.
        target.takeSearch = [this](const CopyDataOpenAndSearch& record) {
            m_searchCondition.pattern = record.pattern;
            m_searchCondition.matchCase = record.matchCase != 0;
            m_searchCondition.widthSensitive = record.widthSensitive != 0;
            m_searchCondition.regex = record.regex != 0;
        };
        bool handled = false;
        // The sender waits for the reply: what went wrong is told after it.
        doc->DeferReports(true);
        LRESULT result = DispatchCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam), target, handled);
        doc->DeferReports(false);
        // Each report gets its own posted message, so each WM_VIEW_SHOW_REPORT shows exactly one
        // report.
        for (std::wstring& report : doc->TakeDeferredReports()) {
            m_deferredReports.push_back(std::move(report));
            ::PostMessageW(m_hWnd, WM_VIEW_SHOW_REPORT, 0, 0);
        }
        if (handled) return result;
        break;
    }
    case WM_VIEW_SHOW_REPORT:
        // Oldest report first; a message arriving with the queue empty does nothing.
        if (!m_deferredReports.empty()) {
            const std::wstring text = std::move(m_deferredReports.front());
            m_deferredReports.erase(m_deferredReports.begin());
            ShowMessageBox(::GetAncestor(m_hWnd, GA_ROOT), text.c_str(), L"wendrel", MB_OK | MB_ICONEXCLAMATION);
        }
        return 0;
    }
    return CView::WindowProc(msg, wParam, lParam);
}
