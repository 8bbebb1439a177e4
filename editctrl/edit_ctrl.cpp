/*
 * Runs the editing window: it registers the class, builds its fonts and their metrics, measures
 * the text into a row index, keeps the wrap geometry, margins and scroll sizes, and dispatches the
 * window's messages. SetEditData attaches a text and its listener; ApplyFont derives character and
 * row sizes, and RecalcLineWidth fills m_rowIndex with each line's width and row count, whose
 * total becomes the display row count that scrolling and visible-line math use. Display state such
 * as the selection, wrap mode, colours and attribute cache lives with the text through
 * Disp()/DispData(), shared by its views; in pane mode changes are broadcast as WM_EDIT_SYNC_*
 * messages. Measure() selects this window's font into a shared measuring DC, which each caller
 * releases after measuring.
 */
#include "editctrl/edit_ctrl.h"

#include <imm.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>

#include "editctrl/core/cindent.h"
#include "editctrl/core/command_rules.h"
#include "framework/exception.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "textengine/undo_data.h"

// Create always registers the window under this class name, whatever className it is given.
const wchar_t CEditCtrl::kClassName[] = L"TORKA_EditCtrl";

namespace {

// Both are process-wide and are set only by the first constructor that finds them empty.
UINT g_boxFormat = 0;
HCURSOR g_linkCursor = nullptr;

// The pointer over a link: a hand with the index finger up ('#' black,
// '.' white, ' ' clear), hotspot at the fingertip.
HCURSOR MakeLinkCursor() {
    // A 16 by 16 picture placed in the top-left of a 32 by 32 cursor; each mask row is 4 bytes,
    // one bit per pixel.
    static const char* const kHand[16] = {
        "   ##           ", "  #..#          ", "  #..#          ", "  #..#          ",
        "  #..###        ", "  #..#..###     ", "  #..#..#..##   ", "###..#..#..#.#  ",
        "#.#........#.#  ", "#..#.........#  ", " #...........#  ", "  #..........#  ",
        "  #.........#   ", "   #........#   ", "    #......#    ", "    ########    ",
    };
    BYTE andMask[32 * 4], xorMask[32 * 4];
    // An AND bit of 1 with an XOR bit of 0 leaves the screen as it is; a drawn pixel clears its
    // AND bit, and '.' also sets its XOR bit for white, while '#' leaves it clear for black.
    std::memset(andMask, 0xFF, sizeof(andMask));
    std::memset(xorMask, 0, sizeof(xorMask));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const char c = kHand[y][x];
            if (c == ' ') continue;
            // The bit for column x within its byte, most significant first: x = 10 lands in byte 1
            // with bit 0x80 >> 2 = 0x20.
            const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
            andMask[y * 4 + x / 8] &= static_cast<BYTE>(~bit);
            if (c == '.') xorMask[y * 4 + x / 8] |= bit;
        }
    }
    // Hotspot at (4, 0), the fingertip in the first picture row.
    return ::CreateCursor(::GetModuleHandleW(nullptr), 4, 0, 32, 32, andMask, xorMask);
}

// Records whether the first face enumerated is TrueType, and returns 0 so enumeration stops after
// it.
int CALLBACK FaceProc(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM lParam) {
    *reinterpret_cast<BOOL*>(lParam) = (type & TRUETYPE_FONTTYPE) != 0;
    return 0;
}

}  // namespace

UINT GetBoxClipboardFormat() { return g_boxFormat; }

UINT OriginalCaretBlinkTime();

HCURSOR GetLinkCursor() { return g_linkCursor; }

// A failed class registration throws; the clipboard format and link cursor are made only when not
// yet set.
CEditCtrl::CEditCtrl() {
    if (!CWnd::RegisterWindowClass(kClassName,
                                   CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW,
                                   ::LoadCursorW(nullptr, IDC_IBEAM), reinterpret_cast<HBRUSH>(COLOR_MENU + 1)))
        throw CResourceException("the editing window class cannot be registered");
    if (!g_boxFormat) g_boxFormat = ::RegisterClipboardFormatW(L"TORKA_EditCtrl_CF_IS_BOX_UNICODE");
    if (!g_linkCursor) g_linkCursor = MakeLinkCursor();
    // The bracket blink time starts from the caret blink time the window found.
    m_bracketBlinkTime = static_cast<int>(OriginalCaretBlinkTime());
    // The indent hook is set on CEditData itself, so it covers every text and not only this
    // window's.
    CEditData::SetIndentHook(&CCIndent::OnTyped);
}

CEditCtrl::~CEditCtrl() {
    // OnDestroy takes the window out of the text's view table: it must run
    // while this object is whole.
    DestroyWindow();
    // The listener is detached only if it is still this window's.
    if (m_data && m_data->GetListener() == &m_listener) m_data->SetListener(nullptr);
}

