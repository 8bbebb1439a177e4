#include "grep/engine/grep_file_search.h"

#include <cstring>
#include <new>
#include <optional>

#include "grep/engine/grep_lines.h"
#include "grep/engine/grep_prefilter.h"
#include "grep/engine/grep_utf8.h"
#include "textengine/kanjicode.h"
#include "textengine/kanjicodec.h"
#include "textengine/regex/regex.h"

GrepPattern::~GrepPattern() {
    if (owned_) regex_free(pattern_);
}

CompiledRegex& GrepPattern::Get() {
    if (!pattern_ && text_) {
        pattern_ = regex_ ? regex_compile(text_->c_str(), flags_) : regex_compile_literal(text_->c_str(), flags_);
        if (!pattern_) throw GrepPatternUnavailable{};
        owned_ = true;
    }
    return *pattern_;
}

int GrepFileSink::HitUtf8(std::string_view line) { return Hit(DecodeText(KanjiCode::UTF8NoSig, line)); }

std::u16string GrepErrorLine(const std::u16string& path, const std::u16string& reason) {
    std::u16string r = reason;
    while (!r.empty() && (r.back() == u'\r' || r.back() == u'\n')) r.pop_back();
    return u"Error " + path + u": " + r + u"\n";
}

namespace {

// Reports a regex give-up on line (0-based) of path.
int SearchFailed(GrepFileSink& sink, const std::u16string& path, int line) {
    std::u16string number;
    for (unsigned v = unsigned(line) + 1; v; v /= 10) number.insert(number.begin(), char16_t(u'0' + v % 10));
    sink.Error(GrepErrorLine(path, u"正規表現の照合が複雑すぎます (" + number + u"行目)"));
    return GREP_SEARCH_FAILED;
}

// Hands a hit to the sink, which tells whether to go on.
int Hit(GrepFileSink& sink, const std::u16string& path, int line, const char16_t* text, int length,
        std::u16string& out) {
    out.clear();
    AppendGrepHitLine(out, path, line + 1, text, length);
    return sink.Hit(out) == GREP_DONE ? GREP_DONE : GREP_CANCELLED;
}

struct FileSearch {
    const std::u16string& path;
    const GrepFileJob& job;
    GrepFileSink& sink;
    const bool takesUtf8;
    std::string pathUtf8;  // made at the first hit written in its own bytes

    // The lines that next(at) finds a byte of, from at on (npos: no more),
    // each, unless confirmed, searched alone: by the byte automaton when
    // given one (decides code's lines) and, in UTF-8, the line is
    // well-formed, else decoded. Used only
    // when no match can reach beyond its line. endLine (when given) gets the
    // number of the line after the bytes. wellFormed: the bytes are known to
    // be well-formed UTF-8.
    template <class Next>
    int CandidateLines(KanjiCode code, std::string_view bytes, int firstLine, std::size_t start, bool confirmed,
                       GrepLineDfa* dfa, bool wellFormed, int* endLine, Next next) {
        GrepText& one = job.scratch.line;
        const char* b = bytes.data();
        const std::size_t n = bytes.size();
        int line = firstLine;  // of the byte at counted
        std::size_t counted = start;
        for (std::size_t at = start, hit; (hit = next(at)) != std::string::npos;) {
            const std::size_t ls = LineStartOf(b, at, hit), le = LineEndFrom(b, n, hit);
            line += int(CountLineEnds(b, n, counted, ls));
            counted = ls;
            int found = 1;
            bool decided = confirmed, decoded = false, lineWellFormed = wellFormed;
            if (!decided && dfa && (!IsUTF8Code(code) || lineWellFormed || IsWellFormedUtf8(b + ls, le - ls))) {
                lineWellFormed = IsUTF8Code(code);
                found = dfa->FindHit(b + ls, le - ls, 0, true) != std::string::npos;
                decided = true;
            }
            if (!decided) {
                one.DecodeLine(b + ls, le - ls, code);
                decoded = true;
                const RegexTextOps ops = RegexLineOps(one);
                RegexPos pos{0, 0}, end;
                CompiledRegex& re = job.pattern.Get();
                found = re.search(&re, &ops, &pos, &end, RegexPos{0, 0x7FFFFFFF});
                if (found < 0) return SearchFailed(sink, path, line);
                found = found == 1 && pos.line == 0;
            }
            if (found) {
                int result;
                if (OwnBytes(code, b + ls, le - ls, lineWellFormed)) {
                    result = HitBytes(line, b + ls, le - ls);
                } else {
                    if (!decoded) one.DecodeLine(b + ls, le - ls, code);
                    int length;
                    const char16_t* text = one.LineText(0, &length);
                    result = Hit(sink, path, line, text, length, job.scratch.out);
                }
                if (result != GREP_DONE) return GREP_CANCELLED;
            }
            at = le < n && b[le] == '\r' && le + 1 < n && b[le + 1] == '\n' ? le + 2 : le + 1;
        }
        if (endLine) *endLine = line + int(CountLineEnds(b, n, counted, n));
        return GREP_DONE;
    }

