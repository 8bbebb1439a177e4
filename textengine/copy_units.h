// Copies a line's piece. Most are short, and the Windows C runtime's memcpy
// (Wine's above all) spends more on a short copy's ends than on its middle:
// there short pieces are copied here, in wide moves of which the last may
// overlap the one before, so a piece of any length takes few branches.
// Natively the C library's memcpy is faster, but this is built and tested
// there too.
#pragma once

#include <cstddef>
#include <cstring>

inline void CopyUnitsShortInline(char16_t* to, const char16_t* from, std::size_t n) {
    auto* d = reinterpret_cast<unsigned char*>(to);
    const auto* s = reinterpret_cast<const unsigned char*>(from);
    const std::size_t bytes = n * sizeof(char16_t);
    if (bytes > 512) {
        std::memcpy(d, s, bytes);
    } else if (bytes >= 16) {
        for (std::size_t i = 0; i + 16 < bytes; i += 16) std::memcpy(d + i, s + i, 16);
        std::memcpy(d + bytes - 16, s + bytes - 16, 16);
    } else if (bytes >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + bytes - 8, s + bytes - 8, 8);
    } else if (bytes >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + bytes - 4, s + bytes - 4, 4);
    } else if (bytes == 2) {
        std::memcpy(d, s, 2);
    }
}
