/*
 * Answers path, file, version and browser questions by asking Windows: the program's folder, the
 * on-disk spelling of a path, whether a file or folder exists, making a relative path absolute, a
 * shortcut's target, the system's name for an opened file and a module's file version. ExecBrowser
 * checks that the browser program exists and refuses names a batch file would alter, then starts
 * it by its full path. OpenURL first holds two DDE conversations with a running browser (activate,
 * then open the URL) and falls back to ExecBrowser when either gets no answer. The DDE client
 * object owns its instance and the string handles it makes, freeing them when it goes out of
 * scope.
 */
#include "app/base/winutil.h"

#include <ddeml.h>
#include <shlobj.h>
#include <sys/stat.h>

#include <memory>
#include <vector>

#include "util/pathutil.h"
#include "framework/seams.h"
#include "framework/wide.h"

std::wstring GetModuleDir() {
    std::vector<wchar_t> name(MAX_PATH);
    // Grows the buffer by doubling until the name fits, e.g. 260 -> 520 -> 1040 units; a truncated
    // name comes back with n equal to the buffer size, so only n below the size means the whole
    // name and its NUL fit.
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (n == 0) return L"";
        if (n < name.size()) break;
        name.resize(name.size() * 2);
    }
    wchar_t drive[_MAX_DRIVE], dir[_MAX_DIR];
    // Only the drive and folder parts are kept, so the result ends in the separator that the
    // folder part keeps; a split failure gives "" just like an unknown name.
    if (_wsplitpath_s(name.data(), drive, _MAX_DRIVE, dir, _MAX_DIR, nullptr, 0, nullptr, 0) != 0) return L"";
    return std::wstring(drive) + dir;
}

// Rebuilds the path from its root, asking FindFirstFileW about each element in turn and appending
// the name it reports, so short names and case come out as stored; e.g. for "\\srv\sh\dir" the
// root is "\\srv\sh" and the one element is "dir".
int GetLongPath(const wchar_t* path, std::wstring& out) {
    const std::wstring in = path ? path : L"";
    std::wstring built;
    std::size_t at;
    if (in.size() >= 3 && HasDriveLetter(ToU16(in)) && in[2] == L'\\') {
        built = in.substr(0, 3);
        at = 3;
    } else if (IsUncPath(ToU16(in))) {
        const auto server_end = in.find(L'\\', 2);
        // With no further '\' there is no share part, and a '\' right at index 2 means an empty
        // server name; neither form can be rebuilt.
        if (server_end == std::wstring::npos || server_end == 2) return 0;
        auto share_end = in.find(L'\\', server_end + 1);
        // An empty share name is refused; a path that ends after the share name keeps the whole
        // text as the root and has no elements.
        if (share_end == server_end + 1) return 0;
        if (share_end == std::wstring::npos) share_end = in.size();
        built = in.substr(0, share_end);
        at = share_end;
    } else {
        return 0;
    }
    // Runs of '\' are skipped, so "C:\a\\b" probes "C:\a" and then "C:\a\b".
    while (at < in.size()) {
        if (in[at] == L'\\') {
            ++at;
            continue;
        }
        auto end = in.find(L'\\', at);
        if (end == std::wstring::npos) end = in.size();
        const std::wstring element = in.substr(at, end - at);
        // A wildcard would let FindFirstFileW report some other matching name, so the result would
        // not be this path.
        if (element.find_first_of(L"*?") != std::wstring::npos) return 0;
        std::wstring probe = built;
        // The drive root "C:\" already ends in '\' while a UNC root does not, so a separator is
        // added only when it is missing.
        if (probe.back() != L'\\') probe += L'\\';
        probe += element;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(probe.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return 0;
        FindClose(h);
        if (built.back() != L'\\') built += L'\\';
        built += fd.cFileName;
        // A file ends the walk: anything after it in the input is left out of the result.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) break;
        at = end;
    }
    out = built;
    return 1;
}

bool IsFileExist(const wchar_t* path) {
    struct _stat st;
    // A null path or a folder gives false; a successful _wstat alone would count folders too.
    return path && _wstat(path, &st) == 0 && !(st.st_mode & _S_IFDIR);
}

bool IsDirectory(const wchar_t* path) {
    if (!path || !*path) return false;
    std::u16string p = ToU16(path);
    // "C:\dir\" is tested as "C:\dir", while a bare "C:" gets its '\' back so the drive's root is
    // tested.
    RemoveTrailingBackslash(p);
    if (p.size() == 2 && p[1] == u':') p += u'\\';
    struct _stat st;
    return _wstat(ToWide(p).c_str(), &st) == 0 && (st.st_mode & _S_IFDIR);
}

void MakeFullPath(std::wstring& path) {
    std::u16string p = ToU16(path);
    // Empty, over-long, UNC and drive-letter paths are left as they are; only the other forms are
    // resolved against the current folder.
    if (p.empty() || p.size() > std::size_t(kMaxPath - 1) || IsUncPath(p) || HasDriveLetter(p)) return;
    // The first call returns the size needed including the NUL and the second fills the buffer; if
    // either fails the path is left unchanged.
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return;
    std::vector<wchar_t> cur(n);
    if (GetCurrentDirectoryW(n, cur.data()) == 0) return;
    MakeFullPathIn(p, ToU16(cur.data()));
    path = ToWide(p);
}

namespace {

// Releases a COM interface pointer when it goes out of scope.
template <class T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
};

}  // namespace

