#include "grep/engine/grep_line_dfa.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "textengine/cpu_features.h"
#include "textengine/regex/regex.h"
#ifdef WENDREL_HAS_X86_EXTENSIONS
#include <immintrin.h>
#endif

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// Past these the pattern is searched in its decoded form, or the state
// cache starts afresh.
constexpr std::size_t kMaxNfaStates = 200000;
constexpr std::size_t kMaxDfaStates = 4000;

int Utf8Encode(uint32_t c, uint8_t* out) {
    if (c < 0x80) {
        out[0] = uint8_t(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = uint8_t(0xC0 | c >> 6);
        out[1] = uint8_t(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = uint8_t(0xE0 | c >> 12);
        out[1] = uint8_t(0x80 | (c >> 6 & 0x3F));
        out[2] = uint8_t(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = uint8_t(0xF0 | c >> 18);
    out[1] = uint8_t(0x80 | (c >> 12 & 0x3F));
    out[2] = uint8_t(0x80 | (c >> 6 & 0x3F));
    out[3] = uint8_t(0x80 | (c & 0x3F));
    return 4;
}

struct ByteSeq {
    int length;
    uint8_t lo[4], hi[4];
};

// The code points lo-hi (no surrogate among them) as runs of UTF-8
// sequences, each a range per byte place.
void Utf8Sequences(uint32_t lo, uint32_t hi, std::vector<ByteSeq>& out) {
    static const uint32_t kLast[] = {0x7F, 0x7FF, 0xFFFF};
    for (uint32_t last : kLast)
        if (lo <= last && last < hi) {
            Utf8Sequences(lo, last, out);
            Utf8Sequences(last + 1, hi, out);
            return;
        }
    for (int i = 1; i < 4; ++i) {
        const uint32_t m = (1u << (6 * i)) - 1;
        if ((lo & ~m) != (hi & ~m)) {
            if ((lo & m) != 0) {
                Utf8Sequences(lo, lo | m, out);
                Utf8Sequences((lo | m) + 1, hi, out);
                return;
            }
            if ((hi & m) != m) {
                Utf8Sequences(lo, (hi & ~m) - 1, out);
                Utf8Sequences(hi & ~m, hi, out);
                return;
            }
        }
    }
    ByteSeq s;
    s.length = Utf8Encode(lo, s.lo);
    Utf8Encode(hi, s.hi);
    out.push_back(s);
}

// Adds lo-hi to ranges, leaving out the surrogates, which well-formed text
// never holds.
void AddRange(Ranges& ranges, uint32_t lo, uint32_t hi) {
    if (lo > hi) return;
    if (lo < 0xD800 && hi >= 0xD800) {
        ranges.emplace_back(lo, 0xD7FF);
        lo = 0xE000;
    } else if (lo >= 0xD800 && lo <= 0xDFFF) {
        lo = 0xE000;
    }
    if (lo <= hi) ranges.emplace_back(lo, hi);
}

// The characters a literal node of folded code point v matches under its
// fold flags; false when bytes can't tell (width folding, a line end).
bool CharRanges(int32_t v, int fold, Ranges& out) {
    if (fold & REGEX_FOLD_WIDTH) return false;
    if (v == '\n' || v == '\r' || v <= 0) return false;
    for (int32_t c : {v, regex_case_upper(v)})
        if (regex_fold(c, fold) == v && (out.empty() || out.back().first != uint32_t(c)))
            AddRange(out, uint32_t(c), uint32_t(c));
    return true;
}

// A class's members as code point ranges, as regex_class_contains tells
// them; false when bytes can't tell.
bool ClassRanges(const RegexCharClass& cc, Ranges& out) {
    if (cc.flags & (REGEX_CLASS_NEGATED | REGEX_CLASS_ABOVE_255 | REGEX_CLASS_WIDTH_FOLD)) return false;
    if (regex_class_bit(&cc, '\n') || regex_class_bit(&cc, '\r')) return false;
    for (int32_t c = 1; c < 256; ++c)
        if (regex_class_bit(&cc, c)) {
            int32_t e = c;
            while (e + 1 < 256 && regex_class_bit(&cc, e + 1)) ++e;
            AddRange(out, uint32_t(c), uint32_t(e));
            c = e;
        }
    for (int i = 0; i < cc.single_count; ++i)
        if (cc.singles[i] > 255) AddRange(out, uint32_t(cc.singles[i]), uint32_t(cc.singles[i]));
    for (int i = 0; i < cc.range_count; ++i)
        if (cc.ranges[i].high > 255)
            AddRange(out, uint32_t(std::max(cc.ranges[i].low, 256)), uint32_t(std::min(cc.ranges[i].high, 0x10FFFF)));
    return true;
}

}  // namespace

GrepLineDfa::GrepLineDfa(const CompiledRegex& pattern) {
    usable_ = Build(pattern);
    if (!usable_) return;
    MakeClasses();
    ResetCache();
    // A pattern that matches an empty text hits every line: left to the
    // decoded search, as are the lines such a search numbers on its own.
    std::vector<int> kernel;
    if (Closure({root_}, true, false, kernel) || AcceptsAtLineEnd(lineStart_ / classes_)) {
        usable_ = false;
        return;
    }
    MakeSkip();
    MakePrefix();
    shiftJis_ = ReadsShiftJis();
#ifdef WENDREL_HAS_X86_EXTENSIONS
    avx2_ = CpuHasAvx2();
#endif
}

bool GrepLineDfa::ReadsShiftJis() const {
    for (const NfaState& s : nfa_)
        if (s.kind == kByte && s.lo <= s.hi && (s.hi >= 0x80 || (s.lo <= '?' && '?' <= s.hi))) return false;
    // After a pair's first byte the automaton is in its start state, which
    // no second byte may leave.
    for (int b = 0x40; b <= 0x7E; ++b)
        if (leaves_[std::size_t(b)]) return false;
    return true;
}

void GrepLineDfa::MakePrefix() {
    prefixLength_ = leadLength_ = 0;
    leadRow_ = kUnknown;
    // Only where a line start changes nothing: the skip passes line ends.
    if (lineStart_ != start_) return;
    int length = 0;
    std::vector<int> seeds{root_}, kernel;
    while (length < int(lead_.size()) && !Closure(seeds, false, false, kernel) && !kernel.empty()) {
        int byte = -1;
        for (int id : kernel) {
            const NfaState& st = nfa_[std::size_t(id)];
            if (st.kind != kByte || st.lo != st.hi || (byte >= 0 && st.lo != byte)) byte = -2;
            if (byte == -2) break;
            byte = st.lo;
        }
        if (byte < 0 || byte == ' ') break;  // a NUL reads as a blank
        lead_[std::size_t(length++)] = uint8_t(byte);
        seeds.clear();
        for (int id : kernel) seeds.push_back(nfa_[std::size_t(id)].out);
    }
    // One byte is no better than the range skip.
    if (length < 2) return;
    prefixLength_ = std::min(length, int(prefix_.size()));
    std::copy(lead_.begin(), lead_.begin() + prefixLength_, prefix_.begin());
    // Past the skip's bytes, a longer lead is taken in one comparison.
    leadLength_ = length > prefixLength_ ? length : 0;
}

// Whether the lead stands at p (n bytes on): one 16-byte comparison where
// 16 bytes remain.
bool GrepLineDfa::LeadAt(const unsigned char* p, std::size_t n) const {
#ifdef __SSE2__
    if (n >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lead_.data()));
        const unsigned same = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, lead)));
        const unsigned want = (1u << leadLength_) - 1;
        return (same & want) == want;
    }
