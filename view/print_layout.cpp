/*
 * Sets up a print job, measures the page and printing font on the printer's device context, then
 * passes the buffer to PrintRows with a sink that draws each page's header, rows and footer. The
 * calls go in order: SetUp, then Measure, then Print, and Print returns -1 until Measure has made
 * the text metrics. The font selected in Measure stays in the device context until Release or the
 * next Measure puts the old one back, and the destructor calls Release.
 */
#include "view/print_layout.h"

#include "editctrl/edit_measure.h"
#include "editctrl/text_drawer.h"
#include "framework/wide.h"
#include "textengine/edit_data.h"

// The walk's pages and rows, drawn on the printer. Each page gets its
// header when it starts and its footer before it ends.
class CPrintLayoutSink : public PrintPageSink {
public:
    explicit CPrintLayoutSink(CPrintLayout& layout) : layout_(layout) {}
    bool StartPage(int) override {
        // A result of zero or less means the printer refused the page, and the false return goes
        // back to PrintRows.
        if (::StartPage(layout_.dc_) <= 0) return false;
        // Some drivers reset the device context at each page.
        ::SelectObject(layout_.dc_, layout_.font_.GetSafeHandle());
        ::SetMapMode(layout_.dc_, MM_TEXT);
        ::SetBkMode(layout_.dc_, TRANSPARENT);
        ::SetTextColor(layout_.dc_, RGB(0, 0, 0));
        // The header is drawn after the context has been set up again, so it uses the printing
        // font and black transparent text.
        layout_.PrintHeader();
        return true;
    }
    bool EndPage(int page) override {
        // The footer has to go on before EndPage, which closes the page.
        layout_.PrintFooter(page);
        return ::EndPage(layout_.dc_) > 0;
    }
    // The argument order changes here: firstRowOfLine becomes DrawRow's numbered flag, so only a
    // line's first row gets a line number.
    void Row(int rowOnPage, int line, bool firstRowOfLine, const char16_t* text, int count) override {
        layout_.DrawRow(rowOnPage, firstRowOfLine, line, text, count);
    }

private:
    CPrintLayout& layout_;
};

void CPrintLayout::SetUp(const std::wstring& title, const PrintMargins& margins, bool pageNumbers, bool date,
                         int digits, HDC printer) {
    // Release runs first, so a font from an earlier Measure is taken out of the previous context
    // before dc_ is replaced.
    Release();
    title_ = title;
    margins_ = margins;
    pageNumbers_ = pageNumbers;
    date_ = date;
    // A negative width counts as 0, which means no line numbers.
    digits_ = digits > 0 ? digits : 0;
    dc_ = printer;
    dateText_.clear();
    if (date) {
        SYSTEMTIME now;
        ::GetLocalTime(&now);
        // The time stamp is made once here, so every page of the job shows the same zero-padded
        // year, month, day, hour and minute.
        wchar_t text[32];
        ::wsprintfW(text, L"%04d-%02d-%02d %02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
        dateText_ = text;
    }
}

bool CPrintLayout::Measure(const wchar_t* face, int pointSize, int wrapColumn, const CEditData* data) {
    if (!dc_) return false;
    ::SetMapMode(dc_, MM_TEXT);
    PrintDeviceCaps device;
    device.pageWidth = ::GetDeviceCaps(dc_, HORZRES);
    device.pageHeight = ::GetDeviceCaps(dc_, VERTRES);
    device.dpiX = ::GetDeviceCaps(dc_, LOGPIXELSX);
    device.dpiY = ::GetDeviceCaps(dc_, LOGPIXELSY);
    device.offsetX = ::GetDeviceCaps(dc_, PHYSICALOFFSETX);
    device.offsetY = ::GetDeviceCaps(dc_, PHYSICALOFFSETY);
    pageWidth_ = device.pageWidth;
    pageHeight_ = device.pageHeight;

    // This puts back the font replaced by an earlier Measure, so oldFont_ keeps the context's own
    // font and not a previous printing font.
    if (oldFont_) ::SelectObject(dc_, oldFont_);
    oldFont_ = nullptr;
    // pointSize is in tenths of a point, so 100 is 10 points, and the font is made against the
    // printer's context.
    if (!font_.CreatePointFont(pointSize, face, dc_)) return false;
    oldFont_ = ::SelectObject(dc_, font_.GetSafeHandle());

    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc_, &tm);
    // The metrics and the width table are built after the font is selected, so they measure the
    // printing font.
    metrics_ = std::make_unique<CGdiTextMetrics>(dc_);
    widths_.Init(metrics_.get());
    // Without data, the width table keeps whatever tab size Init gave it.
    if (data) widths_.SetTabSize(data->GetDispData().widths.TabSize());
    digitWidth_ = widths_.GetWidth(metrics_.get(), U'0');

    PrintFontMetrics font;
    // Rows are spaced by height plus external leading: tmHeight 50 and leading 8 put rows 58
    // pixels apart.
    font.lineHeight = tm.tmHeight + tm.tmExternalLeading;
    font.aveCharWidth = tm.tmAveCharWidth;
    font.digitWidth = digitWidth_;
    geometry_ = ComputePrintGeometry(device, font, margins_, digits_, wrapColumn);
    return true;
}

