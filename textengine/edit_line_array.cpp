/*
 * Keeps the document's lines in a gap array of slots, each either an arena reference for an
 * unedited loaded line, whose length and flags sit in the unit before its text, or kRecordBit plus
 * an index into m_records. MoveGap shifts the gap, and the optional row-start array beside it, to
 * where lines are inserted or removed, and zeroes the slots that lines leave to the gap. Reserve
 * and ReserveRecords are called before Insert or AdoptRecord write anything, so an insertion does
 * not fail halfway. Each change to which lines are held, or to their order, bumps m_generation.
 */
#include "textengine/edit_line_array.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "textengine/mpool.h"

namespace {

// Moves the gap of one slot array from gapStart to at; the slots the gap
// leaves behind are zeroed, so a fresh row-start slot is always null.
template <class T>
void MoveGapOf(T* items, int gapStart, int gap, int at) {
    // Gap moves down: the n lines in [at, gapStart) shift up by gap. Only min(n, gap) of their old
    // slots fall inside the new gap. Example: gapStart 5, gap 3, at 2 moves slots 2..4 to 5..7 and
    // zeroes 2..4.
    if (at < gapStart) {
        const int n = gapStart - at;
        std::memmove(items + at + gap, items + at, std::size_t(n) * sizeof(T));
        std::memset(items + at, 0, std::size_t(n < gap ? n : gap) * sizeof(T));
    } else if (at > gapStart) {
        // Gap moves up: the n lines behind it move down, and the new gap is [at, at + gap). Its
        // last min(n, gap) slots are the ones those lines left. Example: gapStart 2, gap 3, at 4
        // moves slots 5 and 6 to 2 and 3 and zeroes 5 and 6, slot 4 being old gap.
        const int n = at - gapStart;
        std::memmove(items + gapStart, items + gapStart + gap, std::size_t(n) * sizeof(T));
        std::memset(items + gapStart + gap + n - (n < gap ? n : gap), 0, std::size_t(n < gap ? n : gap) * sizeof(T));
    }
}

}  // namespace

// Records go before m_text is destroyed as a member, since a record may still point at text in the
// arena; Destroy frees only texts with a capacity of their own.
CEditLineArray::~CEditLineArray() {
    for (CEditLine* rec : m_records) CEditLine::Destroy(rec);
    DropWraps();
    std::free(m_items);
}

// Const, yet it writes the line's flags: into the record when the slot has one, otherwise into the
// head's low kFlagBits, keeping the length stored above them.
void CEditLineArray::SetFlagsAt(int i, int flags) const {
    const Ref ref = RefAt(i);
    if (ref & kRecordBit) {
        m_records[ref & ~kRecordBit]->flags = flags;
        return;
    }
    char16_t* head = m_text.Head(ref);
    *head = char16_t((*head & ~kFlagMask) | (flags & kFlagMask));
}