BOOL CEditCtrl::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                       HWND parent, UINT id) {
    // The className argument is ignored.
    return CWnd::Create(kClassName, windowName, style, rect, parent, id);
}

// Registers as a view of any attached text, then creates and applies a default 18-pixel Terminal
// font in the Shift-JIS character set.
int CEditCtrl::OnCreate(CREATESTRUCTW* cs) {
    if (CScrollWnd::OnCreate(cs) == -1) return -1;
    if (m_data) Disp().AddView(m_hWnd);
    LOGFONTW lf{};
    lf.lfHeight = -18;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = 2;
    lf.lfClipPrecision = 1;
    lf.lfQuality = 0;
    lf.lfPitchAndFamily = 1;
    std::wcscpy(lf.lfFaceName, L"Terminal");
    CreateFont(lf);
    ApplyFont();
    // Without OLE on this thread the window simply takes no drops.
    m_dropTarget.Register(m_hWnd);
    return 0;
}

void CEditCtrl::OnDestroy() {
    m_dropTarget.Revoke();
    EndMouseCapture();
    // The blink time is put back only when this window changed it and still has the focus.
    if (HasFocus() && m_changedBlinkTime) {
        ::SetCaretBlinkTime(OriginalCaretBlinkTime());
        m_changedBlinkTime = false;
    }
    CScrollWnd::OnDestroy();
    DropBackBuffer();
    if (m_data) {
        Disp().RemoveView(m_hWnd);
        // The DC holds our font selected: give it back before the font goes.
        Disp().ReleaseMeasuringDC(m_hWnd);
    }
    DeleteFonts();
}

void CEditCtrl::SetEditData(CEditData* data) {
    // On leaving a text: the window's view entry and measuring DC go while the window exists, and
    // the listener only if it is this window's.
    if (m_data && m_data != data) {
        if (IsWindow()) {
            Disp().RemoveView(m_hWnd);
            Disp().ReleaseMeasuringDC(m_hWnd);
        }
        if (m_data->GetListener() == &m_listener) m_data->SetListener(nullptr);
    }
    const bool fresh = m_data != data;
    // A different text resets the layout record, so the next full RecalcLineWidth measures every
    // line instead of skipping.
    if (fresh) m_measuredFrom = MeasuredFrom{};
    m_data = data;
    m_model.SetData(data);
    if (!data) return;
    data->SetListener(&m_listener);
    if (fresh && IsWindow()) {
        Disp().AddView(m_hWnd);
        ApplyFont();  // the text's width table follows this window's font; measures every line
        // ApplyFont already ran RecalcLineWidth, so returning avoids measuring twice; the same
        // text attached again only gets a full re-measure below.
        return;
    }
    RecalcLineWidth(true);
}

void CEditCtrl::SetStyle(DWORD style) {
    // An unchanged style does nothing; otherwise the bold pair and cached attributes go, because
    // colouring depends on the style.
    if (style == m_style) return;
    if (m_data) {
        // The bold pair is recomputed at the next caret move.
        Disp().boldBracket[0] = Disp().boldBracket[1] = {-1, -1};
        Disp().AttrCache().Clear();
    }
    m_style = style;
    if (style & ECS_SINGLE_LINE) m_scrollFlags |= kScrollHorzWithoutBar;
    if (IsWindow()) {
        if (style & ECS_IDLE_POINTER) {
            // Three ticks of 1000 ms: OnTimer hides the pointer about three seconds after the
            // countdown was last set.
            m_idleCountdown = 3;
            SetTimer(kTimerIdlePointer, 1000);
        } else {
            KillTimer(kTimerIdlePointer);
        }
    }
    DropBackBuffer();
    RecalcMargins();
}

void CEditCtrl::DeleteFonts() {
    m_font.DeleteObject();
    m_underlineFont.DeleteObject();
    m_boldFont.DeleteObject();
}

void CEditCtrl::CreateFont(const LOGFONTW& logfont) {
    // The shared measuring DC may hold the old font selected, so it is released before that font
    // is deleted.
    if (m_data && IsWindow()) Disp().ReleaseMeasuringDC(m_hWnd);
    DeleteFonts();
    LOGFONTW lf = logfont;
    m_font.CreateFontIndirect(lf);
    lf.lfUnderline = 1;
    m_underlineFont.CreateFontIndirect(lf);
    lf.lfUnderline = 0;
    // Three fonts from one description: plain, underlined, and bold at weight 700.
    lf.lfWeight = 700;
    m_boldFont.CreateFontIndirect(lf);
}

void CEditCtrl::SetFont(HFONT font) {
    LOGFONTW lf{};
    // If the handle yields no LOGFONTW the current fonts stay.
    if (!::GetObjectW(font, sizeof(lf), &lf)) return;
    CreateFont(lf);
    ApplyFont();
}

