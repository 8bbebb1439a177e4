/*
 * Measures text for the editor through GDI. CEditCtrlDC takes a window DC only when first asked,
 * selects the set font into it, and on Release puts the old font back and returns the DC. Set with
 * a different window or font releases the held DC first. GetCharPixelWidth and CGdiTextMetrics
 * measure through such a DC and return 0, false or the base metrics when none is available.
 */
#include "editctrl/gdi_text_metrics.h"
#include "textengine/utf16.h"

void CEditCtrlDC::Set(HWND window, HFONT font) {
    // The same window and font keep the DC already taken.
    if (window == window_ && font == font_) return;
    Release();
    window_ = window;
    font_ = font;
}

HDC CEditCtrlDC::Get() {
    if (dc_) return dc_;
    // Without a live window there is no DC, and callers fall back.
    if (!window_ || !::IsWindow(window_)) return nullptr;
    dc_ = ::GetDC(window_);
    if (dc_ && font_) oldFont_ = ::SelectObject(dc_, font_);
    return dc_;
}

void CEditCtrlDC::Release() {
    if (!dc_) return;
    // The DC's own font goes back in before the DC is returned.
    if (oldFont_) ::SelectObject(dc_, oldFont_);
    ::ReleaseDC(window_, dc_);
    dc_ = nullptr;
    oldFont_ = nullptr;
}

int GetCharPixelWidth(HDC dc, char32_t cp, CEditCtrlDC* holder) {
    if (!dc && holder) dc = holder->Get();
    if (!dc) return 0;
    SIZE size{};
    // A code point of at most 0xFFFF is measured as one UTF-16 unit.
    if (cp <= 0xFFFF) {
        const wchar_t unit = static_cast<wchar_t>(cp);
        ::GetTextExtentPoint32W(dc, &unit, 1, &size);
        return size.cx;
    }
    const wchar_t pair[2] = {static_cast<wchar_t>(utf16_high_of(cp)), static_cast<wchar_t>(utf16_low_of(cp))};
    SIZE high{}, low{};
    ::GetTextExtentPoint32W(dc, pair, 2, &size);
    ::GetTextExtentPoint32W(dc, pair, 1, &high);
    ::GetTextExtentPoint32W(dc, pair + 1, 1, &low);
    // Wine's GDI measures (and draws) the halves of a pair as two unknown
    // characters; the code point's own width is one character's.
    INT single = 0;
    // GetCharWidth32W is asked only when the pair measured exactly as its two halves, and its
    // failure leaves single at 0. PairWidthFromExtents picks the result.
    if (size.cx == high.cx + low.cx && !::GetCharWidth32W(dc, cp, cp, &single)) single = 0;
    return PairWidthFromExtents(size.cx, high.cx, low.cx, single);
}

void CGdiTextMetrics::MeasureAscii(int* widths) {
    INT ascii[0x7F - 0x20] = {};
    HDC dc = DC();
    // This fills 95 widths, for 0x20 through 0x7E, so widths must hold 95. Without a DC, or when
    // the call fails, the base class measures.
    if (dc && ::GetCharWidth32W(dc, 0x20, 0x7E, ascii)) {
        for (int i = 0; i < 0x7F - 0x20; ++i) widths[i] = ascii[i];
        return;
    }
    CTextMetrics::MeasureAscii(widths);
}

bool CGdiTextMetrics::IsFixedPitch() {
    TEXTMETRICW tm{};
    HDC dc = DC();
    if (!dc || !::GetTextMetricsW(dc, &tm)) return false;
    // The pitch bit set means variable pitch.
    return !(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
}
