// How the sizing bars of one dock row share its length, and how a bar that
// can't fit goes to a row of its own. Platform-free: the window code fills
// the table from its bars and writes the sizes back.
#pragma once

#include <cstddef>
#include <vector>

struct BarSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const BarSize&) const = default;
};

// Size along a row (horizontal rows run left to right) and across it.
inline int& Along(BarSize& s, bool horizontal) { return horizontal ? s.cx : s.cy; }
inline int Along(const BarSize& s, bool horizontal) { return horizontal ? s.cx : s.cy; }
inline int& Across(BarSize& s, bool horizontal) { return horizontal ? s.cy : s.cx; }
inline int Across(const BarSize& s, bool horizontal) { return horizontal ? s.cy : s.cx; }

// One bar of a row as the negotiation sees it.
struct RowBar {
    bool sizing = true;    // shares the row's length; other bars keep theirs
    bool visible = true;
    bool keepSize = false;  // its length stays this once; the others adjust
    BarSize size;           // docked size in the row's orientation
    BarSize minimum;
};

// Hands the row's length out among its visible sizing bars, which overlap
// their neighbours by 2 pixels, and gives them all the largest size across.
// False, with nothing changed, when the length can't hold their minimums.
bool DistributeRowSpace(std::vector<RowBar>& row, int length, bool horizontal);

// Puts list[at] on a row of its own. Rows lie between null entries; a break
// goes in only where the bar has a neighbour on that side, so a bar already
// alone gains no empty rows. Returns the bar's index afterwards.
template <class P>
std::size_t MoveToOwnRow(std::vector<P>& list, std::size_t at) {
    if (at + 1 < list.size() && list[at + 1] != nullptr) list.insert(list.begin() + static_cast<long>(at) + 1, nullptr);
    if (at > 0 && list[at - 1] != nullptr) {
        list.insert(list.begin() + static_cast<long>(at), nullptr);
        ++at;
    }
    return at;
}

// The bounds of [first, last) of the row that holds list[at].
template <class P>
void RowBounds(const std::vector<P>& list, std::size_t at, std::size_t* first, std::size_t* last) {
    std::size_t b = at;
    while (b > 0 && list[b - 1] != nullptr) --b;
    std::size_t e = at;
    while (e < list.size() && list[e] != nullptr) ++e;
    *first = b;
    *last = e;
}

// Where list[at] stands: the number of its row and its place in that row.
template <class P>
void RowPlaceOf(const std::vector<P>& list, std::size_t at, std::size_t* row, std::size_t* place) {
    std::size_t r = 0, p = 0;
    for (std::size_t i = 0; i < at; ++i) {
        if (list[i] == nullptr) {
            ++r;
            p = 0;
        } else {
            ++p;
        }
    }
    *row = r;
    *place = p;
}

// Puts bar in the list: into row `row` at `place` (past its end: last), or,
// with newRow, as a row of its own before row `row`. A row past the last is
// a new row at the end either way.
template <class P>
void InsertInRow(std::vector<P>& list, P bar, std::size_t row, std::size_t place, bool newRow) {
    std::size_t i = 0;
    for (std::size_t r = 0; r < row; ++r) {
        while (i < list.size() && list[i] != nullptr) ++i;
        if (i == list.size()) break;
        ++i;  // past the break
    }
    if (i >= list.size()) {
        if (!list.empty()) list.push_back(nullptr);
        list.push_back(bar);
        return;
    }
    if (newRow) {
        list.insert(list.begin() + static_cast<long>(i), {bar, nullptr});
        return;
    }
    for (std::size_t p = 0; p < place && i < list.size() && list[i] != nullptr; ++p) ++i;
    list.insert(list.begin() + static_cast<long>(i), bar);
}
