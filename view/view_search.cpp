/*
 * Connects the view's find, replace and filter dialogs and its search commands to the current
 * editor. All of them share the view's CSearchCondition. The dialogs fill it in and send the view
 * the WM_SEARCH_* messages set in their request, which HandleSearchMessage turns into Find,
 * Replace or Filter. Menu commands and macros read or overwrite the same condition directly.
 * Results appear on the frame's status line, with a beep when nothing is found.
 */
#include "view/view_search.h"

#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "app/resource.h"
#include "editctrl/edit_ctrl.h"
#include "framework/frame.h"
#include "framework/wide.h"
#include "view/pavin_view.h"
#include "view/search_resource.h"

namespace {

void SetStatus(CPavinView& view, const wchar_t* text) {
    // Without a parent frame, the status text is simply not shown.
    if (CFrameWnd* frame = view.GetParentFrame()) frame->SetMessageText(text);
}

// After a find (or a single replace): not found, or where it wrapped.
void ReportFind(CPavinView& view, int result, int wrapped, int direction) {
    // Nothing is reported once the view has no window.
    if (!view.IsWindow()) return;
    // A nonzero result means not found. A wrap is reported only on success, with one text for
    // direction 1 and the other for any other direction.
    if (result != 0) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        SetStatus(view, L"見つかりません");
    } else if (wrapped) {
        SetStatus(view, direction == 1 ? L"ファイルの末尾まで検索しました" : L"ファイルの先頭まで検索しました");
    }
}

LRESULT Find(CPavinView& view, CEditCtrl& editor, int direction) {
    const CSearchCondition& c = view.SearchCondition();
    // The status line is cleared first so that an old message does not outlast this search.
    SetStatus(view, L"");
    int wrapped = 0;
    const int result = editor.FindString(AsWide(c.pattern.c_str()), direction, c.matchCase, c.widthSensitive,
                                         c.regex, &wrapped);
    ReportFind(view, result, wrapped, direction);
    // The editor's result is passed back, and HandleSearchMessage returns it as the message
    // result.
    return result;
}

void Replace(CPavinView& view, CEditCtrl& editor) {
    const CSearchCondition& c = view.SearchCondition();
    SetStatus(view, L"");
    int count = 0, wrapped = 0;
    const int result = editor.FindReplace(AsWide(c.pattern.c_str()), AsWide(c.replacement.c_str()), c.direction,
                                          c.matchCase, c.widthSensitive, c.regex, c.replaceAll, c.inSelection,
                                          &count, &wrapped);
    // The title is refreshed because the text may now be modified.
    if (CPavinDoc* doc = view.GetDocument()) doc->UpdateTitle();
    // Replace-all reports its count; a single replace reports like a find, including a wrap or a
    // miss.
    if (c.replaceAll) {
        wchar_t text[64];
        ::wsprintfW(text, L"%d件置換しました", count);
        SetStatus(view, text);
    } else {
        ReportFind(view, result, wrapped, c.direction);
    }
}

void Filter(CPavinView& view, CEditCtrl& editor) {
    const CSearchCondition& c = view.SearchCondition();
    int count = 0;
    // Whether the selection spans lines is passed on as a flag, and c.direction is passed as well.
    const int result = editor.FilterLines(AsWide(c.pattern.c_str()), c.matchCase, c.widthSensitive, c.regex,
                                          editor.Model().IsMultiLineSelection(), &count, c.direction);
    if (CPavinDoc* doc = view.GetDocument()) doc->UpdateTitle();
    // The number of lines removed is shown only when the editor returns 0.
    if (result == 0) {
        wchar_t text[64];
        ::wsprintfW(text, L"%d行削除しました", count);
        SetStatus(view, text);
    }
}

// Only a selection within one line is taken as a search text: several
// lines are what the replace dialog's selection range is for.
bool SelectionWithinOneLine(const CEditCtrl* editor) {
    return editor && editor->Model().HasSelection() && !editor->Model().IsMultiLineSelection();
}

// The order must match the all array in OpenDialog, which is indexed by this value.
enum class Which { Search, Replace, Filter };

void OpenDialog(CPavinView& view, CViewSearchDialogs& dialogs, Which which) {
    CSearchDlgBase* all[] = {&dialogs.search, &dialogs.replace, &dialogs.filter};
    CSearchDlgBase* dialog = all[static_cast<int>(which)];
    // Only the requested dialog stays visible; the other two are hidden.
    for (CSearchDlgBase* other : all)
        if (other != dialog && ::IsWindowVisible(other->m_hWnd)) other->ShowWindow(SW_HIDE);
    CEditCtrl* editor = view.CurrentEditor();
    CSearchCondition& condition = view.SearchCondition();
    // A dialog that is already open keeps its state and only gets new text or the focus.
    if (::IsWindowVisible(dialog->m_hWnd)) {
        // An open dialog takes whatever is selected, several lines too: the
        // user asked for this text while looking at the box.
        if (which == Which::Search && editor && editor->Model().HasSelection())
            dialog->PutSearchText(editor->Model().SelectedSearchText());
        else
            dialog->FocusSearchText();
        return;
    }
    // A selection spanning lines leaves the previous pattern in place.
    if (SelectionWithinOneLine(editor)) condition.pattern = editor->Model().SelectedSearchText();
    // Each time the replace dialog opens, inSelection is set afresh from whether the selection
    // spans lines.
    if (which == Which::Replace) condition.inSelection = editor && editor->Model().IsMultiLineSelection() ? 1 : 0;

    SearchDlgRequest request;
    request.initialise = true;
    request.owner = view.m_hWnd;
    request.findMessage = WM_SEARCH_FIND;
    request.condition = &condition;
    // The request is handed over before InitFromCondition reads the condition it points to.
    dialog->SetRequest(request);
    switch (which) {
    case Which::Search:
        dialogs.search.SetCloseWhenFound(view.Context().settings.searchDlgCloseAtFound != 0);
        break;
    case Which::Replace:
        dialogs.replace.SetReplaceMessage(WM_SEARCH_REPLACE);
        dialogs.replace.SetRangeFixed(false);
        break;
    case Which::Filter:
        dialogs.filter.SetRunMessage(WM_SEARCH_FILTER);
        break;
    }
    dialog->InitFromCondition();
    dialog->ShowWindow(SW_SHOWNORMAL);
    dialog->FocusSearchText();
}

}  // namespace

