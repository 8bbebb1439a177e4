/*
 * Implements the gap arrays and the row index built on them. Until SetRowCount first gives a line
 * more than one row, only widths_ is kept and row i is line i. After that, every row change goes
 * through MoveStep, which moves the pending shift's boundary to the changed line and writes the
 * shift into the entries between the old and new boundary, so a change near the previous one
 * touches few entries. Width counts live in a map keyed by width, whose last key is the widest
 * width.
 */
#include "editctrl/core/row_index.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

// With gapStart_ 5, gapLength_ 3 and at 2, elements 2 to 4 move to slots 5 to 7 and the gap now
// starts at 2; memmove suits the int and uint16_t element types built below.
template <class T>
void CGapArray<T>::MoveGap(int at) {
    if (at < gapStart_) {
        const int n = gapStart_ - at;
        std::memmove(&body_[at + gapLength_], &body_[at], sizeof(T) * n);
    } else if (at > gapStart_) {
        const int n = at - gapStart_;
        std::memmove(&body_[gapStart_], &body_[gapStart_ + gapLength_], sizeof(T) * n);
    }
    gapStart_ = at;
}

// With 100 used and 10 more asked for, the body grows to 264 slots, a gap of 164; moving the gap
// to the end first makes the new slots join it.
template <class T>
void CGapArray<T>::Reserve(int extra) {
    if (gapLength_ >= extra) return;
    // Move the gap to the end, then grow geometrically.
    MoveGap(Size());
    const size_t used = static_cast<size_t>(Size());
    const size_t want = std::max(used + extra, used * 2 + 64);
    body_.resize(want);
    gapLength_ = static_cast<int>(want - used);
}

namespace {

// The first of n values equal to value, or n: blocks compared whole, so the
// compiler can compare many at once, then the block that holds it.
template <class T>
int FindValue(const T* p, int n, T value) {
    constexpr int kBlock = 64;
    int i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        int hit = 0;
        for (int k = 0; k < kBlock; ++k) hit |= p[i + k] == value;
        if (hit) break;
    }
    while (i < n && p[i] != value) ++i;
    return i;
}

}  // namespace

// Searches the part before the gap, then the part after it, mapping a hit behind the gap back to a
// logical index.
template <class T>
int CGapArray<T>::Find(T value) const {
    const T* p = body_.data();
    const int before = FindValue(p, gapStart_, value);
    if (before < gapStart_) return before;
    const int rest = Size() - gapStart_;
    const int after = FindValue(p + gapStart_ + gapLength_, rest, value);
    return after < rest ? gapStart_ + after : -1;
}

template <class T>
void CGapArray<T>::Insert(int at, int n, T value) {
    if (n <= 0) return;
    WENDREL_ASSERT(at >= 0 && at <= Size());
    Reserve(n);
    // Reserve may move the gap to the end, so the gap is moved to at only afterwards.
    MoveGap(at);
    std::fill(body_.begin() + gapStart_, body_.begin() + gapStart_ + n, value);
    gapStart_ += n;
    gapLength_ -= n;
}

template <class T>
void CGapArray<T>::Delete(int at, int n) {
    if (n <= 0) return;
    WENDREL_ASSERT(at >= 0 && at + n <= Size());
    MoveGap(at);
    // The deleted elements are not erased, only swallowed by the widened gap.
    gapLength_ += n;
}

template <class T>
void CGapArray<T>::Assign(int n, T value) {
    body_.assign(static_cast<size_t>(n) + 64, value);
    gapStart_ = n;
    gapLength_ = 64;
}

// Only these two element types are instantiated, and the member bodies exist only in this file.
template class CGapArray<int>;
template class CGapArray<uint16_t>;

void CRowIndex::Reset(int lines) {
    plain_ = true;
    starts_.Assign(0, 0);
    rows_.Assign(0, 0);
    widths_.Assign(lines, 0);
    wide_.clear();
    widthCount_.clear();
    if (lines > 0) widthCount_[0] = lines;
    total_ = lines;
    // A boundary at lines with stepRows_ 0 means no entry carries a pending shift.
    stepLine_ = lines;
    stepRows_ = 0;
}

