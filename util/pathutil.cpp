/*
 * Helpers for backslash-separated UTF-16 paths: resolving relative paths, matching extensions,
 * quoting program command lines, splitting, comparing and sorting names, and shortening paths for
 * display. HasDriveLetter and IsUncPath classify roots for MakeFullPathIn, SplitDrivePath and
 * Shorten. No state is shared between calls.
 */
#include "util/pathutil.h"

#include "util/strutil.h"

#include <algorithm>

void RemoveTrailingBackslash(std::u16string& path) {
    // A low surrogate is never 0x5C, so the last unit can't be half a pair.
    if (!path.empty() && path.back() == u'\\') path.pop_back();
}

// Drops one trailing backslash, then everything from the last backslash on: "C:\a\b\" becomes
// "C:\a". "C:" is kept as it is, and so is "\a", since its only backslash is at index 0.
void CutLastPathElement(std::u16string& path) {
    RemoveTrailingBackslash(path);
    const auto at = path.rfind(u'\\');
    if (at == std::u16string::npos || at == 0) return;
    path.resize(at);
}

bool IsUncPath(std::u16string_view path) {
    return path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
}

bool HasDriveLetter(std::u16string_view path) {
    if (path.size() < 2 || path[1] != u':') return false;
    const char16_t c = path[0];
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

namespace {

// "C:" of "C:\a\b", "\\server\share" of "\\server\share\a".
std::u16string RootOf(const std::u16string& dir) {
    if (IsUncPath(dir)) {
        auto server_end = dir.find(u'\\', 2);
        // A server without a share gives the whole folder back; with no separator after the share,
        // substr keeps the rest, so "\\srv\share" is returned whole.
        if (server_end == std::u16string::npos) return dir;
        auto share_end = dir.find(u'\\', server_end + 1);
        return dir.substr(0, share_end);
    }
    return dir.substr(0, 2);
}

}  // namespace

// Empty, overlong, UNC and drive-letter paths are left alone. A leading backslash gets only
// currentDir's root. Otherwise each leading "..\" climbs one folder and each leading ".\" is
// skipped: "..\x.txt" in "C:\a\b\" gives "C:\a\x.txt". Dots later in the path stay as written.
void MakeFullPathIn(std::u16string& path, const std::u16string& currentDir) {
    if (path.empty() || path.size() > std::size_t(kMaxPath - 1) || IsUncPath(path) || HasDriveLetter(path)) return;
    if (path[0] == u'\\') {
        path = RootOf(currentDir) + path;
        return;
    }
    std::u16string dir = currentDir;
    RemoveTrailingBackslash(dir);
    std::size_t at = 0;
    for (;;) {
        if (path.compare(at, 3, u"..\\") == 0) {
            CutLastPathElement(dir);
            at += 3;
        } else if (path.compare(at, 2, u".\\") == 0) {
            at += 2;
        } else {
            break;
        }
    }
    path = dir + u'\\' + path.substr(at);
}

// The extension runs from the last dot after the last separator. Each ';'-separated item counts
// from its first dot, and items without a dot are skipped. ".*" matches even a name without an
// extension. Comparison lowercases ASCII: "a\b.TXT" matches "*.c;*.txt".
bool MatchFileExt(const std::u16string& fileName, const std::u16string& list) {
    const auto name_start = fileName.find_last_of(u"\\/");
    const auto dot = fileName.rfind(u'.');
    std::u16string ext;
    if (dot != std::u16string::npos && (name_start == std::u16string::npos || dot > name_start)) ext = fileName.substr(dot);
    ToLowerAscii(ext);
    std::size_t pos = 0;
    while (pos < list.size()) {
        auto end = list.find(u';', pos);
        if (end == std::u16string::npos) end = list.size();
        const auto item_dot = list.find(u'.', pos);
        if (item_dot != std::u16string::npos && item_dot < end) {
            std::u16string item = list.substr(item_dot, end - item_dot);
            if (item == u".*") return true;
            ToLowerAscii(item);
            if (!ext.empty() && item == ext) return true;
        }
        pos = end + 1;
    }
    return false;
}

std::u16string QuoteArgument(const std::u16string& arg) {
    std::u16string quoted = u"\"";
    std::size_t backslashes = 0;
    for (char16_t c : arg) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
        backslashes = 0;
        quoted += c;
    }
    // Before the closing quote they are doubled as well.
    quoted.append(backslashes * 2, u'\\');
    return quoted + u"\"";
}

ProgramCommand BuildProgramCommand(const std::u16string& program, const std::u16string& target) {
    ProgramCommand command;
    std::u16string arguments;
    // A quoted program is the application followed by its own arguments, kept as written after the
    // closing quote. Without a closing quote, the whole rest is the application.
    if (!program.empty() && program.front() == u'"') {
        const std::size_t close = program.find(u'"', 1);
        command.application = program.substr(1, close == std::u16string::npos ? close : close - 1);
        if (close != std::u16string::npos) arguments = program.substr(close + 1);
    } else {
        command.application = program;
    }
    command.commandLine = u"\"" + command.application + u"\"" + arguments + u" " + QuoteArgument(target);
    return command;
}

// The dot must lie in the last path element; the check is ASCII case-insensitive, so "RUN.CMD"
// counts.
bool IsBatchProgram(std::u16string_view application) {
    const std::size_t dot = application.rfind(u'.');
    if (dot == std::u16string_view::npos || application.find(u'\\', dot) != std::u16string_view::npos) return false;
    std::u16string ext(application.substr(dot));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return ext == u".bat" || ext == u".cmd";
}

