// Loading, inserting and saving a text buffer through CKanjiTextFile.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "textengine/edit_data.h"
#include "textengine/file_replace.h"
#include "textengine/kanjitextfile.h"
#include "textengine/line_break.h"
#include "textengine/prefetch.h"

namespace {

// Detects what the caller left open: Detect becomes the guess (Shift_JIS
// when nothing tells), and the line end is always detected.
void DetectFor(CKanjiTextFile& file, KanjiCode& code, LineEndType& lineEnd) {
    if (!IsKnownKanjiCode(code)) code = file.DetectKanjiCode(KanjiCode::SJIS);
    file.SetKanjiCode(code);
    lineEnd = file.DetectLineEnd();
}

bool HasNul(const char16_t* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (text[i] == 0) return true;
    return false;
}

// Places the first unit written as '?' (an index among all units written)
// in the lines seen so far: line at, which began at unit lineStart, or one
// before it when the unit lies before that.
void PlaceFirstReplaced(const CKanjiTextFile& file, int line, unsigned long long lineStart,
                        const CEditData& data, TextLossReport& loss) {
    if (loss.firstReplaced.line >= 0 || file.ReplacedChars() == 0) return;
    const auto unit = static_cast<unsigned long long>(file.FirstReplacedUnit());
    if (unit < lineStart && line > 0) {
        // A high surrogate that ended the line before, found at its line end.
        loss.firstReplaced = {data.GetLineLength(line - 1) - 1, line - 1};
        return;
    }
    const unsigned long long column = unit - lineStart;
    const int length = data.GetLineLength(line);
    loss.firstReplaced = {column < static_cast<unsigned long long>(length) ? static_cast<int>(column) : length - 1,
                          line};
}

bool WriteLines(const CEditData& data, CByteStream& out, KanjiCode code, LineEndType lineEnd,
                TextLossReport* loss) {
    if (!IsKnownKanjiCode(code)) return false;
    CKanjiTextFile file(&out, code, lineEnd);
    const int last = data.GetLineCount() - 1;
    TextLossReport found;
    unsigned long long unitsWritten = 0;
    bool ok = true;
    // After a sort the lines' texts lie anywhere in memory: each is asked
    // for a few lines ahead.
    constexpr int kTextAhead = 8;
    for (int i = 0; ok && i <= last; ++i) {
        if (i + kTextAhead <= last) PrefetchForRead(data.GetLineText(i + kTextAhead));
        const CEditLineArray::View line = data.GetLineView(i);
        const auto length = static_cast<size_t>(line.length);
        ok = i < last ? file.WriteLine(line.text, length) : file.WriteText(line.text, length);
        PlaceFirstReplaced(file, i, unitsWritten, data, found);
        unitsWritten += length;
        if (i < last) unitsWritten += lineEnd == LineEndType::CRLF ? 2 : 1;
    }
    ok = file.FinishText() && ok;
    PlaceFirstReplaced(file, last + 1, unitsWritten, data, found);
    found.replacedChars = file.ReplacedChars();
    if (loss) *loss = found;
    return ok;
}

// Lines read for a load: the buffer's once it finished, freed with their
// text when it did not.
struct LoadedLines {
    CEditLineArray lines;
    int charCount = 0;
};

// Takes what is written and keeps nothing: what a save would replace.
class CDiscardStream : public CByteStream {
public:
    size_t Read(void*, size_t) override { return 0; }
    bool Write(const void*, size_t) override { return true; }
    bool Rewind() override { return true; }
};

}  // namespace

// Ends a line of a file being loaded: the text of earlier chunks, open in
// the load's arena, followed by n units of text.
bool CEditData::EndLoadedLine(CEditLineArray& lines, const char16_t* text, int n, size_t atMost, int& charCount) {
    CTextArena& arena = lines.LoadedText();
    const size_t total = arena.OpenLength() + static_cast<size_t>(n);
    if (total > static_cast<size_t>(INT_MAX - charCount) || total >= INT_MAX / sizeof(char16_t) - 1) return false;
    if (!arena.Append(text, static_cast<size_t>(n), atMost)) return false;
    char16_t* closed;
    std::uint32_t ref;
    if (!arena.Close(&closed, &ref)) return false;
    if (lines.AppendLoaded(closed, ref, static_cast<int>(total), CEditLine::FlagTextChanged) != 0) return false;
    charCount += static_cast<int>(total);
    return true;
}

