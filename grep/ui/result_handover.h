// Result lines on their way from the search worker to the result view.
//
// The worker adds text under a lock; the window takes all that has gathered
// when its timer comes round and appends it as one insertion. Nothing is
// posted per batch: a posted message is handed out before input, painting
// and timers, so a worker that kept one waiting would leave the window
// unable to draw its Cancel button or read a key. A timer comes only when
// input and painting are done, however fast the hits arrive.
//
// When the window has fallen behind by the limit, the worker waits for it:
// memory stays bounded, and so does the time one take costs the window.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>

class ResultHandover {
public:
    // About three thousand hit lines: a take of that many is appended well
    // within a blink, even to a view of millions of lines.
    static constexpr std::size_t kLimitUnits = std::size_t(1) << 18;

    // The worker's side: the text joins what waits for the window (text is
    // left empty); while the limit is reached the call waits for a Take.
    void Add(std::u16string& text);
    // The window's side: all that has gathered, in the order it was added.
    std::u16string Take();

private:
    std::mutex mutex_;
    std::condition_variable taken_;
    std::u16string text_;
};
