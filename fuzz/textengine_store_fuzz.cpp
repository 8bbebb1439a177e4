// The text buffer's line store against a plain list of lines: random loads
// (now and then with lines past 4,096 and 65,536 units), edits, line
// commands, replace-all exchanges, line-run deletions, bookmarks, undos, redos
// and saves. After each step the lines it can have touched (and their
// neighbours, the ends and one probe line), the counts, the caret and the
// modified state are compared; after a load or save, after undo and redo in a
// short text, and at the end of an input every line with its modified mark and
// bookmark. Every save's bytes are compared as they are written, and each
// input ends with one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "textengine/bytestream.h"
#include "textengine/duplicate_lines.h"
#include "textengine/edit_data.h"
#include "textengine/mpool.h"

namespace {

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

using Texts = std::vector<std::u16string>;

// Lines split at CR LF, CR or LF, as loading and inserting split them.
Texts Split(const std::u16string& text) {
    Texts lines;
    const char16_t* p = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.emplace_back(p + start, i - start);
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    lines.emplace_back(p + start, n - start);
    return lines;
}

bool HasPairs(const std::u16string& s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c >= 0xD800 && c < 0xE000; });
}

// The bytes of text in code, as the editor writes them, appended to out.
void Encode(const char16_t* text, std::size_t size, KanjiCode code, std::string& out) {
    if (code == KanjiCode::Unicode || code == KanjiCode::UnicodeNoSig) {
        const std::size_t at = out.size();
        out.resize(at + 2 * size);
        for (std::size_t i = 0; i < size; ++i) {
            out[at + 2 * i] = char(text[i] & 0xFF);
            out[at + 2 * i + 1] = char(text[i] >> 8);
        }
        return;
    }
    // Through a small buffer: no unit takes more than 4 bytes.
    char buffer[1024];
    char* p = buffer;
    auto put = [&p](const char* bytes, std::size_t n) {
        std::memcpy(p, bytes, n);
        p += n;
    };
    const bool utf8 = IsUTF8Code(code);
    const char* const a = utf8 ? "\xE3\x81\x82" : code == KanjiCode::SJIS ? "\x82\xA0" : "\xA4\xA2";
    const char* const kan = utf8 ? "\xE6\xBC\xA2" : code == KanjiCode::SJIS ? "\x8A\xBF" : "\xB4\xC1";
    const std::size_t wide = utf8 ? 3 : 2;
    for (std::size_t i = 0; i < size; ++i) {
        if (p - buffer > 1020) {
            out.append(buffer, std::size_t(p - buffer));
            p = buffer;
        }
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00) {
            ++i;  // the pair is one character
            if (utf8) put("\xF0\xA0\xAE\xB7", 4);
            else *p++ = '?';
        } else if (c < 0x80) {
            *p++ = char(c);
        } else {
            put(c == u'\x3042' ? a : kan, wide);
        }
    }
    out.append(buffer, std::size_t(p - buffer));
}
void Encode(const std::u16string& text, KanjiCode code, std::string& out) {
    Encode(text.data(), text.size(), code, out);
}

std::string Signature(KanjiCode code) {
    if (code == KanjiCode::Unicode) return "\xFF\xFE";
    if (code == KanjiCode::UTF8) return "\xEF\xBB\xBF";
    return {};
}

constexpr KanjiCode kCodes[] = {KanjiCode::SJIS, KanjiCode::EUC, KanjiCode::UTF8NoSig, KanjiCode::UTF8,
                                KanjiCode::Unicode, KanjiCode::UnicodeNoSig};
constexpr LineEndType kEnds[] = {LineEndType::CRLF, LineEndType::LF, LineEndType::CR};
const char16_t* const kEndText[] = {u"\r\n", u"\n", u"\r"};

// The editor's own way to set a bookmark (the view's bookmark command).
void ToggleBookmark(CEditData& data, int line) { data.GetLine(line)->flags ^= CEditLine::FlagBookmark; }

