// The text buffer's line store against a plain list of lines: random loads,
// edits, line commands, undos, redos and saves, with the texts, the line
// count and every saved byte compared after each step.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "textengine/bytestream.h"
#include "textengine/duplicate_lines.h"
#include "textengine/edit_data.h"

namespace {

using Lines = std::vector<std::u16string>;

[[noreturn]] void Fail() { std::abort(); }
void Check(bool ok) {
    if (!ok) Fail();
}

// Every unit here has one spelling in each encoding the target uses; the
// surrogate pair only in the Unicode ones.
constexpr char16_t kAlphabet[] = {u'a', u'b', u'Z', u' ', u'\t', u'\x3042', u'\x6F22', u'\r', u'\n', u'a', u'b'};
constexpr std::size_t kLetters = sizeof kAlphabet / sizeof kAlphabet[0];

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool Done() const { return m_at >= m_size; }
    unsigned Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int Below(int n) { return n <= 0 ? 0 : int(Byte() % unsigned(n)); }
    // Up to 24 units from the alphabet, now and then a surrogate pair.
    std::u16string Text(bool breaks) {
        std::u16string s;
        for (int n = Below(25); n > 0; --n) {
            const unsigned b = Byte();
            if (b % 29 == 28) {
                s += u"\xD842\xDFB7";
                continue;
            }
            const char16_t c = kAlphabet[b % kLetters];
            if (!breaks && (c == u'\r' || c == u'\n')) continue;
            s += c;
        }
        return s;
    }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Lines split at CR LF, CR or LF, as loading and inserting split them.
Lines Split(const std::u16string& text) {
    Lines lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

std::u16string Join(const Lines& lines, const std::u16string& end) {
    std::u16string s;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) s += end;
        s += lines[i];
    }
    return s;
}

bool HasPairs(const std::u16string& s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= 0xD800 && c < 0xE000; });
}

// The bytes of text in code, as the editor writes them.
std::string Encode(const std::u16string& text, KanjiCode code) {
    std::string out;
    if (code == KanjiCode::Unicode) out = "\xFF\xFE";
    if (code == KanjiCode::UTF8) out = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (code == KanjiCode::Unicode || code == KanjiCode::UnicodeNoSig) {
            out += char(c & 0xFF);
            out += char(c >> 8);
            continue;
        }
        if (c >= 0xD800 && c < 0xDC00) {
            ++i;  // the pair is one character
            if (IsUTF8Code(code)) {
                out += "\xF0\xA0\xAE\xB7";
            } else {
                out += '?';
            }
            continue;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c == u'\x3042') {
            out += IsUTF8Code(code) ? "\xE3\x81\x82" : code == KanjiCode::SJIS ? "\x82\xA0" : "\xA4\xA2";
        } else {
            out += IsUTF8Code(code) ? "\xE6\xBC\xA2" : code == KanjiCode::SJIS ? "\x8A\xBF" : "\xB4\xC1";
        }
    }
    return out;
}

constexpr KanjiCode kCodes[] = {KanjiCode::SJIS, KanjiCode::EUC, KanjiCode::UTF8NoSig, KanjiCode::UTF8,
                                KanjiCode::Unicode, KanjiCode::UnicodeNoSig};
constexpr LineEndType kEnds[] = {LineEndType::CRLF, LineEndType::LF, LineEndType::CR};
const char16_t* const kEndText[] = {u"\r\n", u"\n", u"\r"};

void Compare(const CEditData& data, const Lines& model) {
    Check(data.GetLineCount() == int(model.size()));
    long long chars = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        const int n = data.GetLineLength(int(i));
        Check(n == int(model[i].size()));
        const char16_t* text = data.GetLineText(int(i));
        Check(std::u16string(text, std::size_t(n)) == model[i] && text[n] == 0);
        chars += n;
    }
    Check(data.GetCharCount() == chars);
    Check(data.GetLineLength(int(model.size())) == 0 && data.GetLineLength(-1) == 0);
}

// A position in the model, never between the halves of a pair.
EditPos Pick(Input& in, const Lines& model) {
    const int line = in.Below(int(model.size()));
    const std::u16string& s = model[std::size_t(line)];
    int column = in.Below(int(s.size()) + 1);
    if (column > 0 && column < int(s.size()) && s[std::size_t(column)] >= 0xDC00 && s[std::size_t(column)] < 0xE000)
        --column;
    return {column, line};
}

// The model's text with from..to (ordered) replaced by text.
Lines Replaced(const Lines& model, EditPos from, EditPos to, const std::u16string& text) {
    const std::u16string& first = model[std::size_t(from.line)];
    const std::u16string& last = model[std::size_t(to.line)];
    Lines middle = Split(first.substr(0, std::size_t(from.column)) + text + last.substr(std::size_t(to.column)));
    Lines out(model.begin(), model.begin() + from.line);
    out.insert(out.end(), middle.begin(), middle.end());
    out.insert(out.end(), model.begin() + to.line + 1, model.end());
    return out;
}

