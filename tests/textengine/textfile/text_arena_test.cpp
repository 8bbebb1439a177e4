// The arena that holds a loaded file's line texts, built piece by piece.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "textengine/copy_units.h"
#include "textengine/mpool.h"
#include "textengine/text_arena.h"

namespace {

// Closes the open text; its reference, when it has one, names its head.
const char16_t* Close(CTextArena& arena) {
    char16_t* text = nullptr;
    std::uint32_t ref = 0;
    EXPECT_TRUE(arena.Close(&text, &ref));
    if (text && ref != CTextArena::kNoRef) {
        EXPECT_EQ(arena.Head(ref), text - 1);
    }
    return text;
}

// Lines of every size up to several times the largest usual chunk, each
// appended in uneven pieces: every text handed out stays where it is and
// whole while later lines move between chunks.
// The Windows build's copy of a short piece: every length on both sides of
// each move's width, at even and odd places, and nothing beyond the piece.
TEST(TextArena, TheInlineCopyTakesExactlyThePiece) {
    std::vector<char16_t> from(400), to(420);
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = char16_t(0x3000 + i);
    for (std::size_t n = 0; n <= 300; ++n) {
        for (std::size_t at : {0, 1, 3}) {
            std::fill(to.begin(), to.end(), u'~');
            CopyUnitsShortInline(to.data() + 2 + at, from.data() + at, n);
            for (std::size_t i = 0; i < to.size(); ++i) {
                const bool inside = i >= 2 + at && i < 2 + at + n;
                ASSERT_EQ(to[i], inside ? from[i - 2] : u'~') << "n " << n << " at " << at << " unit " << i;
            }
        }
    }
}

TEST(TextArena, TextsStayWholeWhileLongLinesMove) {
    const size_t lengths[] = {5, 0, 130000, 1, 4500000, 3, 9000000, 70000, 2};
    CTextArena arena;
    std::vector<std::u16string> want;
    std::vector<const char16_t*> got;
    unsigned seed = 7;
    for (size_t length : lengths) {
        std::u16string text(length, u'\0');
        for (auto& u : text) u = static_cast<char16_t>(u'あ' + (seed = seed * 1103515245 + 12345) % 80);
        for (size_t at = 0; at < length;) {
            const size_t piece = std::min<size_t>(length - at, 1 + (seed = seed * 1103515245 + 12345) % 3000);
            ASSERT_TRUE(arena.Append(text.data() + at, piece));
            at += piece;
        }
        ASSERT_EQ(arena.OpenLength(), length);
        const char16_t* block = Close(arena);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(arena.OpenLength(), 0u);
        want.push_back(text);
        got.push_back(block);
    }
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(std::u16string(got[i]), want[i]) << i;
    }
    // A chunk left holding nothing but a line that moved on is given back:
    // the long lines cost well under twice their size.
    size_t units = 0;
    for (const auto& text : want) units += text.size() + 1;
    EXPECT_LT(arena.ReservedBytes(), units * sizeof(char16_t) * 8 / 5);
}

// Told how far a long line can still grow, the arena takes no more room
// for it than that (and the whole huge pages chunks come in).
TEST(TextArena, ALongLineTakesNoRoomBeyondItsBound) {
    const size_t length = 6000000, piece = 2000;
    const std::u16string chunk(piece, u'x');
    CTextArena arena;
    for (size_t at = 0; at < length; at += piece) ASSERT_TRUE(arena.Append(chunk.data(), piece, length - at - piece));
    ASSERT_NE(Close(arena), nullptr);
    // The line's own chunk, rounded to 2 MiB (the chunks it grew through
    // held nothing else and are gone).
    EXPECT_LE(arena.ReservedBytes(), (length + 1) * sizeof(char16_t) + (size_t(2) << 20));
}

// With no memory for a bigger chunk, the open text stays as it was and can
// still be finished once memory is back.
TEST(TextArena, AFailedAppendKeepsTheOpenText) {
    CTextArena arena;
    const std::u16string head(1000, u'a'), big(300000, u'b');
    ASSERT_TRUE(arena.Append(head.data(), head.size()));
    auto smallOnly = [](size_t n) -> void* { return n <= (size_t(256) << 10) ? std::malloc(n) : nullptr; };
    MPoolSystemAllocator old = mpool_set_system_allocator({smallOnly, std::free});
    EXPECT_FALSE(arena.Append(big.data(), big.size()));
    mpool_set_system_allocator(old);
    EXPECT_EQ(arena.OpenLength(), head.size());
    ASSERT_TRUE(arena.Append(big.data(), big.size()));
    EXPECT_EQ(std::u16string(Close(arena)), head + big);
}

