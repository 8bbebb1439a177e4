// Encoding and line-end detection.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "textengine/cpu_features.h"
#include "textengine/kanjitextfile.h"

namespace {

KanjiCode Detect(const std::string& bytes, KanjiCode defaultCode = KanjiCode::SJIS) {
    return DetectKanjiCode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), defaultCode);
}

// The multibyte guess alone (Detect: no candidate scored).
KanjiCode GuessFromCharacters(const std::string& bytes) {
    return DetectCharCode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Fixture(const char* name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::u16string kProse =
    u"日本語の文章です。ひらがなとカタカナ、それに漢字が混じっています。\r\n"
    u"今日は天気が良いので、散歩に出かけました。";

struct DetectCase {
    const char* name;
    std::string bytes;
    KanjiCode defaultCode;
    KanjiCode code;
};

TEST(Detect, KanjiCode) {
    const DetectCase cases[] = {
        {"empty keeps the default", "", KanjiCode::Unicode, KanjiCode::Unicode},
        {"ASCII keeps the default", "plain text\r\n", KanjiCode::SJIS, KanjiCode::SJIS},
        {"ASCII with a UTF-16 default", "plain text\r\n", KanjiCode::Unicode, KanjiCode::SJIS},
        {"ASCII with EUC default", "plain text\r\n", KanjiCode::EUC, KanjiCode::EUC},
        {"UTF-16LE signature", "\xFF\xFE" "a", KanjiCode::SJIS, KanjiCode::Unicode},
        {"UTF-16BE signature", "\xFE\xFF", KanjiCode::SJIS, KanjiCode::UTF16BE},
        {"UTF-8 signature", "\xEF\xBB\xBF" "a", KanjiCode::SJIS, KanjiCode::UTF8},
        {"JIS escape", "abc\x1b$B4A\x1b(B", KanjiCode::SJIS, KanjiCode::JIS},
        {"JIS escape after an 8-bit byte", "\x82\xA0\x82\xA2\x1b$B4A\x1b(B....", KanjiCode::SJIS, KanjiCode::SJIS},
        {"JIS escape right before an 8-bit byte", "abcdefghij\x1b$\x82\xA0\x82\xA2\x82\xA4....", KanjiCode::SJIS, KanjiCode::JIS},
        {"JIS escape after a late 8-bit byte", "abcdefghijk\x82\xA0\x1b$B4A\x1b(B....", KanjiCode::SJIS, KanjiCode::SJIS},
        {"escape without $ then a JIS escape", "ab\x1b\x1b$B4A\x1b(B", KanjiCode::SJIS, KanjiCode::JIS},
        {"escape as the last byte", "abcdefghijklmnop\x1b", KanjiCode::SJIS, KanjiCode::SJIS},
        {"UTF-16LE without signature", std::string("a\0b\0", 4), KanjiCode::SJIS, KanjiCode::UnicodeNoSig},
        {"UTF-16BE without signature", std::string("\0a\0b", 4), KanjiCode::SJIS, KanjiCode::UTF16BENoSig},
        {"nothing scores: EUC-JP", "\x80\x80\x80\x80\x80\x80\x80", KanjiCode::SJIS, KanjiCode::EUC},
        {"a tie goes to Shift_JIS", "\xE0\xA1\xE0\xA1\xE0\xA1\xE0\xA1" "abcd", KanjiCode::SJIS, KanjiCode::SJIS},
        {"Shift_JIS prose", EncodeText(KanjiCode::SJIS, kProse), KanjiCode::SJIS, KanjiCode::SJIS},
        {"EUC-JP prose", EncodeText(KanjiCode::EUC, kProse), KanjiCode::SJIS, KanjiCode::EUC},
        {"UTF-8 prose", EncodeText(KanjiCode::UTF8NoSig, kProse), KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        {"JIS prose", EncodeText(KanjiCode::JIS, kProse), KanjiCode::SJIS, KanjiCode::JIS},
        {"UTF-16LE prose", "\xFF\xFE" + EncodeText(KanjiCode::Unicode, kProse), KanjiCode::SJIS, KanjiCode::Unicode},
        {"UTF-8 hiragana", "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86\xE3\x81\x88\xE3\x81\x8A" "abcd", KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        // "\xC3\x80\n" is valid UTF-8 and breaks Shift_JIS and EUC-JP at once.
        {"UTF-8 alone, a three-byte character after ASCII words",
         "\xC3\x80\nabcdefghijklmnop\xE3\x80\x81" "abcd", KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        {"UTF-8 alone, the three-byte character in the last four bytes", "\xC3\x80\nabcdefghijklmnop\xE3\x80\x81",
         KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        {"Shift_JIS prose over many blocks", EncodeText(KanjiCode::SJIS, kProse + kProse + kProse) + "abcdef", KanjiCode::SJIS, KanjiCode::SJIS},
        {"UTF-8 prose over many blocks", EncodeText(KanjiCode::UTF8NoSig, kProse + kProse + kProse) + "abcdef", KanjiCode::SJIS, KanjiCode::UTF8NoSig},
    };
    for (bool avx2 : {true, false}) {  // the wide and the baseline block scans
        AllowCpuExtensions(avx2);
        for (const auto& c : cases) EXPECT_EQ(Detect(c.bytes, c.defaultCode), c.code) << c.name << " avx2 " << avx2;
    }
    AllowCpuExtensions(true);
}

// The guess from how the characters score, before UTF-8 is weighed against
// it by the bytes each reads: the wide and the baseline block scans agree.
TEST(Detect, GuessFromCharacters) {
    const struct {
        const char* name;
        std::string bytes;
        KanjiCode code;
    } cases[] = {
        // "\xC3\x80\n" is valid UTF-8 and breaks Shift_JIS and EUC-JP at once;
        // UTF-8 then scores only with a three- or four-byte character the
        // scan reaches.
        {"UTF-8 alone, two-byte characters only", "\xC3\x80\nabcdefgh", KanjiCode::Detect},
        {"UTF-8 alone, a NUL before the three-byte character",
         std::string("\xC3\x80\nabcdefgh\0\xE3\x80\x81" "abcd", 19), KanjiCode::Detect},
        {"UTF-8 alone, broken after the three-byte character", "\xC3\x80\n\xE3\x80\x81" "abcdefgh\xFF" "abcd",
         KanjiCode::Detect},
        {"UTF-8 alone, a four-byte character", "\xC3\x80\nabcdefgh\xF0\x9F\x8D\xA3" "abcd", KanjiCode::UTF8NoSig},
        {"UTF-8 prose broken near its end", EncodeText(KanjiCode::UTF8NoSig, kProse + kProse + kProse) + "\xFF" "abcdef",
         KanjiCode::Detect},
        {"Shift_JIS prose with a stray byte near its end",
         EncodeText(KanjiCode::SJIS, kProse + kProse + kProse) + "\x80" "abcdef", KanjiCode::Detect},
        {"Shift_JIS prose with a cut character near its end",
         EncodeText(KanjiCode::SJIS, kProse + kProse + kProse) + "\x82\n" "abcdef", KanjiCode::Detect},
        // Four-byte characters outscore the Shift_JIS pairs their bytes make.
        {"emoji among ASCII", "memo: \xF0\x9F\x8D\xA3 and \xF0\x9F\x8D\xBA tonight\n", KanjiCode::UTF8NoSig},
        {"four-byte kanji and an emoji", "A\xF0\xA0\xAE\xB7" "B\xF0\x9F\x98\x80" "C\xF0\xA9\xB8\xBD" "D\n",
         KanjiCode::UTF8NoSig},
    };
    for (bool avx2 : {true, false}) {
        AllowCpuExtensions(avx2);
        for (const auto& c : cases) EXPECT_EQ(GuessFromCharacters(c.bytes), c.code) << c.name << " avx2 " << avx2;
    }
    AllowCpuExtensions(true);
}

// A guess that would read the text with more bytes lost than UTF-8 does
// gives way to UTF-8; one that UTF-8 reads no better stays, ties included.
TEST(Detect, Utf8WhenTheGuessReadsWorse) {
    const std::string utf8Prose = EncodeText(KanjiCode::UTF8NoSig, kProse + kProse + kProse);
    const std::string sjisProse = EncodeText(KanjiCode::SJIS, kProse), eucProse = EncodeText(KanjiCode::EUC, kProse);
    const DetectCase cases[] = {
        // Japanese UTF-8 with one stray byte: no encoding scores, and EUC-JP
        // would lose every character.
        {"40 lines of UTF-8 with a stray byte", Fixture("utf8-japanese-one-stray-byte.txt"), KanjiCode::SJIS,
         KanjiCode::UTF8NoSig},
        {"UTF-8 prose broken near its end", utf8Prose + "\xFF" "abcdef", KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        // Emoji: Shift_JIS reads their bytes as pairs, some of them unassigned.
        {"lines with emoji", Fixture("utf8-emoji-lines.txt"), KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        {"a line with two emoji", "Thanks \xF0\x9F\x91\x8D OK / See you \xF0\x9F\x98\x80\n", KanjiCode::SJIS,
         KanjiCode::UTF8NoSig},
        {"a line with four-byte kanji", "A\xF0\xA0\xAE\xB7" "B\xF0\x9F\x98\x80" "C\xF0\xA9\xB8\xBD" "D\n",
         KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        {"two-byte characters only", "\xC3\x80\nabcdefgh", KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        // Shift_JIS and EUC-JP that UTF-8 cannot read stay, with a byte
        // they lose too.
        {"Shift_JIS prose", sjisProse, KanjiCode::SJIS, KanjiCode::SJIS},
        {"Shift_JIS with an unassigned pair", sjisProse + "\x85\x40", KanjiCode::SJIS, KanjiCode::SJIS},
        {"EUC-JP prose", eucProse, KanjiCode::SJIS, KanjiCode::EUC},
        {"EUC-JP prose with a stray byte", eucProse + "\xFF", KanjiCode::SJIS, KanjiCode::EUC},
        // Ties keep the guess.
        {"stray bytes each reads as '?'", "\x80\x80\x80\x80\x80\x80\x80", KanjiCode::SJIS, KanjiCode::EUC},
        {"a whole text ending in a Shift_JIS lead byte", "\x82\xA0\x82", KanjiCode::SJIS, KanjiCode::EUC},
    };
    for (const auto& c : cases) EXPECT_EQ(Detect(c.bytes, c.defaultCode), c.code) << c.name;
    // The bytes are weighed from the first 8-bit one, after any ASCII; a
    // character cut where the weighing ends is lost to neither (EUC-JP,
    // which nothing outscores, loses four bytes; UTF-8 two), in a text read
    // whole or cut at the read limit.
    const std::string ascii(3000, 'a');
    const std::string weighed = "\x80\x80" + std::string(kDetectWeighBytes - 4, 'a') + "\xE3\x81";
    for (std::size_t size : {std::size_t(10), kDetectBytes - ascii.size() - weighed.size()})
        EXPECT_EQ(Detect(ascii + weighed + "\x82" + std::string(size - 1, 'a')), KanjiCode::UTF8NoSig) << size;
    // Past that nothing is weighed (EUC-JP would lose the three bytes of the
    // hiragana there, UTF-8 none).
    EXPECT_EQ(Detect(ascii + "\x80\x80" + std::string(kDetectWeighBytes, 'a') + "\xE3\x81\x82"), KanjiCode::EUC);
}

// Long UTF-8 texts with one fault placed anywhere across the wide scans'
// chunks and blocks, or none: the wide scans decide as the baseline does.
TEST(Detect, Utf8FaultsAnywhereDecideAsTheBaseline) {
    std::string prose;
    while (prose.size() < 1500) prose += EncodeText(KanjiCode::UTF8NoSig, kProse) + "abc \xC3\xA9 \xF0\x9F\x98\x80 ";
    const std::string faults[] = {"",         "\xFF", std::string(1, '\0'), "\x80",           "\xE3\x81",
                                  "\xC3",     "\xF8\x80", "\xF8\x80\x80\x80",     "\xF0\x9F\x98"};
    for (const std::string& fault : faults)
        for (std::size_t at = 0; at < 1400; at += fault.empty() ? 1400 : 7) {
            std::string bytes = prose;
            bytes.insert(at, fault);
            for (std::size_t size : {bytes.size(), std::size_t(300), std::size_t(520)}) {
                const std::string cut = bytes.substr(0, size);
                AllowCpuExtensions(false);
                const KanjiCode baseline = GuessFromCharacters(cut);
                AllowCpuExtensions(true);
                ASSERT_EQ(GuessFromCharacters(cut), baseline) << "fault " << testing::PrintToString(fault) << " at "
                                                              << at << " size " << size;
            }
        }
    // A two-byte character only, then a three- or four-byte one deep in the text.
    const std::string two = "\xC3\x80\n" + std::string(900, 'a');
    for (const char* scoring : {"\xE3\x80\x81", "\xF0\x9F\x8D\xA3"})
        for (std::size_t at : {3, 255, 256, 257, 300, 511, 512, 513, 800}) {
            std::string bytes = two;
            bytes.insert(at, scoring);
            AllowCpuExtensions(false);
            const KanjiCode baseline = GuessFromCharacters(bytes);
            AllowCpuExtensions(true);
            EXPECT_EQ(GuessFromCharacters(bytes), baseline) << at;
            EXPECT_EQ(baseline, KanjiCode::UTF8NoSig) << at;
        }
    AllowCpuExtensions(true);
}

// The frequent characters the guess weighs, and no other character, in each
// encoding, over every byte pair (and every three-byte UTF-8 form).
TEST(Detect, FrequentCharWeights) {
    const std::u16string frequent = u"。、，〜日人一見事本年時分大小上下高低";
    std::set<uint32_t> sjis, euc, utf8;
    for (char16_t c : frequent) {
        const std::u16string one(1, c);
        auto pack = [](const std::string& b) {
            uint32_t v = 0;
            for (char x : b) v = v << 8 | uint8_t(x);
            return v;
        };
        sjis.insert(pack(EncodeText(KanjiCode::SJIS, one)));
        euc.insert(pack(EncodeText(KanjiCode::EUC, one)));
        utf8.insert(pack(EncodeText(KanjiCode::UTF8NoSig, one)));
    }
    ASSERT_EQ(sjis.size(), frequent.size());
    ASSERT_EQ(euc.size(), frequent.size());
    ASSERT_EQ(utf8.size(), frequent.size());
    int wrong = 0;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b) {
            const uint32_t v = a << 8 | b;
            wrong += FrequentCharWeightSjis(uint8_t(a), uint8_t(b)) != (sjis.count(v) ? 3 : 0);
            wrong += FrequentCharWeightEuc(uint8_t(a), uint8_t(b)) != (euc.count(v) ? 3 : 0);
            for (uint32_t c = 0; c < 256; ++c)
                wrong += FrequentCharWeightUtf8(uint8_t(a), uint8_t(b), uint8_t(c)) != (utf8.count(v << 8 | c) ? 3 : 0);
        }
    EXPECT_EQ(wrong, 0);
}

TEST(Detect, CharCodeScoresStopAtNul) {
    // Hiragana in Shift_JIS, then a NUL; what follows would make Shift_JIS invalid.
    std::string s = "\x82\xA0\x82\xA2\x82\xA4";
    s += '\0';
    s += "\x80\x80\x80\x80\x80\x80";
    EXPECT_EQ(DetectCharCode(reinterpret_cast<const uint8_t*>(s.data()), s.size()), KanjiCode::SJIS);
}

// The guess from the characters judges a text read whole on all its bytes;
// one that fills the read limit may end inside a character, so its last four
// bytes are not judged.
TEST(Detect, LastBytesJudgedUnlessTheReadWasCut) {
    const std::string sjisKanji = "\x8E\x6E\r\n";  // 始 CR LF
    auto filled = [](const std::string& head, const std::string& tail) {
        return head + std::string(kDetectBytes - head.size() - tail.size(), 'a') + tail;
    };
    const DetectCase cases[] = {
        {"one kanji and a line end in Shift_JIS", sjisKanji, KanjiCode::SJIS, KanjiCode::SJIS},
        {"one kanji and a line end in EUC-JP", "\xBB\xCF\r\n", KanjiCode::SJIS, KanjiCode::EUC},
        {"one hiragana in UTF-8", "\xE3\x81\x82\n", KanjiCode::SJIS, KanjiCode::UTF8NoSig},
        {"one kanji alone in Shift_JIS", "\x8E\x6E", KanjiCode::SJIS, KanjiCode::SJIS},
        {"a whole text ending in a Shift_JIS lead byte", "\x82\xA0\x82", KanjiCode::SJIS, KanjiCode::Detect},
        {"a whole text ending inside a UTF-8 character", "\xE3\x81\x82\xE3\x81", KanjiCode::SJIS, KanjiCode::Detect},
        {"a cut text: a UTF-8 character in the last four bytes is not judged",
         filled("\xC3\x80\n", "\xE3\x80\x81"), KanjiCode::SJIS, KanjiCode::Detect},
        {"a cut text: a character cut at the limit is no fault", filled("\x82\xA0\x82\xA2", "\x82"), KanjiCode::SJIS, KanjiCode::SJIS},
        {"a cut text: the kanji in the last four bytes is not judged (nothing scores)", filled("", sjisKanji), KanjiCode::SJIS, KanjiCode::Detect},
    };
    for (const auto& c : cases) EXPECT_EQ(GuessFromCharacters(c.bytes), c.code) << c.name;
}

TEST(Detect, OnlyTheFirst64KiBAreLookedAt) {
    std::string s(kDetectBytes, 'a');
    s += EncodeText(KanjiCode::EUC, kProse);
    CMemoryStream in(s);
    CKanjiTextFile file(&in, KanjiCode::SJIS, LineEndType::CRLF);
    EXPECT_EQ(file.DetectKanjiCode(KanjiCode::SJIS), KanjiCode::SJIS);
    // The stream is rewound: reading starts at the first byte.
    std::u16string line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line.substr(0, 3), u"aaa");
}

struct LineEndCase {
    const char* name;
    KanjiCode code;
    std::string bytes;
    LineEndType lineEnd;
};

TEST(Detect, LineEnd) {
    const LineEndCase cases[] = {
        {"CR LF", KanjiCode::SJIS, "a\r\nb\n", LineEndType::CRLF},
        {"LF", KanjiCode::SJIS, "a\nb\r\n", LineEndType::LF},
        {"CR", KanjiCode::SJIS, "a\rb\r\n", LineEndType::CR},
        {"CR at the very end", KanjiCode::SJIS, "a\r", LineEndType::CR},
        {"CR ending a block, LF behind it", KanjiCode::SJIS, std::string(65535, 'a') + "\r\n", LineEndType::CRLF},
        {"CR ending a block alone", KanjiCode::SJIS, std::string(65535, 'a') + "\rb", LineEndType::CR},
        {"LF blocks after a CR LF", KanjiCode::SJIS, std::string(70000, 'a') + "\r\n" + std::string(70000, 'b') + "\n", LineEndType::CRLF},
        {"none in EUC-JP", KanjiCode::EUC, "\xB4\xC1", LineEndType::LF},
        {"none in JIS", KanjiCode::JIS, "abc", LineEndType::LF},
        {"none in UTF-8", KanjiCode::UTF8NoSig, "abc", LineEndType::CRLF},
        {"none in Shift_JIS", KanjiCode::SJIS, "abc", LineEndType::CRLF},
        {"UTF-16LE CR LF", KanjiCode::Unicode, std::string("\xFF\xFE" "a\0\r\0\n\0", 8), LineEndType::CRLF},
        {"UTF-16BE LF", KanjiCode::UTF16BENoSig, std::string("\0a\0\n", 4), LineEndType::LF},
        {"UTF-16LE unit 0D0A is no line end", KanjiCode::UnicodeNoSig, std::string("\x0A\x0D\n\0", 4), LineEndType::LF},
        {"UTF-16LE CR across a block", KanjiCode::UnicodeNoSig, std::string(65534, 'a') + std::string("\r\0\n\0", 4), LineEndType::CRLF},
    };
    for (const auto& c : cases) {
        CMemoryStream in(c.bytes);
        CKanjiTextFile file(&in, c.code, LineEndType::CRLF);
        EXPECT_EQ(file.DetectLineEnd(), c.lineEnd) << c.name;
        EXPECT_EQ(file.GetLineEndType(), c.lineEnd) << c.name;
        size_t n = 0;
        EXPECT_NE(file.ReadChunk(&n), nullptr) << c.name;  // rewound
    }
}

}  // namespace