CMeasure CEditCtrl::Measure() {
    CEditDispGdi& disp = Disp();
    // Leaves this window's font selected in the shared DC; the caller must Release it when done.
    disp.MeasuringDC().Set(m_hWnd, m_font);
    return CMeasure{&disp.Widths(), &disp.Metrics()};
}

void CEditCtrl::ApplyFont() {
    // Derives the digit width, row height and character width from the font and the text's width
    // table, then re-wraps, re-measures, resizes the scroll bars and caret, passes the font to the
    // IME and repaints.
    if (!IsWindow() || !m_font) return;
    LOGFONTW lf{};
    m_font.GetLogFont(&lf);
    CClientDC dc(m_hWnd);
    // Stays FALSE when enumeration finds no matching face.
    m_trueType = FALSE;
    ::EnumFontFamiliesExW(dc, &lf, FaceProc, reinterpret_cast<LPARAM>(&m_trueType), 0);
    dc.SelectObject(m_font.GetSafeHandle());
    TEXTMETRICW tm{};
    dc.GetTextMetrics(&tm);
    int spacing = 0, zero = 0, threshold = INT_MAX;
    if (m_data) {
        CCharWidthTable& table = Disp().Widths();
        Disp().ReleaseMeasuringDC(m_hWnd);
        CGdiTextMetrics metrics(dc.GetSafeHdc());
        // Settings applied again bring the same font: its widths stay, and
        // so does the measured layout.
        LOGFONTW key = lf;
        // The width table is keyed on the bytes of the LOGFONTW: zero-filling past the name's
        // terminator makes the same font give the same key.
        const size_t face = wcsnlen(key.lfFaceName, LF_FACESIZE);
        std::fill(key.lfFaceName + face, key.lfFaceName + LF_FACESIZE, L'\0');
        table.InitForFont(&metrics, &key, sizeof key);
        spacing = table.CharSpacing();
        threshold = table.FullWidth();
        zero = table.GetWidth(&metrics, '0');
        // With pitch correction and a full-width '0', the digit width is taken as twice the width
        // of 'x'.
        if (table.HasPitchCorrection() && zero == table.FullWidth()) zero = 2 * table.GetWidth(&metrics, 'x');
    } else {
        zero = GetCharPixelWidth(dc, '0', nullptr);
    }
    // The spacing is doubled when the digit is full width: spacing 1, digit 16 and full width 16
    // give a space of 2 and a digit width of 18. With no text the spacing is 0, so no space is
    // added.
    const int space = zero >= threshold ? 2 * spacing : spacing;
    m_digitWidth = zero + space;
    m_textHeight = tm.tmHeight + tm.tmExternalLeading;
    m_rowHeight = m_textHeight + m_extraRowSpacing;
    // At least 1, so every division by the character width stays defined.
    m_charWidth = std::max(1, static_cast<int>(tm.tmAveCharWidth) + space);
    RecalcMargins();
    if (m_data) {
        CEditDispData& disp = DispData();
        if (disp.wrapMode == WrapMode::WindowWidth) {
            SetWrapWidthToWindow(GetScrollClientRect().Width());
        } else if (disp.wrapMode == WrapMode::FixedColumns) {
            // Fixed columns are applied again so the wrap width follows the new character width.
            SetWrapMode(WrapMode::FixedColumns, disp.wrapColumns);
        }
        RecalcLineWidth(true);
    }
    RecalcVisibleRows();
    UpdateScrollBars();
    if (HasFocus()) {
        CreateEditCaret(true);
        UpdateCaret(1);
    }
    if (HIMC imc = ::ImmGetContext(m_hWnd)) {
        ::ImmSetCompositionFontW(imc, &lf);
        ::ImmReleaseContext(m_hWnd, imc);
    }
    DropBackBuffer();
    Invalidate(TRUE);
    SendParent(WM_EDIT_LAYOUTCHANGED);
}

// None sets columns and width to INT_MAX, WindowWidth takes them from the client width, and any
// other mode from WrapForColumns at the current character width; re-measuring is left to relayout.
void CEditCtrl::SetWrapMode(WrapMode mode, int columns, bool relayout) {
    if (!m_data) return;
    CEditDispData& disp = DispData();
    disp.wrapMode = mode;
    if (mode == WrapMode::None) {
        disp.wrapColumns = INT_MAX;
        disp.wrapWidth = INT_MAX;
    } else if (mode == WrapMode::WindowWidth) {
        SetWrapWidthToWindow(GetScrollClientRect().Width());
    } else {
        const WrapGeometry wrap = WrapForColumns(columns, m_charWidth);
        disp.wrapColumns = wrap.columns;
        disp.wrapWidth = wrap.width;
    }
    if (relayout) Relayout(0);
    RecalcClientSize();
}

void CEditCtrl::SetWrapWidthToWindow(int clientWidth) {
    if (!m_data) return;
    const WrapGeometry wrap =
        WrapForWindow(clientWidth, m_leftMargin, m_rightMargin, m_charWidth, m_data->GetBreakAdjustment());
    DispData().wrapColumns = wrap.columns;
    DispData().wrapWidth = wrap.width;
}

