/*
 * Prints the current file, or only its selection, and runs the system's printer setup dialog.
 * RunPrintCommand calls PrintCurrentFile, which checks that printers exist and shows CPrintDlg
 * seeded from the settings. If only the selection is wanted, it copies it into a separate
 * CEditData; it then measures a CPrintLayout and hands it to PrintDocument, which brackets the
 * pages in StartDoc and EndDoc. Each failure ends the run with a message box through Tell, and
 * every box shares one caption.
 */
#include "view/view_print.h"

#include <commdlg.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/pavin_doc.h"
#include "app/profile/app_settings.h"
#include "editctrl/edit_ctrl.h"
#include "editctrl/wait_cursor.h"
#include "framework/app.h"
#include "framework/cmdids.h"
#include "framework/cmdtarget.h"
#include "framework/modal_loop.h"
#include "framework/seams.h"
#include "framework/wide.h"
#include "textengine/edit_data.h"
#include "view/core/print_pages.h"
#include "view/pavin_view.h"
#include "view/print_dlg.h"
#include "view/print_layout.h"
#include "view/printer_access.h"

namespace {

// This is the caption of every message box shown from this file.
constexpr wchar_t kCaption[] = L"印刷";

constexpr wchar_t kNoPrinterText[] =
    L"プリンタがインストールされていません。\n"
    L"Windowsの設定の「プリンターとスキャナー」(またはコントロールパネルの「デバイスとプリンター」)で"
    L"プリンタを追加してから、もう一度印刷してください。";

void Tell(HWND owner, const wchar_t* text, UINT icon) { ShowMessageBox(owner, text, kCaption, MB_OK | icon); }

// A dialog with nothing to choose would explain nothing. (When the list
// can't be had the dialogs say why.)
bool HasPrintersOrTell(HWND owner) {
    std::vector<std::wstring> printers;
    DWORD error = 0;
    // If the printer list cannot be read, the run goes on. Only a successful enumeration that
    // finds nothing stops it here.
    if (!EnumPrinterNames(printers, error) || !printers.empty()) return true;
    Tell(owner, kNoPrinterText, MB_ICONINFORMATION);
    return false;
}

// A movable memory block holding bytes; null when there are none.
HGLOBAL GlobalCopy(const std::vector<BYTE>& bytes) {
    // Returning null for no bytes leaves PRINTDLGW's hDevMode empty, so the setup dialog starts
    // from the system's default printer.
    if (bytes.empty()) return nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    std::memcpy(::GlobalLock(block), bytes.data(), bytes.size());
    ::GlobalUnlock(block);
    return block;
}

void TellFailure(HWND owner, DWORD error) {
    std::wstring text = L"印刷できませんでした。";
    // With error 0, only the first sentence is shown; otherwise the system's text for the code
    // follows on a new line.
    if (error) text += L"\n" + SystemErrorText(error);
    Tell(owner, text.c_str(), MB_ICONERROR);
}

void PrintCurrentFile(CPavinView& view, CEditCtrl& editor) {
    // The wait cursor stays for the whole function, including while the dialog is open.
    CWaitCursor wait;
    CIniProfile* profile = view.Context().profile;
    CEditData* source = editor.GetEditData();
    if (!profile || !source) return;
    // Message boxes are owned by the top-level window rather than the view.
    const HWND owner = ::GetAncestor(view.m_hWnd, GA_ROOT);

    if (!HasPrintersOrTell(owner)) return;

    CPrintDlg dialog(*profile, view.Context().printerMemory);
    dialog.m_wrapMode = WrapModeFromNumber(view.Context().settings.lineMode);
    dialog.m_wrapColumn = view.Context().settings.lineLen;
    // At least two digits are used: for example, 1 becomes 2 and 5 stays 5.
    dialog.m_digits = editor.GetLineNumberDigits() > 2 ? editor.GetLineNumberDigits() : 2;
    if (dialog.DoModal(owner) != IDOK || !dialog.PrinterDC()) return;

    CPavinDoc* doc = view.GetDocument();
    // The title without the modified mark.
    const std::wstring documentTitle = doc ? doc->PlainTitle() : L"";
    // The page title is empty unless the dialog asks for it. documentTitle is kept anyway because
    // it names the spooled document.
    const std::wstring title = dialog.m_title ? documentTitle : L"";

    const CEditData* text = source;
    std::unique_ptr<CEditData> selection;
    // The selection is copied into a separate CEditData with the application's edit settings, so
    // it is printed with the same text settings as the file.
    if (dialog.m_selectionOnly) {
        const std::u16string selected = editor.Model().SelectedText();
        if (selected.empty()) {
            Tell(owner, L"選択範囲がありません", MB_ICONERROR);
            return;
        }
        selection = std::make_unique<CEditData>();
        ApplyEditSettings(view.Context().settings, *selection, false);
        if (!selection->InsertText(selected.c_str(), 0)) {
            TellFailure(owner, ERROR_NOT_ENOUGH_MEMORY);
            return;
        }
        text = selection.get();
    }

    CPrintLayout layout;
    layout.SetUp(title, {dialog.m_spaceLeft, dialog.m_spaceTop, dialog.m_spaceRight, dialog.m_spaceBottom},
                 dialog.m_pageNumber != 0, dialog.m_date != 0, dialog.m_digits, dialog.PrinterDC());
    if (!layout.Measure(dialog.m_fontFace, dialog.m_fontSize, dialog.WrapColumn(), source)) {
        TellFailure(owner, ::GetLastError());
        return;
    }
    // When the margins or the font leave no room for text, the run stops before any document is
    // started.
    if (!layout.Geometry().HasRoom()) {
        Tell(owner, L"余白またはフォントが大きすぎるため、ページに文字が入りません。", MB_ICONERROR);
        return;
    }
    // The queue shows the file's name even when the page doesn't.
    DWORD error = 0;
    if (!PrintDocument(dialog.PrinterDC(), layout, *text, documentTitle, error)) {
        TellFailure(owner, error);
        return;
    }
    Tell(owner, L"印刷しました", MB_ICONINFORMATION);
}

}  // namespace

