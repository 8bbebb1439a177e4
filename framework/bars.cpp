/*
 * Wraps a common-controls status bar and keeps its own list of panes, each holding an id, a width,
 * indicator text and current text. SetIndicators measures each indicator string in the bar's font.
 * RecalcParts turns the pane widths into right edges laid from the bar's right side, with pane 0
 * taking what is left. Panes can widen to fit their texts and never shrink. UpdatePanes asks a
 * command target for the state of every pane but the first.
 */
#include "framework/bars.h"

#include <algorithm>

#include "framework/cmdids.h"
#include "framework/resource_text.h"

BOOL CStatusBar::Create(HWND parent, UINT id) {
    return CreateEx(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, CRect(0, 0, 0, 0), parent,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    panes_.clear();
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    for (int i = 0; i < count; ++i) {
        // Separators keep width 0 and have no indicator text.
        Pane pane{ids[i], 0, CString(), CString()};
        if (ids[i] != ID_SEPARATOR) {
            pane.indicator = LoadResourceString(ids[i]);
            SIZE size{};
            ::GetTextExtentPoint32W(dc, pane.indicator, pane.indicator.GetLength(), &size);
            // Eight pixels of padding beyond the text.
            pane.width = size.cx + 8;
        }
        panes_.push_back(pane);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    RecalcParts();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id) return static_cast<int>(i);
    return -1;
}

void CStatusBar::SetPaneWidth(int index, int width) {
    // Expects a valid index.
    panes_[static_cast<size_t>(index)].width = width;
    RecalcParts();
}

void CStatusBar::FitPaneToTexts(int index, const std::vector<std::wstring>& texts) {
    if (index < 0 || index >= GetCount() || !m_hWnd) return;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
    int widest = 0;
    for (const std::wstring& text : texts) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // The part's borders and the text's inset on both sides.
    const int width = widest + 4 * ::GetSystemMetrics(SM_CXEDGE) + 8;
    Pane& pane = panes_[static_cast<size_t>(index)];
    // Panes only grow, so the layout doesn't jitter as texts get shorter.
    if (width > pane.width) {
        pane.width = width;
        RecalcParts();
    }
}

void CStatusBar::RecalcParts() {
    if (!m_hWnd || panes_.empty()) return;
    // Panes are placed from the right edge; the first one stretches.
    const int grip = ::GetSystemMetrics(SM_CXVSCROLL);
    // Example: client width 500, grip 17, widths {0, 80, 60}. Right starts at 483, pane 1 ends at
    // 423 and pane 0 at 343, and the last edge stays -1, which extends the last part to the bar's
    // edge.
    int right = GetClientRect().Width() - grip;
    std::vector<int> edges(panes_.size(), -1);  // each part's right edge
    for (size_t i = panes_.size() - 1; i > 0; --i) {
        right -= panes_[i].width;
        edges[i - 1] = right;
    }
    // Part texts are sent again after the parts change.
    SendMessage(SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    for (size_t i = 0; i < panes_.size(); ++i)
        SendMessage(SB_SETTEXTW, i, reinterpret_cast<LPARAM>(panes_[i].text.GetString()));
}

void CStatusBar::SetPaneGrowsWithText(int index) {
    if (index < 0 || index >= GetCount()) return;
    panes_[static_cast<size_t>(index)].growsWithText = true;
}

void CStatusBar::SetPaneText(int index, const wchar_t* text) {
    if (index < 0 || index >= GetCount()) return;
    Pane& pane = panes_[static_cast<size_t>(index)];
    // Unchanged text is skipped before any measuring or message.
    if (pane.text == CString(text)) return;
    pane.text = text;
    // Measured only when the text is longer than any before: digits are
    // alike in width, so a caret position fits until it gains a digit.
    if (pane.growsWithText && pane.text.GetLength() > pane.fittedLength) {
        pane.fittedLength = pane.text.GetLength();
        FitPaneToTexts(index, {std::wstring(pane.text.GetString())});
    }
    SendMessage(SB_SETTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(pane.text.GetString()));
}

CString CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount()) return CString();
    return panes_[static_cast<size_t>(index)].text;
}

void CStatusBar::SetPaneEnabled(int index, bool on) {
    // Pane 0 is excluded; only indicator panes turn on and off.
    if (index <= 0 || index >= GetCount()) return;
    SetPaneText(index, on ? panes_[static_cast<size_t>(index)].indicator.GetString() : L"");
}

void CStatusBar::UpdatePanes(CCmdTarget* target) {
    // Pane 0 takes no command update.
    for (int i = 1; i < GetCount(); ++i) {
        CCmdUI ui = CCmdUI::ForStatusPane(this, i, panes_[static_cast<size_t>(i)].id);
        ui.DoUpdate(target);
    }
}
