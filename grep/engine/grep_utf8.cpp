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
// 32 bytes at a time, by three table lookups on the nibbles of each byte
// and the one before it; each error kind has its own bit, set only when all
// three lookups agree on it.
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

// Indexed by the high and low nibbles of a byte and the high nibble of the next.
alignas(16) const uint8_t firstHigh[16] = {
    kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
alignas(16) const uint8_t firstLow[16] = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
    kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
    kCarry | kTooLarge | kTooLarge1000};
alignas(16) const uint8_t secondHigh[16] = {
    kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort};
__attribute__((target("avx2"), always_inline)) inline __m256i Lookup32(__m256i nibbles, const uint8_t* table) {
    return _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table))), nibbles);
}

// Inlined: a line of a few blocks would otherwise pay a call per block.
__attribute__((target("avx2"), always_inline)) inline __m256i BlockErrors32(__m256i input, __m256i prevInput) {
    const __m256i low4 = _mm256_set1_epi8(0x0F);
    const __m256i joined = _mm256_permute2x128_si256(prevInput, input, 0x21);
    const __m256i prev1 = _mm256_alignr_epi8(input, joined, 15);
    const __m256i special = _mm256_and_si256(
        _mm256_and_si256(Lookup32(_mm256_and_si256(_mm256_srli_epi16(prev1, 4), low4), firstHigh),
                         Lookup32(_mm256_and_si256(prev1, low4), firstLow)),
        Lookup32(_mm256_and_si256(_mm256_srli_epi16(input, 4), low4), secondHigh));
    const __m256i prev2 = _mm256_alignr_epi8(input, joined, 14), prev3 = _mm256_alignr_epi8(input, joined, 13);
    const __m256i must = _mm256_or_si256(_mm256_subs_epu8(prev2, _mm256_set1_epi8(char(0xE0 - 0x80))),
                                         _mm256_subs_epu8(prev3, _mm256_set1_epi8(char(0xF0 - 0x80))));
    return _mm256_xor_si256(_mm256_and_si256(must, _mm256_set1_epi8(char(0x80))), special);
}

__attribute__((target("avx2"))) bool WellFormedBlocks(const uint8_t* p, std::size_t n) {
    __m256i prev = _mm256_setzero_si256(), errors = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; n - i >= 32; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        // An ASCII block after a block that ended a character needs no lookups.
        if (!_mm256_movemask_epi8(x) && !_mm256_movemask_epi8(prev)) {
            prev = x;
            continue;
        }
        errors = _mm256_or_si256(errors, BlockErrors32(x, prev));
        prev = x;
        if (!_mm256_testz_si256(errors, errors)) return false;
    }
    // The rest, then blanks: a character cut short at the end meets ASCII.
    uint8_t tail[32] = {};
    std::memcpy(tail, p + i, n - i);
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tail));
    errors = _mm256_or_si256(errors, BlockErrors32(x, prev));
    if (n - i > 29) errors = _mm256_or_si256(errors, BlockErrors32(_mm256_setzero_si256(), x));
    return _mm256_testz_si256(errors, errors);
}
#endif

}  // namespace

bool IsWellFormedUtf8(const char* bytes, std::size_t size) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes);
#ifdef WENDREL_HAS_X86_EXTENSIONS
    if (CpuHasAvx2()) return WellFormedBlocks(p, size);
#endif
    return WellFormedFrom(p, size, 0);
}
