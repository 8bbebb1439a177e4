// Tells which lines of well-formed UTF-8 bytes (or Shift_JIS, for some
// patterns) hold a match of a compiled
// regex without decoding them: the pattern's node graph is turned into an
// automaton over bytes (each character its UTF-8 sequences), whose
// deterministic states are made as the bytes first need them. Only hit
// lines are then decoded. Patterns it cannot decide from bytes alone
// (width folding, negated classes, ".", look-arounds, references, word
// boundaries, anything that may cross a line end or match an empty text)
// leave it unusable, and the caller searches the decoded text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct CompiledRegex;

class GrepLineDfa {
public:
    explicit GrepLineDfa(const CompiledRegex& pattern);
    bool Usable() const { return usable_; }
    // Whether FindHit decides Shift_JIS lines too: the pattern takes ASCII
    // characters alone, but for '?' (what a malformed byte reads as), and
    // none it may start with lies among the second bytes of a pair
    // (0x40-0x7E). A first byte of a pair is no ASCII, so it ends every
    // match under way: a second byte could only start one.
    bool UsableOnShiftJis() const { return usable_ && shiftJis_; }

    // Scans bytes[from, size), from a line start, for the first line that
    // holds a match: a byte of that line or the CR or LF that ends it, or
    // size when the line the bytes end in (atEnd) is the hit; npos when no
    // line holds one. A NUL reads as a blank, as in the decoded text.
    std::size_t FindHit(const char* bytes, std::size_t size, std::size_t from, bool atEnd);

private:
    enum : uint8_t { kByte, kSplit, kLineStart, kLineEnd, kMatch };
    struct NfaState {
        uint8_t kind;
        uint8_t lo, hi;  // kByte: the bytes that step to out
        int out, out2;   // out2: kSplit's second way, -1 when none
    };
    struct DfaState {
        std::vector<int> kernel;  // kByte and kLineEnd states, sorted
        bool lineStart;
        int8_t acceptsAtLineEnd;  // -1 not yet known
    };
    static constexpr int kUnknown = -1, kAccept = -2;

    bool Build(const CompiledRegex& pattern);
    int Add(NfaState s);
    int Alternatives(const std::vector<std::pair<uint32_t, uint32_t>>& codePoints, int target);
    void MakeClasses();
    // The states reached from seeds through empty steps ("^" passes only at
    // a line start, "$" only at its end); true when the match state is
    // among them.
    bool Closure(const std::vector<int>& seeds, bool lineStart, bool lineEnd, std::vector<int>& kernel);
    bool AcceptsAtLineEnd(int state);
    int StateFor(std::vector<int>& kernel, bool lineStart);
    // The row of the state that byte class c leads to from row (or kAccept).
    int Step(int row, int c);
    void ResetCache();
    void MakeSkip();
    void MakePrefix();
    int LeadRow();
    bool LeadAt(const unsigned char* p, std::size_t n) const;
    bool ReadsShiftJis() const;
    std::size_t Skip(const unsigned char* p, std::size_t i, std::size_t n) const;
    std::size_t SkipToPrefix(const unsigned char* p, std::size_t i, std::size_t n) const;

    bool usable_ = false;
    bool shiftJis_ = false;
    std::vector<NfaState> nfa_;
    int root_ = -1;
    bool hasLineStart_ = false;

    std::array<uint8_t, 256> classOf_{};
    std::vector<uint8_t> sample_;  // a byte of each class
    int classes_ = 0;              // the line-end class is the last
    std::vector<int> table_;       // rows of classes_ entries
    std::vector<DfaState> states_;
    std::unordered_map<std::string, int> ids_;
    int start_ = 0, lineStart_ = 0;  // rows

    // Bytes that leave the start state, as up to three ranges (none: no skip).
    int skipRanges_ = 0;
    std::array<uint8_t, 3> skipLo_{}, skipSpan_{};
    bool avx2_ = false;
    std::array<bool, 256> leaves_{};
    // The bytes every match starts with, when two or three are known and a
    // line start matters to no match (0: none).
    std::array<uint8_t, 3> prefix_{};
    int prefixLength_ = 0;
    // The longer run of bytes every match starts with, taken by one
    // comparison where the skip stops, and the row it leads to (kUnknown
    // until needed). leadLength_ 0: none.
    std::array<uint8_t, 16> lead_{};
    int leadLength_ = 0;
    int leadRow_ = kUnknown;

    std::vector<int> mark_, stack_, seeds_, kernel_;
    int stamp_ = 0;
};
