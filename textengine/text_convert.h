// A text file re-encoded into another code and line end as it is read, a
// chunk at a time: the very bytes that loading it into a text buffer and
// saving that would give, without holding the text.
#pragma once

#include "textengine/bytestream.h"
#include "textengine/kanjicode.h"
#include "textengine/text_loss.h"

enum class ConvertFailure { None, ReadError, WriteError, OutOfMemory };

// Reads in (code Detect is replaced by the guess, Shift_JIS when nothing
// tells) and writes out in code to, every line break of the file (CR LF, LF
// or a lone CR) written as lineEnd. readLoss (when given) counts the bytes
// that decoded to nothing; writeLoss the characters written as '?' and where
// the first stands, as a save of the loaded text would say.
ConvertFailure ConvertText(CByteStream& in, KanjiCode& code, CByteStream& out, KanjiCode to, LineEndType lineEnd,
                           TextLossReport* readLoss = nullptr, TextLossReport* writeLoss = nullptr);

// The same into the file at path, which is replaced only once the whole text
// is written (see CReplacingFileStream). On a failure to write, error says
// why (an errno value or kNotRegularFile) and the file is as it was.
ConvertFailure ConvertTextToFile(CByteStream& in, KanjiCode& code, const char16_t* path, KanjiCode to,
                                 LineEndType lineEnd, int* error, TextLossReport* readLoss = nullptr,
                                 TextLossReport* writeLoss = nullptr);
