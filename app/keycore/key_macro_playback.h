// How a macro is typed: its key events handed to the input system in small
// slices, so that typing can stop between two of them (the editor left the
// front, Esc was pressed) with no more than one slice on its way, and the
// keys the macro pressed and never let go, released when typing ends.
#pragma once

#include <cstddef>
#include <vector>

#include "app/keycore/key_macro_file.h"
#include "app/keycore/key_macro_recorder.h"

class KeyMacroPlayback {
public:
    // Inputs per slice: few enough that the keys one slice sends to a window
    // that took the front meanwhile do little harm.
    static constexpr size_t kSliceInputs = 32;

    KeyMacroPlayback() = default;
    explicit KeyMacroPlayback(const std::vector<KeyMacroEvent>& events, size_t sliceInputs = kSliceInputs);

    bool Empty() const { return inputs_.empty(); }
    bool Done() const { return next_ >= inputs_.size(); }
    // The next slice; every key it presses counts as held until released.
    std::vector<KeyMacroInput> NextSlice();
    // Key ups for every key handed over pressed and not yet released; they
    // are then no longer held.
    std::vector<KeyMacroInput> Releases();

private:
    std::vector<KeyMacroInput> inputs_;
    size_t next_ = 0;
    size_t sliceInputs_ = kSliceInputs;
    std::vector<KeyMacroInput> held_;  // the downs, in the order pressed
};
