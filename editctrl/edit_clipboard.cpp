// The system clipboard (stream and box text) and replacing the selection
// with text.
#include <algorithm>

#include "editctrl/core/transfer_text.h"
#include "editctrl/edit_ctrl.h"
#include "editctrl/edit_transfer.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "textengine/undo_data.h"

namespace {

// Shows an exclamation message box under the shared caption; every clipboard failure in this file
// is reported through it.
void Tell(HWND owner, const wchar_t* text) { ShowMessageBox(owner, text, L"メッセージ", MB_OK | MB_ICONEXCLAMATION); }

}  // namespace

// With no text attached nothing happens; a selection is copied as box or stream text according to
// the display's box flag, and with no selection the caret's whole line is copied only when
// ECS_ROW_COPY_AT_NO_SEL is set.
void CEditCtrl::Copy() {
    if (!m_data) return;
    if (m_model.HasSelection()) {
        CopyTextToClipboard(DispData().selStart, DispData().selEnd, DispData().boxSelection != 0);
    } else if (m_style & ECS_ROW_COPY_AT_NO_SEL) {
        CopyLine();
    }
}

void CEditCtrl::CopyAndClear() {
    Copy();
    // The selection is cleared only when the style asks for it, and only if one still exists after
    // the copy.
    if ((m_style & ECS_CLEAR_AFTER_COPY) && m_model.HasSelection()) m_model.ClearSelection(true);
}

void CEditCtrl::Cut() {
    // Read-only text or an empty selection leaves both the clipboard and the text as they were.
    if (m_model.IsReadOnly() || !m_model.HasSelection()) return;
    // The text goes only once the clipboard holds it.
    if (!CopyTextToClipboard(DispData().selStart, DispData().selEnd, DispData().boxSelection != 0)) return;
    m_model.DeleteSelection();
}

// Builds two global blocks, the UTF-16 text with its terminator and a marker telling whether it is
// box text, then opens, empties and fills the clipboard; each failure frees what is still held,
// tells the user and returns false.
bool CEditCtrl::CopyTextToClipboard(EditPos start, EditPos end, bool box) {
    if (!m_data) return false;
    const std::u16string text = box ? m_data->GetBoxSelectionString() : m_data->GetTextRange(start, end);
    // The size counts the terminating char16_t: a 3-character string takes (3 + 1) * 2 = 8 bytes.
    HGLOBAL textBlock = GlobalFromBytes(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    char marker[transfer::kBoxMarkerBytes];
    transfer::FillMarker(marker, box);
    HGLOBAL markerBlock = GlobalFromBytes(marker, sizeof(marker));
    // Frees only the blocks still held here; a block handed to the clipboard has its handle nulled
    // first, so it is skipped.
    auto release = [&] {
        if (textBlock) ::GlobalFree(textBlock);
        if (markerBlock) ::GlobalFree(markerBlock);
    };
    if (!textBlock || !markerBlock) {
        release();
        Tell(m_hWnd, L"Unable to set Clipboard data");
        return false;
    }
    if (!::OpenClipboard(m_hWnd)) {
        release();
        Tell(m_hWnd, L"Cannot open the Clipboard");
        return false;
    }
    if (!::EmptyClipboard()) {
        ::CloseClipboard();
        release();
        Tell(m_hWnd, L"Cannot empty the Clipboard");
        return false;
    }
    // Each block the clipboard takes is its own from then on.
    bool ok = ::SetClipboardData(CF_UNICODETEXT, textBlock) != nullptr;
    if (ok) textBlock = nullptr;
    // The marker is offered only once the text was taken; if the text failed, the short-circuit
    // skips this call and both blocks are freed.
    ok = ok && ::SetClipboardData(GetBoxClipboardFormat(), markerBlock) != nullptr;
    if (ok) markerBlock = nullptr;
    ::CloseClipboard();
    release();
    if (!ok) Tell(m_hWnd, L"Unable to set Clipboard data");
    return ok;
}

// A raw paste inserts at the caret and ignores the box marker; otherwise the selection is
// replaced, as a box when the caller asks for one or the clipboard's marker says so.
void CEditCtrl::Paste(bool raw, bool asBox) {
    if (m_model.IsReadOnly() || !m_data) return;
    std::u16string text;
    bool box = false;
    if (!ReadClipboardText(m_hWnd, text, box)) return;
    if (raw)
        m_model.InsertAtCaret(text.c_str());
    else
        m_model.ReplaceSelection(text.c_str(), asBox || box);
}

// Checks only which formats are present; it does not look at the box format or at whether text is
// attached.
bool CEditCtrl::CanPaste() const {
    return !m_model.IsReadOnly() && (::IsClipboardFormatAvailable(CF_UNICODETEXT) ||
                                     ::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_OEMTEXT));
}