void CEditCtrl::RecalcMargins() {
    const int lines = m_data ? m_data->GetLineCount() : 1;
    int digits = 1;
    // digits counts the decimal digits of the line count: for 1234 lines p passes 10, 100 and
    // 1000, giving 4.
    for (long long p = 10; p <= lines; p *= 10) ++digits;  // ceil(log10(lines + 1))
    m_lineNumberDigits = std::max(digits, 2);
    // With row numbers the left margin holds the digits plus two: 4 digits of width 9 add (4 + 2)
    // * 9 = 54 pixels to the base.
    m_leftMargin = m_leftBase + ((m_style & ECS_SHOW_ROW_NUM) ? (m_lineNumberDigits + 2) * m_digitWidth : 0);
    // With the column ruler the top margin keeps a row height plus 4 pixels, less the text offset,
    // above the text.
    m_topMargin = (m_style & ECS_SHOW_COL_NUM) ? m_rowHeight + m_topBase - m_textOffset + 4 : m_topBase;
}

CEditCtrl::MeasuredFrom CEditCtrl::CurrentLayoutInputs() const {
    // The inputs a full measure depends on; when they equal the recorded ones, RecalcLineWidth can
    // skip measuring.
    return MeasuredFrom{m_data, m_data ? m_data->GetLayoutGeneration() : 0, m_data ? m_data->GetDispData().wrapWidth : 0,
                        m_data ? m_data->GetLineCount() : -1};
}

// Stores the line's pixel width in the row index, raises the text's widest line when wider, and
// returns the row count CalcLineWrap gives.
int CEditCtrl::MeasureLine(int line, const CMeasure& m) {
    const CEditLineArray::View rec = m_data->GetLineView(line);
    const int width = m.TextWidth(rec.text, rec.length);
    m_rowIndex.SetWidth(line, width);
    if (width > m_data->GetWidestLineWidth()) m_data->SetWidestLine(line, width);
    return m_data->CalcLineWrap(line, m.metrics);
}

int CEditCtrl::CaretRow() {
    // Display row of the caret, clamped into the text first.
    const EditPos caret = m_data->ClampPos(m_data->GetCaretPos());
    return GetFirstRowOfLine(caret.line) + caretgeom::RowOfColumn(m_data->GetLineRows(caret.line), caret.column, false);
}

caretgeom::ViewAnchor CEditCtrl::AnchorView() {
    const int top = GetScrollPos(SB_VERT);
    const int topLine = GetLineOfRow(top);
    return caretgeom::AnchorView(CaretRow(), top, m_visibleRows, topLine, GetFirstRowOfLine(topLine));
}

void CEditCtrl::RestoreView(const caretgeom::ViewAnchor& anchor) {
    // The bars first: a bar that comes or goes resizes the window, and the
    // position is set against the new range.
    UpdateScrollBars();
    // The anchored line is clamped, since the text may now have fewer lines.
    const int line = std::min(anchor.line, m_data->GetLineCount() - 1);
    const int top = caretgeom::TopRowOfAnchor(anchor, CaretRow(), GetFirstRowOfLine(line), m_rowIndex.RowCount(line),
                                              std::max(GetMaxRow(), 0));
    if (top != GetScrollPos(SB_VERT)) {
        SetScrollPos(SB_VERT, top);
        Invalidate(FALSE);
    }
    if (!anchor.onCaret) return;
    // The caret's column too: its row may now start elsewhere (a line wrapped
    // or unwrapped), and its pixels follow the font.
    const EditPos caret = m_data->ClampPos(m_data->GetCaretPos());
    const LineRows rows = m_data->GetLineRows(caret.line);
    int x;
    {
        const CMeasure m = Measure();
        x = caretgeom::PixelInRow(rows, caretgeom::RowOfColumn(rows, caret.column, false), caret.column, *m.table,
                                  m.metrics);
        Disp().MeasuringDC().Release();
    }
    const int hpos = GetScrollPos(SB_HORZ);
    // The caret's pixel x is turned into columns; the resulting left column is held between the
    // minimum column and the horizontal scroll limit.
    const caretgeom::ScrollDelta d = caretgeom::EnsureVisibleDelta(x / std::max(1, m_charWidth), 0, hpos, 0,
                                                                   GetVisibleColumns(), 1, false);
    const int left = std::max(GetMinColumn(), std::min(hpos + d.dx, GetScrollLimit(SB_HORZ)));
    if (left != hpos) {
        SetScrollPos(SB_HORZ, left);
        Invalidate(FALSE);
    }
}