#endif
    return std::memcmp(p, lead_.data(), std::size_t(leadLength_)) == 0;
}

// The row the lead's bytes take the start state to (made anew after the
// states are made afresh); the lead is not taken whole when a match ends
// inside it.
int GrepLineDfa::LeadRow() {
    if (leadRow_ == kUnknown) {
        int row = start_;
        for (int k = 0; k < leadLength_ && row != kAccept; ++k) {
            const int c = classOf_[lead_[std::size_t(k)]];
            const int next = table_[std::size_t(row + c)];
            row = next == kUnknown ? Step(row, c) : next;
        }
        leadRow_ = row;
        if (row == kAccept) leadLength_ = 0;
    }
    return leadRow_;
}

int GrepLineDfa::Add(NfaState s) {
    nfa_.push_back(s);
    return int(nfa_.size() - 1);
}

int GrepLineDfa::Alternatives(const Ranges& codePoints, int target) {
    std::vector<ByteSeq> seqs;
    for (const auto& r : codePoints) Utf8Sequences(r.first, r.second, seqs);
    if (seqs.empty()) return Add({kByte, 1, 0, target, -1});  // no byte steps on
    int entry = -1;
    for (const ByteSeq& s : seqs) {
        int next = target;
        for (int k = s.length - 1; k >= 0; --k) next = Add({kByte, s.lo[k], s.hi[k], next, -1});
        entry = entry < 0 ? next : Add({kSplit, 0, 0, next, entry});
    }
    return entry;
}

