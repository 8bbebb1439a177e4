/*
 * ComputePrintGeometry turns millimetre margins into pixels with PixelsPerMm and sizes the text
 * column from the font's metrics. PrintRows then takes that geometry, refuses it when HasRoom
 * fails, and feeds the sink StartPage, then Row calls, then EndPage, opening the next page only
 * when a row needs it. The clamp helpers hold settings to the dialog's ranges before they reach
 * the geometry.
 */
#include "view/core/print_pages.h"

#include <algorithm>

#include "textengine/edit_data.h"
#include "textengine/utf16.h"

PrintMargins ClampPrintMargins(PrintMargins m) {
    auto clamp = [](int v) { return std::clamp(v, kPrintMarginMin, kPrintMarginMax); };
    return {clamp(m.left), clamp(m.top), clamp(m.right), clamp(m.bottom)};
}

int ClampPrintFontPoint(int tenths) { return std::clamp(tenths, kPrintFontPointMin, kPrintFontPointMax); }

int PixelsPerMm(int dpi) {
    // dpi / 25.4 rounded up, in integers.
    if (dpi <= 0) return 0;
    // 600 dpi gives (6000 + 253) / 254 = 24 pixels per mm, and 300 dpi gives 12; at zero or less
    // the margins take no pixels.
    return (dpi * 10 + 253) / 254;
}

int PrintGeometry::CentredX(int width) const { return std::max(left, middle - width / 2); }

int PrintGeometry::RightAlignedX(int length) const {
    // Example: 80 characters per line, length 9, average width 50 and left 100 give 70 * 50 + 100
    // = 3600.
    return std::max(left, (charsPerLine - length - 1) * aveCharWidth + left);
}

PrintGeometry ComputePrintGeometry(const PrintDeviceCaps& device, const PrintFontMetrics& font,
                                   const PrintMargins& margins, int digits, int wrapColumn) {
    PrintGeometry g;
    const int perMmX = PixelsPerMm(device.dpiX);
    const int perMmY = PixelsPerMm(device.dpiY);
    // Only top and left lose the device offset, because drawing coordinates start at the printable
    // area's corner.
    g.top = perMmY * margins.top - device.offsetY;
    g.bottom = perMmY * margins.bottom;
    g.left = perMmX * margins.left - device.offsetX;
    g.right = perMmX * margins.right;
    // The printable area lies centred on the paper, so the paper's middle
    // is the printable width's; each margin moves it by half its width.
    g.middle = (device.pageWidth + perMmX * (margins.left - margins.right)) / 2;
    g.lineHeight = font.lineHeight;
    g.aveCharWidth = font.aveCharWidth;

    // The number column is digits + 2 digit widths: 5 digits at 40 pixels take 280.
    const int numbers = digits > 0 ? font.digitWidth * (digits + 2) : 0;
    g.textX = g.left + numbers;
    const int room = std::max(0, device.pageWidth - g.right - g.left - numbers);
    const int fits = font.aveCharWidth > 0 ? room / font.aveCharWidth : 0;
    if (wrapColumn < 0) {
        g.charsPerLine = fits;
        g.textWidth = room;
    } else {
        // The wrap column counts average widths, so textWidth is that many of them even where the
        // page holds more.
        g.charsPerLine = std::min(wrapColumn, fits);
        g.textWidth = g.charsPerLine * font.aveCharWidth;
    }
    // A zero line height leaves linesPerPage at 0, which HasRoom rejects.
    if (font.lineHeight > 0) g.linesPerPage = std::max(0, device.pageHeight - g.top - g.bottom) / font.lineHeight;
    return g;
}

std::u16string FormatPrintLineNumber(int number, int digits) {
    std::u16string text;
    // Widened so that negating the lowest int cannot overflow; the do-while writes "0" for zero,
    // and 42 in 5 digits gives "   42".
    long long n = number;
    const bool negative = n < 0;
    if (negative) n = -n;
    do {
        text.insert(text.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n);
    if (negative) text.insert(text.begin(), u'-');
    if (int(text.size()) < digits) text.insert(0, std::size_t(digits) - text.size(), u' ');
    return text;
}

int PrintRows(const CEditData& data, const CCharWidthTable& table, CTextMetrics* m, const PrintGeometry& g,
              PrintPageSink& sink) {
    if (!g.HasRoom()) return -1;
    int page = 1;
    if (!sink.StartPage(page)) return -1;
    int row = 0;
    const int lines = data.GetLineCount();
    for (int line = 0; line < lines; ++line) {
        const char16_t* text = data.GetLineText(line);
        const int length = data.GetLineLength(line);
        int at = 0;
        bool first = true;
        do {
            // Checked before each row is placed; an empty line still passes once through the
            // do-while as a zero-length row.
            if (row == g.linesPerPage) {
                if (!sink.EndPage(page)) return -1;
                ++page;
                if (!sink.StartPage(page)) return -1;
                row = 0;
            }
            int n = 0;
            if (at < length) {
                n = std::min(data.FitChars(text + at, g.textWidth, table, m), length - at);
                // A row always takes a character, however narrow the page.
                if (n <= 0) n = std::min(utf16_units_at(text + at), length - at);
            }
            sink.Row(row, line, first, text + at, n);
            at += n;
            ++row;
            first = false;
        } while (at < length);
    }
    return sink.EndPage(page) ? page : -1;
}