// With all set, every line is measured unless the layout inputs match the record; otherwise the
// row index is shifted by the line count difference and count lines from fromLine are measured.
void CEditCtrl::RecalcLineWidth(bool all, int fromLine, int count) {
    if (!m_data) return;
    const int lines = m_data->GetLineCount();
    if (fromLine >= lines) return;
    fromLine = std::max(fromLine, 0);
    // A skip needs a window, a stored record equal to the current inputs and an index of the same
    // line count.
    const bool unchanged = all && IsWindow() && m_measuredFrom.data && m_measuredFrom == CurrentLayoutInputs() &&
                           m_rowIndex.LineCount() == lines;
    // Wrapped anew, the same lines keep the caret (or the top line) where it
    // stood on the screen; a text with other lines starts from its own caret.
    std::optional<caretgeom::ViewAnchor> anchor;
    // The view is anchored only for a full re-measure over an unchanged line count;
    // m_restoringView keeps a pass started while restoring from anchoring again.
    if (all && !unchanged && IsWindow() && !m_restoringView && m_rowIndex.LineCount() == lines && lines > 0)
        anchor = AnchorView();
    // The record is cleared up front so a pass cut short is never taken as complete.
    m_measuredFrom = MeasuredFrom{};
    try {
        // Line ends typed or removed: the index follows by the difference,
        // which the caller's re-measured range covers. Nothing to measure
        // when nothing the layout depends on changed since every line was.
        if (unchanged) {
        } else if (all || m_rowIndex.LineCount() == 0) {
            CRowIndex fresh;  // built aside: short of memory, the old one stays
            fresh.Reset(lines);
            m_rowIndex = std::move(fresh);
            all = true;
            fromLine = 0;
        } else if (const int delta = lines - m_rowIndex.LineCount(); delta > 0) {
            // Lines go in after fromLine: an index of 10 lines, 12 lines now and fromLine 3 insert
            // 2 lines at index 4.
            m_rowIndex.InsertLines(std::min(fromLine + 1, m_rowIndex.LineCount()), delta);
        } else if (delta < 0) {
            m_rowIndex.DeleteLines(std::min(fromLine + 1, lines), -delta);
        }
    } catch (const std::bad_alloc&) {
        // Out of memory: the user is told and the pass stops, leaving the layout record cleared.
        ShowMessageBox(m_hWnd, L"メモリが確保できません", L"メッセージ", MB_ICONINFORMATION);
        return;
    }
    if (!unchanged) {
        const CMeasure m = Measure();
        // A partial range ends at fromLine + count, with count taken as at least 0 and the end
        // capped at the line count.
        const int end = all ? lines : std::min(lines, fromLine + std::max(count, 0));
        // Without a window nothing is measured: one row a line.
        const bool window = IsWindow();
        if (all) m_rowIndex.BeginWidths();
        for (int i = fromLine; i < end; ++i) {
            m_rowIndex.SetRowCount(i, window ? MeasureLine(i, m) : 1);
        }
        m_rowIndex.EndWidths();
        Disp().MeasuringDC().Release();
    }
    // The widest line: the first of the widest width.
    if (all || m_data->GetWidestLineWidth() != m_rowIndex.WidestWidth()) {
        const int widest = m_rowIndex.FindWidestLine();
        // A negative result means no line was found, and the text's widest line is left as it was.
        if (widest >= 0) m_data->SetWidestLine(widest, m_rowIndex.Width(widest));
    }
    // The total of all lines' rows is the display row count the scroll sizes are built on.
    DispData().displayRows = m_rowIndex.TotalRows();
    if (all && IsWindow()) m_measuredFrom = CurrentLayoutInputs();
    if (anchor) {
        m_restoringView = true;
        RestoreView(*anchor);
        m_restoringView = false;
    }
}

int CEditCtrl::GetLineOfRow(int row) { return m_rowIndex.LineOfRow(row); }

int CEditCtrl::GetFirstRowOfLine(int line) { return m_rowIndex.FirstRow(line); }

int CEditCtrl::GetRowOffset(int row) { return row - m_rowIndex.FirstRow(m_rowIndex.LineOfRow(row)); }

int CEditCtrl::GetColumnX(int line, int column) {
    const CEditLineArray::View rec = m_data->GetLineView(line);
    // The column is capped at the line's length before its pixel width is measured.
    return Measure().TextWidth(rec.text, std::min(column, rec.length));
}

void CEditCtrl::RecalcVisibleRows() {
    const CRect rc = GetScrollClientRect();
    // The + 1 counts a partly shown row: a height of 200 less margins of 4 with rows of 16 gives
    // 196 / 16 + 1 = 13.
    m_visibleRows = std::max(1, (rc.Height() - m_bottomMargin - m_topMargin) / std::max(1, m_rowHeight) + 1);
}

int CEditCtrl::GetVisibleColumns() {
    const CRect rc = GetScrollClientRect();
    return (rc.Width() - m_rightMargin - m_leftMargin) / std::max(1, m_charWidth) + 1;
}

