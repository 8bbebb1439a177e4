// What the interpreter takes from Windows: the fatal-error box, the cancel
// key, files by UTF-16 path, Shift_JIS through our own table, file times,
// program starts, the clipboard and Japanese names in formatted times.
#include "app/macro_platform_win.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <string>
#include <wchar.h>

#include "framework/seams.h"
#include "framework/wide.h"
#include "textengine/cp932.h"
#include "textengine/kanjicodec.h"

namespace {

void FatalBox(void*, const char16_t* text) {
    ShowMessageBox(nullptr, AsWide(text), L"scheme fatal error", MB_OK | MB_ICONERROR);
}

bool KeyDown(void*, int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

void* FileOpen(void*, const char16_t* path, const char* mode) {
    return _wfopen(AsWide(path), mode[0] == 'w' ? L"wb" : L"rb");
}

std::size_t FileRead(void*, void* file, void* buf, std::size_t bytes) {
    return std::fread(buf, 1, bytes, static_cast<FILE*>(file));
}

// Standard streams take UTF-8 (a GUI program mostly has none); files take
// the UTF-16 units as they are.
void FileWrite(void*, void* file, const char16_t* text, std::size_t units) {
    auto* fp = static_cast<FILE*>(file);
    if (fp == stdout || fp == stderr) {
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, AsWide(text), static_cast<int>(units), nullptr, 0, nullptr,
                                            nullptr);
        std::string bytes(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
        if (n > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, AsWide(text), static_cast<int>(units), bytes.data(), n, nullptr,
                                  nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), fp);
        return;
    }
    std::fwrite(text, sizeof(char16_t), units, fp);
}

void FileClose(void*, void* file) { std::fclose(static_cast<FILE*>(file)); }

bool FileExists(void*, const char16_t* path) {
    const DWORD attributes = ::GetFileAttributesW(AsWide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::size_t MbDecode(void*, const char* bytes, std::size_t n, char16_t* out, std::size_t* used, bool at_end) {
    std::size_t i = 0, k = 0;
    while (i < n) {
        const auto c = static_cast<uint8_t>(bytes[i]);
        if (!cp932::IsLead(c)) {
            if (const char16_t u = c < 0x80 ? c : cp932::kSingle[c]) out[k++] = u;
            ++i;
            continue;
        }
        if (i + 1 >= n) {
            if (at_end) ++i;  // a lone lead byte at the very end is dropped
            break;
        }
        const auto t = static_cast<uint8_t>(bytes[i + 1]);
        if (cp932::IsTrail(t)) {
            if (const char16_t u = cp932::DecodePair(c, t)) out[k++] = u;
            i += 2;
        } else {
            ++i;
        }
    }
    *used = i;
    return k;
}

bool FileStat(void*, const char16_t* path, int64_t* size, int64_t* atime, int64_t* mtime, int64_t* ctime) {
    struct _stat64 st;
    if (_wstat64(AsWide(path), &st) != 0) return false;
    *size = st.st_size;
    *atime = st.st_atime;
    *mtime = st.st_mtime;
    *ctime = st.st_ctime;
    return true;
}

bool Exec(void*, const char16_t* commandLine) { return StartProcess(AsWide(commandLine), nullptr, false); }

char16_t* ClipboardText(void*, std::size_t* units) {
    *units = 0;
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(nullptr)) return nullptr;
    char16_t* copy = nullptr;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(::GlobalLock(h))) {
            const std::size_t cap = ::GlobalSize(h) / sizeof(char16_t);
            std::size_t n = 0;
            while (n < cap && p[n]) ++n;
            copy = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
            if (copy) {
                std::memcpy(copy, p, n * sizeof(char16_t));
                copy[n] = 0;
                *units = n;
            }
            ::GlobalUnlock(h);
        }
    }
    ::CloseClipboard();
    return copy;
}

// A locale object of its own: the process's locale, which the codecs do not
// use, stays as it is. Made once, kept for the process.
_locale_t JapaneseTimeLocale() {
    static const _locale_t locale = [] {
        _locale_t l = _create_locale(LC_TIME, "Japanese_Japan.932");
        return l ? l : _create_locale(LC_TIME, "ja-JP");
    }();
    return locale;
}

// Wine's formatter widens the locale's Shift_JIS names byte by byte (日 as
// U+0093 U+00FA): a conversion whose text holds nothing above U+00FF and
// something from U+0080 (which no Japanese name does) is taken as those bytes
// and decoded through our code page table.
std::u16string Conversion(const wchar_t* directive, const std::tm* tm, _locale_t locale, bool* ok) {
    wchar_t buf[256];
    const std::size_t n = _wcsftime_l(buf, 256, directive, tm, locale);
    *ok = n > 0;
    if (!*ok) return {};
    std::string bytes;
    bool widened = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {  // the mark behind left out
        if (buf[i] > 0xFF) return std::u16string(AsU16(buf), n - 1);
        widened = widened || buf[i] >= 0x80;
        bytes += char(buf[i]);
    }
    return widened ? DecodeText(KanjiCode::SJIS, bytes) : std::u16string(AsU16(buf), n - 1);
}

// Each conversion is formatted alone, the text between kept as it is.
std::size_t FormatTime(void*, const char16_t* format, const std::tm* tm, char16_t* out, std::size_t units) {
    const _locale_t locale = JapaneseTimeLocale();
    if (!locale) return wcsftime(AsWide(out), units, AsWide(format), tm);
    std::u16string text;
    for (const char16_t* f = format; *f;) {
        if (*f != u'%') {
            text += *f++;
            continue;
        }
        const std::size_t flag = f[1] == u'#' ? 1 : 0;
        const wchar_t c = wchar_t(f[1 + flag]);
        if (c == 0) return 0;
        // A mark behind, so a conversion that gives nothing is told from a refusal.
        const wchar_t directive[5] = {L'%', flag ? L'#' : c, flag ? c : L'|', flag ? L'|' : L'\0', L'\0'};
        bool ok;
        text += Conversion(directive, tm, locale, &ok);
        if (!ok) return 0;
        f += 2 + flag;
    }
    if (text.size() >= units) return 0;
    std::copy(text.begin(), text.end(), out);
    out[text.size()] = 0;
    return text.size();
}

}  // namespace

scheme_host MacroPlatformWin() {
    scheme_host host;
    host.fatal_box = FatalBox;
    host.key_down = KeyDown;
    host.file_open = FileOpen;
    host.file_read = FileRead;
    host.file_write = FileWrite;
    host.file_close = FileClose;
    host.file_exists = FileExists;
    host.mb_decode = MbDecode;
    host.std_in = stdin;
    host.std_out = stdout;
    host.std_err = stderr;
    host.file_stat = FileStat;
    host.exec = Exec;
    host.clipboard_text = ClipboardText;
    host.format_time = FormatTime;
    return host;
}
