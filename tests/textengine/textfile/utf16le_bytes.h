// The bytes of a text as a UTF-16LE file holds them, for the file tests.
#pragma once

#include <string>

inline std::string Utf16LE(const std::u16string& text) {
    std::string bytes;
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return bytes;
}