bool GrepLineDfa::Build(const CompiledRegex& re) {
    const RegexNode* root = re.prog.root;
    if (!root) return false;
    const int match = Add({kMatch, 0, 0, -1, -1});
    std::unordered_map<const RegexNode*, int> entries;
    std::vector<std::pair<const RegexNode*, int>> work;
    // A node's state, made empty and filled when the node comes off the list.
    auto entry = [&](const RegexNode* n) {
        if (!n) return match;
        auto it = entries.find(n);
        if (it != entries.end()) return it->second;
        const int id = Add({kSplit, 0, 0, -1, -1});
        entries.emplace(n, id);
        work.emplace_back(n, id);
        return id;
    };
    root_ = entry(root);
    while (!work.empty()) {
        if (nfa_.size() > kMaxNfaStates) return false;
        const auto [n, id] = work.back();
        work.pop_back();
        Ranges ranges;
        switch (n->kind) {
        case RN_EMPTY:
        case RN_OPEN:
        case RN_CLOSE:
        case RN_PROGRESS: {
            const int next = entry(n->next);
            nfa_[std::size_t(id)] = {kSplit, 0, 0, next, -1};
            break;
        }
        case RN_BRANCH: {
            const int next = entry(n->next), alt = entry(n->alt);
            nfa_[std::size_t(id)] = {kSplit, 0, 0, next, alt};
            break;
        }
        case RN_LINE_START:
        case RN_LINE_END: {
            const int next = entry(n->next);
            nfa_[std::size_t(id)] = {n->kind == RN_LINE_START ? kLineStart : kLineEnd, 0, 0, next, -1};
            hasLineStart_ |= n->kind == RN_LINE_START;
            break;
        }
        case RN_CHAR: {
            if (!CharRanges(n->value, n->aux, ranges)) return false;
            const int next = entry(n->next);
            const int first = Alternatives(ranges, next);
            nfa_[std::size_t(id)] = {kSplit, 0, 0, first, -1};
            break;
        }
        case RN_STRING: {
            int next = entry(n->next);
            for (int k = n->value - 1; k >= 0; --k) {
                ranges.clear();
                if (!CharRanges(n->str[k], n->aux, ranges)) return false;
                next = Alternatives(ranges, next);
            }
            nfa_[std::size_t(id)] = {kSplit, 0, 0, next, -1};
            break;
        }
        case RN_CLASS: {
            if (!n->cls || !ClassRanges(*n->cls, ranges)) return false;
            const int next = entry(n->next);
            const int first = Alternatives(ranges, next);
            nfa_[std::size_t(id)] = {kSplit, 0, 0, first, -1};
            break;
        }
        default: return false;
        }
    }
    return nfa_.size() <= kMaxNfaStates;
}

void GrepLineDfa::MakeClasses() {
    std::array<bool, 257> cut{};
    for (const NfaState& s : nfa_)
        if (s.kind == kByte && s.lo <= s.hi) {
            cut[s.lo] = true;
            cut[std::size_t(s.hi) + 1] = true;
        }
    int c = -1;
    for (int b = 0; b < 256; ++b) {
        if (b == 0 || cut[std::size_t(b)]) ++c;
        classOf_[std::size_t(b)] = uint8_t(c);
    }
    classes_ = c + 2;  // and the line ends' class
    classOf_['\n'] = classOf_['\r'] = uint8_t(classes_ - 1);
    classOf_[0] = classOf_[' '];  // a NUL reads as a blank
    sample_.assign(std::size_t(classes_), 0);
    for (int b = 255; b > 0; --b)
        if (b != '\n' && b != '\r') sample_[classOf_[std::size_t(b)]] = uint8_t(b);
}

