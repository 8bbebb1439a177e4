#include "app/key_macro.h"

#include <optional>
#include <utility>

#include "app/file_dialogs.h"
#include "app/base/ini_file_win.h"
#include "app/profile/app_settings.h"
#include "app/resource.h"
#include "framework/cmdtarget.h"
#include "framework/seams.h"
#include "framework/wide.h"

namespace {

// The extra information of every played key; a slice's last key carries
// its own, which tells that the editor has taken the slice.
constexpr ULONG_PTR kPlayedKey = 0x4B4D4143;
constexpr ULONG_PTR kSliceEndKey = 0x4B4D4144;
// How often a long playing shows its progress.
constexpr DWORD kPaintEveryMs = 100;
// Posted to the thread once a slice's last key has been taken.
constexpr WPARAM kSliceTakenTag = 0x4B4D;

using Macro = CKeyMacros::Macro;

// A thread's message hook carries no data of its own: these are the macros
// whose hook is installed, set and cleared with it. The hooks watch the
// editor's one thread.
CKeyMacros* recordingMacros = nullptr;
CKeyMacros* playingMacros = nullptr;

LRESULT CALLBACK RecordProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE && recordingMacros)
        recordingMacros->Record(*reinterpret_cast<const MSG*>(lParam));
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PlayProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE && playingMacros)
        playingMacros->WatchPlayed(*reinterpret_cast<MSG*>(lParam));
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// Played keys go on only into this thread's windows: another program, or
// another thread's window, in front stops them.
bool EditorInFront() {
    HWND front = ::GetForegroundWindow();
    return front && ::GetWindowThreadProcessId(front, nullptr) == ::GetCurrentThreadId();
}

INPUT KeyInput(WORD key, WORD scan, DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = key;
    in.ki.wScan = scan;
    in.ki.dwFlags = flags;
    in.ki.dwExtraInfo = kPlayedKey;
    return in;
}

std::vector<INPUT> InputsOf(const std::vector<KeyMacroInput>& keys) {
    std::vector<INPUT> inputs;
    inputs.reserve(keys.size());
    for (const KeyMacroInput& key : keys) {
        DWORD flags = key.up ? KEYEVENTF_KEYUP : 0;
        if (key.character) flags |= KEYEVENTF_UNICODE;
        if (key.extended) flags |= KEYEVENTF_EXTENDEDKEY;
        inputs.push_back(KeyInput(key.key, key.scan, flags));
    }
    return inputs;
}

