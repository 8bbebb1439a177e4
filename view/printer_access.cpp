/*
 * Wraps the spooler calls the print dialog needs: listing printers, the default printer's name,
 * error text, and CPrinterInfo. CPrinterInfo holds a printer's PRINTER_INFO_2W block and, after
 * MergeDevMode succeeds, a driver-merged DEVMODEW of its own. DevMode prefers the merged settings
 * over the block's, and both CopyDevMode and CreateDC go through DevMode. Each call that needs the
 * printer opens it through PrinterHandle, which closes it on return. A test hook can name one
 * printer that then fails to open with ERROR_NOT_READY.
 */
#include "view/printer_access.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// This is a function-local static, so it exists before first use; while it is empty, no printer is
// blocked.
std::wstring& UnreachablePrinter() {
    static std::wstring name;
    return name;
}

// An opened printer, closed when it goes.
class PrinterHandle {
public:
    explicit PrinterHandle(const std::wstring& name) {
        // When no test name is set, every name goes to OpenPrinterW. The named printer fails as an
        // offline one would: handle_ stays null and the last error reads not ready.
        if (!UnreachablePrinter().empty() && name == UnreachablePrinter()) {
            ::SetLastError(ERROR_NOT_READY);
            return;
        }
        // handle_ is reset on failure, so Get and the destructor both see null.
        if (!::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &handle_, nullptr)) handle_ = nullptr;
    }
    ~PrinterHandle() {
        if (handle_) ::ClosePrinter(handle_);
    }
    PrinterHandle(const PrinterHandle&) = delete;
    PrinterHandle& operator=(const PrinterHandle&) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

// The size is the public part plus the driver's private bytes that follow it, and 0 for null.
std::size_t DevModeSize(const DEVMODEW* dm) { return dm ? std::size_t(dm->dmSize) + dm->dmDriverExtra : 0; }

}  // namespace

// The name applies to every PrinterHandle made afterwards in the process.
void SetUnreachablePrinterForTest(std::wstring name) { UnreachablePrinter() = std::move(name); }

bool EnumPrinterNames(std::vector<std::wstring>& names, DWORD& error) {
    names.clear();
    constexpr DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    // Ask for the size first; the list may grow between the two calls.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD needed = 0;
        DWORD count = 0;
        // Success with no buffer means there is nothing to list, so names stays empty.
        if (::EnumPrintersW(flags, nullptr, 1, nullptr, 0, &needed, &count)) return true;  // no printers
        // Any other error, or a required size of 0, ends the call with error set.
        if ((error = ::GetLastError()) != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
        std::vector<BYTE> buffer(needed);
        if (!::EnumPrintersW(flags, nullptr, 1, buffer.data(), needed, &needed, &count)) {
            // The list grew after its size was asked, so the loop tries again with the new size,
            // for three attempts in all.
            if ((error = ::GetLastError()) == ERROR_INSUFFICIENT_BUFFER) continue;
            return false;
        }
        const auto* info = reinterpret_cast<const PRINTER_INFO_1W*>(buffer.data());
        // The names point into buffer, so they are copied before it goes; null names are skipped.
        for (DWORD i = 0; i < count; ++i)
            if (info[i].pName) names.emplace_back(info[i].pName);
        error = 0;
        return true;
    }
    // After three tries, error holds ERROR_INSUFFICIENT_BUFFER.
    return false;
}

std::wstring DefaultPrinterName() {
    DWORD size = 0;
    ::GetDefaultPrinterW(nullptr, &size);
    // A size of 0 from the sizing call means there is no default printer.
    if (size == 0) return {};
    std::wstring name(size, L'\0');
    if (!::GetDefaultPrinterW(name.data(), &size)) return {};
    // The string is trimmed at the terminator so it holds only the name.
    name.resize(wcslen(name.c_str()));
    return name;
}

std::wstring SystemErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message;
    // FormatMessageW allocated the text, so LocalFree releases it.
    if (n && text) message.assign(text, n);
    if (text) ::LocalFree(text);
    // System messages end in a line break, so trailing CR, LF and spaces are cut.
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    // A code with no system text shows a prefix and its number.
    if (message.empty()) message = L"エラー " + std::to_wstring(error);
    return message;
}

