// Printed page layout without a printer: the page geometry from device
// figures and margins (including pages with no room at all), the cutting
// of lines into rows with Japanese text, tabs and surrogate pairs, the page
// breaks, and the [PRINT] settings held to the dialog's ranges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/profile/ini_profile.h"
#include "textengine/edit_data.h"
#include "view/core/print_pages.h"
#include "view/core/print_settings.h"

namespace {

// The expected figures round dots per inch over 25.4 millimetres up: 600 gives 23.6 and so 24, 72
// gives 2.83 and so 3, and 1 still gives 1. Only 0 gives 0, and 254 divides exactly into 10.
TEST(PrintGeometry, PixelsPerMillimetreRoundUp) {
    const struct {
        int dpi, perMm;
    } cases[] = {{600, 24}, {300, 12}, {254, 10}, {72, 3}, {1, 1}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(PixelsPerMm(c.dpi), c.perMm) << c.dpi;
}

// Tracing the usual case at 24 px/mm with margins left 15, top 20, right 15, bottom 15: left is
// 360 and top is 480. The width 4800 - 2 * 360 = 4080 holds 81 characters of 50, and the height
// 6600 - 480 - 360 = 5760 holds 57 rows of 100. Three-digit numbers move textX by 250 (five widths
// of 50), leaving 3830 pixels and 76 characters. A wrap column of 40 narrows the text to 2000,
// while 200 is cut back to the 81 characters that fit, 4050 pixels.
TEST(PrintGeometry, PageFiguresFromMarginsFontAndNumbers) {
    // A 600-dpi page of 4800 x 6600 printable pixels (24 px per mm), a font
    // 50 pixels wide and 100 high.
    const PrintDeviceCaps a4{4800, 6600, 600, 600, 0, 0};
    // The unprintable offset of 100 by 120 pixels is taken off zero margins, so the page starts at
    // -100, -120. The text then runs 4900 pixels wide (98 characters) and 6720 high (67 rows).
    const PrintDeviceCaps offset{4800, 6600, 600, 600, 100, 120};
    const PrintFontMetrics font{100, 50, 50};
    const PrintMargins usual{15, 20, 15, 15};
    const PrintMargins none{0, 0, 0, 0};
    const struct {
        const char* name;
        PrintDeviceCaps device;
        PrintFontMetrics font;
        PrintMargins margins;
        int digits, wrapColumn;
        int left, top, textX, textWidth, chars, lines;
    } cases[] = {
        {"usual margins", a4, font, usual, 0, -1, 360, 480, 360, 4080, 81, 57},
        {"no margins: the unprintable edge makes them negative", offset, font, none, 0, -1, -100, -120, -100, 4900, 98, 67},
        {"three-digit line numbers take five digit widths", a4, font, usual, 3, -1, 360, 480, 610, 3830, 76, 57},
        {"wrap at a column", a4, font, usual, 0, 40, 360, 480, 360, 2000, 40, 57},
        {"a column wider than the paper wraps at the paper", a4, font, usual, 0, 200, 360, 480, 360, 4050, 81, 57},
        {"a tiny page holds two characters and a row", {100, 100, 600, 600, 0, 0}, font, none, 0, -1, 0, 0, 0, 100, 2, 1},
    };
    for (const auto& c : cases) {
        const PrintGeometry g = ComputePrintGeometry(c.device, c.font, c.margins, c.digits, c.wrapColumn);
        EXPECT_EQ(g.left, c.left) << c.name;
        EXPECT_EQ(g.top, c.top) << c.name;
        EXPECT_EQ(g.textX, c.textX) << c.name;
        EXPECT_EQ(g.textWidth, c.textWidth) << c.name;
        EXPECT_EQ(g.charsPerLine, c.chars) << c.name;
        EXPECT_EQ(g.linesPerPage, c.lines) << c.name;
        EXPECT_TRUE(g.HasRoom()) << c.name;
    }
}

// In each case no whole character or row fits. 49 pixels is under one character of 50. Margins of
// 50 mm are 1200 pixels a side, 2400 in all, more than 2000. Four-digit numbers take six widths,
// 300 pixels, the whole row. A 7000-pixel line outgrows 6600. A zero font width or height, or a
// wrap column of 0, leaves nothing to lay out.
TEST(PrintGeometry, PagesWithoutRoomAreRefused) {
    const PrintFontMetrics font{100, 50, 50};
    const struct {
        const char* name;
        PrintDeviceCaps device;
        PrintFontMetrics font;
        PrintMargins margins;
        int digits, wrapColumn;
    } cases[] = {
        {"zero-width page", {0, 6600, 600, 600, 0, 0}, font, {}, 0, -1},
        {"zero-height page", {4800, 0, 600, 600, 0, 0}, font, {}, 0, -1},
        {"narrower than one character", {49, 6600, 600, 600, 0, 0}, font, {}, 0, -1},
        {"margins wider than the page", {2000, 6600, 600, 600, 0, 0}, font, {50, 0, 50, 0}, 0, -1},
        {"margins taller than the page", {4800, 2000, 600, 600, 0, 0}, font, {0, 50, 0, 50}, 0, -1},
        {"line numbers fill the row", {300, 6600, 600, 600, 0, 0}, font, {}, 4, -1},
        {"a line higher than the page", {4800, 6600, 600, 600, 0, 0}, {7000, 50, 50}, {}, 0, -1},
        {"a font that reports no width", {4800, 6600, 600, 600, 0, 0}, {100, 0, 0}, {}, 0, -1},
        {"a font that reports no height", {4800, 6600, 600, 600, 0, 0}, {0, 50, 50}, {}, 0, -1},
        {"wrap at column 0", {4800, 6600, 600, 600, 0, 0}, font, {}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ComputePrintGeometry(c.device, c.font, c.margins, c.digits, c.wrapColumn).HasRoom()) << c.name;
}

// CentredX starts a text half its width left of middle, so 60 pixels give 170. Both placements
// fall back to the left margin when the text would start left of it.
TEST(PrintGeometry, HeaderPlacesAndLineNumbers) {
    PrintGeometry g;
    g.left = 100;
    g.charsPerLine = 20;
    g.aveCharWidth = 10;
    g.middle = 200;
    EXPECT_EQ(g.CentredX(60), 200 - 30);
    EXPECT_EQ(g.RightAlignedX(16), 100 + 30);
    EXPECT_EQ(g.CentredX(400), 100) << "a title longer than the row starts at the margin";
    EXPECT_EQ(g.RightAlignedX(40), 100);

    // The middle between the margins on the paper: with equal margins the
    // printable width's, whatever the unprintable edge, the line numbers or
    // the wrap column.
    const PrintFontMetrics font{100, 50, 50};
    // With equal margins the middle is half the 4800 printable pixels, whatever the offset, line
    // numbers or wrap column. With left 25 and right 15 it moves right by half the 10 mm
    // difference, 5 mm of 24 pixels, to 2520.
    const struct {
        PrintDeviceCaps device;
        PrintMargins margins;
        int digits, wrapColumn, middle;
    } cases[] = {
        {{4800, 6600, 600, 600, 0, 0}, {15, 20, 15, 15}, 0, -1, 2400},
        {{4800, 6600, 600, 600, 120, 120}, {15, 20, 15, 15}, 0, -1, 2400},
        {{4800, 6600, 600, 600, 120, 120}, {15, 20, 15, 15}, 4, 40, 2400},
        {{4800, 6600, 600, 600, 120, 120}, {0, 0, 0, 0}, 0, -1, 2400},
        {{4800, 6600, 600, 600, 120, 120}, {25, 20, 15, 15}, 0, -1, 2400 + 24 * 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputePrintGeometry(c.device, font, c.margins, c.digits, c.wrapColumn).middle, c.middle)
            << "case " << (&c - cases);

    // The number is right-aligned in the given digits with spaces; a longer number prints whole
    // rather than cut.
    EXPECT_EQ(FormatPrintLineNumber(7, 3), u"  7");
    EXPECT_EQ(FormatPrintLineNumber(1234, 2), u"1234");
}

// Pages and rows as the walk handed them out.
struct PrintedRow {
    int page, row, line;
    bool first;
    std::u16string text;
    bool operator==(const PrintedRow&) const = default;
};

// Lets the test framework show a failing row; the text appears only as its length in UTF-16 units.
void PrintTo(const PrintedRow& r, std::ostream* os) {
    *os << "{p" << r.page << " r" << r.row << " l" << r.line << (r.first ? " first " : " cont ") << r.text.size()
        << " units}";
}

// Records each page call in order and tags each row with the page last started, so tests can check
// both the page breaks and where every row landed.
struct RecordingSink : PrintPageSink {
    std::vector<PrintedRow> rows;
    std::vector<std::string> calls;
    int page = 0;
    int failEndPage = 0;  // page whose end fails
    bool StartPage(int p) override {
        calls.push_back("start " + std::to_string(p));
        page = p;
        return true;
    }
    // Pages count from 1, so the default failEndPage of 0 lets every page end succeed.
    bool EndPage(int p) override {
        calls.push_back("end " + std::to_string(p));
        return p != failEndPage;
    }
    void Row(int row, int line, bool first, const char16_t* text, int count) override {
        rows.push_back({page, row, line, first, std::u16string(text, std::size_t(count))});
    }
};

struct Printout {
    std::unique_ptr<CEditData> data = std::make_unique<CEditData>();
    CFakeTextMetrics metrics{8, 16};  // 8 pixels below U+0100, 16 above
    CCharWidthTable table;
    PrintGeometry geometry;

    // The fake metrics give ASCII 8 pixels and Japanese 16, so a textWidth of 40 holds five ASCII
    // characters or two Japanese ones.
    Printout(const char16_t* text, int textWidth, int linesPerPage) {
        data->InsertText(text, 0);
        table.Init(&metrics);
        table.SetTabSize(4);  // tab stops every 32 pixels
        geometry.textWidth = textWidth;
        // charsPerLine is kept at 1 or more, so a width of 4 still gives one character per row, as
        // the cutting tests expect.
        geometry.charsPerLine = textWidth / 8 > 0 ? textWidth / 8 : 1;
        geometry.linesPerPage = linesPerPage;
    }
    int Run(RecordingSink& sink) { return PrintRows(*data, table, &metrics, geometry, sink); }
    std::vector<std::u16string> Texts() {
        RecordingSink sink;
        Run(sink);
        std::vector<std::u16string> texts;
        for (const PrintedRow& r : sink.rows) texts.push_back(r.text);
        return texts;
    }
};

using Texts = std::vector<std::u16string>;

// Tab stops fall every 32 pixels. For the text tab, a, b, tab, c at width 40, the tab runs to 32
// and a to 40; b then takes 8 and the second tab reaches 32. For abc, tab, x at width 25, only 1
// pixel is left after abc, so the tab starts a row that holds only it. When nothing fits, each row
// still takes one whole character, and a surrogate pair counts as one.
TEST(PrintRows, LinesWrapByTheirWidths) {
    const struct {
        const char* name;
        const char16_t* text;
        int width;
        Texts rows;
    } cases[] = {
        {"ASCII", u"abcdefghij", 40, {u"abcde", u"fghij"}},
        {"Japanese is twice as wide", u"あいうえおか", 40, {u"あい", u"うえ", u"おか"}},
        {"mixed", u"aあbいc", 40, {u"aあb", u"いc"}},
        {"a tab runs to the next stop", u"\tab\tc", 40, {u"\ta", u"b\tc"}},
        {"a tab needs two pixels of room", u"abc\tx", 25, {u"abc", u"\t", u"x"}},
        {"narrower than one character: one per row", u"abc", 4, {u"a", u"b", u"c"}},
        {"narrower than a Japanese character", u"あいa", 12, {u"あ", u"い", u"a"}},
        {"a surrogate pair stays whole", u"\U0002000B\U0002000Bx", 4, {u"\U0002000B", u"\U0002000B", u"x"}},
        {"an empty line is one empty row", u"ab\n\ncd", 40, {u"ab", u"", u"cd"}},
        {"nothing at all", u"", 40, {u""}},
    };
    for (const auto& c : cases) {
        Printout p(c.text, c.width, 100);
        EXPECT_EQ(p.Texts(), c.rows) << c.name;
    }
}

// Three Japanese characters fill the 48 pixels. Since 。 may not start a row, it joins the row
// before, which then runs to 64 pixels.
TEST(PrintRows, BreakRulesOfTheBufferApply) {
    Printout p(u"あいう。えお", 48, 100);
    p.data->SetFirstConfinementStr(u"、。");
    EXPECT_EQ(p.Texts(), (Texts{u"あいう。", u"えお"})) << "a row may not begin with 。";
}

// At two rows a page, four lines end exactly on page 2 and open no third page. Twelve letters at
// five a row make three rows, which need two pages.
TEST(PrintRows, PagesBreakAfterTheirRowsAndNeverTrailEmpty) {
    const struct {
        const char* name;
        const char16_t* text;
        int linesPerPage;
        int pages;
        std::vector<std::string> calls;
    } cases[] = {
        {"one line", u"a", 2, 1, {"start 1", "end 1"}},
        {"an empty file is one page", u"", 2, 1, {"start 1", "end 1"}},
        {"the last line fills the page exactly", u"a\nb\nc\nd", 2, 2, {"start 1", "end 1", "start 2", "end 2"}},
        {"one line over", u"a\nb\nc\nd\ne", 2, 3, {"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}},
        {"wrapped rows count", u"abcdefghijkl", 2, 2, {"start 1", "end 1", "start 2", "end 2"}},
        {"one row a page", u"a\nb\nc", 1, 3, {"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}},
    };
    for (const auto& c : cases) {
        Printout p(c.text, 40, c.linesPerPage);
        RecordingSink sink;
        EXPECT_EQ(p.Run(sink), c.pages) << c.name;
        EXPECT_EQ(sink.calls, c.calls) << c.name;
    }
}

TEST(PrintRows, RowsKnowTheirLineAndPlace) {
    Printout p(u"abcdefgh\n\nxy", 32, 2);
    RecordingSink sink;
    ASSERT_EQ(p.Run(sink), 2);
    const std::vector<PrintedRow> expected{
        {1, 0, 0, true, u"abcd"},
        {1, 1, 0, false, u"efgh"},
        {2, 0, 1, true, u""},
        {2, 1, 2, true, u"xy"},
    };
    EXPECT_EQ(sink.rows, expected);
}

// A page whose end fails stops the walk with -1 before the next page starts. With zero rows a
// page, -1 comes back before any page is started.
TEST(PrintRows, StopsWhenThePrinterFailsOrThereIsNoRoom) {
    Printout p(u"a\nb\nc\nd\ne", 40, 2);
    RecordingSink failing;
    failing.failEndPage = 1;
    EXPECT_EQ(p.Run(failing), -1);
    EXPECT_EQ(failing.calls, (std::vector<std::string>{"start 1", "end 1"}));

    p.geometry.linesPerPage = 0;
    RecordingSink untouched;
    EXPECT_EQ(p.Run(untouched), -1);
    EXPECT_TRUE(untouched.calls.empty());
}

// A settings store on no file.
class NoFile : public CIniFileAccess {
public:
    // Read always reports a missing file and Replace stores nothing, so the profile starts empty
    // and what is written is read back from the profile itself.
    bool Lock() override { return true; }
    void Unlock() override {}
    IniReadResult Read(const std::u16string&, std::string&) override { return IniReadResult::Missing; }
    bool Replace(const std::u16string&, const std::string&) override { return true; }
};

// Out-of-range values are clamped rather than rejected. Margins are held to 0..50 (70 reads as 50,
// -5 as 0, the largest int as 50), and the point size to kPrintFontPointMin..kPrintFontPointMax.
TEST(PrintSettings, DefaultsRangesAndRoundTrip) {
    CIniProfile profile(std::make_unique<NoFile>());
    const PrintSettings defaults = ReadPrintSettings(profile);
    EXPECT_EQ(defaults.margins.top, 20);
    EXPECT_EQ(defaults.margins.bottom, 15);
    EXPECT_EQ(defaults.title, 1);
    EXPECT_EQ(defaults.fontFace, u"ＭＳ ゴシック");
    EXPECT_EQ(defaults.fontPoint, 110);

    profile.WriteInt(u"PRINT", u"SPACE_TOP", 70);
    profile.WriteInt(u"PRINT", u"SPACE_LEFT", -5);
    profile.WriteInt(u"PRINT", u"SPACE_RIGHT", 2147483647);
    profile.WriteInt(u"PRINT", u"FONT_POINT", 0);
    profile.WriteString(u"PRINT", u"FONT_FACE_NAME", u"");
    PrintSettings read = ReadPrintSettings(profile);
    EXPECT_EQ(read.margins.top, 50);
    EXPECT_EQ(read.margins.left, 0);
    EXPECT_EQ(read.margins.right, 50);
    EXPECT_EQ(read.fontPoint, kPrintFontPointMin);
    EXPECT_EQ(read.fontFace, u"ＭＳ ゴシック") << "an empty face falls back to the default";
    profile.WriteInt(u"PRINT", u"FONT_POINT", 100000);
    EXPECT_EQ(ReadPrintSettings(profile).fontPoint, kPrintFontPointMax);

    // A round trip: every field written, with the printer name written separately, reads back
    // unchanged.
    PrintSettings chosen;
    chosen.margins = {1, 2, 3, 4};
    chosen.title = 0;
    chosen.pageNumbers = chosen.lineNumbers = chosen.date = 1;
    chosen.fontFace = u"IPAGothic";
    chosen.fontPoint = 90;
    WritePrintSettings(chosen, profile);
    WritePrintPrinterName(u"PDF", profile);
    read = ReadPrintSettings(profile);
    EXPECT_EQ(read.margins.left, 1);
    EXPECT_EQ(read.margins.top, 2);
    EXPECT_EQ(read.margins.right, 3);
    EXPECT_EQ(read.margins.bottom, 4);
    EXPECT_EQ(read.title, 0);
    EXPECT_EQ(read.pageNumbers + read.lineNumbers + read.date, 3);
    EXPECT_EQ(read.fontFace, u"IPAGothic");
    EXPECT_EQ(read.fontPoint, 90);
    EXPECT_EQ(read.printerName, u"PDF");
}

}  // namespace
