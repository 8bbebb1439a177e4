#include "app/startup_files.h"

#include <vector>

#include "app/base/cmdline_paths.h"
#include "util/pathutil.h"
#include "app/base/instance_handoff.h"
#include "app/base/winutil.h"
#include "framework/seams.h"
#include "framework/wide.h"

namespace {

constexpr std::size_t kMaxNewFilePath = 250;

void ShowStartupError(const std::wstring& text) {
    ShowMessageBox(nullptr, text.c_str(), L"Error", MB_OK | MB_ICONWARNING);
}

bool ParseOrTell(const std::wstring& arguments, CCommandLineFiles& files) {
    std::wstring error;
    if (ParseEditorCommandLine(arguments, files, error)) return true;
    ShowStartupError(error);
    return false;
}

// An option the editor has no use for is most often a path taken for one
// ("/tmp/a.txt" read as "/t"): say so rather than pass over it.
void TellUnknownOptions(const CCommandLineFiles& files) {
    const std::vector<std::u16string> unknown = files.OptionsOtherThan(u"dmr");
    if (unknown.empty()) return;
    std::wstring text = L"起動オプションエラー：次の引数は解釈できません";
    for (const auto& option : unknown) text += L"\n" + ToWide(option);
    ShowStartupError(text);
}

// Polls until the running editor has made its view (it may still be
// starting), or the retry time counted from start is over.
template <class Try>
bool RetryBriefly(DWORD start, Try attempt) {
    for (;;) {
        if (attempt()) return true;
        if (GetTickCount() - start >= GetHandoffTimeouts().retryMs) return false;
        Sleep(50);
    }
}

// The view of an editor that has taken the file, or null.
HWND HandOver(const std::wstring& path, DWORD start) {
    if (HWND view = FindEditorWindowWithFile(path)) return view;
    bool answered = false;
    const bool any_view = RetryBriefly(start, [&] {
        if (!FindFirstEditorView()) return false;
        answered = OfferFileToRunningEditor(path);
        return true;
    });
    return any_view && answered ? FindEditorWindowWithFile(path) : nullptr;
}

}  // namespace

bool CheckSingleInstance(bool singleInstanceMode, const std::wstring& arguments, HANDLE& mutex) {
    mutex = nullptr;
    if (!singleInstanceMode) return true;
    const HANDLE created = CreateMutexW(nullptr, FALSE, kSingleInstanceMutexName);
    if (created && GetLastError() != ERROR_ALREADY_EXISTS) {
        mutex = created;
        return true;
    }
    if (created) CloseHandle(created);

    CCommandLineFiles files;
    if (!ParseOrTell(arguments, files)) return false;
    HWND view = nullptr;
    const DWORD start = GetTickCount();
    if (!files.Entries().empty()) {
        bool all_taken = true;
        for (const auto& entry : files.Entries()) {
            view = HandOver(ToWide(entry.path), start);
            if (!view) {
                all_taken = false;
                continue;
            }
            SendFileOptions(entry);
        }
        // What no editor took opens here rather than being lost.
        if (!all_taken) return true;
    } else {
        RetryBriefly(start, [&] { return (view = FindFirstEditorView()) != nullptr; });
        if (!view) return false;
    }
    TellUnknownOptions(files);
    BringEditorForward(view);
    return false;
}

std::wstring NamedFileProblem(const std::wstring& path) {
    if (IsFileExist(path.c_str()) && !IsDirectory(path.c_str())) return {};
    if (path.size() > kMaxNewFilePath) return L"ファイル名が長すぎます";
    std::u16string folder = ToU16(path);
    CutLastPathElement(folder);
    if (!IsDirectory(AsWide(folder.c_str()))) return L"無効なパスが指定されました";
    return {};
}

StartupFiles ProcessCommandLine(const std::wstring& arguments, CStartupFileHost& host, const std::wstring& initialDir) {
    CCommandLineFiles files;
    if (!ParseOrTell(arguments, files)) return StartupFiles::Stop;
    TellUnknownOptions(files);
    StartupFiles result = StartupFiles::NewFile;
    if (!files.Entries().empty()) {
        bool opened_here = false, stopped = false;
        HWND elsewhere = nullptr;
        std::wstring elsewhere_path;
        for (const auto& entry : files.Entries()) {
            const std::wstring path = ToWide(entry.path);
            if (HWND view = FindEditorWindowWithFile(path)) {
                // A line or mode asked for goes with the file.
                if (!entry.GetOption(u"r").empty() || !entry.GetOption(u"m").empty()) SendFileOptions(entry);
                elsewhere = view;
                elsewhere_path = path;
                continue;
            }
            if (!IsFileExist(path.c_str()) || IsDirectory(path.c_str())) {
                if (const std::wstring problem = NamedFileProblem(path); !problem.empty()) {
                    ShowStartupError(problem);
                    return StartupFiles::Stop;
                }
                if (!host.NewDocumentWithPath(path)) return StartupFiles::Stop;
            } else if (!host.OpenDocumentFile(path)) {
                if (!host.OpenWasStopped()) return StartupFiles::Stop;
                stopped = true;
                continue;
            }
            SendFileOptions(entry);
            opened_here = true;
        }
        if (!opened_here) {
            // An editor that refused to show it (a dialog of it is up) comes
            // forward, so the user sees why.
            if (elsewhere && !SendActivateFile(elsewhere, elsewhere_path)) BringEditorForward(elsewhere);
            if (elsewhere || !stopped) return StartupFiles::Stop;
        } else {
            result = StartupFiles::Opened;
        }
    }
    const std::wstring dir = ToWide(files.GetDirOption());
    if (!dir.empty())
        SetCurrentDirectoryW(dir.c_str());
    else if (files.Entries().empty() && !initialDir.empty())
        SetCurrentDirectoryW(initialDir.c_str());
    return result;
}