int CEditCtrl::GetMaxColumn() {
    const int wrapColumns = m_data ? DispData().wrapColumns : INT_MAX;
    // The widest line in columns plus one, capped at the wrap columns.
    return std::min(GetWidestWidth() / std::max(1, m_charWidth) + 1, wrapColumns);
}

int CEditCtrl::GetContentWidth() {
    // Computed in 64 bits and capped at INT_MAX.
    const long long w = (static_cast<long long>(GetMaxColumn()) + 1) * m_charWidth + m_leftMargin;
    return w > INT_MAX ? INT_MAX : static_cast<int>(w);
}

int CEditCtrl::GetContentHeight() {
    const int rows = m_data ? DispData().displayRows + ((m_style & ECS_EXTRA_LAST_ROW) ? 1 : 0) : 1;
    const long long h = static_cast<long long>(m_rowHeight) * rows + m_topMargin;
    return h > INT_MAX ? INT_MAX : static_cast<int>(h);
}

int CEditCtrl::GetMaxRow() {
    const int rows = m_data ? DispData().displayRows : 1;
    // ECS_EXTRA_LAST_ROW lets scrolling go one row past the last display row.
    return (m_style & ECS_EXTRA_LAST_ROW) ? rows : rows - 1;
}

void CEditCtrl::RecalcLayout(int caretFlag, bool remeasure) {
    if (!IsWindow() || !m_data) return;
    Disp().AttrCache().Clear();
    RecalcMargins();
    if (remeasure) {
        RecalcLineWidth(true);
        // After a re-measure the lines' start states are scanned from the top, and the window
        // repaints if any changed.
        if (ScanLineStates(0, -1)) InvalidateAll(FALSE);
    }
    RecalcVisibleRows();
    UpdateScrollBars();
    UpdateCaret(caretFlag);
    DropBackBuffer();
    RecalcClientSize();
    Invalidate(TRUE);
    SendParent(WM_EDIT_LAYOUTCHANGED);
}

void CEditCtrl::Relayout(int caretFlag) {
    RecalcLayout(caretFlag, true);
    // In pane mode the other views lay out without re-measuring, since they share the text this
    // call just measured.
    if (m_paneMode && m_data) Disp().BroadcastMessage(m_hWnd, WM_EDIT_SYNC_RECALC, caretFlag, 0);
}

void CEditCtrl::RefreshLayout(int caretFlag) {
    if (!IsWindow() || !m_data) return;
    Disp().AttrCache().Clear();
    RecalcMargins();
    // Always re-measures and scans line states; unlike RecalcLayout it leaves the body rectangle
    // as it was.
    RecalcLineWidth(true);
    ScanLineStates(0, -1);
    RecalcVisibleRows();
    UpdateScrollBars();
    UpdateCaret(caretFlag);
    DropBackBuffer();
    Invalidate(TRUE);
    SendParent(WM_EDIT_LAYOUTCHANGED);
}

void CEditCtrl::UpdateLineStates(int from, int to) {
    if (ScanLineStates(from, to)) InvalidateAll(FALSE);
}

bool CEditCtrl::ScanLineStates(int from, int to) {
    // Off under ECS_NO_COMMENT_SYNTAX; only the skip and tag bits of the style are passed on.
    if ((m_style & ECS_NO_COMMENT_SYNTAX) || !m_data) return false;
    bool changed = false;
    m_data->UpdateLineStates(from, to, static_cast<int>(m_style & (LineStateSkip | LineStateTags)), changed);
    // Lines whose start state changed are coloured anew, though their text is the same.
    if (changed) Disp().AttrCache().Clear();
    return changed;
}

void CEditCtrl::RecalcClientSize() {
    if (!IsWindow()) return;
    m_body = GetScrollClientRect();
    m_body.left = m_leftMargin;
    m_body.top = m_topMargin;
    // With fixed columns the body ends at the wrap column, computed in 64 bits and capped at
    // INT_MAX.
    if (m_data && DispData().wrapMode == WrapMode::FixedColumns) {
        const long long right = m_leftMargin + static_cast<long long>(DispData().wrapColumns) * m_charWidth;
        m_body.right = right > INT_MAX ? INT_MAX : static_cast<int>(right);
    }
}

void CEditCtrl::RedrawAll() {
    // In pane mode every other view of the text is told to repaint as well.
    if (m_paneMode && m_data) Disp().BroadcastMessage(m_hWnd, WM_EDIT_SYNC_INVALIDATE, 1, 0);
    InvalidateAll(TRUE);
}

void CEditCtrl::InvalidateAll(BOOL erase) {
    if (!IsWindow()) return;
    Invalidate(erase);
    SendParent(WM_EDIT_LAYOUTCHANGED);
}

void CEditCtrl::SetColor(int index, COLORREF color) {
    if (m_data) Disp().SetColor(index, color);
    DropBackBuffer();
}

