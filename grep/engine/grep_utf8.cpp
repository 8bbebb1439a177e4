#include "grep/engine/grep_utf8.h"

#include <cstdint>
#include <cstring>

#include "textengine/cpu_features.h"
#ifdef WENDREL_HAS_X86_EXTENSIONS
#include <immintrin.h>
#endif

namespace {

inline bool IsCont(uint8_t b) { return (b & 0xC0) == 0x80; }

// A byte at a time from i; the reference the block scan must agree with.
bool WellFormedFrom(const uint8_t* p, std::size_t n, std::size_t i) {
    while (i < n) {
        const uint8_t b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        uint8_t lo = 0x80, hi = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;       // shorter forms
            else if (b == 0xED) hi = 0x9F;  // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            else if (b == 0xF4) hi = 0x8F;  // beyond U+10FFFF
        } else {
            return false;
        }
        if (n - i < len || p[i + 1] < lo || p[i + 1] > hi) return false;
        for (std::size_t k = 2; k < len; ++k)
            if (!IsCont(p[i + k])) return false;
        i += len;
    }
    return true;
}

#ifdef WENDREL_HAS_X86_EXTENSIONS
// Sixteen bytes at a time, by three table lookups on the nibbles of each
// byte and the one before it; each error kind has its own bit, set only
// when all three lookups agree on it.
enum : uint8_t {
    kTooShort = 1 << 0,   // a lead followed by no continuation
    kTooLong = 1 << 1,    // ASCII followed by a continuation
    kOverlong3 = 1 << 2,  // E0 80-9F
    kTooLarge = 1 << 3,   // F4 90-BF, F5 and up
    kSurrogate = 1 << 4,  // ED A0-BF
    kOverlong2 = 1 << 5,  // C0, C1
    kTooLarge1000 = 1 << 6,
    kOverlong4 = 1 << 6,  // F0 80-8F
    kTwoConts = 1 << 7,   // a continuation after one with no lead to need it
    kCarry = kTooShort | kTooLong | kTwoConts,
};

__attribute__((target("ssse3"))) inline __m128i Lookup(__m128i nibbles, const uint8_t* table) {
    return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)), nibbles);
}

__attribute__((target("ssse3"))) __m128i BlockErrors(__m128i input, __m128i prevInput) {
    alignas(16) static const uint8_t firstHigh[16] = {
        kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
        kTwoConts, kTwoConts, kTwoConts, kTwoConts,
        kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
        kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
    alignas(16) static const uint8_t firstLow[16] = {
        kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
        kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
        kCarry | kTooLarge | kTooLarge1000};
    alignas(16) static const uint8_t secondHigh[16] = {
        kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
        kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
        kTooShort, kTooShort, kTooShort, kTooShort};
    const __m128i low4 = _mm_set1_epi8(0x0F);
    const __m128i prev1 = _mm_alignr_epi8(input, prevInput, 15);
    const __m128i special =
        _mm_and_si128(_mm_and_si128(Lookup(_mm_and_si128(_mm_srli_epi16(prev1, 4), low4), firstHigh),
                                    Lookup(_mm_and_si128(prev1, low4), firstLow)),
                      Lookup(_mm_and_si128(_mm_srli_epi16(input, 4), low4), secondHigh));
    // Bytes that must be a third or fourth byte: two after an E0-FF, three after an F0-FF.
    const __m128i prev2 = _mm_alignr_epi8(input, prevInput, 14), prev3 = _mm_alignr_epi8(input, prevInput, 13);
    const __m128i must = _mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(char(0xE0 - 0x80))),
                                      _mm_subs_epu8(prev3, _mm_set1_epi8(char(0xF0 - 0x80))));
    return _mm_xor_si128(_mm_and_si128(must, _mm_set1_epi8(char(0x80))), special);
}

inline bool AnySet(__m128i x) { return _mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())) != 0xFFFF; }

__attribute__((target("ssse3"))) bool WellFormedBlocks(const uint8_t* p, std::size_t n) {
    __m128i prev = _mm_setzero_si128(), errors = _mm_setzero_si128();
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // An ASCII block after a block that ended a character needs no lookups.
        if (_mm_movemask_epi8(x) == 0 && _mm_movemask_epi8(prev) == 0) {
            prev = x;
            continue;
        }
        errors = _mm_or_si128(errors, BlockErrors(x, prev));
        prev = x;
        if (AnySet(errors)) return false;
    }
    // The rest, then blanks: a character cut short at the end meets ASCII.
    alignas(16) uint8_t tail[16] = {};
    std::memcpy(tail, p + i, n - i);
    const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
    errors = _mm_or_si128(errors, BlockErrors(x, prev));
    if (n - i > 13) errors = _mm_or_si128(errors, BlockErrors(_mm_setzero_si128(), x));
    return !AnySet(errors);
}
#endif

}  // namespace

bool IsWellFormedUtf8(const char* bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
#ifdef WENDREL_HAS_X86_EXTENSIONS
    if (CpuHasSsse3()) return WellFormedBlocks(p, size);
#endif
    return WellFormedFrom(p, size, 0);
}