bool ResolveShortcut(const wchar_t* link, std::wstring& target) {
    // Each ComRef releases its interface on every return below, early or not.
    ComRef<IShellLinkW> shell_link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shell_link.p))))
        return false;
    ComRef<IPersistFile> file;
    if (FAILED(shell_link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return false;
    if (FAILED(file.p->Load(link, STGM_READ))) return false;
    // No box, no search for a moved target, no rewrite of the link; the
    // high word bounds the time spent.
    constexpr DWORD kResolveMs = 1000;
    if (FAILED(shell_link.p->Resolve(nullptr, SLR_NO_UI | SLR_NOSEARCH | SLR_NOUPDATE | (kResolveMs << 16))))
        return false;
    wchar_t path[MAX_PATH] = {};
    // Any result other than S_OK, or an empty path, counts as failure.
    if (shell_link.p->GetPath(path, MAX_PATH, nullptr, 0) != S_OK || !path[0]) return false;
    target = path;
    return true;
}

std::wstring GetOpenedFilePath(const wchar_t* path) {
    // The open only proves the file can be opened, with all sharing allowed so another process
    // holding it does not block it; the name then comes from GetFullPathNameW and
    // GetLongPathNameW. Each failing step falls back to the best name so far: the input, then the
    // full path.
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    CloseHandle(h);
    DWORD n = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (n == 0) return path;
    std::vector<wchar_t> full(n);
    if (GetFullPathNameW(path, n, full.data(), nullptr) == 0) return path;
    // Short (8.3) elements become the names the user sees.
    n = GetLongPathNameW(full.data(), nullptr, 0);
    if (n == 0) return full.data();
    std::vector<wchar_t> longer(n);
    if (GetLongPathNameW(full.data(), longer.data(), n) == 0) return full.data();
    return longer.data();
}

int GetFileVersionString(const wchar_t* module, std::wstring& out) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(module, &ignored);
    if (size == 0) return 0;
    // nothrow new turns an allocation failure into a null pointer, so the function returns 0
    // instead of throwing.
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[size]);
    if (!block) return 0;
    if (!GetFileVersionInfoW(module, 0, size, block.get())) return 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT len = 0;
    // The length is checked so a block shorter than VS_FIXEDFILEINFO is never read.
    if (!VerQueryValueW(block.get(), L"\\", reinterpret_cast<void**>(&info), &len) || !info || len < sizeof *info)
        return 0;
    wchar_t text[64];
    swprintf(text, sizeof text / sizeof text[0], L"%u.%u.%u.%u", unsigned(HIWORD(info->dwFileVersionMS)),
             unsigned(LOWORD(info->dwFileVersionMS)), unsigned(HIWORD(info->dwFileVersionLS)),
             unsigned(LOWORD(info->dwFileVersionLS)));
    out = text;
    return 1;
}

namespace {

// A missing argument counts as empty text.
std::wstring_view OrEmpty(const wchar_t* s) { return s ? s : L""; }

}  // namespace