UINT Send(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return 0;
    return ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool ReadMacro(const std::wstring& path, Macro& events) {
    try {
        return ReadKeyMacroFile(ToU16(path), events);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A file read whole may still give nothing to type (no events, or none
// that plays): such a file is refused, and said so.
bool HoldsKeys(const Macro& events, bool* holdsNoKeys) {
    const bool keys = !KeyMacroPlayback(events).Empty();
    if (holdsNoKeys) *holdsNoKeys = !keys;
    return keys;
}

// The folder of a chosen file, with its backslash.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

const wchar_t kNoKeysText[] = L"キーボードマクロのファイルにキーがありません。";

void ShowError(HWND owner, const wchar_t* text) { ShowMessageBox(owner, text, L"Error", MB_OK | MB_ICONWARNING); }

const wchar_t kFilter[] = L"Keyboard Macro Files (*.mac)|*.mac|All Files (*.*)|*.*||";

bool AskPath(const wchar_t* title, bool open, HWND owner, const std::wstring& programDir, std::u16string& macroDir,
             std::wstring& path) {
    std::wstring folder = ToWide(ResolveSettingsDir(macroDir, ToU16(programDir)));
    const DWORD flags = open ? OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY
                             : OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
                                   OFN_NOREADONLYRETURN;
    if (!PromptFileNameInDir(title, open, L"mac", path, flags, kFilter, owner, folder)) return false;
    // The next macro file is asked for where this one was chosen.
    const std::wstring chosen = FolderOf(path);
    macroDir = ToU16(chosen.empty() ? folder : chosen);
    return true;
}

}  // namespace

CKeyMacros::~CKeyMacros() {
    StopRecording();
    StopPlay();
    keysOnTheirWay_ = false;
    RemovePlayHook();
}

void CKeyMacros::Record(const MSG& msg) {
    if (IsKeyMessage(msg.message))
        recorder_.Key(msg.message, static_cast<uint16_t>(msg.wParam), static_cast<uint32_t>(msg.lParam),
                      static_cast<uint32_t>(msg.time));
    else if (msg.message == WM_CHAR)
        recorder_.Char(static_cast<char16_t>(msg.wParam), static_cast<uint32_t>(msg.lParam));
}

void CKeyMacros::StopRecording() {
    if (!recordHook_) return;
    ::UnhookWindowsHookEx(recordHook_);
    recordHook_ = nullptr;
    if (recordingMacros == this) recordingMacros = nullptr;
    macro_ = recorder_.Finish();
}

void CKeyMacros::ToggleRecording() {
    if (recordHook_) {
        StopRecording();
        return;
    }
    if (playing_) return;
    macro_ = Macro{};
    recorder_.Finish();
    // A Shift or Ctrl held for the command must not reach what is typed next.
    BYTE keys[256];
    if ((::GetKeyState(VK_SHIFT) & 0x8000 || ::GetKeyState(VK_CONTROL) & 0x8000) && ::GetKeyboardState(keys)) {
        for (int vk : {VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL}) keys[vk] = 0;
        ::SetKeyboardState(keys);
    }
    recordingMacros = this;
    recordHook_ = ::SetWindowsHookExW(WH_GETMESSAGE, &RecordProc, nullptr, ::GetCurrentThreadId());
    if (!recordHook_) recordingMacros = nullptr;
}

bool CKeyMacros::Load(const std::wstring& path, bool* holdsNoKeys) {
    Macro events;
    if (!ReadMacro(path, events) || !HoldsKeys(events, holdsNoKeys)) return false;
    macro_ = std::move(events);
    return true;
}

bool CKeyMacros::Save(const std::wstring& path) const {
    if (!macro_ || path.empty()) return false;
    return ReplaceFileContents(path.c_str(), KeyMacroFileBytes(*macro_));
}

void CKeyMacros::Play() {
    if (!macro_) return;
    StopRecording();
    if (playing_) StopPlay();
    // Shift and Ctrl held for the command are let go first.
    std::vector<INPUT> ups;
    for (WORD vk : {VK_SHIFT, VK_CONTROL})
        if (::GetAsyncKeyState(vk) & 0x8000) ups.push_back(KeyInput(vk, 0, KEYEVENTF_KEYUP));
    Send(ups);
    playback_ = KeyMacroPlayback(*macro_);
    if (playback_.Empty()) {
        // Nothing to type: over at once.
        StopPlay();
        return;
    }
    playing_ = true;
    if (!playHook_) {
        playingMacros = this;
        playHook_ = ::SetWindowsHookExW(WH_GETMESSAGE, &PlayProc, nullptr, ::GetCurrentThreadId());
    }
    // Without the hook the end of a slice would never be seen.
    if (!playHook_) {
        StopPlay();
        return;
    }
    PlayNextSlice();
}

void CKeyMacros::PlayNextSlice() {
    if (playback_.Done() || !EditorInFront()) {
        StopPlay();
        return;
    }
    // Keys keep the queue full, and input goes before painting: let the
    // window show what was typed now and then.
    if ((HIWORD(::GetQueueStatus(QS_PAINT)) & QS_PAINT) && ::GetTickCount() - lastPaint_ >= kPaintEveryMs) {
        ::RedrawWindow(::GetForegroundWindow(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        lastPaint_ = ::GetTickCount();
    }
    std::vector<INPUT> inputs = InputsOf(playback_.NextSlice());
    inputs.back().ki.dwExtraInfo = kSliceEndKey;
    keysOnTheirWay_ = true;
    if (Send(inputs) != inputs.size()) {
        keysOnTheirWay_ = false;
        StopPlay();
    }
}

void CKeyMacros::WatchPlayed(MSG& msg) {
    if (IsKeyMessage(msg.message)) {
        const auto extra = static_cast<ULONG_PTR>(::GetMessageExtraInfo());
        if (extra != kPlayedKey && extra != kSliceEndKey) {
            // Esc from the keyboard stops playing and is used up by it.
            if (playing_ && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                StopPlay();
                msg.message = WM_NULL;
            }
            return;
        }
        // Keys still arriving after playing stopped type nothing.
        if (!playing_ && IsKeyDownMessage(msg.message)) msg.message = WM_NULL;
        if (extra != kSliceEndKey) return;
        if (playing_) {
            // Goes on after this key has been handled: the posted message comes next.
            ::PostThreadMessageW(::GetCurrentThreadId(), WM_NULL, kSliceTakenTag, static_cast<LPARAM>(kSliceEndKey));
        } else {
            keysOnTheirWay_ = false;
            RemovePlayHook();
        }
        return;
    }
    if (msg.message == WM_NULL && !msg.hwnd && msg.wParam == kSliceTakenTag &&
        msg.lParam == static_cast<LPARAM>(kSliceEndKey)) {
        keysOnTheirWay_ = false;
        if (playing_)
            PlayNextSlice();
        else
            RemovePlayHook();
    }
}

void CKeyMacros::ReleaseHeldKeys() {
    std::vector<INPUT> ups = InputsOf(playback_.Releases());
    Send(ups);
}

void CKeyMacros::RemovePlayHook() {
    if (playHook_) ::UnhookWindowsHookEx(playHook_);
    playHook_ = nullptr;
    if (playingMacros == this) playingMacros = nullptr;
}

void CKeyMacros::StopPlay() {
    if (playing_) ReleaseHeldKeys();
    playing_ = false;
    playback_ = KeyMacroPlayback();
    // The hook stays to swallow the keys still on their way.
    if (!keysOnTheirWay_) RemovePlayHook();
    if (fileRun_) {
        macro_ = std::move(setAside_);
        setAside_.reset();
        fileRun_ = false;
    }
}

bool CKeyMacros::PlayFile(const std::wstring& path, bool* holdsNoKeys) {
    if (playing_ || recordHook_) return false;
    Macro events;
    if (!ReadMacro(path, events) || !HoldsKeys(events, holdsNoKeys)) return false;
    setAside_ = std::move(macro_);
    fileRun_ = true;
    macro_ = std::move(events);
    Play();
    return true;
}

void CKeyMacros::Free() {
    StopRecording();
    StopPlay();
    macro_.reset();
}

void CKeyMacros::OnDeactivate() {
    StopRecording();
    // Keys not yet taken go to whatever is active now; nothing waits for them.
    if (playing_) StopPlay();
}

bool KeyMacroCommand(CKeyMacros& macros, UINT id, CCmdUI* ui, HWND owner, const std::wstring& programDir,
                     std::u16string& macroDir) {
    const bool busy = macros.IsRecording() || macros.IsPlaying();
    switch (id) {
    case ID_KEYMACRO_RECORD:
        if (ui) {
            ui->Enable(!macros.IsPlaying());
            ui->SetCheck(macros.IsRecording() ? 1 : 0);
        } else {
            macros.ToggleRecording();
        }
        return true;
    case ID_KEYMACRO_PLAY:
        if (ui)
            ui->Enable(macros.Exists() && !busy);
        else if (!busy)
            macros.Play();
        return true;
    case ID_KEYMACRO_SAVE: {
        if (ui) {
            ui->Enable(macros.Exists() && !busy);
            return true;
        }
        if (busy) return true;
        std::wstring path;
        if (!AskPath(L"キーボードマクロの保存", false, owner, programDir, macroDir, path)) return true;
        if (!macros.Save(path)) ShowError(owner, L"キーボードマクロの保存に失敗しました。");
        return true;
    }
    case ID_KEYMACRO_LOAD:
    case ID_KEYMACRO_RUN_FILE: {
        // Loading while a macro records or plays would drop the one in use.
        if (ui) {
            ui->Enable(!busy);
            return true;
        }
        if (busy) return true;
        const bool run = id == ID_KEYMACRO_RUN_FILE;
        std::wstring path;
        if (!AskPath(run ? L"キーボードマクロの実行" : L"キーボードマクロの読込", true, owner, programDir, macroDir, path))
            return true;
        bool noKeys = false;
        if (run ? macros.PlayFile(path, &noKeys) : macros.Load(path, &noKeys)) return true;
        if (noKeys)
            ShowError(owner, kNoKeysText);
        else
            ShowError(owner, run ? L"キーボードマクロの実行に失敗しました。" : L"キーボードマクロの読込に失敗しました。");
        return true;
    }
    }
    return false;
}