void CRowIndex::BuildRows() {
    const int lines = LineCount();
    CGapArray<int> starts, rows;
    starts.Assign(lines, 0);
    for (int i = 0; i < lines; ++i) starts.At(i) = i;
    rows.Assign(lines, 1);
    starts_ = std::move(starts);
    rows_ = std::move(rows);
    stepLine_ = lines;
    stepRows_ = 0;
    plain_ = false;
}

void CRowIndex::MoveStep(int line, int delta) {
    if (delta == 0) return;
    if (stepRows_ == 0) {
        stepLine_ = line;
    } else if (line > stepLine_) {
        // Settle the pending shift on the entries the boundary passes.
        const int end = std::min(line, LineCount() - 1);
        for (int i = stepLine_ + 1; i <= end; ++i) starts_.At(i) += stepRows_;
        stepLine_ = line;
    } else if (line < stepLine_) {
        const int end = std::min(stepLine_, LineCount() - 1);
        // These entries move under the pending shift: take it back out.
        for (int i = line + 1; i <= end; ++i) starts_.At(i) -= stepRows_;
        stepLine_ = line;
    }
    stepRows_ += delta;
}

void CRowIndex::InsertLines(int at, int n) {
    if (n <= 0) return;
    WENDREL_ASSERT(at >= 0 && at <= LineCount());
    if (plain_) {
        widths_.Insert(at, n, 0);
        ShiftWide(at, n);
        CountWidth(0, n);
        total_ += n;
        return;
    }
    const int first = at < LineCount() ? Start(at) : total_;
    if (stepLine_ >= at) {
        starts_.Insert(at, n, 0);
        for (int i = 0; i < n; ++i) starts_.At(at + i) = first + i;
        stepLine_ += n;
    } else {
        starts_.Insert(at, n, 0);
        for (int i = 0; i < n; ++i) starts_.At(at + i) = first + i - stepRows_;
    }
    rows_.Insert(at, n, 1);
    widths_.Insert(at, n, 0);
    ShiftWide(at, n);
    CountWidth(0, n);
    MoveStep(at + n - 1, n);
    total_ += n;
}

void CRowIndex::DeleteLines(int at, int n) {
    WENDREL_ASSERT(at >= 0);
    n = std::min(n, LineCount() - at);
    if (n <= 0) return;
    for (int i = at; i < at + n; ++i) CountWidth(Width(i), -1);
    wide_.erase(WideAt(at), WideAt(at + n));
    ShiftWide(at, -n);
    if (plain_) {
        widths_.Delete(at, n);
        total_ -= n;
        return;
    }
    // A boundary inside the deleted block falls back to at - 1, which is -1 when at is 0, so every
    // remaining line takes the pending shift. MoveStep then pulls all later lines up by the
    // deleted rows.
    int removed = 0;
    for (int i = at; i < at + n; ++i) removed += rows_.Get(i);
    if (stepLine_ >= at + n)
        stepLine_ -= n;
    else if (stepLine_ >= at)
        stepLine_ = at - 1;
    starts_.Delete(at, n);
    rows_.Delete(at, n);
    widths_.Delete(at, n);
    MoveStep(at - 1, -removed);
    total_ -= removed;
}

void CRowIndex::SetRowCount(int line, int rows) {
    if (line < 0 || line >= LineCount()) return;
    // Every line shows at least one row: row starts strictly increase,
    // which the search for a row's line relies on.
    WENDREL_ASSERT(rows >= 1);
    if (plain_) {
        if (rows == 1) return;
        BuildRows();
    }
    const int delta = rows - rows_.Get(line);
    if (delta == 0) return;
    rows_.At(line) = rows;
    MoveStep(line, delta);
    total_ += delta;
}

int CRowIndex::FirstRow(int line) {
    if (line <= 0) return 0;
    if (line >= LineCount()) return total_;
    if (plain_) return line;
    // Rows are contiguous: each line starts where the one before ends.
    WENDREL_ASSERT(Start(line) == Start(line - 1) + rows_.Get(line - 1));
    return Start(line);
}