bool ExecBrowser(const wchar_t* browser, const wchar_t* target) {
    // BuildProgramCommand splits the setting and target into the application path and the full
    // command line; a null argument counts as empty text.
    const ProgramCommand command = BuildProgramCommand(ToU16(OrEmpty(browser)), ToU16(OrEmpty(target)));
    const std::wstring application = ToWide(command.application);
    // A setting that names no program would otherwise fail with no word of
    // why, or start whatever a search for a bare name finds.
    if (!IsFileExist(application.c_str())) {
        const std::wstring text = L"ブラウザのプログラムが見つかりません。\n" +
                                  ToWide(PathForMessage(command.application)) +
                                  L"\nツール→オプション→設定タブで，ブラウザの設定を確認してください。";
        ShowMessageBox(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONWARNING);
        return false;
    }
    // cmd.exe, which runs a batch file, would expand %NAME% inside the name
    // (and under Wine even within a variable's value), and a quote would end
    // the name early: such a name is refused rather than passed changed.
    const std::wstring name(OrEmpty(target));
    if (IsBatchProgram(command.application) && name.find_first_of(L"%\"") != std::wstring::npos) {
        const std::wstring text = L"ブラウザがバッチファイルのため、「%」や「\"」を含む名前は渡せません。\n" +
                                  ToWide(PathForMessage(ToU16(name))) +
                                  L"\nファイル名を変えるか、ツール→オプション→設定タブでブラウザのプログラムを直接指定してください。";
        ShowMessageBox(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONWARNING);
        return false;
    }
    const std::wstring line = ToWide(command.commandLine);
    const bool started = StartProcess(line.c_str(), nullptr, false, application.c_str());
    if (started) return true;
    ShowMessageBox(nullptr,
                   L"アプリケーションの起動に失敗しました。\n"
                   L"ツール→オプション→設定タブで，ブラウザの設定を確認してください。",
                   L"Error", MB_OK | MB_ICONWARNING);
    return false;
}

namespace {

// The instance is client-only, so nothing comes in that needs an answer; every callback returns
// null.
HDDEDATA CALLBACK DdeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

// One DDE client instance with the string handles it made.
class DdeClient {
public:
    bool Init() { return DdeInitializeW(&inst_, DdeCallback, APPCMD_CLIENTONLY, 0) == DMLERR_NO_ERROR; }
    // inst_ stays 0 when DdeInitializeW never succeeded, and then there is nothing to free.
    ~DdeClient() {
        if (!inst_) return;
        for (HSZ h : strings_) DdeFreeStringHandle(inst_, h);
        DdeUninitialize(inst_);
    }
    // Only handles that were made are recorded, and each is freed in the destructor before the
    // instance is uninitialised.
    HSZ String(const wchar_t* s) {
        HSZ h = DdeCreateStringHandleW(inst_, s, CP_WINUNICODE);
        if (h) strings_.push_back(h);
        return h;
    }
    // Connects to service/topic and requests item; false when no server answers.
    bool Request(const wchar_t* service, const wchar_t* topic, const wchar_t* item) {
        HCONV conv = DdeConnect(inst_, String(service), String(topic), nullptr);
        if (!conv) return false;
        // The request waits up to 1000 ms and its data is thrown away: once connected this returns
        // true whether data came back or not.
        HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, String(item), CF_TEXT, XTYP_REQUEST, 1000, nullptr);
        if (data) DdeFreeDataHandle(data);
        DdeDisconnect(conv);
        return true;
    }

private:
    // 0 until Init succeeds.
    DWORD inst_ = 0;
    std::vector<HSZ> strings_;
};

}  // namespace

bool OpenURL(const wchar_t* service, const wchar_t* target, const wchar_t* browser) {
    DdeClient dde;
    if (!dde.Init()) {
        ShowMessageBox(nullptr, L"DDEの初期化に失敗しました。", L"Error", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Each step falls back to starting the browser program with the target, so a missing or silent
    // DDE server still opens the page.
    if (!dde.Request(service, L"WWW_Activate", L"0xFFFFFFFF,0x0")) return ExecBrowser(browser, target);
    const std::wstring item = ToWide(BuildOpenUrlItem(ToU16(OrEmpty(target))));
    if (!dde.Request(service, L"WWW_OpenURL", item.c_str())) return ExecBrowser(browser, target);
    return true;
}

void OpenHelpDocument(const wchar_t* name) {
    // GetModuleDir already ends in '\', so "doc\" is appended directly; when it is "" the path is
    // relative to the current folder.
    const std::wstring path = GetModuleDir() + L"doc\\" + name;
    if (!IsFileExist(path.c_str())) {
        ShowMessageBox(nullptr, L"ファイルが見つかりません", L"Error", MB_OK | MB_ICONWARNING);
        return;
    }
    ShellExecuteOpen(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
