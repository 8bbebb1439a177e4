// The line store: a gap array of 32-bit line slots, so inserting and
// deleting lines near the last edit costs only the gap move, whatever the
// number of lines.
//
// A line of a loaded file that was never edited has no record: its slot
// names its text in the store's arena, and the unit before that text (its
// head) holds its length and flags. Such a line costs its text, a head, a
// terminator and a slot. A line takes a record (edit_line.h) when it is
// first edited or marked changed, when it is too long for a head, and when
// it was made by an edit; its slot then holds the record's number.
//
// While lines wrap, a second array beside the slots holds each line's row
// starts, so they follow the line through every insertion, removal and
// reordering and cost nothing per line while no line wraps.
#pragma once

#include <cstdint>
#include <vector>

#include "textengine/edit_line.h"
#include "textengine/invariant.h"
#include "textengine/text_arena.h"

class CEditLineArray {
public:
    // A line's slot: the same while the line lives and is not given a
    // record, so it names the line (the widest line, cached colours).
    using Ref = std::uint32_t;
    static constexpr Ref kNoLine = 0xFFFFFFFF;
    // What reading a line needs, found with one look at its slot.
    struct View {
        const char16_t* text;  // NUL-terminated
        int length;            // units, without the terminator
        int flags;
    };
    // The longest line a head describes.
    static constexpr int kHeadMaxLength = 0x7FF;

    CEditLineArray() = default;
    ~CEditLineArray();
    CEditLineArray(const CEditLineArray&) = delete;
    CEditLineArray& operator=(const CEditLineArray&) = delete;

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }

    // Reading any line i in [0, Count()).
    Ref RefAt(int i) const {
        WENDREL_ASSERT(i >= 0 && i < m_count);
        return m_items[Index(i)];
    }
    View ViewAt(int i) const {
        const Ref ref = RefAt(i);
        if (ref & kRecordBit) {
            const CEditLine* rec = m_records[ref & ~kRecordBit];
            return {rec->text, rec->length - 1, rec->flags};
        }
        const char16_t* head = m_text.Head(ref);
        return {head + 1, head[0] >> kFlagBits, head[0] & kFlagMask};
    }
    int ChangeMarkAt(int i) const {
        const Ref ref = RefAt(i);
        return ref & kRecordBit ? m_records[ref & ~kRecordBit]->changeMark : -1;
    }
    // Flags are bookkeeping beside the text (layout, colouring, bookmarks):
    // they are set in the record or the head, never in the array.
    void SetFlagsAt(int i, int flags) const;
    // The line's record, or null while it has none.
    CEditLine* RecordAt(int i) const {
        const Ref ref = RefAt(i);
        return ref & kRecordBit ? m_records[ref & ~kRecordBit] : nullptr;
    }
    // The line's record, made now (its text stays where it is until first
    // written) when it has none: null when memory is short.
    CEditLine* OwnRecordAt(int i);

    // Makes room for n more lines: 0, or 1 when memory is short.
    int Reserve(int n);
    // Makes room for n more records' numbers: false when memory is short.
    // With both kinds of room, inserting n records cannot fail.
    bool ReserveRecords(int n);
    // Inserts n records before index at, with no row starts: 0, or 1 when
    // memory is short. The store owns the records from then on.
    int Insert(int at, CEditLine* const* records, int n);
    // Adds a line of the text the arena just closed after the last line:
    // 0, or 1 when memory is short. Loading a file adds every line so.
    int AppendLoaded(char16_t* text, std::uint32_t ref, int length, int flags);
    // Removes n lines at index at, freeing their records and row starts.
    void Remove(int at, int n);
    // Empties the store, keeping the slots' memory (the loaded text stays
    // until ReleaseText).
    void RemoveAll();
    // Loaded lines' texts: where a load builds them, freed only with the store
    // or by ReleaseText once no line is left.
    CTextArena& LoadedText() { return m_text; }
    void ReleaseText();
    // Exchanges the contents of two stores.
    void Swap(CEditLineArray& other);
    // Counts the changes to which lines the array holds and their order.
    unsigned Generation() const { return m_generation; }
    // Counts a change made to the lines' texts.
    void CountChange() { ++m_generation; }
    // Exchanges two lines, with their row starts.
    void SwapLines(int a, int b);
    // Line first + i takes the slot (and row starts) that line
    // first + from[i] had, for i below count; from is a permutation.
    // 0, or 1 (nothing moved) when memory is short.
    int Reorder(int first, int count, const int* from);

    // The line's row starts (layout.cpp): a block from LineTextPool holding
    // the row count, then the starts of the rows after the first; null when
    // the line has none.
    int* WrapsAt(int i) const { return m_wraps ? m_wraps[Index(i)] : nullptr; }
    // Gives the line a new block (the old one, if any, is the caller's to
    // free): false when the array beside the slots can't be had.
    bool SetWraps(int i, int* block);
    bool HasWraps() const { return m_wraps != nullptr; }
    // Frees every line's row starts and the array that holds them.
    void DropWraps();

private:
    static constexpr Ref kRecordBit = 0x80000000;
    static constexpr int kFlagBits = 5;
    static constexpr int kFlagMask = (1 << kFlagBits) - 1;
    static_assert((CEditLine::FlagInBlockComment | CEditLine::FlagInTag | CEditLine::FlagTextChanged |
                   CEditLine::FlagBookmark) <= kFlagMask);
    static_assert(kHeadMaxLength << kFlagBits <= 0xFFFF);

    int Index(int i) const { return i < m_gapStart ? i : i + (m_gapEnd - m_gapStart); }
    void MoveGap(int at);
    void FreeWraps(int from, int to);  // physical slots
    Ref AdoptRecord(CEditLine* record);  // after ReserveRecords
    void FreeRecord(Ref ref);

    static constexpr int kInitialCapacity = 10;
    CTextArena m_text;  // freed after the records, which may point into it
    Ref* m_items = nullptr;
    int** m_wraps = nullptr;  // m_capacity slots beside m_items, or null
    int m_count = 0;
    int m_capacity = 0;
    int m_gapStart = 0;  // items before the gap
    int m_gapEnd = 0;    // first slot behind the gap
    unsigned m_generation = 0;
    std::vector<CEditLine*> m_records;  // by number; a freed number's entry is null
    std::vector<Ref> m_freeRecords;     // numbers to use again; its capacity is m_records'
};