int CRowIndex::LineOfRow(int row) {
    int lo = 0, hi = LineCount() - 1;
    if (hi < 0) return 0;
    if (row <= 0) return 0;
    if (plain_) return std::min(row, hi);
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (Start(mid) <= row)
            lo = mid;
        else
            hi = mid - 1;
    }
    // The found line holds the row, or is the last line for rows past the end.
    WENDREL_ASSERT(Start(lo) <= row);
    WENDREL_ASSERT(row < Start(lo) + rows_.Get(lo) || (lo == LineCount() - 1 && row >= total_));
    WENDREL_ASSERT(Start(LineCount() - 1) + rows_.Get(LineCount() - 1) == total_);
    return lo;
}

// A count that reaches zero is erased, so the map's last key is always a width that some line has.
void CRowIndex::CountWidth(int width, int delta) {
    int& n = widthCount_[width];
    n += delta;
    if (n <= 0) widthCount_.erase(width);
}

std::vector<std::pair<int, int>>::iterator CRowIndex::WideAt(int line) {
    // Pairing with INT_MIN yields the first entry whose line is at least line.
    return std::lower_bound(wide_.begin(), wide_.end(), std::make_pair(line, INT_MIN));
}

void CRowIndex::ShiftWide(int from, int delta) {
    for (auto it = WideAt(from); it != wide_.end(); ++it) it->first += delta;
}

int CRowIndex::Width(int line) const {
    const uint16_t w = widths_.Get(line);
    if (w != kWide) return w;
    const auto it = std::lower_bound(wide_.begin(), wide_.end(), std::make_pair(line, INT_MIN));
    WENDREL_ASSERT(it != wide_.end() && it->first == line);
    return it->second;
}

// Widths 0 to 65534 are stored inline; negative widths and widths of 65535 and up go to wide_,
// with kWide in the inline slot. Counts change here only outside BeginWidths/EndWidths.
void CRowIndex::SetWidth(int line, int width) {
    if (line < 0 || line >= LineCount()) return;
    const int old = Width(line);
    if (old == width) return;
    // The room aside first: short of memory, nothing has changed.
    auto it = WideAt(line);
    const bool wasWide = widths_.Get(line) == kWide;
    if (width >= 0 && width < kWide) {
        if (wasWide) wide_.erase(it);
        widths_.At(line) = static_cast<uint16_t>(width);
    } else if (wasWide) {
        it->second = width;
    } else {
        wide_.insert(it, std::make_pair(line, width));
        widths_.At(line) = kWide;
    }
    if (counting_) {
        CountWidth(old, -1);
        CountWidth(width, 1);
    }
}

void CRowIndex::EndWidths() {
    if (counting_) return;
    counting_ = true;
    // Most lines are narrower than a few screens: those are counted in an
    // array, the rest in the map itself.
    constexpr int kDense = 1 << 14;
    std::vector<int> dense(kDense, 0);
    widthCount_.clear();
    // kWide is skipped inline, since those widths come from wide_. No width of 0 to 16383 is in
    // the map before the dense counts are added, so emplace never meets an existing key.
    for (int i = 0, n = LineCount(); i < n; ++i) {
        const int w = widths_.Get(i);
        if (w < kDense)
            ++dense[static_cast<size_t>(w)];
        else if (w != kWide)
            ++widthCount_[w];
    }
    for (const auto& [line, w] : wide_) ++widthCount_[w];
    for (int w = 0; w < kDense; ++w)
        if (dense[static_cast<size_t>(w)]) widthCount_.emplace(w, dense[static_cast<size_t>(w)]);
}

int CRowIndex::FindWidestLine() const {
    const int widest = WidestWidth();
    // With no lines the widest width is 0, and Find then returns -1.
    if (widest >= 0 && widest < kWide) return widths_.Find(static_cast<uint16_t>(widest));
    for (const auto& [line, w] : wide_)
        if (w == widest) return line;
    return -1;
}