// One line of the model: its text (an index into the model's texts, so that
// the line list shifts as plain memory), the serial of the undo group that
// first changed it since the last save or load (-1: unmodified), and its
// bookmark (-1: not known, as after an edit that rebuilt it; then taken from
// the store and followed from there on).
struct Line {
    int text = 0;
    int mark = -1;
    signed char bookmark = 0;
};

// Lines before..before+was.size() of the text before a change became now.
struct Range {
    int before;
    Texts was, now;
};

// One undo group: line ranges replaced (ascending, disjoint) or lines
// permuted (slot i of first.. takes the line that was at first+order[i]).
struct Group {
    int serial = 0;
    std::vector<Range> ranges;
    bool keepsRecords = false;  // the lines keep their records (a replace-all exchange)
    int first = -1;
    std::vector<int> order;
};

enum Direction { kDo = 0, kUndo = 1, kRedo = 2 };

class Model {
public:
    std::vector<Line> lines{1};
    long long chars = 0;
    int saved = 0;
    std::vector<Group> undo, redo;
    // Lines a step touched (first, count) in the text after it; checked with
    // their neighbours.
    std::vector<std::pair<int, int>> touched;
    bool checkAll = false;

    int Current() const { return undo.empty() ? 0 : undo.back().serial; }
    bool Modified() const { return Current() != saved; }
    const std::u16string& Text(int i) const { return m_texts[std::size_t(lines[std::size_t(i)].text)]; }
    int Count() const { return int(lines.size()); }

    void Load(Texts texts) {
        m_texts = std::move(texts);
        lines.clear();
        lines.reserve(m_texts.size());
        chars = 0;
        for (std::size_t i = 0; i < m_texts.size(); ++i) {
            chars += static_cast<long long>(m_texts[i].size());
            lines.push_back(Line{int(i), -1, 0});
        }
        undo.clear();
        redo.clear();
        m_serial = saved = 0;
        checkAll = true;
    }
    void Saved() {
        for (Line& l : lines) l.mark = -1;
        saved = Current();
        checkAll = true;
    }
    // A new undo group: ranges or order filled in by the caller.
    void Do(Group g) {
        g.serial = ++m_serial;
        redo.clear();
        Apply(g, kDo);
        undo.push_back(std::move(g));
    }
    bool Undo() { return Replay(undo, redo, kUndo); }
    bool Redo() { return Replay(redo, undo, kRedo); }

private:
    // How the store marks a line a replay or an edit of group s touches.
    void Mark(Line& l, Direction d, int s) const {
        if (d == kDo) {
            if (l.mark == -1) l.mark = s;
            return;
        }
        const bool away = d == kUndo ? saved >= s : saved < s;
        if (away) {
            if (l.mark == -1) l.mark = s;
        } else if (l.mark == s) {
            l.mark = -1;
        }
    }

    // Undo or redo: the last group of from is replayed and kept in to.
    bool Replay(std::vector<Group>& from, std::vector<Group>& to, Direction d) {
        if (from.empty()) return false;
        Apply(from.back(), d);
        to.push_back(std::move(from.back()));
        from.pop_back();
        // A replay may touch any line; a long text gets the replayed lines,
        // the ends and a probe, and everything at the end of the input.
        checkAll = chars < 4096;
        return true;
    }