std::u16string BuildOpenUrlItem(const std::u16string& target) {
    if (target.find(u"://") != std::u16string::npos) return u"\"" + target + u"\",,0xFFFFFFFF,0x03";
    return u"\"file://" + target + u"\",,0xFFFFFFFF,0x03";
}

std::u16string AppendPathElement(std::u16string_view base, std::u16string_view name) {
    std::u16string path(base);
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    path += name;
    return path;
}

// Only drive paths split: the first element is the drive with a backslash, and empty elements are
// skipped. "C:\a\\b\" gives "C:\", "a", "b".
std::vector<std::u16string> SplitDrivePath(std::u16string_view path) {
    std::vector<std::u16string> elements;
    if (!HasDriveLetter(path)) return elements;
    elements.push_back(std::u16string(path.substr(0, 2)) + u'\\');
    std::size_t at = 2;
    while (at < path.size()) {
        std::size_t end = path.find(u'\\', at);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > at) elements.emplace_back(path.substr(at, end - at));
        at = end + 1;
    }
    return elements;
}

namespace {

// ASCII and the other listed lowercase ranges map to uppercase by a fixed offset. Every other unit
// stays as it is, surrogates included, so folding never changes a length.
char16_t FoldNameUnit(char16_t c) {
    if (c >= u'a' && c <= u'z') return char16_t(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 32);
    if (c >= 0x430 && c <= 0x44F) return char16_t(c - 32);
    if (c >= 0x450 && c <= 0x45F) return char16_t(c - 80);
    if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 32);
    return c;
}

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

}  // namespace

// Elements of different length never match, because folding works one unit at a time.
bool SamePathElement(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldNameUnit(a[i]) != FoldNameUnit(b[i])) return false;
    return true;
}

// The sort is stable, so names that differ only in ASCII case keep their input order.
void SortFileNames(std::vector<std::u16string>& names) {
    std::stable_sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char16_t x, char16_t y) { return LowerAscii(x) < LowerAscii(y); });
    });
}

namespace {

// ASCII and the halfwidth range take one column, every other unit two; a low surrogate adds
// nothing, so "aあ" is 3 columns.
std::size_t Columns(std::u16string_view text) {
    std::size_t n = 0;
    for (char16_t c : text) {
        const bool narrow = c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F);
        // A surrogate pair counts as one wide character.
        if (c >= 0xDC00 && c <= 0xDFFF) continue;
        n += narrow ? 1 : 2;
    }
    return n;
}

// Keeps the root, an ellipsis and the longest tail that starts at a separator and fits. With
// maxColumns 12, "C:\aaa\bbb\c.txt" (16 columns) keeps "C:\" (3) and the ellipsis (2), which
// leaves room 7. "\c.txt" (6) fits but "\bbb\c.txt" (10) does not, giving "C:\…\c.txt".
std::u16string Shorten(std::u16string_view path, std::size_t maxColumns, bool wholeName) {
    if (Columns(path) <= maxColumns) return std::u16string(path);
    constexpr char16_t kEllipsis[] = u"…";
    const std::size_t ellipsis = Columns(kEllipsis);
    // The root: "C:\" or "\\server\share\", when a folder follows it.
    std::size_t rootEnd = 0;
    if (HasDriveLetter(path) && path.size() > 2 && path[2] == u'\\') {
        rootEnd = 3;
    } else if (IsUncPath(path)) {
        const std::size_t server = path.find(u'\\', 2);
        const std::size_t share = server == std::u16string_view::npos ? server : path.find(u'\\', server + 1);
        if (share != std::u16string_view::npos) rootEnd = share + 1;
    }
    const std::size_t nameStart = path.rfind(u'\\') == std::u16string_view::npos ? 0 : path.rfind(u'\\');
    std::u16string_view root = path.substr(0, std::min(rootEnd, nameStart));
    // The root is given up when root, ellipsis and last element together overflow.
    if (Columns(root) + ellipsis + Columns(path.substr(nameStart)) > maxColumns) root = {};
    const std::size_t room = maxColumns > Columns(root) + ellipsis ? maxColumns - Columns(root) - ellipsis : 0;
    // The longest tail that starts at a folder separator and fits.
    std::size_t tail = nameStart;
    // The walk stops before the root's own separators, so the tail never overlaps the root.
    for (std::size_t at = nameStart; at != std::u16string_view::npos && at > root.size(); at = path.rfind(u'\\', at - 1)) {
        if (Columns(path.substr(at)) > room) break;
        tail = at;
    }
    // With wholeName set, an overflowing last element is still kept whole after the ellipsis, and
    // a bare name is returned untouched.
    if (Columns(path.substr(tail)) > room && wholeName && path.rfind(u'\\') == std::u16string_view::npos)
        return std::u16string(path);  // a name alone: nothing to cut
    if (Columns(path.substr(tail)) > room && !wholeName) {
        // Even the name alone is too long: its end, whole characters only.
        tail = path.size();
        while (tail > 0 && Columns(path.substr(tail - 1)) <= room) --tail;
        // The backward walk can stop on a lone low surrogate, which counts zero columns; skipping
        // it keeps the tail from starting with half a pair.
        if (tail < path.size() && path[tail] >= 0xDC00 && path[tail] <= 0xDFFF) ++tail;
    }
    return std::u16string(root) + kEllipsis + std::u16string(path.substr(tail));
}

constexpr std::size_t kMessageColumns = 56;

}  // namespace

std::u16string ShortenPathMiddle(std::u16string_view path, std::size_t maxColumns) {
    return Shorten(path, maxColumns, false);
}

std::u16string PathForMessage(std::u16string_view path) { return Shorten(path, kMessageColumns, false); }

std::u16string PathForMessageWholeName(std::u16string_view path) { return Shorten(path, kMessageColumns, true); }
