// Line texts of a loaded file packed end to end in large chunks, with no
// block header or rounding per line: a file of short lines costs little more
// than its UTF-16 text. Each text has one unit before it, its head, where
// the line store keeps a short line's length and flags, so such a line
// needs no record at all (edit_line_array.h). A text is named by a 32-bit
// reference (chunk and place), which is half a pointer in the 64-bit build.
// The chunks go all at once, when the store they belong to loads another
// file or dies.
//
// A line is built where it will stay, at the free end of the newest chunk,
// while its end is still unread: pieces are appended to the open text, and
// Close hands it out. A line too long for the chunk moves to a new one.
// Where the system allocator faults pages in ahead (mpool.h), the pages
// just ahead of the open text are faulted in a step at a time, so each
// page is touched once and the step is still in the cache when written.
#pragma once

#include <cstddef>
#include <cstdint>

class CTextArena {
public:
    // What Close hands out cannot always be named by a reference (past the
    // 512th chunk, or far into a chunk made for a long line).
    static constexpr std::uint32_t kNoRef = 0xFFFFFFFF;

    CTextArena() = default;
    ~CTextArena() { Release(); }
    CTextArena(const CTextArena&) = delete;
    CTextArena& operator=(const CTextArena&) = delete;

    // Appends n units to the open text; false when memory is short (the open
    // text stays as it was). atMost, when not 0, is how many more units the
    // text can grow by at most, after these: the bound keeps a long line
    // from taking room it can never use.
    bool Append(const char16_t* units, std::size_t n, std::size_t atMost = 0);
    // Units in the open text.
    std::size_t OpenLength() const { return m_open; }
    // Ends the open text (which may be empty) with a NUL and hands it out:
    // the text, with its head at text[-1], and its reference (kNoRef when it
    // has none). False when memory is short for an empty text.
    bool Close(char16_t** text, std::uint32_t* ref);
    // The head unit of the text a reference names.
    char16_t* Head(std::uint32_t ref) const { return m_bases[ref >> kPlaceBits] + (ref & kPlaceMask); }
    // Frees every chunk: every text handed out becomes invalid.
    void Release();
    void Swap(CTextArena& other);
    // Bytes taken from the system.
    std::size_t ReservedBytes() const { return m_reserved; }

private:
    struct Chunk {
        Chunk* next;
        std::size_t bytes;
    };
    bool Grow(std::size_t units, std::size_t atMost);
    // Faults in the newest chunk's pages up to at least `to`.
    void FaultIn(const char16_t* to);

    static constexpr int kPlaceBits = 22;  // a usual chunk's units
    static constexpr std::uint32_t kPlaceMask = (1u << kPlaceBits) - 1;
    static constexpr int kMaxChunks = 1 << (31 - kPlaceBits);  // the store keeps the top bit

    Chunk* m_chunks = nullptr;
    char16_t** m_bases = nullptr;  // kMaxChunks texts' starts, by chunk number; null until the first chunk
    int m_chunkNumber = -1;        // the newest chunk's, or -1 when it has none
    int m_chunkCount = 0;          // numbers given out
    char16_t* m_cursor = nullptr;  // the open text's head
    char16_t* m_end = nullptr;
    char16_t* m_faulted = nullptr;  // the newest chunk's pages before it are in
    std::size_t m_open = 0;
    std::size_t m_nextBytes = kFirstChunk;
    std::size_t m_reserved = 0;

    static constexpr std::size_t kFirstChunk = std::size_t(256) << 10;
    // Chunks double up to whole huge pages; a tail too small for the next
    // line stays unused, so the last chunk wastes at most one chunk's tail.
    static constexpr std::size_t kMaxChunk = std::size_t(8) << 20;
    static constexpr std::size_t kFaultStep = (std::size_t(1) << 20) / sizeof(char16_t);
    static_assert(kMaxChunk / sizeof(char16_t) <= (std::size_t(1) << kPlaceBits));
};
