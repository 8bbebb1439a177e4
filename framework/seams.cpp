/*
 * Puts every system interaction that a test must be able to answer behind a replaceable handler:
 * message boxes, process starts, and the file, font, color, folder and modal dialogs. Each handler
 * lives in a function-local static, and each Set function swaps in the new handler and returns the
 * old one, so a test can put it back. The Show functions hold a ModalLoopScope whether a real
 * dialog runs or a handler answers; they call the handler when one is set and the system's dialog
 * otherwise. The process-start functions take no such scope.
 */
#include "framework/seams.h"

#include "framework/folder_picker.h"
#include "framework/modal_loop.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

namespace {

MessageBoxHandler& BoxHandler() {
    static MessageBoxHandler handler;
    return handler;
}

ProcessStartHandler& StartHandler() {
    static ProcessStartHandler handler;
    return handler;
}

FileDialogHandler& DialogHandler() {
    static FileDialogHandler handler;
    return handler;
}

ModalDialogHandler& ModalHandler() {
    static ModalDialogHandler handler;
    return handler;
}

FontDialogHandler& FontHandler() {
    static FontDialogHandler handler;
    return handler;
}

ColorDialogHandler& ColorHandler() {
    static ColorDialogHandler handler;
    return handler;
}

FolderDialogHandler& FolderHandler() {
    static FolderDialogHandler handler;
    return handler;
}

// Null pointers reach handlers as empty strings.
std::wstring OrEmpty(const wchar_t* s) { return s ? s : L""; }

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::swap(BoxHandler(), handler);
    return handler;
}

ProcessStartHandler SetProcessStartHandler(ProcessStartHandler handler) {
    std::swap(StartHandler(), handler);
    return handler;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    std::swap(DialogHandler(), handler);
    return handler;
}

ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler) {
    std::swap(ModalHandler(), handler);
    return handler;
}

// Lets a window decide whether to post itself an answer request, as the property sheet does.
bool HasModalDialogHandler() { return static_cast<bool>(ModalHandler()); }

bool AnswerModalDialog(const ModalDialogRequest& request) {
    // A copy: the handler may install another one while it runs.
    const ModalDialogHandler handler = ModalHandler();
    // False tells the caller that nothing answered the dialog.
    if (!handler) return false;
    handler(request);
    return true;
}

FontDialogHandler SetFontDialogHandler(FontDialogHandler handler) {
    std::swap(FontHandler(), handler);
    return handler;
}

bool ShowFontDialog(FontDialogRequest& request) {
    ModalLoopScope modal;
    if (const auto& handler = FontHandler()) return handler(request);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = request.owner;
    cf.lpLogFont = &request.font;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
    // Sizes are limited only when both limits make sense: min 8 with max 72 limits them, while a
    // min of 0 or a max below the min leaves them open.
    if (request.minPoint > 0 && request.maxPoint >= request.minPoint) {
        cf.Flags |= CF_LIMITSIZE;
        cf.nSizeMin = request.minPoint;
        cf.nSizeMax = request.maxPoint;
    }
    if (!::ChooseFontW(&cf)) return false;
    // iPointSize is in tenths of a point, so 12 points gives 120; the dialog writes request.font
    // in place.
    request.pointSize = cf.iPointSize;
    return true;
}

bool AnswerFileDialogBySeam(FileDialogRequest& request, bool& ok) {
    // Answers through the handler only, without a ModalLoopScope. It returns true when a handler
    // ran, with that handler's answer in ok, and false leaves ok untouched.
    const auto& handler = DialogHandler();
    if (!handler) return false;
    ok = handler(request);
    return true;
}

bool ShowFileDialog(FileDialogRequest& request) {
    ModalLoopScope modal;
    if (const auto& handler = DialogHandler()) return handler(request);
    // 32768 wide characters, zero-filled; the start path is cut to 32767 so the last zero stays as
    // the terminator.
    std::vector<wchar_t> name(32768, L'\0');
    request.path.copy(name.data(), std::min(request.path.size(), name.size() - 1));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = request.owner;
    ofn.lpstrFilter = L"*.*\0*.*\0";
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = DWORD(name.size());
    ofn.lpstrTitle = request.caption.empty() ? nullptr : request.caption.c_str();
    // The caller's flags, with OFN_EXPLORER always added.
    ofn.Flags = request.flags | OFN_EXPLORER;
    const BOOL ok = request.save ? ::GetSaveFileNameW(&ofn) : ::GetOpenFileNameW(&ofn);
    if (!ok) return false;
    // The chosen path is read up to the first zero character.
    request.path = name.data();
    return true;
}

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    ModalLoopScope modal;
    if (const auto& handler = BoxHandler()) return handler({owner, OrEmpty(text), OrEmpty(caption), type});
    return ::MessageBoxW(owner, text, caption, type);
}

bool ShellExecuteOpen(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                      const wchar_t* directory, int show) {
    if (const auto& handler = StartHandler())
        return handler({ProcessStartRequest::Shell, OrEmpty(verb), OrEmpty(file), OrEmpty(parameters),
                        OrEmpty(directory), show, false, L""});
    HINSTANCE result = ::ShellExecuteW(owner, verb, file, parameters, directory, show);
    // ShellExecuteW reports success as a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool StartProcess(const wchar_t* commandLine, const wchar_t* directory, bool waitForIdle,
                  const wchar_t* application) {
    // Process requests carry no verb or file and always show normally; they pass on the wait flag
    // and the application.
    if (const auto& handler = StartHandler())
        return handler({ProcessStartRequest::Process, L"", L"", OrEmpty(commandLine), OrEmpty(directory),
                        SW_SHOWNORMAL, waitForIdle, OrEmpty(application)});
    // CreateProcessW may write into its command line.
    std::wstring line = OrEmpty(commandLine);
    std::vector<wchar_t> buf(line.begin(), line.end());
    buf.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!::CreateProcessW(application, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &si, &pi))
        return false;
    // A program that never reaches its message loop must not hold us.
    constexpr DWORD kIdleWaitMs = 10000;
    // The wait's outcome is ignored, so a timeout or a failure still counts as started.
    if (waitForIdle) ::WaitForInputIdle(pi.hProcess, kIdleWaitMs);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    // Both handles are closed, and the child keeps running on its own.
    return true;
}

ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler) {
    std::swap(ColorHandler(), handler);
    return handler;
}

FolderDialogHandler SetFolderDialogHandler(FolderDialogHandler handler) {
    std::swap(FolderHandler(), handler);
    return handler;
}

bool ShowColorDialog(ColorDialogRequest& request) {
    ModalLoopScope modal;
    if (const ColorDialogHandler handler = ColorHandler()) return handler(request);
    // Static, so the sixteen custom colors carry over from one dialog to the next for the life of
    // the process.
    static COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = request.owner;
    cc.rgbResult = request.color;
    cc.lpCustColors = custom;
    // The dialog opens fully expanded and starts at request.color.
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!::ChooseColorW(&cc)) return false;
    request.color = cc.rgbResult;
    return true;
}

bool ShowFolderDialog(FolderDialogRequest& request) {
    ModalLoopScope modal;
    if (const FolderDialogHandler handler = FolderHandler()) return handler(request);
    // Without a handler, PickFolder makes the choice.
    return PickFolder(request.owner, request.title, request.folder);
}
