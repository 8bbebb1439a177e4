/*
 * Turns a macro's events into playable inputs once, then hands them out a slice at a time. It
 * keeps held_ as the list of keys pressed and not yet released, so Releases can lift them.
 * NextSlice advances next_ and updates held_; Releases empties held_.
 */
#include "app/keycore/key_macro_playback.h"

#include <algorithm>

KeyMacroPlayback::KeyMacroPlayback(const std::vector<KeyMacroEvent>& events, size_t sliceInputs)
    : sliceInputs_(sliceInputs ? sliceInputs : 1) {
    inputs_.reserve(events.size());
    for (const KeyMacroEvent& e : events) {
        KeyMacroInput input;
        // Events that KeyMacroEventInput refuses are dropped, so Empty can be true for a macro
        // that has events.
        if (KeyMacroEventInput(e, input)) inputs_.push_back(input);
    }
}

std::vector<KeyMacroInput> KeyMacroPlayback::NextSlice() {
    const size_t end = std::min(inputs_.size(), next_ + sliceInputs_);
    std::vector<KeyMacroInput> slice(inputs_.begin() + static_cast<std::ptrdiff_t>(next_),
                                     inputs_.begin() + static_cast<std::ptrdiff_t>(end));
    next_ = end;
    for (const KeyMacroInput& in : slice) {
        // A character typed as itself holds no key.
        if (in.character) continue;
        // A key pressed twice is kept once, and one release removes it.
        auto held = std::find_if(held_.begin(), held_.end(), [&](const KeyMacroInput& h) { return h.key == in.key; });
        if (in.up) {
            if (held != held_.end()) held_.erase(held);
        } else if (held == held_.end()) {
            held_.push_back(in);
        }
    }
    return slice;
}

std::vector<KeyMacroInput> KeyMacroPlayback::Releases() {
    std::vector<KeyMacroInput> ups;
    // Let go in reverse order, as fingers would: the modifier last.
    for (auto h = held_.rbegin(); h != held_.rend(); ++h) {
        KeyMacroInput up = *h;
        up.up = true;
        ups.push_back(up);
    }
    held_.clear();
    return ups;
}