CViewSearchDialogs::CViewSearchDialogs(CIniProfile& profile)
    : histories(profile), search(histories), replace(histories), filter(histories) {}

bool CViewSearchDialogs::Create(HWND view) {
    // The && stops at the first dialog that fails, so the later ones are not created.
    return search.Create(IDD_SEARCH_DLG, view) && replace.Create(IDD_REPLACE_DLG, view) &&
           filter.Create(IDD_FILTER_DLG, view);
}

// Null is returned when there is no profile or any dialog fails to be created; the dialogs already
// built are then freed with the object.
std::unique_ptr<CViewSearchDialogs> CreateSearchDialogs(HWND view, CIniProfile* profile) {
    if (!profile) return nullptr;
    auto dialogs = std::make_unique<CViewSearchDialogs>(*profile);
    if (!dialogs->Create(view)) return nullptr;
    return dialogs;
}

bool RunSearchCommand(CPavinView& view, UINT id, CCmdUI* ui) {
    CEditCtrl* editor = view.CurrentEditor();
    CViewSearchDialogs* dialogs = view.SearchDialogs();
    switch (id) {
    case ID_SEARCH_FIND:
    case ID_SEARCH_REPLACE:
    case ID_SEARCH_FILTER:
        if (ui) {
            ui->Enable(dialogs != nullptr);
        } else if (dialogs) {
            OpenDialog(view, *dialogs,
                       id == ID_SEARCH_FIND ? Which::Search : id == ID_SEARCH_REPLACE ? Which::Replace : Which::Filter);
        }
        return true;
    case ID_SEARCH_SELECTED_NEXT:
    case ID_SEARCH_SELECTED_PREV:
        // These ids replace the condition with the selected text as a plain search that is not
        // case- or width-sensitive. Without a selection, the existing condition is reused. Find
        // still gets its direction from the id, not from c.direction.
        if (!ui && editor && editor->Model().HasSelection()) {
            CSearchCondition& c = view.SearchCondition();
            c.pattern = editor->Model().SelectedSearchText();
            c.direction = 1;
            c.matchCase = c.widthSensitive = c.regex = 0;
        }
        [[fallthrough]];
    case ID_SEARCH_NEXT:
    case ID_SEARCH_PREV:
        if (ui)
            ui->Enable(editor != nullptr);
        else if (editor)
            Find(view, *editor, id == ID_SEARCH_NEXT || id == ID_SEARCH_SELECTED_NEXT ? 1 : -1);
        return true;
    case ID_SEARCH_CLEAR_HIGHLIGHT:
        if (ui)
            ui->Enable(editor != nullptr);
        else if (editor)
            editor->ClearSearchHighlight();
        return true;
    }
    return false;
}

bool HandleSearchMessage(CPavinView& view, UINT msg, LRESULT& result) {
    if (msg != WM_SEARCH_FIND && msg != WM_SEARCH_REPLACE && msg != WM_SEARCH_FILTER) return false;
    CEditCtrl* editor = view.CurrentEditor();
    // With no editor, a find answers 1, the same as not found, and the other two messages answer
    // 0.
    result = msg == WM_SEARCH_FIND ? 1 : 0;
    if (!editor) return true;
    switch (msg) {
    case WM_SEARCH_FIND:
        // The direction comes from the condition the dialog last wrote.
        result = Find(view, *editor, view.SearchCondition().direction);
        break;
    case WM_SEARCH_REPLACE:
        Replace(view, *editor);
        break;
    case WM_SEARCH_FILTER:
        Filter(view, *editor);
        break;
    }
    return true;
}

void WriteMacroSearchCondition(CView* view, const std::wstring& pattern, bool matchCase) {
    auto* pavinView = dynamic_cast<CPavinView*>(view);
    if (!pavinView) return;
    CSearchCondition& c = pavinView->SearchCondition();
    // Every field returns to its default before the macro's values are set, so regex and
    // width-sensitive matching are always turned on. Views that are not CPavinView are ignored.
    c = CSearchCondition{};
    c.pattern = ToU16(pattern);
    c.matchCase = matchCase ? 1 : 0;
    c.widthSensitive = 1;
    c.regex = 1;
}