    void Apply(const Group& g, Direction d) {
        if (g.first >= 0) {
            const std::size_t n = g.order.size();
            std::vector<int> order = g.order;
            if (d == kUndo)
                for (std::size_t i = 0; i < n; ++i) order[std::size_t(g.order[i])] = int(i);
            std::vector<Line> old(lines.begin() + g.first, lines.begin() + g.first + long(n));
            for (std::size_t i = 0; i < n; ++i) {
                Line& l = lines[std::size_t(g.first) + i] = std::move(old[std::size_t(order[i])]);
                if (order[i] != int(i)) Mark(l, d, g.serial);
            }
            touched.emplace_back(g.first, int(n));
            return;
        }
        int delta = 0;
        for (const Range& r : g.ranges) {
            const Texts& from = d == kUndo ? r.now : r.was;
            const Texts& to = d == kUndo ? r.was : r.now;
            const int at = r.before + (d == kUndo ? 0 : delta);
            // The first line keeps its record where the range had lines
            // before and after; the rest are new.
            const bool keep = !from.empty() && !to.empty();
            const Line first = keep ? lines[std::size_t(at)] : Line{};
            for (int i = 0; i < int(from.size()); ++i) chars -= static_cast<long long>(from[std::size_t(i)].size());
            std::vector<Line> made;
            for (const std::u16string& t : to) {
                chars += static_cast<long long>(t.size());
                made.push_back(Line{Keep(t), -1, -1});
            }
            if (keep) {
                made[0].mark = first.mark;
                if (g.keepsRecords) made[0].bookmark = first.bookmark;
            }
            for (Line& l : made) Mark(l, d, g.serial);
            // One shift of the lines after the range, none when it keeps its size.
            const long grown = long(made.size()) - long(from.size());
            if (grown > 0) lines.insert(lines.begin() + at + long(from.size()), std::size_t(grown), Line{});
            if (grown < 0) lines.erase(lines.begin() + at + long(made.size()), lines.begin() + at + long(from.size()));
            std::move(made.begin(), made.end(), lines.begin() + at);
            touched.emplace_back(at, int(to.size()));
            if (d != kUndo) delta += int(to.size()) - int(from.size());
        }
    }

    // Every text a line of this input has had; lines name theirs by index.
    int Keep(const std::u16string& t) {
        m_texts.push_back(t);
        return int(m_texts.size()) - 1;
    }

    Texts m_texts{1};
    int m_serial = 0;
};

// One line of the store against the model: text, length, terminator,
// modified mark and (where known) bookmark; an unknown bookmark is taken.
void CheckLine(const CEditData& data, Model& model, int i) {
    Line& l = model.lines[std::size_t(i)];
    const std::u16string& want = model.Text(i);
    const CEditLineArray::View view = data.GetLineView(i);
    const int n = view.length;
    Check(n == int(want.size()));
    Check(std::memcmp(view.text, want.data(), std::size_t(n) * sizeof(char16_t)) == 0 && view.text[n] == 0);
    Check(data.IsLineModified(i) == (l.mark != -1));
    const bool marked = (view.flags & CEditLine::FlagBookmark) != 0;
    if (l.bookmark < 0) l.bookmark = marked;
    Check(marked == (l.bookmark != 0));
}

// What a step can have changed, or everything after undo, redo, save and
// load. probe is one more line to look at (any step may wreck any line).
void Compare(const CEditData& data, Model& model, unsigned probe) {
    const int count = model.Count();
    Check(data.GetLineCount() == count);
    Check(data.GetCharCount() == model.chars);
    Check(data.IsModified() == model.Modified());
    Check(data.GetLineLength(count) == 0 && data.GetLineLength(-1) == 0);
    if (model.checkAll) {
        for (int i = 0; i < count; ++i) CheckLine(data, model, i);
    } else {
        for (const auto& [first, n] : model.touched) {
            const int from = std::max(first - 1, 0), to = std::min(first + n, count - 1);
            for (int i = from; i <= to; ++i) CheckLine(data, model, i);
        }
        CheckLine(data, model, 0);
        CheckLine(data, model, count - 1);
        CheckLine(data, model, int(probe % unsigned(count)));
    }
    model.touched.clear();
    model.checkAll = false;
}