bool GrepLineDfa::Closure(const std::vector<int>& seeds, bool lineStart, bool lineEnd, std::vector<int>& kernel) {
    if (mark_.size() < nfa_.size()) mark_.assign(nfa_.size(), 0);
    if (++stamp_ == 0) {
        std::fill(mark_.begin(), mark_.end(), 0);
        stamp_ = 1;
    }
    kernel.clear();
    stack_.assign(seeds.begin(), seeds.end());
    bool matched = false;
    while (!stack_.empty()) {
        const int id = stack_.back();
        stack_.pop_back();
        if (id < 0 || mark_[std::size_t(id)] == stamp_) continue;
        mark_[std::size_t(id)] = stamp_;
        const NfaState& s = nfa_[std::size_t(id)];
        switch (s.kind) {
        case kMatch: matched = true; break;
        case kByte: kernel.push_back(id); break;
        case kLineEnd:
            if (lineEnd) stack_.push_back(s.out);
            else kernel.push_back(id);
            break;
        case kLineStart:
            if (lineStart) stack_.push_back(s.out);
            break;
        case kSplit:
            stack_.push_back(s.out2);
            stack_.push_back(s.out);
            break;
        }
    }
    std::sort(kernel.begin(), kernel.end());
    return matched;
}

bool GrepLineDfa::AcceptsAtLineEnd(int state) {
    DfaState& d = states_[std::size_t(state)];
    if (d.acceptsAtLineEnd < 0) {
        // The waiting "$"s hold now; nothing more is consumed.
        seeds_.clear();
        for (int id : d.kernel)
            if (nfa_[std::size_t(id)].kind == kLineEnd) seeds_.push_back(id);
        d.acceptsAtLineEnd = !seeds_.empty() && Closure(seeds_, d.lineStart, true, kernel_) ? 1 : 0;
    }
    return d.acceptsAtLineEnd == 1;
}

int GrepLineDfa::StateFor(std::vector<int>& kernel, bool lineStart) {
    lineStart = lineStart && hasLineStart_;
    std::string key(reinterpret_cast<const char*>(kernel.data()), kernel.size() * sizeof(int));
    key += lineStart ? '1' : '0';
    auto it = ids_.find(key);
    if (it != ids_.end()) return it->second * classes_;
    const int id = int(states_.size());
    states_.push_back({kernel, lineStart, -1});
    ids_.emplace(std::move(key), id);
    table_.resize(states_.size() * std::size_t(classes_), kUnknown);
    return id * classes_;
}

void GrepLineDfa::ResetCache() {
    leadRow_ = kUnknown;
    states_.clear();
    ids_.clear();
    table_.clear();
    std::vector<int> kernel;
    Closure({root_}, false, false, kernel);
    start_ = StateFor(kernel, false);
    Closure({root_}, true, false, kernel);
    lineStart_ = StateFor(kernel, true);
}

int GrepLineDfa::Step(int row, int c) {
    const int state = row / classes_;
    int target;
    if (c == classes_ - 1) {
        target = AcceptsAtLineEnd(state) ? kAccept : lineStart_;
    } else {
        const uint8_t b = sample_[std::size_t(c)];
        seeds_.clear();
        for (int id : states_[std::size_t(state)].kernel) {
            const NfaState& s = nfa_[std::size_t(id)];
            if (s.kind == kByte && s.lo <= b && b <= s.hi) seeds_.push_back(s.out);
        }
        seeds_.push_back(root_);  // a match may start at the next byte too
        std::vector<int> kernel;
        if (Closure(seeds_, false, false, kernel)) {
            target = kAccept;
        } else {
            if (states_.size() >= kMaxDfaStates) {
                ResetCache();
                target = StateFor(kernel, false);
                return target;  // the old row is gone: not recorded
            }
            target = StateFor(kernel, false);
        }
    }
    table_[std::size_t(row + c)] = target;
    return target;
}

