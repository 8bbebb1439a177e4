// Whether bytes are well-formed UTF-8: every byte from 0x80 up belongs to a
// shortest-form sequence of a code point from U+0080 to U+10FFFF that is no
// surrogate. Only then does each such sequence decode to one non-ASCII
// character, so a search over the raw bytes sees the text's ASCII exactly.
#pragma once

#include <cstddef>

bool IsWellFormedUtf8(const char* bytes, std::size_t size);