// What an allocator that faults pages in ahead was given and asked for.
struct FaultRecord {
    std::vector<std::pair<const char*, const char*>> blocks, faulted;
};
FaultRecord* g_faults = nullptr;

// With an allocator that faults pages in ahead, every unit of every text is
// faulted in before it is written (by the time it is handed out), each byte
// at most once and only inside the blocks the arena took; how much is
// faulted ahead of the text stays within a step. Lines straddle the steps,
// fill chunks and move to chunks of their own; the texts stay whole.
TEST(TextArena, PagesAreFaultedInOnceAheadOfTheText) {
    struct Case {
        const char* name;
        std::vector<size_t> lengths;
        size_t piece;
    };
    const Case cases[] = {
        {"many short lines across steps and chunks", std::vector<size_t>(40000, 117), 50},
        {"empty lines", std::vector<size_t>(2000000, 0), 1},
        {"a line straddling a step", {524280, 16, 0, 524288, 3}, 4096},
        {"lines that move to their own chunks", {200, 3000000, 7, 5000000, 1, 100}, 65536},
    };
    for (const Case& c : cases) {
        FaultRecord record;
        g_faults = &record;
        auto alloc = [](size_t n) -> void* {
            void* p = std::malloc(n);
            if (p) g_faults->blocks.push_back({static_cast<const char*>(p), static_cast<const char*>(p) + n});
            return p;
        };
        auto prefault = [](void* at, size_t n) {
            g_faults->faulted.push_back({static_cast<const char*>(at), static_cast<const char*>(at) + n});
        };
        // Blocks are freed at the end, so no address is handed out twice.
        auto keep = [](void*) {};
        MPoolSystemAllocator old = mpool_set_system_allocator({alloc, keep, prefault});
        {
            CTextArena arena;
            std::vector<std::u16string> want;
            std::vector<const char16_t*> got;
            for (size_t length : c.lengths) {
                std::u16string text(length, u'\0');
                for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(u'a' + (i * 7 + length) % 26);
                for (size_t at = 0; at < length; at += std::min(c.piece, length - at))
                    ASSERT_TRUE(arena.Append(text.data() + at, std::min(c.piece, length - at))) << c.name;
                want.push_back(text);
                got.push_back(Close(arena));
                ASSERT_NE(got.back(), nullptr) << c.name;
            }
            auto sorted = record.faulted;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].second, sorted[i].first) << c.name;
            for (const auto& range : sorted) {
                EXPECT_TRUE(std::any_of(record.blocks.begin(), record.blocks.end(), [&](const auto& block) {
                    return block.first <= range.first && range.second <= block.second;
                })) << c.name;
            }
            // Ranges that meet, as one.
            std::vector<std::pair<const char*, const char*>> spans;
            for (const auto& range : sorted) {
                if (!spans.empty() && spans.back().second == range.first) {
                    spans.back().second = range.second;
                } else {
                    spans.push_back(range);
                }
            }
            auto faulted = [&](const char16_t* from, const char16_t* to) {
                auto a = reinterpret_cast<const char*>(from), b = reinterpret_cast<const char*>(to);
                auto at = std::upper_bound(spans.begin(), spans.end(), a,
                                           [](const char* x, const auto& span) { return x < span.first; });
                return at != spans.begin() && (--at)->first <= a && b <= at->second;
            };
            size_t units = 0;
            for (size_t i = 0; i < want.size(); ++i) {
                ASSERT_EQ(std::u16string(got[i], want[i].size() + 1), want[i] + u'\0') << c.name << " " << i;
                EXPECT_TRUE(faulted(got[i] - 1, got[i] + want[i].size() + 1)) << c.name << " " << i;
                units += want[i].size() + 2;
            }
            size_t bytes = 0;
            for (const auto& range : sorted) bytes += static_cast<size_t>(range.second - range.first);
            // No more than a step ahead of the text in each chunk (a long
            // line is written again in each chunk it grows through).
            EXPECT_LE(bytes, 2 * units * sizeof(char16_t) + record.blocks.size() * (size_t(1) << 20)) << c.name;
        }
        mpool_set_system_allocator(old);
        for (const auto& block : record.blocks) std::free(const_cast<char*>(block.first));
        g_faults = nullptr;
    }
}

}  // namespace