void GrepLineDfa::MakeSkip() {
    skipRanges_ = 0;
    for (int b = 0; b < 256; ++b) {
        const int c = classOf_[std::size_t(b)];
        int t = table_[std::size_t(start_ + c)];
        if (t == kUnknown) t = Step(start_, c);
        leaves_[std::size_t(b)] = t != start_;
    }
    int runs = 0;
    for (int b = 0; b < 256; ++b)
        if (leaves_[std::size_t(b)] && (b == 0 || !leaves_[std::size_t(b - 1)])) {
            int e = b;
            while (e + 1 < 256 && leaves_[std::size_t(e + 1)]) ++e;
            if (runs < 3) {
                skipLo_[std::size_t(runs)] = uint8_t(b);
                skipSpan_[std::size_t(runs)] = uint8_t(e - b);
            }
            ++runs;
        }
    skipRanges_ = runs <= 3 ? runs : 0;
}

#ifdef WENDREL_HAS_X86_EXTENSIONS
// The first byte from i in any of the ranges lo[r] to lo[r] + span[r], 32
// bytes at a time; n when none lies before the last 32 bytes' start.
template <int Ranges>
__attribute__((target("avx2"))) std::size_t SkipAvx2(const unsigned char* p, std::size_t i, std::size_t n,
                                                     const uint8_t* lo, const uint8_t* span) {
    __m256i low[3], width[3];
    for (int r = 0; r < Ranges; ++r) {
        low[r] = _mm256_set1_epi8(char(lo[r]));
        width[r] = _mm256_set1_epi8(char(span[r]));
    }
    for (; n - i >= 32; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        __m256i hit = _mm256_setzero_si256();
        for (int r = 0; r < Ranges; ++r) {
            const __m256i d = _mm256_sub_epi8(x, low[r]);
            hit = _mm256_or_si256(hit, _mm256_cmpeq_epi8(_mm256_min_epu8(d, width[r]), d));
        }
        if (const unsigned mask = unsigned(_mm256_movemask_epi8(hit))) return i + unsigned(__builtin_ctz(mask));
    }
    return i;
}
#endif

#ifdef WENDREL_HAS_X86_EXTENSIONS
// Bit k set where the bytes at at + k, at + k + 1 and at + k + shift are
// b0, b1 and b2.
__attribute__((target("avx2"), always_inline)) inline unsigned PrefixPlaces32(const unsigned char* at,
                                                                              std::size_t shift, __m256i b0,
                                                                              __m256i b1, __m256i b2) {
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
    const __m256i x2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + shift));
    return unsigned(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(x0, b0), _mm256_cmpeq_epi8(x1, b1)),
                         _mm256_cmpeq_epi8(x2, b2))));
}

// The first place from i where the prefix's bytes (two or three) stand, 32
// places at a time; n when there is none. Only a text shorter than 32
// places is left to the caller: the last places are taken by one block
// that ends at the text's end, its places before i masked off.
__attribute__((target("avx2"))) std::size_t PrefixAvx2(const unsigned char* p, std::size_t i, std::size_t n,
                                                       const uint8_t* prefix, int length) {
    const __m256i b0 = _mm256_set1_epi8(char(prefix[0])), b1 = _mm256_set1_epi8(char(prefix[1]));
    const __m256i b2 = _mm256_set1_epi8(char(prefix[length > 2 ? 2 : 1]));
    const std::size_t shift = length > 2 ? 2 : 1;
    for (; n - i >= 34; i += 32)
        if (const unsigned mask = PrefixPlaces32(p + i, shift, b0, b1, b2)) return i + unsigned(__builtin_ctz(mask));
    // Places i to n - length remain, fewer than 33.
    const std::size_t span = std::size_t(length) + 31;
    if (n < span || i + std::size_t(length) > n) return n < span ? i : n;
    const std::size_t base = n - span;  // its last place is n - length; base <= i
    const unsigned mask = PrefixPlaces32(p + base, shift, b0, b1, b2) & (~0u << (i - base));
    return mask ? base + unsigned(__builtin_ctz(mask)) : n;
}
#endif