    // Whether a hit line goes to the sink in its own bytes: UTF-8 that
    // decodes to what the sink would be given, so well-formed and with no
    // NUL (which reads as a blank).
    bool OwnBytes(KanjiCode code, const char* b, std::size_t n, bool wellFormed) const {
        return takesUtf8 && IsUTF8Code(code) && !std::memchr(b, 0, n) && (wellFormed || IsWellFormedUtf8(b, n));
    }

    // The result line of a hit on line (0-based) made of the line's bytes,
    // as AppendGrepHitLine makes it of its text.
    int HitBytes(int line, const char* b, std::size_t n) {
        std::string& out = job.scratch.outUtf8;
        if (pathUtf8.empty()) pathUtf8 = EncodeText(KanjiCode::UTF8NoSig, path);
        out.assign(pathUtf8);
        out += '(';
        char digits[12];
        char* d = digits + sizeof digits;
        for (unsigned v = unsigned(line) + 1; v; v /= 10) *--d = char('0' + v % 10);
        out.append(d, std::size_t(digits + sizeof digits - d));
        out += "): ";
        out.append(b, n);
        out += '\n';
        return sink.HitUtf8(out) == GREP_DONE ? GREP_DONE : GREP_CANCELLED;
    }

    // The file's lines that hold the needle (the first at first).
    int NeedleLines(KanjiCode code, std::string_view bytes, int firstLine, std::size_t start, std::size_t first,
                    int* endLine) {
        const GrepPrefilter& filter = *job.prefilter;
        const bool exact = filter.Exact(code);
        GrepLineDfa* dfa = exact ? nullptr : DfaFor(code);
        return CandidateLines(code, bytes, firstLine, start, exact, dfa, false, endLine, [&](std::size_t at) {
            const std::size_t hit = first != std::string::npos ? first
                                    : at < bytes.size()        ? filter.FindFrom(code, bytes, at)
                                                               : std::string::npos;
            first = std::string::npos;
            return hit;
        });
    }

    // The pattern's byte automaton, null when it can't decide lines.
    GrepLineDfa* Dfa() {
        GrepScratch& s = job.scratch;
        if (!job.pattern.Present()) return nullptr;
        const CompiledRegex& re = job.pattern.Get();
        if (s.dfaPattern != &re) {
            s.dfa = std::make_unique<GrepLineDfa>(re);
            s.dfaPattern = &re;
        }
        return s.dfa->Usable() ? s.dfa.get() : nullptr;
    }

    // The byte automaton when it decides lines of code (UTF-8 ones only
    // when well-formed), else null.
    GrepLineDfa* DfaFor(KanjiCode code) {
        GrepLineDfa* dfa = Dfa();
        if (!dfa || IsUTF8Code(code)) return dfa;
        return code == KanjiCode::SJIS && dfa->UsableOnShiftJis() ? dfa : nullptr;
    }

    // Well-formed UTF-8, or Shift_JIS the automaton reads, searched by the
    // byte automaton: only hit lines are decoded.
    int AutomatonLines(GrepLineDfa& dfa, KanjiCode code, std::string_view bytes, int firstLine, std::size_t start,
                       int* endLine, bool last) {
        return CandidateLines(code, bytes, firstLine, start, true, nullptr, IsUTF8Code(code), endLine, [&](std::size_t at) {
            return at <= bytes.size() ? dfa.FindHit(bytes.data(), bytes.size(), at, last) : std::string::npos;
        });
    }

