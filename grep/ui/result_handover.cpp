/*
 * Add blocks the worker while kLimitUnits or more units are waiting, then swaps or appends its
 * text, so one add may go past the limit. Take empties the buffer under the lock and wakes waiting
 * adders.
 */
#include "grep/ui/result_handover.h"

void ResultHandover::Add(std::u16string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    taken_.wait(lock, [this] { return text_.size() < kLimitUnits; });
    if (text_.empty())
        text_.swap(text);
    else
        text_ += text;
    text.clear();
}

std::u16string ResultHandover::Take() {
    std::u16string out;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        out.swap(text_);
    }
    taken_.notify_all();
    return out;
}