// A position in the model, never between the halves of a pair.
EditPos Pick(Input& in, const Model& model) {
    const int line = in.Below(model.Count());
    const std::u16string& s = model.Text(line);
    int column = in.Below(int(s.size()) + 1);
    if (column > 0 && column < int(s.size()) && s[std::size_t(column)] >= 0xDC00 && s[std::size_t(column)] < 0xE000)
        --column;
    return {column, line};
}

// The group that replaces from..to (ordered) by text.
Group Replacing(const Model& model, EditPos from, EditPos to, const std::u16string& text) {
    Range r{from.line, {}, {}};
    for (int i = from.line; i <= to.line; ++i) r.was.push_back(model.Text(i));
    r.now = Split(r.was.front().substr(0, std::size_t(from.column)) + text + r.was.back().substr(std::size_t(to.column)));
    Group g;
    g.ranges.push_back(std::move(r));
    return g;
}

// Where the caret stands after text was inserted at at.
EditPos AfterInsert(EditPos at, const std::u16string& text) {
    const Texts pieces = Split(text);
    if (pieces.size() == 1) return {at.column + int(text.size()), at.line};
    return {int(pieces.back().size()), at.line + int(pieces.size()) - 1};
}

// The text to load: pieces from the input, now and then repeated into many
// lines or into one line just short of, at or just past 4,096 or 65,536 units
// (the store's block and length boundaries).
std::u16string LoadText(Input& in) {
    std::u16string text = in.Text(true);
    // Zero (what an input that ran out reads) takes the short text as it is;
    // long texts are rare, as most of the cost of an input is in them.
    switch (in.Below(32)) {
    case 30: {  // many decoder reads; rarely more than one block of text
        std::u16string piece = text + u"\r\n";
        const bool large = in.Below(16) == 15;
        // Pieces long for their line count: what the checks cost goes by lines.
        const std::size_t breaks = Split(piece).size() - 1, least = breaks * (large ? 40 : 16);
        if (piece.size() < least) piece.insert(0, least - piece.size(), u'a');
        const std::size_t units = large ? 150000 : std::size_t(in.Below(16)) * 512;
        text.reserve(text.size() + units + piece.size());
        for (std::size_t i = 0; i <= units / piece.size(); ++i) text += piece;
        break;
    }
    case 31: {
        std::u16string unit = in.Text(false);
        if (unit.empty()) unit = u"a";
        const std::size_t length = std::size_t((in.Below(4) == 3 ? 65536 : 4096) + in.Below(5) - 2);
        std::u16string line;
        line.reserve(length + unit.size() + 1);
        while (line.size() < length) line += unit;
        line.resize(length);
        if (line.back() >= 0xD800 && line.back() < 0xDC00) line.pop_back();  // no half pair
        const std::size_t at = std::size_t(in.Below(int(text.size()) + 1));
        if (at > 0 && at < text.size() && text[at] >= 0xDC00 && text[at] < 0xE000) break;
        line += u'\n';
        text.insert(at, line);
        break;
    }
    default:
        break;
    }
    return text;
}

// Takes a save's bytes and compares them as they come with the model's text
// encoded a piece at a time, so a save of any size holds only a few
// kilobytes.
class SaveChecker final : public CByteStream {
public:
    SaveChecker(const Model& model, KanjiCode code, int end)
        : m_model(model), m_code(code), m_end(end), m_want(Signature(code)) {}
    std::size_t Read(void*, std::size_t) override { return 0; }
    bool Rewind() override { return m_written == 0; }
    bool Write(const void* data, std::size_t n) override {
        const char* p = static_cast<const char*>(data);
        m_written += n;
        while (n > 0) {
            if (m_at == m_want.size()) Check(Next());  // more bytes than the model's text
            const std::size_t k = std::min(n, m_want.size() - m_at);
            Check(std::memcmp(p, m_want.data() + m_at, k) == 0);
            p += k;
            n -= k;
            m_at += k;
        }
        return true;
    }
    // Every byte of the model's text was written.
    bool Whole() {
        if (m_at != m_want.size()) return false;
        while (Next())
            if (!m_want.empty()) return false;
        return true;
    }

private:
    // The next piece of the model's bytes (false after the last): the line
    // end before a line, then the line in pieces of up to kPiece units.
    bool Next() {
        static constexpr std::size_t kPiece = 1024;
        m_want.clear();
        m_at = 0;
        if (m_line >= m_model.Count()) return false;
        const std::u16string& text = m_model.Text(m_line);
        if (m_column == 0 && m_line > 0 && !m_endDone) {
            m_endDone = true;
            Encode(kEndText[m_end], m_code, m_want);
            return true;
        }
        std::size_t n = std::min(kPiece, text.size() - m_column);
        if (n < text.size() - m_column && text[m_column + n - 1] >= 0xD800 && text[m_column + n - 1] < 0xDC00) ++n;
        Encode(text.data() + m_column, n, m_code, m_want);
        m_column += n;
        if (m_column == text.size()) {
            ++m_line;
            m_column = 0;
            m_endDone = false;
        }
        return true;
    }

