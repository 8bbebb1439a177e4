// One file's search, on whichever thread runs it: reads the file, searches
// it and hands what it finds to a sink in the order the file gives it. The
// worker's own thread writes through a sink straight to the result view;
// helper threads record into one that the worker writes out later.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "grep/engine/grep_engine.h"
#include "grep/engine/grep_line_dfa.h"
#include "grep/engine/grep_text.h"

class GrepPrefilter;

class GrepFileSink {
public:
    virtual ~GrepFileSink() = default;
    // A hit's result line: GREP_DONE to go on, GREP_CANCELLED to stop.
    virtual int Hit(const std::u16string& line) = 0;
    // Whether HitUtf8 may be given a hit line from a UTF-8 file in the
    // file's own bytes (see GrepOutput::TakesUtf8).
    virtual bool TakesUtf8() const { return false; }
    virtual int HitUtf8(std::string_view line);
    // A line telling why the file could not be read or searched to its end.
    virtual void Error(const std::u16string& line) = 0;
};

// Buffers a search reuses from file to file. Each thread owns its own.
struct GrepScratch {
    std::string bytes;   // the file, or a block of it
    GrepText text;       // the whole file decoded
    GrepText line;       // one line decoded
    std::u16string out;  // a result line
    std::string outUtf8;  // a result line of the file's own bytes
    long long bytesRead = 0;  // of every file searched with it
    // The pattern's byte automaton, made at its first UTF-8 file.
    std::unique_ptr<GrepLineDfa> dfa;
    const CompiledRegex* dfaPattern = nullptr;
};

// A thread's compiled pattern (a compiled pattern keeps its search state).
// A helper's is compiled the first time one of its files needs it: where the
// needle alone decides every file, as for a plain text in UTF-8, it never
// is, and the pattern's tables are never built and cleared on that thread.
class GrepPattern {
public:
    // The caller's pattern (none: files are read, not searched).
    explicit GrepPattern(CompiledRegex* given) : pattern_(given) {}
    // One compiled from the search's text and flags when first asked for.
    GrepPattern(const std::u16string& text, bool regex, int flags) : text_(&text), regex_(regex), flags_(flags) {}
    ~GrepPattern();
    GrepPattern(const GrepPattern&) = delete;
    GrepPattern& operator=(const GrepPattern&) = delete;

    bool Present() const { return pattern_ || text_; }
    // Throws GrepPatternUnavailable when compiling fails (out of memory: the
    // text compiled on the worker's thread).
    CompiledRegex& Get();

private:
    CompiledRegex* pattern_ = nullptr;
    const std::u16string* text_ = nullptr;
    bool regex_ = false;
    int flags_ = 0;
    bool owned_ = false;
};

struct GrepPatternUnavailable {};

// What one file's search needs besides the file; pattern and scratch belong
// to the calling thread, the rest may be shared.
struct GrepFileJob {
    GrepFileSystem& fs;
    KanjiCode encoding;
    GrepPattern& pattern;
    const GrepPrefilter* prefilter;  // may be null
    GrepScratch& scratch;
};

// GREP_DONE, GREP_CANCELLED (the sink asked to stop) or GREP_SEARCH_FAILED
// (the regex gave up; its error line went to the sink). Throws
// GrepPatternUnavailable as GrepPattern::Get does.
int SearchGrepFile(const std::u16string& path, const GrepFileJob& job, GrepFileSink& sink);

// "Error <path>: <reason>\n", the reason's line ends dropped.
std::u16string GrepErrorLine(const std::u16string& path, const std::u16string& reason);
