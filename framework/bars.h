// The frame's control bars: the status bar at the bottom, a common control
// wrapped as a CWnd object, and the dockable toolbars.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "framework/toolbar.h"
#include "framework/wnd.h"

class CCmdTarget;

class CStatusBar : public CWnd {
public:
    BOOL Create(HWND parent, UINT id = 0xE801);
    // Pane ids in order; ID_SEPARATOR (0) is the stretching message pane.
    // Other panes take the width of their indicator text (a string
    // resource of the same id) unless SetPaneWidth says otherwise.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(panes_.size()); }
    UINT GetItemID(int index) const { return panes_[static_cast<size_t>(index)].id; }
    int CommandToIndex(UINT id) const;
    void SetPaneWidth(int index, int width);
    // Widens the pane (never narrows it) so that each text fits in the bar's font.
    void FitPaneToTexts(int index, const std::vector<std::wstring>& texts);
    // From now on the pane widens whenever a text it is given would not fit.
    void SetPaneGrowsWithText(int index);
    void SetPaneText(int index, const wchar_t* text);
    CString GetPaneText(int index) const;
    // An indicator pane shows its text only while enabled.
    void SetPaneEnabled(int index, bool on);
    // The message pane's text.
    void SetMessageText(const wchar_t* text) { SetPaneText(0, text); }
    // Updates every pane but the message pane through target.
    void UpdatePanes(CCmdTarget* target);
    // Re-places the parts after the bar was sized.
    void RecalcParts();

private:
    struct Pane {
        UINT id;
        int width;
        CString indicator;  // the text an enabled indicator shows
        CString text;
        bool growsWithText = false;
        int fittedLength = 0;  // the longest text the pane was widened for
    };
    std::vector<Pane> panes_;
};
