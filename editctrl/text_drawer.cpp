/*
 * Draws a line of UTF-16 text in runs that break at each tab and at each surrogate pair, giving
 * every tab a single blank whose advance reaches the next tab stop. Each run goes through
 * ExtTextOutW with its own rectangle and per-unit advances. If the run contains an underscore and
 * the selected font's underscore renders no pixel, DrawLostGlyphs paints a box in the text colour
 * where each underscore would be. DrawTabbedText returns the x just past the last run.
 */
#include "editctrl/text_drawer.h"
#include "textengine/utf16.h"

#include <algorithm>
#include <vector>

namespace {

// Whether the underscore of the selected font renders no pixel at all; its
// metrics in gm.
bool UnderscoreRendersEmpty(HDC dc, GLYPHMETRICS& gm) {
    // MAT2 entries are FIXED values written as {fraction, integer}, so {0, 1} is 1.0 and this is
    // the identity transform.
    const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD size = ::GetGlyphOutlineW(dc, L'_', GGO_BITMAP, &gm, 0, nullptr, &identity);
    // A failed query or a zero-width black box counts as not empty, so the caller paints nothing
    // extra.
    if (size == GDI_ERROR || gm.gmBlackBoxX == 0) return false;
    // A glyph with a black box but no bitmap bytes renders nothing.
    if (size == 0) return true;
    std::vector<BYTE> bits(size);
    if (::GetGlyphOutlineW(dc, L'_', GGO_BITMAP, &gm, size, bits.data(), &identity) == GDI_ERROR) return false;
    // True only when every byte of the bitmap is zero.
    return std::all_of(bits.begin(), bits.end(), [](BYTE b) { return b == 0; });
}

}  // namespace

void DrawLostGlyphs(HDC dc, int x, int y, const wchar_t* text, int n, const int* advances, const RECT& clip) {
    // Cheap exit before any glyph query when the run has no underscore.
    if (std::find(text, text + n, L'_') == text + n) return;
    GLYPHMETRICS gm{};
    if (!UnderscoreRendersEmpty(dc, gm)) return;
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    // Taking y as the top of the cell, the baseline is y + tmAscent, and gmptGlyphOrigin.y is how
    // far the black box's top lies above it.
    const int top = y + tm.tmAscent - gm.gmptGlyphOrigin.y;
    // At least one pixel tall, even when the metrics report no height.
    const int height = std::max(1, static_cast<int>(gm.gmBlackBoxY));
    HBRUSH ink = ::CreateSolidBrush(::GetTextColor(dc));
    int at = x;
    for (int i = 0; i < n; ++i) {
        if (text[i] == L'_') {
            int left = at;
            // Without advances, the underscore's left edge is the measured extent of the units
            // before it.
            if (!advances) {
                SIZE before{};
                ::GetTextExtentPoint32W(dc, text, i, &before);
                left = x + before.cx;
            }
            RECT box = {left + gm.gmptGlyphOrigin.x, top, left + gm.gmptGlyphOrigin.x + static_cast<int>(gm.gmBlackBoxX),
                        top + height};
            RECT shown;
            // The box is cut to the run's rectangle; nothing is painted when they don't overlap.
            if (::IntersectRect(&shown, &box, &clip)) ::FillRect(dc, &shown, ink);
        }
        // Each unit's advance counts, including the 0 given to the second half of a pair.
        if (advances) at += advances[i];
    }
    ::DeleteObject(ink);
}

// Returns the x after the last run, whether or not the run was drawn.
int CTextDrawer::DrawTabbedText(HDC dc, const RECT& clip, const char16_t* text, int count, const RECT& rect,
                                const CMeasure& measure, int x, int y, int tabOrigin, UINT options) const {
    const int tab = measure.TabStop();
    // Runs hold at most 99 units, so a surrogate pair that would start at 98 is pushed to the next
    // run instead of overflowing.
    int advances[100];
    wchar_t units[100];
    int i = 0;
    while (i < count) {
        int k = 0, width = 0;
        bool endsWithPair = false;
        const int start = x;
        if (text[i] == '\t') {
            const int blank = measure.Advance(' ');
            const int rel = x - tabOrigin;
            units[0] = L' ';
            // Example: tab 32, tabOrigin 0, x 40 gives rel 40 and (40/32+1)*32-40 = 24. In tabMode
            // 1, or with no tab stop, a tab is one blank.
            advances[0] = tabMode == 1 || tab <= 0 ? blank : (rel / tab + 1) * tab - rel;
            width = advances[0];
            k = 1;
            ++i;
        } else {
            while (i < count && k < 99 && text[i] != '\t') {
                int u;
                const char32_t cp = utf16_decode(text, std::size_t(i), std::size_t(count), &u);
                // A pair that won't fit ends the run and starts the next one.
                if (u == 2 && k + 2 > 99) break;
                const int a = measure.Advance(cp);
                units[k] = static_cast<wchar_t>(text[i]);
                advances[k++] = a;
                width += a;
                i += u;
                if (u == 2) {
                    units[k] = static_cast<wchar_t>(text[i - 1]);
                    advances[k++] = 0;  // the second unit of a pair takes no room of its own
                    // A platform that draws the halves as two unknown
                    // characters puts the second at the pair's end: the run
                    // ends there, and its clip cuts that glyph off instead
                    // of letting it cover the next character.
                    endsWithPair = true;
                    break;
                }
            }
        }
        // Cut at rect.right; a run that starts at or beyond it has an empty rectangle and isn't
        // drawn.
        const RECT run = {start, rect.top, std::min(start + width, static_cast<int>(rect.right)), rect.bottom};
        RECT visible;
        if (run.left < run.right && ::IntersectRect(&visible, &run, &clip)) {
            ::ExtTextOutW(dc, start, y, endsWithPair ? options | ETO_CLIPPED : options, &run, units,
                          static_cast<UINT>(k), advances);
            DrawLostGlyphs(dc, start, y, units, k, advances, run);
        }
        // x moves by the full width even for runs that aren't drawn, so later runs keep their
        // places.
        x = start + width;
    }
    return x;
}