// The whole file into lines, an empty store on entry: the same lines as
// inserting chunk after chunk into an empty buffer, but every line is built
// once, in place in the store's arena as its pieces are read, with no record
// (unless it is too long for its head), no undo recording or change marking
// (as saving would leave them), and the slots are sized from the file's size
// instead of doubling.
CEditData::LoadFailure CEditData::ReadLines(CKanjiTextFile& file, long long fileSize, CEditLineArray& lines,
                                           int& charCount, const LoadProgress& progress) {
    constexpr LoadFailure kNoMemory = LoadFailure::OutOfMemory;
    CTextArena& arena = lines.LoadedText();
    // No byte left in the file gives more than one unit (and a few read
    // ahead are held back): the most the text can still grow by, for sizing
    // a long line's room; 0 when the size is unknown.
    auto unitsLeft = [&]() -> size_t {
        const unsigned long long read = file.BytesRead();
        if (fileSize <= 0 || static_cast<unsigned long long>(fileSize) <= read) return 0;
        const unsigned long long left = static_cast<unsigned long long>(fileSize) - read + 8;
        return left < SIZE_MAX / 8 ? static_cast<size_t>(left) : 0;
    };
    // Without a listener the next report never comes: one comparison a chunk.
    unsigned long long nextReport = progress ? kLoadProgressBytes : ULLONG_MAX, reported = ULLONG_MAX;
    auto report = [&](unsigned long long read) {
        const unsigned long long size = fileSize > 0 ? static_cast<unsigned long long>(fileSize) : 0;
        reported = read;
        nextReport = read + kLoadProgressBytes;
        return progress(read, read > size ? read : size);
    };
    size_t n;
    while (const char16_t* chunk = file.ReadChunk(&n)) {
        if (n > static_cast<size_t>(INT_MAX)) return kNoMemory;
        if (file.BytesRead() >= nextReport && !report(file.BytesRead())) return LoadFailure::Stopped;
        const int count = static_cast<int>(n);
        int at = 0;
        for (;;) {
            const int end = FindLineBreak(chunk, at, count);
            if (end == count) {
                const size_t piece = static_cast<size_t>(count - at);
                if (arena.OpenLength() + piece > static_cast<size_t>(INT_MAX - charCount)) return kNoMemory;
                if (!arena.Append(chunk + at, piece, unitsLeft())) return kNoMemory;
                break;
            }
            const int have = lines.Count();
            if (have + 7 >= lines.Capacity()) {
                // Lines so far scaled to the whole file, with a tenth to spare.
                const unsigned long long read = file.BytesRead();
                long long want = 1;
                if (fileSize > 0 && read > 0 && static_cast<unsigned long long>(fileSize) > read)
                    want = static_cast<long long>(have * (static_cast<double>(fileSize) / read) * 1.1) - have;
                if (want > INT_MAX - have - 7) want = INT_MAX - have - 7;
                if (lines.Reserve(want > 2 ? static_cast<int>(want) : 2) != 0 && lines.Reserve(2) != 0)
                    return kNoMemory;
            }
            if (!EndLoadedLine(lines, chunk + at, end - at, unitsLeft() + static_cast<size_t>(count - end), charCount))
                return kNoMemory;
            // The reader never ends a chunk with a CR while more follows, so a
            // CR LF is always whole here.
            at = end + (chunk[end] == u'\r' && end + 1 < count && chunk[end + 1] == u'\n' ? 2 : 1);
        }
    }
    if (!EndLoadedLine(lines, nullptr, 0, 0, charCount)) return kNoMemory;
    if (progress && reported != file.BytesRead() && !report(file.BytesRead())) return LoadFailure::Stopped;
    return LoadFailure::None;
}

