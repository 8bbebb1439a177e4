// The first display row of every line, kept so that inserting or re-wrapping
// a line costs time independent of the file's length: a gap array of row
// starts whose entries behind the last change carry a pending shift (the
// "step"), applied lazily as later changes or queries walk over them.
// Widths of the lines ride along in a second gap array with a count of each
// width, so the widest width is known without a rescan; they take two bytes
// a line, a width too wide for that being kept aside by its line. While every line is
// one row (nothing wraps) row i is line i: the row arrays are not built
// until a line first takes more rows.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "textengine/invariant.h"

// A vector with a movable gap: insertions and deletions near the previous
// one cost nothing beyond moving the gap there.
template <class T>
class CGapArray {
public:
    int Size() const { return static_cast<int>(body_.size()) - gapLength_; }
    T Get(int i) const {
        WENDREL_ASSERT(i >= 0 && i < Size());
        return i < gapStart_ ? body_[i] : body_[i + gapLength_];
    }
    T& At(int i) {
        WENDREL_ASSERT(i >= 0 && i < Size());
        return i < gapStart_ ? body_[i] : body_[i + gapLength_];
    }
    // The first index holding value, or -1.
    int Find(T value) const;
    void Insert(int at, int n, T value);
    void Delete(int at, int n);
    void Assign(int n, T value);

private:
    void MoveGap(int at);
    void Reserve(int extra);

    std::vector<T> body_;
    int gapStart_ = 0;
    int gapLength_ = 0;
};

class CRowIndex {
public:
    // lines lines of one row each, width 0.
    void Reset(int lines);
    int LineCount() const { return widths_.Size(); }
    int TotalRows() const { return total_; }

    // Lines [at, at + n) come in with one row each and width 0.
    void InsertLines(int at, int n);
    void DeleteLines(int at, int n);
    void SetRowCount(int line, int rows);
    int RowCount(int line) const { return plain_ ? 1 : rows_.Get(line); }
    int FirstRow(int line);
    // The line holding a display row (the last line for rows past the end).
    int LineOfRow(int row);

    void SetWidth(int line, int width);
    // Widths set between these two are counted once at the end, not one by
    // one: for measuring every line.
    void BeginWidths() { counting_ = false; }
    void EndWidths();
    int Width(int line) const;
    int WidestWidth() const { return widthCount_.empty() ? 0 : widthCount_.rbegin()->first; }
    // The first line of the widest width (-1 when empty); scans the widths
    // (at memory speed: the widest line shrinking costs one pass).
    int FindWidestLine() const;

private:
    // starts_[i] is the first row of line i once the step is applied:
    // entries above stepLine_ still lack stepRows_.
    void MoveStep(int line, int delta);
    int Start(int line) const { return starts_.Get(line) + (line > stepLine_ ? stepRows_ : 0); }
    void CountWidth(int width, int delta);
    // Builds the row arrays of the lines so far, one row each.
    void BuildRows();

    bool plain_ = true;    // every line is one row; starts_ and rows_ are empty
    // Where a line's two-byte width says it is kept aside.
    static constexpr uint16_t kWide = 0xFFFF;
    // The wide lines' (line, width), by line; they follow inserts and deletes.
    std::vector<std::pair<int, int>>::iterator WideAt(int line);
    void ShiftWide(int from, int delta);

    CGapArray<int> starts_;  // LineCount() entries unless plain_
    CGapArray<int> rows_;
    CGapArray<uint16_t> widths_;
    std::vector<std::pair<int, int>> wide_;
    std::map<int, int> widthCount_;
    int total_ = 0;
    int stepLine_ = 0;
    int stepRows_ = 0;
    bool counting_ = true;
};