// Undo or redo in the model: the text goes back to the last one kept in
// from, and the one it leaves is kept in to.
void Replay(std::vector<Lines>& from, std::vector<Lines>& to, Lines& model) {
    if (from.empty()) return;
    to.push_back(std::move(model));
    model = std::move(from.back());
    from.pop_back();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    Input in(bytes, size);
    CEditData data;
    data.SetUndoUnlimited();
    Lines model(1);
    // Texts before each undo step still to undo, and after each step undone.
    std::vector<Lines> undo, redo;
    auto changed = [&](Lines next) {
        undo.push_back(std::move(model));
        redo.clear();
        model = std::move(next);
    };
    for (int step = 0; step < 64 && !in.Done(); ++step) {
        switch (in.Below(11)) {
        case 0: {  // load, now and then a text long enough for many reads
            const KanjiCode code = kCodes[in.Below(6)];
            std::u16string text = in.Text(true);
            if (!IsUnicodeCode(code) && !IsUTF8Code(code) && HasPairs(text)) break;
            if (in.Below(8) == 0) {
                // Many decoder reads; rarely many text chunks too.
                const std::u16string piece = text + u"\r\n";
                const int times = in.Below(16) * (in.Below(16) == 0 ? 1500 : 64);
                for (int i = 0; i <= times; ++i) text += piece;
            }
            CMemoryStream stream(Encode(text, code));
            KanjiCode loaded = code;
            LineEndType end = LineEndType::CRLF;
            Check(data.Load(stream, loaded, end));
            Check(loaded == code);
            model = Split(text);
            undo.clear();
            redo.clear();
            Check(!data.Undo() && !data.IsModified());
            break;
        }
        case 1:
        case 2: {  // insert
            const EditPos at = Pick(in, model);
            const std::u16string text = in.Text(true);
            if (text.empty()) break;
            data.SetCaretPos(at.line, at.column);
            Check(data.InsertText(text.c_str(), 0));
            changed(Replaced(model, at, at, text));
            break;
        }
        case 3: {  // delete
            EditPos from = Pick(in, model), to = Pick(in, model);
            if (to < from) std::swap(from, to);
            if (from == to) break;
            Check(data.DeleteText(from, to, 1));
            changed(Replaced(model, from, to, u""));
            break;
        }
        case 4: {  // replace
            EditPos from = Pick(in, model), to = Pick(in, model);
            if (to < from) std::swap(from, to);
            const std::u16string text = in.Text(true);
            if (from == to && text.empty()) break;
            Check(data.ReplaceRange(from, to, text.c_str()));
            changed(Replaced(model, from, to, text));
            break;
        }
        case 5: {  // swap two lines
            const int a = in.Below(int(model.size())), b = in.Below(int(model.size()));
            if (a == b || model[std::size_t(a)] == model[std::size_t(b)]) break;
            Check(data.SwapLines(a, b, 1));
            Lines next = model;
            std::swap(next[std::size_t(a)], next[std::size_t(b)]);
            changed(std::move(next));
            break;
        }
        case 6: {  // sort a range of lines
            int a = in.Below(int(model.size())), b = in.Below(int(model.size()));
            if (b < a) std::swap(a, b);
            const bool descending = in.Below(2) != 0;
            Lines next = model;
            if (descending) {
                std::stable_sort(next.begin() + a, next.begin() + b + 1, std::greater<std::u16string>());
            } else {
                std::stable_sort(next.begin() + a, next.begin() + b + 1);
            }
            if (next == model) break;
            Check(descending ? data.SortLinesDescending(a, b) : data.SortLinesAscending(a, b));
            changed(std::move(next));
            break;
        }
        case 7: {  // delete repeated lines in the whole text
            Lines next = model;
            next.erase(std::unique(next.begin(), next.end()), next.end());
            int count = -1;
            Check(DeleteDuplicateLines(data, nullptr, nullptr, &count) == 0);
            Check((count == 0) == (next == model));
            if (next != model) changed(std::move(next));
            break;
        }
        case 8:  // undo
            Check(data.Undo() == !undo.empty());
            Replay(undo, redo, model);
            break;
        case 9:  // redo
            Check(data.Redo() == !redo.empty());
            Replay(redo, undo, model);
            break;
        case 10: {  // save
            const KanjiCode code = kCodes[in.Below(6)];
            const int end = in.Below(3);
            CMemoryStream out;
            TextLossReport loss;
            Check(data.Save(out, code, kEnds[end], &loss));
            Check(out.Bytes() == Encode(Join(model, kEndText[end]), code));
            Check(!data.IsModified());
            break;
        }
        }
        Compare(data, model);
    }
    return 0;
}
