// Whether bytes are well-formed UTF-8: every byte from 0x80 up belongs to a
// shortest-form sequence of a code point from U+0080 to U+10FFFF that is no
// surrogate. Only then does each such sequence decode to one non-ASCII
// character, so that the raw bytes hold exactly the text's characters and a
// hit line can be passed on as its own bytes. Malformed bytes decode to '?'
// (one a byte, or one a whole sequence for no character: an overlong form, a
// surrogate, a value past U+10FFFF), never to another ASCII character or a
// line end: a search for a text without '?' finds in the raw bytes of any
// UTF-8 file what it finds in the decoded text.
#pragma once

#include <cstddef>

bool IsWellFormedUtf8(const char* bytes, std::size_t size);
