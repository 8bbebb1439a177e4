// Converting a text file chunk by chunk (see text_convert.h).
#include "textengine/text_convert.h"

#include <cerrno>
#include <climits>
#include <new>

#include "textengine/kanjitextfile.h"
#include "textengine/line_break.h"

namespace {

// Where the first character written as '?' stands, found as the writes go:
// the line being written began at unit lineStart; the line before it held
// previousLength units.
class FirstReplacedPlace {
public:
    void LineEnded(unsigned long long lengthOfLine, unsigned long long lineEndUnits) {
        ++line_;
        previousLength_ = lengthOfLine;
        lineStart_ += lengthOfLine + lineEndUnits;
    }
    void Check(const CKanjiTextFile& file, EditPos& place) const {
        if (place.line >= 0 || file.ReplacedChars() == 0) return;
        const auto unit = static_cast<unsigned long long>(file.FirstReplacedUnit());
        if (unit < lineStart_ && line_ > 0) {
            // A high surrogate that ended the line before, found at its line end.
            place = {static_cast<int>(previousLength_) - 1, line_ - 1};
            return;
        }
        place = {static_cast<int>(unit - lineStart_), line_};
    }

private:
    int line_ = 0;
    unsigned long long lineStart_ = 0, previousLength_ = 0;
};

}  // namespace

ConvertFailure ConvertText(CByteStream& in, KanjiCode& code, CByteStream& out, KanjiCode to, LineEndType lineEnd,
                           TextLossReport* readLoss, TextLossReport* writeLoss) {
    if (!IsKnownKanjiCode(to)) return ConvertFailure::WriteError;
    try {
        CKanjiTextFile reader(&in, code, LineEndType::CRLF);
        if (!IsKnownKanjiCode(code)) code = reader.DetectKanjiCode(KanjiCode::SJIS);
        reader.SetKanjiCode(code);
        CKanjiTextFile writer(&out, to, lineEnd);
        const unsigned long long lineEndUnits = lineEnd == LineEndType::CRLF ? 2 : 1;
        FirstReplacedPlace place;
        TextLossReport lost;
        unsigned long long lineLength = 0;  // of the line being written, so far
        bool ok = true;
        size_t n;
        while (ok) {
            const char16_t* chunk = reader.ReadChunk(&n);
            if (!chunk) break;
            if (n > static_cast<size_t>(INT_MAX)) return ConvertFailure::OutOfMemory;
            const int count = static_cast<int>(n);
            int at = 0;
            while (ok) {
                const int end = FindLineBreak(chunk, at, count);
                if (end == count) {
                    ok = writer.WriteText(chunk + at, static_cast<size_t>(count - at));
                    lineLength += static_cast<unsigned long long>(count - at);
                    place.Check(writer, lost.firstReplaced);
                    break;
                }
                ok = writer.WriteLine(chunk + at, static_cast<size_t>(end - at));
                lineLength += static_cast<unsigned long long>(end - at);
                place.Check(writer, lost.firstReplaced);
                place.LineEnded(lineLength, lineEndUnits);
                lineLength = 0;
                // The reader never ends a chunk with a CR while more follows,
                // so a CR LF is always whole here.
                at = end + (chunk[end] == u'\r' && end + 1 < count && chunk[end + 1] == u'\n' ? 2 : 1);
            }
        }
        if (reader.Failed()) return ConvertFailure::ReadError;
        // An empty file still gets its signature, as the save of its one
        // empty line writes it.
        ok = ok && writer.WriteText(u"", 0);
        ok = writer.FinishText() && ok;
        place.Check(writer, lost.firstReplaced);
        if (!ok) return ConvertFailure::WriteError;
        lost.replacedChars = writer.ReplacedChars();
        if (writeLoss) *writeLoss = lost;
        if (readLoss) *readLoss = TextLossReport{reader.UndecodedBytes(), 0, {-1, -1}};
    } catch (const std::bad_alloc&) {
        return ConvertFailure::OutOfMemory;
    }
    return ConvertFailure::None;
}

ConvertFailure ConvertTextToFile(CByteStream& in, KanjiCode& code, const char16_t* path, KanjiCode to,
                                 LineEndType lineEnd, int* error, TextLossReport* readLoss,
                                 TextLossReport* writeLoss) {
    if (error) *error = 0;
    CReplacingFileStream file;
    if (!file.Open(path)) {
        if (error) *error = file.Error();
        return ConvertFailure::WriteError;
    }
    ConvertFailure failure = ConvertText(in, code, file, to, lineEnd, readLoss, writeLoss);
    if (failure == ConvertFailure::None && !file.Commit()) failure = ConvertFailure::WriteError;
    if (failure != ConvertFailure::None) {
        if (error && failure == ConvertFailure::WriteError) *error = file.Error() ? file.Error() : EIO;
        if (error && failure == ConvertFailure::OutOfMemory) *error = ENOMEM;
        file.Abandon();
    }
    return failure;
}
