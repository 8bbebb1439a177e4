// Fuzz target: any bytes through the encoding and line-end detection and the
// decoders of every encoding; text decoded from UTF-16 or UTF-8 encodes and
// decodes back to itself, and UTF-8's ASCII comes from its own bytes; a file
// converted as it is read gives the bytes and reports of loading it into a
// text buffer and saving that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "textengine/edit_data.h"
#include "textengine/kanjicode.h"
#include "textengine/kanjicodec.h"
#include "textengine/kanjidetect.h"
#include "textengine/text_convert.h"

namespace {

const KanjiCode kCodes[] = {KanjiCode::SJIS,         KanjiCode::EUC,       KanjiCode::JIS,
                            KanjiCode::Unicode,      KanjiCode::UTF8,      KanjiCode::UnicodeNoSig,
                            KanjiCode::UTF8NoSig,    KanjiCode::UTF16BE,   KanjiCode::UTF16BENoSig};

void ExpectRoundTrip(KanjiCode code, const std::u16string& text) {
    if (DecodeText(code, EncodeText(code, text)) != text) std::abort();
}

// Malformed UTF-8 reads as '?', never as another ASCII character (an
// overlong "/" or line end): every other ASCII character comes from a byte
// of its own.
void ExpectUtf8AsciiFromItsOwnBytes(std::string_view bytes, const std::u16string& text) {
    long long counts[128] = {};
    for (char c : bytes)
        if (uint8_t(c) < 0x80) ++counts[uint8_t(c)];
    for (char16_t u : text)
        if (u < 0x80) --counts[u];
    for (int c = 0; c < 128; ++c)
        if (c != '?' && counts[c] != 0) std::abort();
}

// The file's first byte picks the codes and the line end; the rest is the file.
void ExpectStreamedConversionAsLoadAndSave(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const KanjiCode from = data[0] % 10 == 9 ? KanjiCode::Detect : kCodes[data[0] % 10];
    const KanjiCode to = kCodes[(data[0] / 10) % 9];
    const LineEndType lineEnd = kLineEndTypes[data[0] / 90 % 3];
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    CMemoryStream loadIn(file), saved, convertIn(file), converted;
    CEditData buffer;
    KanjiCode loadCode = from, convertCode = from;
    LineEndType found = LineEndType::CRLF;
    TextLossReport loadLoss, saveLoss, readLoss, writeLoss;
    if (!buffer.Load(loadIn, loadCode, found, &loadLoss) || !buffer.Save(saved, to, lineEnd, &saveLoss)) std::abort();
    if (ConvertText(convertIn, convertCode, converted, to, lineEnd, &readLoss, &writeLoss) != ConvertFailure::None)
        std::abort();
    if (converted.Bytes() != saved.Bytes() || convertCode != loadCode ||
        readLoss.undecodedBytes != loadLoss.undecodedBytes || writeLoss.replacedChars != saveLoss.replacedChars ||
        writeLoss.firstReplaced.line != saveLoss.firstReplaced.line ||
        writeLoss.firstReplaced.column != saveLoss.firstReplaced.column)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const KanjiCode detected = DetectKanjiCode(data, size, KanjiCode::SJIS);
    (void)DetectCharCode(data, size);
    bool known = false;
    for (KanjiCode code : kCodes) known = known || code == detected;
    if (!known) std::abort();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (KanjiCode code : kCodes) {
        const std::u16string text = DecodeText(code, bytes);
        (void)EncodeText(code, text);
        if (code == KanjiCode::UnicodeNoSig || code == KanjiCode::UTF8NoSig) ExpectRoundTrip(code, text);
        if (code == KanjiCode::UTF8NoSig) ExpectUtf8AsciiFromItsOwnBytes(bytes, text);
    }
    ExpectStreamedConversionAsLoadAndSave(data, size);
    return 0;
}