void CEditCtrl::SetHighlight(CHighlightMatcher* matcher) {
    m_highlight = matcher;
    if (m_data) Disp().AttrCache().Clear();
}

void CEditCtrl::UpdateModifiedColor() {
    if (!(m_style & ECS_MODIFIED_BACKGROUND) || !m_data) return;
    // The background colour shows whether the text is modified, only under
    // ECS_MODIFIED_BACKGROUND.
    SetColor(BG_COLOR, m_data->IsModified() ? m_modifiedBackground : m_unmodifiedBackground);
}

void CEditCtrl::OnScrolled(int dx, int dy, BOOL thumbTracking) {
    // Sideways the whole window is painted again: pixels moved while a row
    // or the ruler still waited for its paint came out half erased.
    if (dx) Invalidate(FALSE);
    if (m_paneMode && dx && m_data) Disp().BroadcastMessage(m_hWnd, WM_EDIT_SYNC_INVALIDATE, 1, 0);
    // Skipped while the caret is itself being placed.
    if (!m_placingCaret) UpdateCaret(0);
    // What lies under a resting pointer changed with the text under it.
    CPoint pointer;
    if (::GetCursorPos(&pointer) && ::WindowFromPoint(pointer) == m_hWnd) {
        ScreenToClient(&pointer);
        UpdatePointer(pointer);
    }
    SendParent(WM_EDIT_SCROLLED);
}

void CEditCtrl::SendParent(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (HWND parent = GetParentOfChild(m_hWnd)) ::SendMessageW(parent, msg, wParam, lParam);
}

void CEditCtrl::DropBackBuffer() { m_backBuffer.Destroy(); }

LRESULT CEditCtrl::OnImeRequest(WPARAM wParam, LPARAM lParam) {
    // Serves reconversion only for a selection within one line; its columns are capped at the
    // line's length.
    if (wParam != IMR_RECONVERTSTRING || !m_data) return 0;
    const CEditDispData& disp = DispData();
    if (disp.selStart.line < 0 || disp.selStart.line != disp.selEnd.line || disp.selStart.column >= disp.selEnd.column)
        return 0;
    const int line = disp.selStart.line;
    const int from = std::min(disp.selStart.column, m_data->GetLineLength(line));
    const int length = std::min(disp.selEnd.column, m_data->GetLineLength(line)) - from;
    if (length <= 0) return 0;
    // With lParam 0 this size is the answer: 5 characters need sizeof(RECONVERTSTRING) + 6 * 2
    // bytes, string and terminator included.
    const DWORD needed = static_cast<DWORD>(sizeof(RECONVERTSTRING) + (length + 1) * sizeof(wchar_t));
    if (!lParam) return needed;
    auto* rs = reinterpret_cast<RECONVERTSTRING*>(lParam);
    // The caller's buffer must hold it all.
    if (rs->dwSize < needed) return 0;
    // The caret moves to the selection's start before the string is handed over.
    m_data->SetCaretPos(line, from);
    UpdateCaret(0);
    rs->dwSize = needed;
    rs->dwVersion = 0;
    rs->dwStrLen = static_cast<DWORD>(length);
    rs->dwStrOffset = sizeof(RECONVERTSTRING);
    // The string sits right after the structure; the composition and target both cover all of it.
    auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(rs) + sizeof(RECONVERTSTRING));
    std::memcpy(out, m_data->GetLineText(line) + from, static_cast<size_t>(length) * sizeof(wchar_t));
    out[length] = 0;
    rs->dwCompStrLen = rs->dwTargetStrLen = static_cast<DWORD>(length);
    rs->dwCompStrOffset = rs->dwTargetStrOffset = 0;
    return lParam;
}

void CEditCtrl::OnTimer(UINT_PTR id) {
    if (id == kTimerIdlePointer) {
        // Only the tick that brings the countdown to 0 acts; the pointer is hidden only while
        // ECS_IDLE_POINTER is still set.
        if (m_idleCountdown > 0 && --m_idleCountdown == 0) {
            if (m_style & ECS_IDLE_POINTER) ::SetCursor(nullptr);
            Invalidate(TRUE);
        }
    } else if (id == kTimerBracket) {
        // A one-shot: each flashed bracket's line is redrawn and its position cleared.
        KillTimer(kTimerBracket);
        if (!m_data) return;
        for (EditPos& p : Disp().flashBracket) {
            if (p.line >= 0) MirrorRedrawLine(p.line);
            p = {-1, -1};
        }
    } else if (id == kTimerTripleClick) {
        KillTimer(kTimerTripleClick);
        m_tripleClickArmed = false;
    } else if (id == kTimerDragScroll) {
        // The drag scroll stops once the capture is gone or no text is attached.
        if (!m_data || ::GetCapture() != m_hWnd) {
            KillTimer(kTimerDragScroll);
            return;
        }
        CPoint p;
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        CEditDispData& d = DispData();
        // A press that leaves the body becomes a drag, and a drag outside the body keeps extending
        // the selection on each tick.
        if (!PointInBody(p) && d.mouseSelection == MouseSelection::Pressed) d.mouseSelection = MouseSelection::Dragging;
        if (d.mouseSelection == MouseSelection::Dragging && !PointInBody(p)) MouseSelectTo(true, p.x, p.y);
    }
}