// Free numbers are used first, so only n minus their count needs new entries. A number reaching
// kRecordBit could not be told apart from the bit in a slot.
bool CEditLineArray::ReserveRecords(int n) {
    const std::size_t free = m_freeRecords.size();
    if (std::size_t(n) <= free) return true;
    const std::size_t want = m_records.size() + (std::size_t(n) - free);
    if (want >= kRecordBit) return false;
    if (want <= m_records.capacity()) return true;
    // Example: 16 entries, all in use, capacity 16, n = 1 wants 17, so both vectors grow to 32.
    try {
        // Doubling, with the free list as large, so freeing never allocates.
        std::size_t cap = m_records.capacity() ? m_records.capacity() * 2 : 16;
        if (cap < want) cap = want;
        m_records.reserve(cap);
        m_freeRecords.reserve(cap);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

CEditLineArray::Ref CEditLineArray::AdoptRecord(CEditLine* record) {
    if (!m_freeRecords.empty()) {
        const Ref number = m_freeRecords.back();
        m_freeRecords.pop_back();
        m_records[number] = record;
        return kRecordBit | number;
    }
    m_records.push_back(record);  // room was reserved
    return kRecordBit | Ref(m_records.size() - 1);
}

void CEditLineArray::FreeRecord(Ref ref) {
    if (!(ref & kRecordBit)) return;
    const Ref number = ref & ~kRecordBit;
    CEditLine::Destroy(m_records[number]);
    m_records[number] = nullptr;
    m_freeRecords.push_back(number);  // its capacity is the table's
}

// Turns an arena slot into a record slot in place, so the line's Ref changes. When the table or
// the record can't be had, it returns null and the slot stays as it was.
CEditLine* CEditLineArray::OwnRecordAt(int i) {
    Ref& slot = m_items[Index(i)];
    if (slot & kRecordBit) return m_records[slot & ~kRecordBit];
    if (!ReserveRecords(1)) return nullptr;
    CEditLine* rec = CEditLine::Create();
    if (!rec) return nullptr;
    const char16_t* head = m_text.Head(slot);
    // The text stays in the arena (capacity 0: not the record's own) until
    // it is first written.
    rec->text = const_cast<char16_t*>(head + 1);
    rec->length = (head[0] >> kFlagBits) + 1;
    rec->flags = head[0] & kFlagMask;
    slot = AdoptRecord(rec);
    return rec;
}

void CEditLineArray::MoveGap(int at) {
    if (at == m_gapStart) return;
    const int gap = m_gapEnd - m_gapStart;
    if (gap == 0) {
        m_gapStart = m_gapEnd = at;
        return;
    }
    MoveGapOf(m_items, m_gapStart, gap, at);
    if (m_wraps) MoveGapOf(m_wraps, m_gapStart, gap, at);
    m_gapStart = at;
    m_gapEnd = at + gap;
}

// Five slots are kept spare beyond n. Growth doubles below 0x100000 slots and adds 0x100000 from
// there; e.g. capacity 10, 8 lines, n = 1: 14 >= 10, so 20.
int CEditLineArray::Reserve(int n) {
    if (m_count + n + 5 < m_capacity) return 0;
    long long cap = m_capacity ? m_capacity : kInitialCapacity;
    while (m_count + n + 5 >= cap) cap = cap < 0x100000 ? cap * 2 : cap + 0x100000;
    if (cap > 0x7FFFFFFF) return 1;
    int** wraps = nullptr;
    if (m_wraps && !(wraps = static_cast<int**>(std::calloc(std::size_t(cap), sizeof(int*))))) return 1;
    // With the gap behind the lines, the lines fill the front of the block and the grown part only
    // lengthens the gap.
    MoveGap(m_count);
    // Grown in place where the system can (a large block is remapped, not
    // copied, so a big file's slots are never held twice); the slots beyond
    // the lines are not touched until used, which matters when a big file's
    // line count was estimated high.
    auto* items = static_cast<Ref*>(std::realloc(m_items, std::size_t(cap) * sizeof(Ref)));
    if (!items) {
        std::free(wraps);
        return 1;
    }
    if (wraps && m_count) std::memcpy(wraps, m_wraps, std::size_t(m_count) * sizeof(int*));
    std::free(m_wraps);
    m_items = items;
    m_wraps = wraps;
    m_capacity = int(cap);
    m_gapStart = m_count;
    m_gapEnd = m_capacity;
    return 0;
}

// Both reserves run first, so AdoptRecord's push_back cannot throw and no line is added on
// failure.
int CEditLineArray::Insert(int at, CEditLine* const* records, int n) {
    if (n <= 0) return 0;
    if (Reserve(n) != 0 || !ReserveRecords(n)) return 1;
    ++m_generation;
    MoveGap(at);
    for (int i = 0; i < n; ++i) m_items[m_gapStart + i] = AdoptRecord(records[i]);
    m_gapStart += n;
    m_count += n;
    return 0;
}

int CEditLineArray::AppendLoaded(char16_t* text, std::uint32_t ref, int length, int flags) {
    if (ref == CTextArena::kNoRef || length > kHeadMaxLength) {
        // Beyond what a head or a reference can say: a record, its text
        // still in the arena.
        CEditLine* rec = CEditLine::Create();
        if (!rec) return 1;
        if (length > 0) {
            rec->text = text;
            rec->length = length + 1;
        }
        rec->flags = flags;
        if (Insert(m_count, &rec, 1) != 0) {
            CEditLine::Destroy(rec);
            return 1;
        }
        return 0;
    }
    // The head holds the length above the flag bits. Example: length 100 with FlagBookmark (0x10)
    // gives 3200 | 16 = 3216.
    text[-1] = char16_t(length << kFlagBits | (flags & kFlagMask));
    // When the gap already sits behind the lines and count + 6 < capacity, Reserve(1) would return
    // at once, so the call is skipped on this per-line loading path.
    if (!(m_gapStart == m_count && m_count + 6 < m_capacity) && Reserve(1) != 0) return 1;
    MoveGap(m_count);
    m_items[m_gapStart++] = ref;  // the slot behind the lines is free and its row starts null
    ++m_count;
    ++m_generation;
    return 0;
}

void CEditLineArray::FreeWraps(int from, int to) {
    if (!m_wraps) return;
    for (int i = from; i < to; ++i) {
        mpool_free(m_wraps[i]);
        m_wraps[i] = nullptr;
    }
}

// Moving the gap to at + n puts the n lines straight before it, so their physical slots equal
// their indices. They are freed and zeroed there, and gapStart = at hands them to the gap.
void CEditLineArray::Remove(int at, int n) {
    if (n <= 0) return;
    ++m_generation;
    MoveGap(at + n);
    for (int i = at; i < at + n; ++i) FreeRecord(m_items[i]);
    std::memset(m_items + at, 0, std::size_t(n) * sizeof(Ref));
    FreeWraps(at, at + n);
    m_gapStart = at;
    m_count -= n;
}

void CEditLineArray::Swap(CEditLineArray& other) {
    ++m_generation;  // each array's own count goes on: neither equals what it was
    ++other.m_generation;
    m_text.Swap(other.m_text);
    std::swap(m_items, other.m_items);
    std::swap(m_wraps, other.m_wraps);
    std::swap(m_count, other.m_count);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_gapStart, other.m_gapStart);
    std::swap(m_gapEnd, other.m_gapEnd);
    m_records.swap(other.m_records);
    m_freeRecords.swap(other.m_freeRecords);
}

void CEditLineArray::RemoveAll() {
    ++m_generation;
    for (CEditLine*& rec : m_records) {
        CEditLine::Destroy(rec);
        rec = nullptr;
    }
    m_records.clear();
    m_freeRecords.clear();
    if (m_items) std::memset(m_items, 0, std::size_t(m_capacity) * sizeof(Ref));
    FreeWraps(0, m_capacity);
    m_count = 0;
    m_gapStart = 0;
    m_gapEnd = m_capacity;
}

void CEditLineArray::ReleaseText() {
    WENDREL_ASSERT(m_count == 0);
    m_text.Release();
}

void CEditLineArray::SwapLines(int a, int b) {
    ++m_generation;
    std::swap(m_items[Index(a)], m_items[Index(b)]);
    if (m_wraps) std::swap(m_wraps[Index(a)], m_wraps[Index(b)]);
}

int CEditLineArray::Reorder(int first, int count, const int* from) {
    if (count <= 0) return 0;
    std::vector<Ref> refs;
    std::vector<int*> wraps;
    try {
        refs.resize(std::size_t(count));
        if (m_wraps) wraps.resize(std::size_t(count));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        refs[std::size_t(i)] = RefAt(first + i);
        if (m_wraps) wraps[std::size_t(i)] = WrapsAt(first + i);
    }
    ++m_generation;
    for (int i = 0; i < count; ++i) {
        m_items[Index(first + i)] = refs[std::size_t(from[i])];
        if (m_wraps) m_wraps[Index(first + i)] = wraps[std::size_t(from[i])];
    }
    return 0;
}

bool CEditLineArray::SetWraps(int i, int* block) {
    if (!m_wraps) {
        if (!block) return true;
        m_wraps = static_cast<int**>(std::calloc(std::size_t(m_capacity), sizeof(int*)));
        if (!m_wraps) return false;
    }
    m_wraps[Index(i)] = block;
    return true;
}

void CEditLineArray::DropWraps() {
    FreeWraps(0, m_capacity);
    std::free(m_wraps);
    m_wraps = nullptr;
}
