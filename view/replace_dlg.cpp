/*
 * Builds the replace dialog on the shared search dialog base by adding the replacement combo box,
 * a choice between selection and whole buffer, and the replace buttons. Each action writes the
 * controls into the shared search condition and sends the owner a message. If the dialog still
 * exists after that, it saves both histories and refreshes the buttons.
 */
#include "view/replace_dlg.h"

#include "app/profile/ini_profile.h"
#include "editctrl/wait_cursor.h"
#include "framework/wide.h"
#include "view/search_resource.h"

CReplaceDlg::CReplaceDlg(SearchHistories& histories) : CSearchDlgBase(IDD_REPLACE_DLG, histories) {}

void CReplaceDlg::InitOwnControls(bool textWasEmpty) {
    CSearchHistory& history = histories_.replace;
    history.Reload(histories_.profile);
    replacement_ = request_.condition->replacement;
    // With no replacement in the condition, the newest history entry fills in.
    if (replacement_.empty() && !history.Entries().empty()) replacement_ = history.Entries().front().text;
    LoadCombo(Item(IDC_REPLACE_TEXT), history);
    WriteComboText(Item(IDC_REPLACE_TEXT), replacement_);
    range_ = request_.condition->inSelection ? kSelection : kWhole;
    CheckRadioButton(m_hWnd, IDC_RANGE_SELECTION, IDC_RANGE_WHOLE,
                     range_ == kSelection ? IDC_RANGE_SELECTION : IDC_RANGE_WHOLE);
    // While rangeFixed_ is set, the selection button is disabled.
    EnableItem(IDC_RANGE_SELECTION, !rangeFixed_);
}

int CReplaceDlg::RangeNow() const {
    return IsDlgButtonChecked(IDC_RANGE_SELECTION) == BST_CHECKED ? kSelection : kWhole;
}

void CReplaceDlg::ApplyButtonRules() {
    // Replace All needs only search text; the other three buttons also need the whole range, so
    // with selection checked only Replace All is enabled.
    const bool any = !SearchBoxText().empty();
    const bool whole = RangeNow() == kWhole;
    EnableItem(IDC_REPLACE_ALL, any);
    EnableItem(IDC_SEARCH_NEXT, any && whole);
    EnableItem(IDC_SEARCH_PREV, any && whole);
    EnableItem(IDC_REPLACE_ONE, any && whole);
}

bool CReplaceDlg::OnOwnCommand(int id, int code) {
    switch (id) {
    case IDC_SEARCH_NEXT:
        Find(1);
        return true;
    case IDC_SEARCH_PREV:
        Find(-1);
        return true;
    case IDOK:  // Enter replaces only while that button may
        if (::IsWindowEnabled(Item(IDC_REPLACE_ONE))) Replace(false);
        return true;
    case IDC_REPLACE_ONE:
        Replace(false);
        return true;
    case IDC_REPLACE_ALL:
        Replace(true);
        return true;
    case IDC_RANGE_SELECTION:
    case IDC_RANGE_WHOLE:
        // Only clicks re-run the button rules.
        if (code == BN_CLICKED) ApplyButtonRules();
        return true;
    }
    // Other ids fall through to the base class's command handling.
    return false;
}

bool CReplaceDlg::TakeReplaceCondition(int direction, bool replaceAll) {
    replacement_ = ReadComboText(Item(IDC_REPLACE_TEXT));
    range_ = RangeNow();
    // The result is null when the search text is empty or there is no condition, and then nothing
    // is sent.
    CSearchCondition* condition = TakeCondition(direction);
    if (!condition) return false;
    condition->replacement = replacement_;
    condition->inSelection = range_ == kSelection;
    condition->replaceAll = replaceAll;
    return true;
}

void CReplaceDlg::Find(int direction) {
    CWaitCursor wait;
    if (!TakeReplaceCondition(direction, false)) return;
    SendToOwner(request_.findMessage);
    if (::IsWindow(m_hWnd)) AfterAction();
}

void CReplaceDlg::Replace(bool all) {
    CWaitCursor wait;
    // Replacing always searches forward.
    if (!TakeReplaceCondition(1, all)) return;
    SendToOwner(replaceMessage_);
    // The owner's handler may destroy the dialog, and then nothing more touches it.
    if (!::IsWindow(m_hWnd)) return;
    AfterAction();
    // After a single replace, the search text gets the focus, selected for the next search.
    if (!all) FocusSearchText();
}

void CReplaceDlg::AfterAction() {
    SaveSearchHistory();
    // Replacement entries are stored with option bits 0.
    histories_.replace.Add(histories_.profile, replacement_, 0);
    LoadCombo(Item(IDC_REPLACE_TEXT), histories_.replace);
    WriteComboText(Item(IDC_REPLACE_TEXT), replacement_);
    ApplyButtonRules();
}