    // Searches bytes[start, size), lines numbered from firstLine, in code.
    // endLine (when given) gets the number of the line after the bytes. The
    // bytes of a block but a file's last end with a line end, and the empty
    // text after it is no line yet.
    int Range(KanjiCode code, std::string_view bytes, int firstLine, std::size_t start, int* endLine = nullptr,
              bool last = true) {
        const GrepPrefilter* prefilter = job.prefilter;
        const bool utf8 = IsUTF8Code(code);
        // Encodings the needle has no form in (JIS, UTF-16) take the full path,
        // as do NULs (read as blanks) where the needle holds a blank.
        const bool needle = prefilter && prefilter->HasForm(code);
        if (needle && !(prefilter->NulsMatter(code) && std::memchr(bytes.data() + start, 0, bytes.size() - start))) {
            const std::size_t first = prefilter->FindFrom(code, bytes, start);
            if (first == std::string::npos) {
                if (endLine)
                    *endLine = firstLine + int(CountLineEnds(bytes.data(), bytes.size(), start, bytes.size()));
                return GREP_DONE;
            }
            if (prefilter->LineLocal()) return NeedleLines(code, bytes, firstLine, start, first, endLine);
        } else if (GrepLineDfa* dfa = DfaFor(code)) {
            if (!utf8 || IsWellFormedUtf8(bytes.data() + start, bytes.size() - start))
                return AutomatonLines(*dfa, code, bytes, firstLine, start, endLine, last);
        }
        GrepText& text = job.scratch.text;
        text.DecodeRange(bytes.data() + start, bytes.size() - start, code);
        if (endLine) {
            // Lines are numbered as the text decodes, as when the file is
            // read whole (a malformed byte run may decode to a line end); a
            // search with a needle counts the bytes' line ends throughout.
            const bool decoded = !needle;
            *endLine = firstLine + (decoded ? text.LineCount() - 1
                                            : int(CountLineEnds(bytes.data(), bytes.size(), start, bytes.size())));
        }
        const RegexTextOps ops = RegexLineOps(text);
        const int count = text.LineCount() - (last ? 0 : 1);
        RegexPos pos{0, 0};
        CompiledRegex& re = job.pattern.Get();
        while (pos.line < count) {
            RegexPos end;
            const int found = re.search(&re, &ops, &pos, &end, RegexPos{-1, -1});
            if (found < 0) return SearchFailed(sink, path, firstLine + pos.line);
            if (found == 0 || pos.line >= count) break;
            int length;
            const char16_t* line = text.LineText(pos.line, &length);
            if (Hit(sink, path, firstLine + pos.line, line, length, job.scratch.out) != GREP_DONE)
                return GREP_CANCELLED;
            pos = RegexPos{pos.line + 1, 0};
        }
        return GREP_DONE;
    }
};

// Codes whose line ends are single bytes no character holds: a file in one
// of them can be searched block by block, cut after a line end.
bool LinesCutBetweenBytes(KanjiCode code) {
    return code == KanjiCode::SJIS || code == KanjiCode::EUC || IsUTF8Code(code);
}

// A file met in blocks, each ending after a line end (but the last), when no
// match reaches beyond its line: the code is resolved from the first block,
// and a line's number carried over. Falls back (whole is set) when the code
// has no single-byte line ends.
struct BlockSearch {
    FileSearch& search;
    KanjiCode encoding;
    std::optional<KanjiCode> code = std::nullopt;  // once resolved
    int line = 0;
    int result = GREP_DONE;
    bool whole = false;

    bool Take(const char* b, std::size_t n, bool last) {
        const std::string_view bytes(b, n);
        std::size_t skip = 0;
        if (!code) {
            code = GrepText::ResolveCode(bytes, encoding, &skip);
            if (!LinesCutBetweenBytes(*code)) {
                whole = true;
                return false;
            }
        }
        result = search.Range(*code, bytes, line, skip, &line, last);
        return result == GREP_DONE;
    }
};

}  // namespace

int SearchGrepFile(const std::u16string& path, const GrepFileJob& job, GrepFileSink& sink) {
    std::string& bytes = job.scratch.bytes;
    std::u16string reason;
    int result = GREP_DONE;
    FileSearch search{path, job, sink, sink.TakesUtf8(), {}};
    try {
        BlockSearch blocks{search, job.encoding};
        if (job.pattern.Present() && job.prefilter && (job.prefilter->LineLocal() || search.Dfa())) {
            if (!job.fs.ReadFileBlocks(
                    path, bytes,
                    [&](const char* b, std::size_t n, bool last) {
                        job.scratch.bytesRead += static_cast<long long>(n);
                        return blocks.Take(b, n, last);
                    },
                    reason)) {
                sink.Error(GrepErrorLine(path, reason));
                return GREP_DONE;
            }
            if (!blocks.whole) return blocks.result;
        }
        const bool read = job.fs.ReadFile(path, bytes, reason);
        if (read) job.scratch.bytesRead += static_cast<long long>(bytes.size());
        if (!read) {
            sink.Error(GrepErrorLine(path, reason));
        } else if (bytes.size() > std::size_t(kGrepMaxFileBytes)) {
            sink.Error(GrepErrorLine(path, u"ファイルが大きすぎます"));
        } else if (job.pattern.Present()) {
            std::size_t skip;
            const KanjiCode code = GrepText::ResolveCode(bytes, job.encoding, &skip);
            result = search.Range(code, bytes, 0, skip);
        }
    } catch (const std::bad_alloc&) {
        sink.Error(GrepErrorLine(path, u"メモリが確保できません"));
    }
    return result;
}