LRESULT CEditCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        CPaintDC dc(m_hWnd);
        PaintTo(dc);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintTo(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_ERASEBKGND:
        return 0;  // the paint covers everything
    case WM_SIZE:
        // A zero width is ignored; window-width wrap re-wraps and re-measures at the new width.
        if (LOWORD(lParam) && m_data) {
            if (DispData().wrapMode == WrapMode::WindowWidth) {
                SetWrapWidthToWindow(LOWORD(lParam));
                RecalcLineWidth(true);
            }
            RecalcVisibleRows();
            UpdateScrollBars();
            UpdateCaret(0, true);
            RecalcClientSize();
            DropBackBuffer();
        }
        break;
    case WM_SETFOCUS:
        OnSetFocus(reinterpret_cast<HWND>(wParam));
        break;
    case WM_KILLFOCUS:
        OnKillFocus(reinterpret_cast<HWND>(wParam));
        break;
    case WM_CHAR:
        OnChar(static_cast<UINT>(wParam));
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<UINT>(wParam));
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog for every key, Tab and Enter included.
        return DLGC_WANTALLKEYS;
    case WM_LBUTTONDOWN:
        OnLButtonDown(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        return 0;
    case WM_LBUTTONUP:
        OnLButtonUp();
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(CPoint::FromLParam(lParam));
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        OnRButtonDown(static_cast<UINT>(wParam), CPoint::FromLParam(lParam));
        break;  // the scroll window hands it on to the parent
    case WM_CAPTURECHANGED:
        // Lost to someone else (a message box during a drag): the drag ends.
        if (reinterpret_cast<HWND>(lParam) != m_hWnd) {
            KillTimer(kTimerDragScroll);
            if (m_data) DispData().mouseSelection = MouseSelection::None;
        }
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT && (m_style & (ECS_CLICKABLE_URL | ECS_IDLE_POINTER))) {
            CPoint p;
            ::GetCursorPos(&p);
            ScreenToClient(&p);
            UpdatePointer(p);
            // TRUE keeps the pointer UpdatePointer set, while it is hidden as idle or over the
            // body; elsewhere default handling sets it.
            if ((m_style & ECS_IDLE_POINTER) && m_idleCountdown == 0) return TRUE;
            if (PointInBody(p)) return TRUE;
        }
        break;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        // Composition start and end close undo coalescing, so composed text forms its own undo
        // step.
        if (m_data && m_data->GetUndo()) m_data->GetUndo()->CloseCoalescing();
        break;
    case WM_IME_NOTIFY:
        if (wParam == IMN_SETOPENSTATUS && (m_style & ECS_IME_CARET) && HasFocus()) {
            CreateEditCaret(true);
            UpdateCaret(0);
        }
        break;
    case WM_IME_CHAR:
        InsertChar(static_cast<char32_t>(wParam));
        return 0;
    case WM_IME_REQUEST:
        if (wParam == IMR_RECONVERTSTRING) return OnImeRequest(wParam, lParam);
        break;
    case WM_EDIT_INSERT_TEXT:
        // wParam carries a wide string that replaces the selection as stream text; 0 does nothing.
        if (wParam) m_model.ReplaceSelection(AsU16(reinterpret_cast<const wchar_t*>(wParam)), false);
        return 0;
    case WM_EDIT_SYNC_INVALIDATE:
        Invalidate(wParam ? TRUE : FALSE);
        SendParent(WM_EDIT_LAYOUTCHANGED);
        return 0;
    case WM_EDIT_SYNC_LINECHANGED:
        OnSyncLineChanged(wParam);
        return 0;
    case WM_EDIT_SYNC_REDRAWLINE:
        RedrawLine(static_cast<int>(wParam));
        return 0;
    case WM_EDIT_SYNC_REDRAWLINES:
        InvalidateLines(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    case WM_EDIT_SYNC_REDRAWMARGIN:
        RedrawMargin(static_cast<int>(wParam));
        return 0;
    case WM_EDIT_SYNC_RULERMARK:
        RulerMark(static_cast<int>(wParam));
        return 0;
    case WM_EDIT_SYNC_RECALC:
        // A synced recalculation never re-measures; the view that sent it already measured the
        // shared text.
        RecalcLayout(static_cast<int>(wParam), false);
        return 0;
    case WM_EDIT_RELAYOUT:
        Relayout(static_cast<int>(wParam));
        return 0;
    default:
        break;
    }
    return CScrollWnd::WindowProc(msg, wParam, lParam);
}