bool CPrinterInfo::Fetch(const std::wstring& name, DWORD& error) {
    // Release runs first, so after any failure the object is empty.
    Release();
    PrinterHandle printer(name);
    if (!printer.Get()) {
        error = ::GetLastError();
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD needed = 0;
        ::GetPrinterW(printer.Get(), 2, nullptr, 0, &needed);
        // A size of 0 means the record can't be sized, and the loop gives up.
        if (needed == 0) break;
        std::vector<BYTE> block(needed);
        if (::GetPrinterW(printer.Get(), 2, block.data(), needed, &needed)) {
            // The record's string and DEVMODE pointers point into this block; moving the vector
            // keeps its bytes where they are.
            record_ = std::move(block);
            name_ = name;
            return true;
        }
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    error = ::GetLastError();
    // Some failures leave no last error, so a nonzero code is still reported.
    if (error == 0) error = ERROR_INVALID_PRINTER_NAME;
    return false;
}

void CPrinterInfo::Release() {
    name_.clear();
    record_.clear();
    devMode_.clear();
}

DEVMODEW* CPrinterInfo::DevMode() const {
    if (record_.empty()) return nullptr;
    // Merged settings take priority over the record's own.
    if (!devMode_.empty()) return reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(devMode_.data()));
    // This points inside record_ and stays valid until Release or the next Fetch.
    return reinterpret_cast<const PRINTER_INFO_2W*>(record_.data())->pDevMode;
}

std::vector<BYTE> CPrinterInfo::CopyDevMode() const {
    const DEVMODEW* dm = DevMode();
    if (!dm) return {};
    const auto* bytes = reinterpret_cast<const BYTE*>(dm);
    // The size includes dmDriverExtra, so the driver's private part is copied too.
    return std::vector<BYTE>(bytes, bytes + DevModeSize(dm));
}

bool CPrinterInfo::MergeDevMode(const DEVMODEW* input, bool prompt, HWND owner, DWORD& error) {
    error = 0;
    // This needs a prior successful Fetch, which sets name_ together with the record.
    if (record_.empty()) {
        error = ERROR_INVALID_PRINTER_NAME;
        return false;
    }
    PrinterHandle printer(name_);
    if (!printer.Get()) {
        error = ::GetLastError();
        return false;
    }
    auto* deviceName = const_cast<wchar_t*>(name_.c_str());
    // The driver says how big its settings are, private part included.
    const LONG size = ::DocumentPropertiesW(owner, printer.Get(), deviceName, nullptr, nullptr, 0);
    if (size <= 0) {
        error = ::GetLastError();
        if (error == 0) error = ERROR_INVALID_DATA;
        return false;
    }
    // Settings from elsewhere (another run's copy) are handed over no
    // bigger than the driver's own size.
    std::vector<BYTE> in;
    // Without input, the settings now in use go back to the driver, merged ones when present.
    if (!input) input = DevMode();
    if (input) {
        const std::size_t n = DevModeSize(input);
        // The buffer is at least the driver's size and zero-filled past the copy: 220 input bytes
        // against a driver size of 300 leave 80 zero bytes.
        in.assign(std::max<std::size_t>(n, std::size_t(size)), 0);
        std::memcpy(in.data(), input, n);
    }
    std::vector<BYTE> out(std::size_t(size), 0);
    DWORD mode = DM_OUT_BUFFER;
    if (!in.empty()) mode |= DM_IN_BUFFER;
    if (prompt) mode |= DM_IN_PROMPT;
    const LONG result = ::DocumentPropertiesW(owner, printer.Get(), deviceName, reinterpret_cast<DEVMODEW*>(out.data()),
                                              in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), mode);
    // A cancelled dialog returns IDCANCEL, which is not negative, so error stays 0.
    if (result != IDOK) {
        if (result < 0) {
            error = ::GetLastError();
            if (error == 0) error = ERROR_INVALID_DATA;
        }
        return false;
    }
    // From here on, DevMode, CopyDevMode and CreateDC use these settings.
    devMode_ = std::move(out);
    return true;
}

HDC CPrinterInfo::CreateDC() const {
    if (record_.empty()) return nullptr;
    // Returns null without a record; when DevMode is null, the driver's defaults apply.
    return ::CreateDCW(nullptr, name_.c_str(), nullptr, DevMode());
}

