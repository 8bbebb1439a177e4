// Whether bytes are well-formed UTF-8: every byte from 0x80 up belongs to a
// shortest-form sequence of a code point from U+0080 to U+10FFFF that is no
// surrogate. Only then does each such sequence decode to one non-ASCII
// character, so a search over the raw bytes sees the text's ASCII exactly.
#pragma once

#include <cstddef>

bool IsWellFormedUtf8(const char* bytes, std::size_t size);

// Whether bytes hold an overlong form the decoder reads as a shorter one's
// character (C0 8A as a line end, C1 B8 as "x", E0 80 AF as "/"): a lead
// C0 or C1, E0 before 80-9F, or F0 before 80-8F. Other malformed bytes each
// decode to a mark no search text holds, so only these make a search over
// the raw bytes see another text than the decoded one. Cheaper than
// IsWellFormedUtf8: it looks at four byte values only.
bool HasOverlongUtf8(const char* bytes, std::size_t size);
