// A toolbar: a row of command buttons (the common control) that docks at
// any edge of its frame with a gripper in front, stacks its buttons when
// docked at the left or right, floats in a small frame of its own, and,
// with fly-by help on, shows the prompt of the button under the mouse in
// the frame's status bar.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/controlbar.h"

class CCmdTarget;

class CToolBar : public CControlBar {
public:
    // A flat toolbar; buttons from LoadToolBar or SetStandardButtons.
    BOOL Create(HWND parent, UINT id = 0xE800, DWORD extraStyle = TBSTYLE_FLAT | TBSTYLE_TOOLTIPS);
    // A toolbar resource (type 241: version, image width, height, count,
    // then command ids, 0 for a separator) with the bitmap of the same id.
    BOOL LoadToolBar(UINT resourceId);
    // Buttons showing the system's standard images: one standard image
    // index per command, -1 for a separator.
    BOOL SetStandardButtons(const UINT* ids, const int* images, int count);
    int GetButtonCount() const;
    // Updates every button's state through target.
    void UpdateButtons(CCmdTarget* target);
    void EnableFlyBy(bool on) { flyBy_ = on; }
    // Buttons stacked one under another (docked at the left or right).
    bool IsVertical() const { return vertical_; }
    // The strip a docked bar is grabbed by, in window coordinates.
    CRect GetGripperRect() const;

    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    CSize CalcDynamicLayout(int length, DWORD mode) override;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    CSize DragSizeAt(UINT edge) override;

private:
    void SetVertical(bool vertical);
    // The buttons' bounding size as the control lays them out.
    CSize ButtonsExtent() const;
    // The frame around the buttons on each side: a gripper and a border
    // while docked, nothing otherwise.
    CRect Margins() const;
    static CRect MarginsAt(UINT edge);
    CSize SizeWithMargins() const;
    void NcPaint();
    // The frame the bar belongs to, docked or not.
    CFrameWnd* OwnerFrame() const;
    void ShowFlyBy(int index);

    bool vertical_ = false;
    // The buttons' extent in a line and stacked, measured when a drag starts.
    CSize dragExtent_[2];
    bool dragExtentKnown_ = false;
    bool flyBy_ = false;
    int flyByIndex_ = -1;  // the button whose prompt shows, -1 none
};