bool CEditData::Load(CByteStream& in, KanjiCode& code, LineEndType& lineEnd, TextLossReport* loss, LoadFailure* why,
                     const LoadProgress& progress) {
    if (why) *why = LoadFailure::None;
    LoadFailure failure = LoadFailure::None;
    KanjiCode detectedCode = code;
    LineEndType detectedLineEnd = lineEnd;
    unsigned long long undecoded = 0;
    LoadedLines fresh;
    try {
        CKanjiTextFile file(&in, code, LineEndType::CRLF);
        DetectFor(file, detectedCode, detectedLineEnd);
        failure = ReadLines(file, in.Size(), fresh.lines, fresh.charCount, progress);
        if (failure == LoadFailure::None && file.Failed()) failure = LoadFailure::ReadError;
        undecoded = file.UndecodedBytes();
    } catch (const std::bad_alloc&) {
        failure = LoadFailure::OutOfMemory;
    }
    if (failure != LoadFailure::None) {
        // The text on screen stays: a failed or stopped reload must not cost
        // unsaved work.
        if (why) *why = failure;
        return false;
    }
    try {
        Reset();
    } catch (const std::bad_alloc&) {
        // Only its one empty line failed, and that is replaced here anyway.
    }
    FreeLines(0, m_lines.Count());
    m_lines.Swap(fresh.lines);  // the old file's texts go with fresh
    m_charCount = fresh.charCount;
    fresh.charCount = 0;
    m_widestLine = m_lines.RefAt(0);
    m_widestWidth = 0;
    code = detectedCode;
    lineEnd = detectedLineEnd;
    if (loss) *loss = TextLossReport{undecoded, 0, {-1, -1}};
    SetCaretPos(0, 0);
    // Every line is unmarked already: empty the undo ring and take its serial
    // as the saved point without visiting the lines again.
    m_undo->Reset();
    m_savedPoint = m_undo->GetCurrentSerial();
    ReportModifiedChange();
    return true;
}

bool CEditData::InsertFile(CByteStream& in, KanjiCode& code, LineEndType& lineEnd, TextLossReport* loss) {
    const EditPos caret = m_caret;
    bool ok = true;
    try {
        CKanjiTextFile file(&in, code, LineEndType::CRLF);
        DetectFor(file, code, lineEnd);
        CUndoGroupGuard group(m_undo, 0);
        size_t n;
        while (ok) {
            const char16_t* chunk = file.ReadChunk(&n);
            if (!chunk) break;
            if (!HasNul(chunk, n)) {
                ok = InsertText(chunk, 0);
                continue;
            }
            // InsertText stops at a NUL: the same insertion by length.
            ++m_editCounter;
            if (!OpenRecord(UndoKindInsert, m_caret)) {
                ok = false;
                break;
            }
            if (m_maxLength <= 0) {
                ok = InsertBlock(chunk, static_cast<int>(n));
            } else {
                for (size_t i = 0; i < n && ok; ++i) {
                    if (chunk[i] == u'\n' && i > 0 && chunk[i - 1] == u'\r') continue;
                    ok = InputChar(chunk[i] == u'\n' ? u'\r' : chunk[i]);
                }
            }
            m_undo->CloseCoalescing();
            NotifyChanged();
        }
        if (ok && file.Failed()) ok = false;
        if (loss) *loss = TextLossReport{file.UndecodedBytes(), 0, {-1, -1}};
        const EditPos back = ClampPos(caret);
        SetCaretPos(back.line, back.column);
        RecordCaretForUndo();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    NotifyChanged();
    return ok;
}

bool CEditData::Save(CByteStream& out, KanjiCode code, LineEndType lineEnd, TextLossReport* loss) {
    if (!WriteLines(*this, out, code, lineEnd, loss)) return false;
    MarkSaved();
    return true;
}

TextLossReport CEditData::CheckSave(KanjiCode code) const {
    TextLossReport loss;
    CDiscardStream nowhere;
    WriteLines(*this, nowhere, code, LineEndType::CRLF, &loss);
    return loss;
}

bool CEditData::Save(const char16_t* path, KanjiCode code, LineEndType lineEnd, int* error, TextLossReport* loss,
                     InPlaceSaveCopies* copies) {
    auto fail = [&](int why) {
        if (error) *error = why;
        return false;
    };
    if (error) *error = 0;
    if (copies) *copies = {};
    if (!IsKnownKanjiCode(code)) return fail(kUnknownEncoding);
    CReplacingFileStream file;
    if (!file.Open(path)) return fail(file.Error());
    bool written = false;
    try {
        written = WriteLines(*this, file, code, lineEnd, loss);
    } catch (const std::bad_alloc&) {
        file.Abandon();
        return fail(ENOMEM);
    }
    const bool committed = written && file.Commit();
    if (copies) *copies = file.Copies();
    if (!committed) {
        const int why = file.Error() ? file.Error() : EIO;
        file.Abandon();
        return fail(why);
    }
    MarkSaved();
    return true;
}