std::size_t GrepLineDfa::SkipToPrefix(const unsigned char* p, std::size_t i, std::size_t n) const {
    const std::size_t length = std::size_t(prefixLength_);
#ifdef WENDREL_HAS_X86_EXTENSIONS
    if (avx2_) i = PrefixAvx2(p, i, n, prefix_.data(), prefixLength_);
#endif
    const uint8_t b0 = prefix_[0], b1 = prefix_[1], b2 = prefix_[length > 2 ? 2 : 1];
    const std::size_t last = length > 2 ? 2 : 1;
    // Without AVX2, memchr finds the first byte over a long stretch.
    constexpr std::size_t kShort = 64;
    while (n - i > kShort) {
        const void* at = std::memchr(p + i, b0, n - i - kShort);
        if (!at) {
            i = n - kShort;
            break;
        }
        i = std::size_t(static_cast<const unsigned char*>(at) - p);
        if (p[i + 1] == b1 && p[i + last] == b2) return i;
        ++i;
    }
    // The last places a byte at a time: in Japanese text the first byte is
    // as common as every third byte, where a call per place would cost more
    // than the test.
    for (; n - i >= length; ++i)
        if (p[i] == b0 && p[i + 1] == b1 && p[i + last] == b2) return i;
    return n;
}

std::size_t GrepLineDfa::Skip(const unsigned char* p, std::size_t i, std::size_t n) const {
    if (prefixLength_) return SkipToPrefix(p, i, n);
#ifdef WENDREL_HAS_X86_EXTENSIONS
    if (avx2_) {
        switch (skipRanges_) {
        case 1: i = SkipAvx2<1>(p, i, n, skipLo_.data(), skipSpan_.data()); break;
        case 2: i = SkipAvx2<2>(p, i, n, skipLo_.data(), skipSpan_.data()); break;
        case 3: i = SkipAvx2<3>(p, i, n, skipLo_.data(), skipSpan_.data()); break;
        }
        if (n - i >= 32) return i;
    }
#endif
#ifdef __SSE2__
    if (skipRanges_ > 0) {
        __m128i lo[3], span[3];
        for (int r = 0; r < 3; ++r) {
            const std::size_t k = std::size_t(r < skipRanges_ ? r : 0);
            lo[r] = _mm_set1_epi8(char(skipLo_[k]));
            span[r] = _mm_set1_epi8(char(skipSpan_[k]));
        }
        // In range where (x - lo), unsigned, is at most hi - lo.
        auto in = [&](__m128i x, int r) {
            const __m128i d = _mm_sub_epi8(x, lo[r]);
            return _mm_cmpeq_epi8(_mm_min_epu8(d, span[r]), d);
        };
        for (; n - i >= 16; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i hit = _mm_or_si128(_mm_or_si128(in(x, 0), in(x, 1)), in(x, 2));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(hit))) return i + unsigned(__builtin_ctz(mask));
        }
    }
#endif
    while (i < n && !leaves_[p[i]]) ++i;
    return i;
}

std::size_t GrepLineDfa::FindHit(const char* bytes, std::size_t size, std::size_t from, bool atEnd) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    int row = lineStart_;
    std::size_t i = from;
    while (i < size) {
        if (row == start_) {
            i = Skip(p, i, size);
            if (i >= size) break;
            if (leadLength_ && size - i >= std::size_t(leadLength_) && LeadAt(p + i, size - i)) {
                const int lead = LeadRow();
                if (leadLength_) {  // else a match ends inside the lead: taken a byte at a time
                    row = lead;
                    i += std::size_t(leadLength_);
                    continue;
                }
            }
        }
        const int c = classOf_[p[i]];
        int next = table_[std::size_t(row + c)];
        if (next == kUnknown) next = Step(row, c);
        if (next == kAccept) return i;
        row = next;
        ++i;
    }
    if (atEnd && size > from && AcceptsAtLineEnd(row / classes_)) return size;
    return std::string::npos;
}