    const Model& m_model;
    KanjiCode m_code;
    int m_end;
    std::string m_want;  // the piece being compared, from m_at on
    std::size_t m_at = 0;
    int m_line = 0;
    std::size_t m_column = 0;
    bool m_endDone = false;  // the line end before m_line was compared
    std::size_t m_written = 0;
};

// Saves in code and compares the bytes with the model's text.
void CheckSave(CEditData& data, const Model& model, KanjiCode code, int end) {
    SaveChecker out(model, code, end);
    TextLossReport loss;
    Check(data.Save(out, code, kEnds[end], &loss));
    Check(out.Whole());
    Check(!data.IsModified());
}

}  // namespace

// Every input loads, edits and frees texts of up to a few hundred kilobytes:
// with the default quarantine (256 MB) nearly every block is fresh memory
// faulted in anew, which cost more than the work itself. 32 MB still holds
// the blocks of many inputs.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

namespace {

// The store's large blocks (a loaded text's first chunk of a quarter
// megabyte, the undo ring) kept for the next input instead of going back to
// the system: under ASan each was mapped and unmapped afresh, and the page
// faults and TLB flushes cost more than the work. A kept block is poisoned,
// so any use of it after the store freed it still traps.
struct CachedBlock {
    std::size_t size;
    std::size_t pad;  // keeps the block 16-byte aligned
};
constexpr std::size_t kCachedFrom = std::size_t(64) << 10;
constexpr int kCacheSlots = 8;
MPoolSystemAllocator g_system;
CachedBlock* g_cache[kCacheSlots];
unsigned g_nextSlot = 0;

void* CachingAlloc(std::size_t size) {
    if (size >= kCachedFrom) {
        for (CachedBlock*& slot : g_cache) {
            if (!slot || slot->size != size) continue;
            CachedBlock* block = slot;
            slot = nullptr;
            ASAN_UNPOISON_MEMORY_REGION(block + 1, size);
            return block + 1;
        }
    }
    auto* block = static_cast<CachedBlock*>(g_system.alloc(sizeof(CachedBlock) + size));
    if (!block) return nullptr;
    block->size = size;
    return block + 1;
}

void CachingFree(void* memory) {
    if (!memory) return;
    CachedBlock* block = static_cast<CachedBlock*>(memory) - 1;
    if (block->size < kCachedFrom) {
        g_system.free(block);
        return;
    }
    // A free slot, or else one in turn makes room: sizes seen once go in time.
    CachedBlock** slot = std::find(std::begin(g_cache), std::end(g_cache), nullptr);
    if (slot == std::end(g_cache)) slot = &g_cache[g_nextSlot++ % kCacheSlots];
    if (CachedBlock* old = *slot) {
        ASAN_UNPOISON_MEMORY_REGION(old + 1, old->size);
        g_system.free(old);
    }
    ASAN_POISON_MEMORY_REGION(memory, block->size);
    *slot = block;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_system = mpool_set_system_allocator({CachingAlloc, CachingFree});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    Input in(bytes, size);
    CEditData data;
    data.SetUndoUnlimited();
    Model model;
    unsigned probe = 0;
    for (int step = 0; step < 64 && !in.Done(); ++step) {
        // Most inputs start with a loaded file; later loads are rare (each
        // takes the store a fresh block of a quarter megabyte).
        int op = in.Below(step == 0 ? 4 : 40);
        if (step == 0) op = op == 0 ? 1 + in.Below(13) : 0;
        else if (op >= 14) op = 1 + (op - 14) % 13;
        switch (op) {
        case 0: {  // load
            const KanjiCode code = kCodes[in.Below(6)];
            const std::u16string text = LoadText(in);
            if (!IsUnicodeCode(code) && !IsUTF8Code(code) && HasPairs(text)) break;
            std::string encoded = Signature(code);
            encoded.reserve(3 + 3 * text.size());  // grown in one step: no unit takes more than 3 bytes
            Encode(text, code, encoded);
            CMemoryStream stream(std::move(encoded));
            KanjiCode loaded = code;
            LineEndType end = LineEndType::CRLF;
            Check(data.Load(stream, loaded, end));
            Check(loaded == code);
            model.Load(Split(text));
            Check(!data.Undo() && !data.IsModified());
            Check(data.GetCaretPos() == EditPos{0, 0});
            break;
        }
        case 1:
        case 2: {  // insert
            const EditPos at = Pick(in, model);
            const std::u16string text = in.Text(true);
            if (text.empty()) break;
            data.SetCaretPos(at.line, at.column);
            Check(data.InsertText(text.c_str(), 0));
            model.Do(Replacing(model, at, at, text));
            Check(data.GetCaretPos() == AfterInsert(at, text));
            break;
        }
        case 3: {  // delete
            EditPos from = Pick(in, model), to = Pick(in, model);
            if (to < from) std::swap(from, to);
            if (from == to) break;
            Check(data.DeleteText(from, to, 1));
            model.Do(Replacing(model, from, to, u""));
            Check(data.GetCaretPos() == from);
            break;
        }
        case 4: {  // replace
            EditPos from = Pick(in, model), to = Pick(in, model);
            if (to < from) std::swap(from, to);
            const std::u16string text = in.Text(true);
            if (from == to && text.empty()) break;
            Check(data.ReplaceRange(from, to, text.c_str()));
            model.Do(Replacing(model, from, to, text));
            Check(data.GetCaretPos() == AfterInsert(from, text));
            break;
        }
        case 5: {  // swap two lines
            const int a = in.Below(model.Count()), b = in.Below(model.Count());
            if (a == b) break;
            Check(data.SwapLines(a, b, 1));
            Group g;
            g.first = std::min(a, b);
            g.order.resize(std::size_t(std::abs(a - b) + 1));
            std::iota(g.order.begin(), g.order.end(), 0);
            std::swap(g.order.front(), g.order.back());
            model.Do(std::move(g));
            break;
        }
        case 6: {  // sort a range of lines
            int a = in.Below(model.Count()), b = in.Below(model.Count());
            if (b < a) std::swap(a, b);
            const bool descending = in.Below(2) != 0;
            Group g;
            g.first = a;
            g.order.resize(std::size_t(b - a + 1));
            std::iota(g.order.begin(), g.order.end(), 0);
            std::stable_sort(g.order.begin(), g.order.end(), [&](int x, int y) {
                const std::u16string &s = model.Text(a + x), &t = model.Text(a + y);
                return descending ? t < s : s < t;
            });
            Check(descending ? data.SortLinesDescending(a, b) : data.SortLinesAscending(a, b));
            bool moved = false;
            for (std::size_t i = 0; i < g.order.size(); ++i) moved = moved || g.order[i] != int(i);
            if (moved) model.Do(std::move(g));
            break;
        }
        case 7: {  // delete repeated lines in the whole text
            Group g;
            for (int i = 0; i + 1 < model.Count();) {
                int last = i;
                while (last + 1 < model.Count() && model.Text(last + 1) == model.Text(i)) ++last;
                if (last > i) {
                    Range r{i, {}, {model.Text(i)}};
                    for (int j = i; j <= last; ++j) r.was.push_back(model.Text(j));
                    g.ranges.push_back(std::move(r));
                }
                i = last + 1;
            }
            int count = -1;
            Check(DeleteDuplicateLines(data, nullptr, nullptr, &count) == 0);
            Check(count == int(g.ranges.size()));
            if (count > 0) model.Do(std::move(g));
            break;
        }
        case 8:  // undo
            Check(data.Undo() == model.Undo());
            break;
        case 9:  // redo
            Check(data.Redo() == model.Redo());
            break;
        case 10: {  // save
            CheckSave(data, model, kCodes[in.Below(6)], in.Below(3));
            model.Saved();
            break;
        }
        case 11: {  // new texts for a few lines at once, as a replace-all gives them
            std::vector<int> at;
            for (int n = in.Below(3); n >= 0; --n) at.push_back(in.Below(model.Count()));
            std::sort(at.begin(), at.end());
            at.erase(std::unique(at.begin(), at.end()), at.end());
            Group g;
            g.keepsRecords = true;
            long long units = 0;
            for (int line : at) {
                g.ranges.push_back(Range{line, {model.Text(line)}, {in.Text(false)}});
                units += 4 + static_cast<long long>(model.Text(line).size());
            }
            {
                CUndoGroupGuard group(data.GetUndo(), 0);
                Check(data.BeginLineTexts(units));
                for (const Range& r : g.ranges)
                    Check(data.ExchangeLineText(r.before, r.now[0].data(), int(r.now[0].size())));
            }
            data.NotifyChanged();
            model.Do(std::move(g));
            break;
        }
        case 12: {  // delete runs of whole lines, as a line filter does
            std::vector<std::pair<int, int>> runs;
            int next = 0;
            for (int n = in.Below(3); n >= 0 && next < model.Count(); --n) {
                const int first = next + in.Below(std::min(model.Count() - next, 8));
                const int last = std::min(first + in.Below(4), model.Count() - 1);
                runs.emplace_back(first, last);
                next = last + 1;
            }
            Group g;
            int lines = 0;
            for (const auto& [first, last] : runs) {
                Range r{first, {}, {}};
                for (int i = first; i <= last; ++i) r.was.push_back(model.Text(i));
                lines += last - first + 1;
                g.ranges.push_back(std::move(r));
            }
            if (runs.empty()) break;
            if (lines == model.Count()) {  // every line: refused, nothing changes
                Check(!data.DeleteLineRuns(runs.data(), int(runs.size())));
                break;
            }
            {
                CUndoGroupGuard group(data.GetUndo(), 0);
                Check(data.DeleteLineRuns(runs.data(), int(runs.size())));
            }
            data.NotifyChanged();
            model.Do(std::move(g));
            break;
        }
        case 13: {  // bookmark a line or take its bookmark away
            const int line = in.Below(model.Count());
            Line& l = model.lines[std::size_t(line)];
            if (l.bookmark < 0) break;  // not known yet
            ToggleBookmark(data, line);
            l.bookmark ^= 1;
            model.touched.emplace_back(line, 1);
            break;
        }
        }
        probe = probe * 1103515245u + 12345u;
        Compare(data, model, probe >> 8);
    }
    model.checkAll = true;
    Compare(data, model, 0);
    // One encoding and line end: the store hands every code the same lines,
    // and the codecs have their own target.
    CheckSave(data, model, kCodes[probe % 6], int(probe >> 3) % 3);
    model.Saved();
    Compare(data, model, 0);
    return 0;
}
