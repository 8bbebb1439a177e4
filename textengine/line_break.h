// Where the next line break of a UTF-16 text is, for readers of whole files.
#pragma once

// Index of the first CR or LF in text[from, count), or count.
int FindLineBreak(const char16_t* text, int from, int count);