int CPrintLayout::Print(const CEditData& data) {
    // Returns -1 without a context, or before a successful Measure.
    if (!dc_ || !metrics_) return -1;
    CPrintLayoutSink sink(*this);
    return PrintRows(data, widths_, metrics_.get(), geometry_, sink);
}

namespace {

std::wstring PageNumberText(int page) { return std::to_wstring(page); }

}  // namespace

int CPrintLayout::TextWidth(const std::wstring& text) const {
    SIZE size{};
    // Returns 0 when there is no context or the measurement fails.
    if (!dc_ || !::GetTextExtentPoint32W(dc_, text.c_str(), int(text.size()), &size)) return 0;
    return size.cx;
}

// Centred by the texts' printed widths: a full-width character is no
// average one.
int CPrintLayout::TitleX() const { return geometry_.CentredX(TextWidth(title_)); }

int CPrintLayout::PageNumberX(int page) const { return geometry_.CentredX(TextWidth(PageNumberText(page))); }

void CPrintLayout::PrintHeader() {
    // The header sits two row heights above the top of the text area.
    const int y = geometry_.top - 2 * geometry_.lineHeight;
    if (!title_.empty()) ::TextOutW(dc_, TitleX(), y, title_.c_str(), int(title_.size()));
    if (date_ && !dateText_.empty()) {
        // The date is placed by its character count, not by a measured width.
        const int x = geometry_.RightAlignedX(int(dateText_.size()));
        ::TextOutW(dc_, x, y, dateText_.c_str(), int(dateText_.size()));
    }
}

void CPrintLayout::PrintFooter(int page) {
    if (!pageNumbers_) return;
    const std::wstring text = PageNumberText(page);
    // The footer sits two row heights below pageHeight_ minus geometry_.bottom.
    const int y = pageHeight_ - geometry_.bottom + 2 * geometry_.lineHeight;
    ::TextOutW(dc_, PageNumberX(page), y, text.c_str(), int(text.size()));
}

void CPrintLayout::DrawRow(int rowOnPage, bool numbered, int line, const char16_t* text, int count) {
    // With top 300 and a line height of 58, row 2 is drawn at y 416.
    const int y = geometry_.top + rowOnPage * geometry_.lineHeight;
    if (digits_ > 0) {
        if (numbered) {
            // line is zero-based, so the printed numbers start at 1.
            const std::u16string number = FormatPrintLineNumber(line + 1, digits_);
            ::TextOutW(dc_, geometry_.left, y, AsWide(number.c_str()), int(number.size()));
        }
        // The rule is one average character left of the text and is drawn on every row,
        // continuation rows included.
        const int ruleX = geometry_.textX - geometry_.aveCharWidth;
        ::MoveToEx(dc_, ruleX, y, nullptr);
        ::LineTo(dc_, ruleX, y + geometry_.lineHeight);
    }
    // An empty row still gets its number and its rule.
    if (count <= 0) return;
    // The page rectangle starts at 0, or further left when geometry_.left is negative.
    const RECT page{geometry_.left < 0 ? geometry_.left : 0, y, pageWidth_, y + geometry_.lineHeight};
    const RECT run{geometry_.textX, y, geometry_.textX + geometry_.textWidth, y + geometry_.lineHeight};
    CTextDrawer drawer;
    drawer.DrawTabbedText(dc_, page, text, count, run, CMeasure{&widths_, metrics_.get()}, geometry_.textX, y,
                          geometry_.textX, 0);
}

void CPrintLayout::Release() {
    // oldFont_ belongs to dc_, so it is put back only while a context exists.
    if (dc_ && oldFont_) ::SelectObject(dc_, oldFont_);
    oldFont_ = nullptr;
    // metrics_ is dropped before the font it measured with is deleted.
    metrics_.reset();
    font_.DeleteObject();
}