bool PrintDocument(HDC dc, CPrintLayout& layout, const CEditData& data, const std::wstring& name, DWORD& error) {
    error = 0;
    DOCINFOW doc{};
    doc.cbSize = sizeof(DOCINFOW);
    doc.lpszDocName = name.c_str();
    // No document has begun at this point, so only the layout's font is put back and AbortDoc is
    // not called.
    if (::StartDocW(dc, &doc) <= 0) {
        error = ::GetLastError();
        layout.Release();
        return false;
    }
    // A negative result from Print abandons the partly sent document.
    if (layout.Print(data) < 0) {
        error = ::GetLastError();
        layout.Release();
        ::AbortDoc(dc);
        return false;
    }
    // The layout is released before EndDoc on the success path as well.
    layout.Release();
    if (::EndDoc(dc) <= 0) {
        error = ::GetLastError();
        ::AbortDoc(dc);
        return false;
    }
    return true;
}

bool RunPrintCommand(CPavinView& view, UINT id, CCmdUI* ui) {
    if (id != ID_FILE_PRINT) return false;
    CEditCtrl* editor = view.CurrentEditor();
    if (ui) {
        // The command is enabled only while the view has an editor.
        ui->Enable(editor != nullptr);
        return true;
    }
    if (editor) PrintCurrentFile(view, *editor);
    return true;
}

void RunPrintSetup(HWND owner, PrinterMemory& memory) {
    if (!HasPrintersOrTell(owner)) return;
    PRINTDLGW setup{};
    setup.lStructSize = sizeof(setup);
    setup.hwndOwner = owner;
    setup.Flags = PD_PRINTSETUP;
    // The dialog starts on the remembered driver settings in a copy of them. PrintDlgW may replace
    // either handle, so both are freed from setup at the end.
    setup.hDevMode = GlobalCopy(memory.devMode);
    BOOL chosen;
    {
        // The scope brackets only the blocking PrintDlgW call.
        ModalLoopScope modal;
        chosen = ::PrintDlgW(&setup);
    }
    if (chosen) {
        const auto* names = setup.hDevNames ? static_cast<const DEVNAMES*>(::GlobalLock(setup.hDevNames)) : nullptr;
        const auto* settings = setup.hDevMode ? static_cast<const DEVMODEW*>(::GlobalLock(setup.hDevMode)) : nullptr;
        // Memory is updated only when both blocks could be locked; otherwise the earlier choice
        // stays.
        if (names && settings) {
            const auto* bytes = reinterpret_cast<const BYTE*>(settings);
            // wDeviceOffset counts wide characters from the start of DEVNAMES.
            memory.name = reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset;
            // dmSize plus dmDriverExtra bytes are copied: the public fields together with the
            // driver's private data.
            memory.devMode.assign(bytes, bytes + settings->dmSize + settings->dmDriverExtra);
        }
        if (names) ::GlobalUnlock(setup.hDevNames);
        if (settings) ::GlobalUnlock(setup.hDevMode);
    } else if (const DWORD error = ::CommDlgExtendedError()) {
        const std::wstring text = L"プリンタの設定を開けませんでした。(エラー " + std::to_wstring(error) + L")";
        Tell(owner, text.c_str(), MB_ICONERROR);
    }
    if (setup.hDevMode) ::GlobalFree(setup.hDevMode);
    if (setup.hDevNames) ::GlobalFree(setup.hDevNames);
}
