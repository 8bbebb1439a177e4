/*
 * Answers the shell's DDE conversation for the application's main window. An initiate naming the
 * program's service and this topic gets an acknowledgement. Each execute has its text parsed and
 * every named file opened, and a terminate is echoed back. An execute is acknowledged negatively
 * when parsing fails, a modal loop is running or any file fails to open. No state is kept between
 * messages, and replies go to the client window passed in wParam.
 */
#include "framework/shell_open.h"

#include <dde.h>

#include <cwctype>

#include "framework/app.h"
#include "framework/modal_loop.h"
#include "framework/wnd.h"

namespace {

constexpr wchar_t kTopic[] = L"system";

void SkipBlanks(const std::wstring& text, std::size_t& at) {
    while (at < text.size() && std::iswspace(text[at])) ++at;
}

bool SameName(const std::wstring& a, const std::wstring& b) { return ::lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::wstring AtomName(ATOM atom) {
    wchar_t name[256] = {};
    // A null atom or a failed lookup yields an empty name.
    return atom && ::GlobalGetAtomNameW(atom, name, 256) ? name : L"";
}

// The command text of an execute request, in the form the two windows use.
std::wstring CommandText(HGLOBAL commands, bool unicode) {
    // A null handle or a failed lock gives empty text and leaves nothing to unlock.
    const void* data = commands ? ::GlobalLock(commands) : nullptr;
    if (!data) return {};
    const std::size_t size = ::GlobalSize(commands);
    std::wstring text;
    if (unicode) {
        const auto* w = static_cast<const wchar_t*>(data);
        // The length stops at the first NUL inside the block, so the text never runs past what
        // GlobalSize reports, even without a terminator.
        text.assign(w, wcsnlen(w, size / sizeof(wchar_t)));
    } else {
        const auto* a = static_cast<const char*>(data);
        const int length = static_cast<int>(strnlen(a, size));
        // The first call measures the converted length and the second fills it; with a length of 0
        // the text stays empty.
        text.resize(std::size_t(::MultiByteToWideChar(CP_ACP, 0, a, length, nullptr, 0)));
        ::MultiByteToWideChar(CP_ACP, 0, a, length, text.data(), static_cast<int>(text.size()));
    }
    ::GlobalUnlock(commands);
    return text;
}

bool IsShellOpenWindow(HWND window) {
    CWinApp* app = AfxGetApp();
    // Only the main window of an application with shell open enabled takes part; every other
    // window leaves these messages to normal handling.
    return app && app->ShellOpenEnabled() && app->m_pMainWnd && app->m_pMainWnd->m_hWnd == window;
}

}  // namespace

// Example: [open("C:\a b.txt")] [OPEN( x.txt )] yields C:\a b.txt, then x.txt. Blank text, any
// other verb, a missing bracket or quote, stray text or an empty path returns false.
bool ParseShellOpenCommands(const std::wstring& commands, std::vector<std::wstring>& paths) {
    paths.clear();
    std::size_t at = 0;
    SkipBlanks(commands, at);
    if (at == commands.size()) return false;
    while (at < commands.size()) {
        if (commands[at] != L'[') return false;
        std::size_t open = commands.find(L'(', at);
        if (open == std::wstring::npos) return false;
        // Only trailing blanks are dropped from the verb, so a blank straight after the opening
        // bracket makes the command fail.
        std::wstring verb = commands.substr(at + 1, open - at - 1);
        while (!verb.empty() && std::iswspace(verb.back())) verb.pop_back();
        if (!SameName(verb, L"open")) return false;
        at = open + 1;
        SkipBlanks(commands, at);
        std::wstring path;
        // A quoted path runs to the next quote and may hold parentheses; there is no escape for a
        // quote inside it.
        if (at < commands.size() && commands[at] == L'"') {
            const std::size_t close = commands.find(L'"', at + 1);
            if (close == std::wstring::npos) return false;
            path = commands.substr(at + 1, close - at - 1);
            at = close + 1;
            SkipBlanks(commands, at);
        } else {
            const std::size_t close = commands.find(L')', at);
            if (close == std::wstring::npos) return false;
            path = commands.substr(at, close - at);
            while (!path.empty() && std::iswspace(path.back())) path.pop_back();
            at = close;
        }
        if (path.empty() || at >= commands.size() || commands[at] != L')') return false;
        ++at;
        SkipBlanks(commands, at);
        if (at >= commands.size() || commands[at] != L']') return false;
        ++at;
        SkipBlanks(commands, at);
        paths.push_back(path);
    }
    return true;
}

bool HandleShellOpenMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (msg != WM_DDE_INITIATE && msg != WM_DDE_EXECUTE && msg != WM_DDE_TERMINATE) return false;
    if (!IsShellOpenWindow(window)) return false;
    CWinApp* app = AfxGetApp();
    const HWND client = reinterpret_cast<HWND>(wParam);
    result = 0;
    switch (msg) {
    case WM_DDE_INITIATE: {
        // A null atom asks for any application or topic.
        const std::wstring service = AtomName(LOWORD(lParam));
        const std::wstring topic = AtomName(HIWORD(lParam));
        // When a named service or topic differs, no acknowledgement is sent, but the message still
        // counts as handled.
        if ((LOWORD(lParam) && !SameName(service, app->ShellOpenName())) || (HIWORD(lParam) && !SameName(topic, kTopic)))
            return true;
        // The atoms of the answer are the client's to delete.
        const ATOM serviceAtom = ::GlobalAddAtomW(app->ShellOpenName().c_str());
        const ATOM topicAtom = ::GlobalAddAtomW(kTopic);
        ::SendMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window), MAKELPARAM(serviceAtom, topicAtom));
        return true;
    }
    case WM_DDE_EXECUTE: {
        const auto commands = reinterpret_cast<HGLOBAL>(lParam);
        std::vector<std::wstring> paths;
        // Whether the client's window is Unicode decides if the command block is read as UTF-16 or
        // as ANSI code page text.
        bool done = ParseShellOpenCommands(CommandText(commands, ::IsWindowUnicode(client) != FALSE), paths);
        // Under a dialog, message box or menu of ours the files would change
        // what it acts on: the client is refused and may ask again later.
        if (IsModalLoopRunning()) done = false;
        if (done) {
            if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
            // OpenShellFile is called before && done, so one failure does not stop later paths
            // from opening; done ends true only if parsing and every open succeeded.
            for (const std::wstring& path : paths) done = app->OpenShellFile(path.c_str()) && done;
            ::SetForegroundWindow(window);
        }
        constexpr UINT_PTR kAck = 0x8000;  // DDEACK's fAck
        const LPARAM answer = ::PackDDElParam(WM_DDE_ACK, done ? kAck : 0, reinterpret_cast<UINT_PTR>(commands));
        // If posting fails, the packed lParam is freed here, since the client never receives it to
        // unpack.
        if (!::PostMessageW(client, WM_DDE_ACK, reinterpret_cast<WPARAM>(window), answer))
            ::FreeDDElParam(WM_DDE_ACK, answer);
        return true;
    }
    default:  // WM_DDE_TERMINATE
        ::PostMessageW(client, WM_DDE_TERMINATE, reinterpret_cast<WPARAM>(window), 0);
        return true;
    }
}
