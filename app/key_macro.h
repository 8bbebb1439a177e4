// Keyboard macros: the key input the editor's own thread takes while
// recording, played back into the editor through the input system (so held
// modifiers, the caret and the dialogs a key opens behave as when typed),
// saved to and loaded from .mac files. The macro lives for the run.
//
// Recording watches only the messages of this thread, so keys typed into
// other programs are never kept; it stops when the editor loses the
// activation or closes. Playing hands the keys over a small slice at a time
// and goes on only while the editor is in front; it stops when the editor
// loses the activation or Esc is pressed, and ends once the last played key
// has been taken by the editor. Until then nothing records, loads or plays
// again. The keys a macro left held are let go when playing ends.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/keycore/key_macro_file.h"
#include "app/keycore/key_macro_playback.h"
#include "app/keycore/key_macro_recorder.h"

class CCmdUI;

// The application context holds one; a test may make its own.
class CKeyMacros {
public:
    using Macro = std::vector<KeyMacroEvent>;

    CKeyMacros() = default;
    CKeyMacros(const CKeyMacros&) = delete;
    CKeyMacros& operator=(const CKeyMacros&) = delete;
    // Recording and playing stop: no hook is left behind.
    ~CKeyMacros();

    bool IsRecording() const { return recordHook_ != nullptr; }
    bool IsPlaying() const { return playing_; }
    bool Exists() const { return macro_.has_value(); }
    // The current macro (null when there is none).
    const Macro* Events() const { return macro_ ? &*macro_ : nullptr; }

    // Starts recording a new macro (the old one goes), or stops and keeps it.
    void ToggleRecording();
    void StopRecording();
    // Replaces the macro by the file's events; false (the macro kept as it
    // was) when the file cannot be read, is no macro file, or holds no keys
    // to play (then *holdsNoKeys is set).
    bool Load(const std::wstring& path, bool* holdsNoKeys = nullptr);
    // Writes the macro; false when there is none or the file could not be
    // written whole (a file already there is then left as it was).
    bool Save(const std::wstring& path) const;
    void Play();
    void StopPlay();
    // Plays a file once; the macro set aside comes back when that ends.
    // False (the macro unchanged) when the file gives no macro, or one
    // without keys to play (then *holdsNoKeys is set).
    bool PlayFile(const std::wstring& path, bool* holdsNoKeys = nullptr);
    // Stops recording and playing and drops the macro (at exit).
    void Free();
    // The editor lost the activation: recording stops, playing is over.
    void OnDeactivate();

    // The hooks' ends, called by the thread's message hooks.
    void Record(const MSG& msg);
    // A message the thread takes while keys are played or still on their
    // way; it may be swallowed (made WM_NULL).
    void WatchPlayed(MSG& msg);

private:
    // Hands the next slice over, or ends playing when all were taken or the
    // editor is no longer in front.
    void PlayNextSlice();
    // Key ups for what the macro left held.
    void ReleaseHeldKeys();
    void RemovePlayHook();

    std::optional<Macro> macro_;
    KeyMacroRecorder recorder_;
    HHOOK recordHook_ = nullptr;
    HHOOK playHook_ = nullptr;
    bool playing_ = false;
    KeyMacroPlayback playback_;
    // Played keys handed over and not yet seen taken: after a stop they are
    // swallowed as they come.
    bool keysOnTheirWay_ = false;
    DWORD lastPaint_ = 0;
    // While a file plays once: the macro it replaced.
    bool fileRun_ = false;
    std::optional<Macro> setAside_;
};

// The commands record/stop, play, save, load and play-from-file on macros:
// ui null runs one, else its state is set. The files are chosen in macroDir
// (empty: programDir), which keeps the folder of the last choice. False for
// other ids.
bool KeyMacroCommand(CKeyMacros& macros, UINT id, CCmdUI* ui, HWND owner, const std::wstring& programDir,
                     std::u16string& macroDir);
