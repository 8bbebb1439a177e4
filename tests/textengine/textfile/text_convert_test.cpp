// Converting a file as it is read gives the bytes and the loss reports that
// loading it into a text buffer and saving that give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textengine/edit_data.h"
#include "textengine/text_convert.h"
#include "tests/textengine/textfile/utf16le_bytes.h"

namespace {

// Every code a file can be written in; each input below is converted to each of them.
const KanjiCode kAllCodes[] = {KanjiCode::SJIS, KanjiCode::EUC, KanjiCode::JIS, KanjiCode::Unicode,
                               KanjiCode::UnicodeNoSig, KanjiCode::UTF16BE, KanjiCode::UTF16BENoSig,
                               KanjiCode::UTF8, KanjiCode::UTF8NoSig};

// What one path gives: the bytes written, the code reading settled on (it starts as the requested
// code, so Detect can be replaced by what was found), and the loss reports of reading and of
// writing.
struct Result {
    std::string bytes;
    KanjiCode code;
    TextLossReport read, written;
};

// The reference path: the whole input is loaded into a text buffer, then saved; the line end found
// on loading is not used.
Result LoadAndSave(const std::string& in, KanjiCode from, KanjiCode to, LineEndType lineEnd) {
    Result r{{}, from, {}, {}};
    CEditData d;
    CMemoryStream input(in), output;
    LineEndType found = LineEndType::CRLF;
    EXPECT_TRUE(d.Load(input, r.code, found, &r.read));
    EXPECT_TRUE(d.Save(output, to, lineEnd, &r.written));
    r.bytes = output.Bytes();
    return r;
}

// The path under test: ConvertText reads, decodes, encodes and writes in one pass; anything other
// than ConvertFailure::None fails the test.
Result Converted(const std::string& in, KanjiCode from, KanjiCode to, LineEndType lineEnd) {
    Result r{{}, from, {}, {}};
    CMemoryStream input(in), output;
    EXPECT_EQ(ConvertText(input, r.code, output, to, lineEnd, &r.read, &r.written), ConvertFailure::None);
    r.bytes = output.Bytes();
    return r;
}

// Files in UTF-16LE or as raw bytes, with what cuts chunks and lines in
// awkward places.
TEST(TextConvert, GivesTheBytesAndReportsOfALoadAndASave) {
    std::u16string prose;
    // Four hundred repeats spread CR LF, lone CR, lone LF and empty lines over many of the
    // reader's chunks.
    for (int i = 0; i < 400; ++i) prose += u"吾輩は猫である。ｶﾀｶﾅ①髙 line\r\n何でも\rnext\n\n";
    std::u16string cutCr(2047, u'a');  // a CR LF split by the reader's chunk
    cutCr += u"\r\nafter\r";
    std::u16string lossy = u"a😀b\r\nc\xD800\r\nd\xD800";  // no Shift_JIS form; lone surrogates
    lossy += std::u16string(3000, u'x') + u"\xDC00\n\x00\x00 nul\r\n";
    const struct {
        const char* name;
        std::string bytes;
        KanjiCode from;
    } inputs[] = {
        {"prose", Utf16LE(prose), KanjiCode::UnicodeNoSig},
        {"CR LF across chunks", Utf16LE(cutCr), KanjiCode::UnicodeNoSig},
        {"lossy", Utf16LE(lossy), KanjiCode::UnicodeNoSig},
        {"empty", "", KanjiCode::Detect},
        {"Shift_JIS detected", "\x82\xa0\x82\xa2\r\n\x93\xfa\x96\x7b\x8c\xea\r\nok\x81", KanjiCode::Detect},
        {"UTF-8 with a cut sequence", "\xef\xbb\xbf\xe3\x81\x82\n\xe3\x81\r\n\xf0\x9f\x98\x80", KanjiCode::UTF8},
        {"JIS", "\x1b$B$\"\x1b(Jabc\r\n\x1b(I12\x1b(B\n", KanjiCode::JIS},
    };
    // Each input is checked against every target code and every line end type.
    for (const auto& input : inputs) {
        // Through UTF-16 to every code, then that back to UTF-8.
        for (KanjiCode to : kAllCodes) {
            for (LineEndType lineEnd : kLineEndTypes) {
                // The trace names the input, the target code's number and the line end's number,
                // so a failing combination can be found.
                SCOPED_TRACE(std::string(input.name) + " to " + std::to_string(KanjiCodeNumber(to)) + " eol " +
                             std::to_string(static_cast<int>(lineEnd)));
                const Result want = LoadAndSave(input.bytes, input.from, to, lineEnd);
                const Result got = Converted(input.bytes, input.from, to, lineEnd);
                EXPECT_EQ(got.bytes, want.bytes);
                EXPECT_EQ(got.code, want.code);
                // Only these report fields are compared: the count of undecoded bytes, the count
                // of replaced characters, and the line and column of the first replacement.
                EXPECT_EQ(got.read.undecodedBytes, want.read.undecodedBytes);
                EXPECT_EQ(got.written.replacedChars, want.written.replacedChars);
                EXPECT_EQ(got.written.firstReplaced.line, want.written.firstReplaced.line);
                EXPECT_EQ(got.written.firstReplaced.column, want.written.firstReplaced.column);
                // The output is read back as the code it was written in and saved as UTF-8 with
                // LF, and it must match the same step taken on the reference output.
                const Result back = Converted(got.bytes, to, KanjiCode::UTF8, LineEndType::LF);
                EXPECT_EQ(back.bytes, LoadAndSave(want.bytes, to, KanjiCode::UTF8, LineEndType::LF).bytes);
            }
        }
    }
}

TEST(TextConvert, AFailedWriteOrReadSaysWhich) {
    // A stream that refuses every write and always reports failure; as output it should give a
    // write error, and as input a read error.
    class Refusing : public CMemoryStream {
    public:
        using CMemoryStream::CMemoryStream;
        bool Write(const void*, size_t) override { return false; }
        bool Failed() const override { return true; }
    };
    // A long input, so the copy runs through many chunks before the first write.
    const std::string text(100000, 'a');
    KanjiCode code = KanjiCode::UTF8;
    CMemoryStream in(text), out;
    Refusing badIn(text), badOut;
    EXPECT_EQ(ConvertText(in, code, badOut, KanjiCode::SJIS, LineEndType::CRLF), ConvertFailure::WriteError);
    EXPECT_EQ(ConvertText(badIn, code, out, KanjiCode::SJIS, LineEndType::CRLF), ConvertFailure::ReadError);
}

}  // namespace
