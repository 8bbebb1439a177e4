/*
 * Byte streams over memory and over files, with a write path that replaces a file through a
 * temporary file. CFileStream wraps a descriptor behind one 64 KiB buffer used for both reading
 * and writing: m_begin..m_end holds the unread bytes when reading and the unwritten ones when
 * writing. Fail records only the first error, and once it is set Write and WriteRoom refuse.
 * CReplacingFileStream writes to a new file beside the target, and only Commit, after Sync and
 * Close, moves it into place; Abandon, which the destructor also runs, deletes it. PathFromHost
 * and PathToUtf8 convert host names to UTF-16 and back, carrying bytes that are not UTF-8 as lone
 * low surrogates.
 */
#include "textengine/bytestream.h"
#include "textengine/utf16.h"

#include "textengine/file_replace.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Reads of this size or more bypass the buffer, and WriteRoom refuses to reserve more than this.
constexpr size_t kFileBufferSize = 64 * 1024;

#ifdef _WIN32
// This cast works because wchar_t is 16 bits on Windows, the same as char16_t.
const wchar_t* WidePath(const std::u16string& path) { return reinterpret_cast<const wchar_t*>(path.c_str()); }
long long SysRead(int fd, void* b, size_t n) { return _read(fd, b, static_cast<unsigned>(n)); }
// Through the handle: the C runtime reports a short write on a full disk
// as an invalid argument, the system says what it is.
long long SysWrite(int fd, const void* b, size_t n) {
    DWORD wrote = 0;
    // One call writes at most 0x40000000 bytes; FlushBuffer loops on short writes until everything
    // is written.
    const DWORD want = static_cast<DWORD>(n < 0x40000000 ? n : 0x40000000);
    if (::WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), b, want, &wrote, nullptr)) return wrote;
    const DWORD error = ::GetLastError();
    // The system error is mapped to errno so that Fail records it the same way on both platforms.
    errno = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
            : error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION ? EACCES
                                                                           : EIO;
    return -1;
}
bool SysSync(int fd) { return _commit(fd) == 0; }
int SysClose(int fd) { return _close(fd); }
bool SysRewind(int fd) { return _lseeki64(fd, 0, SEEK_SET) == 0; }
long long SysSize(int fd) {
    struct _stati64 st;
    return _fstati64(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}
// _SH_DENYNO lets other programs keep the file open while it is read.
int OpenRead(const std::u16string& p) { return _wsopen(WidePath(p), _O_RDONLY | _O_BINARY, _SH_DENYNO); }
// 0 for a regular file, else why it can't be read as a file.
int CheckRegular(int fd) {
    struct _stati64 st;
    if (_fstati64(fd, &st) != 0) return errno;
    // A directory is reported as EISDIR; anything else that is not a regular file is reported as
    // kNotRegularFile.
    if (st.st_mode & _S_IFDIR) return EISDIR;
    return (st.st_mode & _S_IFMT) == _S_IFREG ? 0 : kNotRegularFile;
}
// The exclusive form fails with EEXIST if the name is taken, which CReplacingFileStream::Open
// relies on when it picks a temporary name; otherwise an existing file is truncated. _SH_DENYRW
// keeps others out while the file is open.
int OpenCreate(const std::u16string& p, bool exclusive) {
    int flags = _O_RDWR | _O_CREAT | _O_BINARY | (exclusive ? _O_EXCL : _O_TRUNC);
    return _wsopen(WidePath(p), flags, _SH_DENYRW, _S_IREAD | _S_IWRITE);
}
void RemoveFile(const std::u16string& p) { _wremove(WidePath(p)); }
#else
// A read or write cut short by a signal (EINTR) is retried rather than reported.
long long SysRead(int fd, void* b, size_t n) {
    ssize_t r;
    do r = ::read(fd, b, n); while (r < 0 && errno == EINTR);
    return r;
}
long long SysWrite(int fd, const void* b, size_t n) {
    ssize_t r;
    do r = ::write(fd, b, n); while (r < 0 && errno == EINTR);
    return r;
}
bool SysSync(int fd) { return ::fsync(fd) == 0; }
int SysClose(int fd) { return ::close(fd); }
bool SysRewind(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }
// A descriptor that is not a regular file reports -1, the same as a failed fstat.
long long SysSize(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}
// Without blocking: a pipe or device is seen, and refused, before any read.
int OpenRead(const std::u16string& p) {
    return ::open(PathToUtf8(p.c_str()).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}
// The file was opened non-blocking; once it is known to be regular, O_NONBLOCK is cleared so later
// reads behave normally. A failing fcntl is reported by its errno.
int CheckRegular(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    const int flags = ::fcntl(fd, F_GETFL);
    return flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? errno : 0;
}
int OpenCreate(const std::u16string& p, bool exclusive) {
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC);
    // The mode 0666 is reduced by the process umask.
    return ::open(PathToUtf8(p.c_str()).c_str(), flags, 0666);
}
void RemoveFile(const std::u16string& p) { ::unlink(PathToUtf8(p.c_str()).c_str()); }
#endif

}  // namespace

// Copies whatever is left after m_pos, up to n bytes, and returns 0 at the end.
size_t CMemoryStream::Read(void* buffer, size_t n) {
    size_t k = std::min(n, m_bytes.size() - m_pos);
    std::memcpy(buffer, m_bytes.data() + m_pos, k);
    m_pos += k;
    return k;
}

// Appends whatever the position is, and leaves the position at the new end.
bool CMemoryStream::Write(const void* data, size_t n) {
    m_bytes.append(static_cast<const char*>(data), n);
    m_pos = m_bytes.size();
    return true;
}

CFileStream::~CFileStream() { Close(); }

// Clears any earlier failure. A null path becomes empty and fails at open. A read-only open of
// something other than a regular file is closed again, with its reason recorded.
bool CFileStream::Open(const char16_t* path, Mode mode) {
    Close();
    m_failed = false;
    m_error = 0;
    std::u16string p(path ? path : u"");
    m_fd = mode == ReadOnly ? OpenRead(p) : OpenCreate(p, false);
    if (m_fd < 0) {
        Fail(errno);
        return false;
    }
    if (mode == ReadOnly) {
        if (const int error = CheckRegular(m_fd)) {
            SysClose(m_fd);
            m_fd = -1;
            Fail(error);
            return false;
        }
    }
    m_writing = mode == Create;
    m_begin = m_end = 0;
    return true;
}

uint8_t* CFileStream::Buffer() {
    // Made on first use and left uninitialised: a reader that takes whole
    // files in large reads never needs it.
    if (!m_buffer) m_buffer.reset(new uint8_t[kFileBufferSize]);
    return m_buffer.get();
}

// Keeps the first error only, so the cause reported is the first one; a zero error is recorded as
// EIO.
void CFileStream::Fail(int error) {
    if (!m_failed) m_error = error ? error : EIO;
    m_failed = true;
}

// Flushes pending writes before closing. The result is false if anything failed since Open,
// including earlier failed reads or writes; on a closed stream it only reports that.
bool CFileStream::Close() {
    if (m_fd < 0) return !m_failed;
    bool ok = !m_writing || FlushBuffer();
    if (SysClose(m_fd) != 0) {
        Fail(errno);
        ok = false;
    }
    m_fd = -1;
    m_begin = m_end = 0;
    return ok && !m_failed;
}

// Returns 0 when the stream is closed or writing. A read error is recorded by Fail, and the bytes
// copied before it are still returned, so a short count alone does not separate the end of the
// file from an error.
size_t CFileStream::Read(void* buffer, size_t n) {
    if (m_fd < 0 || m_writing) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < n) {
        if (m_begin == m_end) {
            // For example, a 100 KiB read with an empty buffer goes straight to the descriptor. A
            // smaller read refills the 64 KiB buffer and copies from it.
            if (n - done >= kFileBufferSize) {  // large reads bypass the buffer
                long long r = SysRead(m_fd, out + done, n - done);
                if (r < 0) Fail(errno);
                if (r <= 0) break;
                done += static_cast<size_t>(r);
                continue;
            }
            long long r = SysRead(m_fd, Buffer(), kFileBufferSize);
            if (r < 0) Fail(errno);
            if (r <= 0) break;
            m_begin = 0;
            m_end = static_cast<size_t>(r);
        }
        size_t k = std::min(n - done, m_end - m_begin);
        std::memcpy(out + done, m_buffer.get() + m_begin, k);
        m_begin += k;
        done += k;
    }
    return done;
}

// Repeats short writes until the buffer is empty. A write of 0 bytes is treated as ENOSPC. On
// failure the buffered bytes are dropped, so a later Close does not try them again.
bool CFileStream::FlushBuffer() {
    while (m_begin < m_end) {
        long long r = SysWrite(m_fd, m_buffer.get() + m_begin, m_end - m_begin);
        if (r <= 0) {
            Fail(r < 0 ? errno : ENOSPC);
            m_begin = m_end = 0;
            return false;
        }
        m_begin += static_cast<size_t>(r);
    }
    m_begin = m_end = 0;
    return true;
}

// Only flushes when the buffer is full, so data can wait in the buffer until Flush, Sync or Close.
// For example, 70 KiB fills 64 KiB, the full buffer is written at the next step, and 6 KiB remain
// buffered.
bool CFileStream::Write(const void* data, size_t n) {
    if (m_fd < 0 || !m_writing || m_failed) return false;
    auto* in = static_cast<const uint8_t*>(data);
    while (n > 0) {
        if (m_end == kFileBufferSize && !FlushBuffer()) return false;
        size_t k = std::min(n, kFileBufferSize - m_end);
        std::memcpy(Buffer() + m_end, in, k);
        m_end += k;
        in += k;
        n -= k;
    }
    return true;
}

// Returns room for n bytes at the buffer's end, flushing first when there is not enough. It does
// not move m_end itself.
uint8_t* CFileStream::WriteRoom(size_t n) {
    if (m_fd < 0 || !m_writing || m_failed || n > kFileBufferSize) return nullptr;
    if (kFileBufferSize - m_end < n && !FlushBuffer()) return nullptr;
    return Buffer() + m_end;
}

// Writes out pending data, drops any read-ahead, then seeks to the start.
bool CFileStream::Rewind() {
    if (m_fd < 0) return false;
    if (m_writing && !FlushBuffer()) return false;
    m_begin = m_end = 0;
    if (!SysRewind(m_fd)) {
        Fail(errno);
        return false;
    }
    return true;
}

long long CFileStream::Size() const { return m_fd >= 0 ? SysSize(m_fd) : -1; }

// A reading or closed stream only reports whether it has failed.
bool CFileStream::Flush() {
    if (m_fd < 0 || !m_writing) return !m_failed;
    return FlushBuffer();
}

// Pushes the bytes to the descriptor, then asks the system to put them on disk; Commit relies on
// this before the replace.
bool CFileStream::Sync() {
    if (!Flush()) return false;
    if (m_fd >= 0 && m_writing && !SysSync(m_fd)) {
        Fail(errno);
        return false;
    }
    return true;
}

// Running Abandon here deletes a temporary file that was never committed.
CReplacingFileStream::~CReplacingFileStream() { Abandon(); }

// Each try builds a name from a counter shared by every instance plus the attempt number, for
// example ~wdsave1_0.tmp. At most 100 names are tried, and any error other than the name being
// taken ends the search.
bool CReplacingFileStream::Open(const char16_t* path) {
    Abandon();
    m_copies = {};
    m_target = path ? path : u"";
    SaveTarget target;
    if (const int error = ResolveSaveTarget(m_target, target)) {
        SetError(error);
        return false;
    }
    m_resolved = target.path;
    m_exists = target.exists;
    m_hardLinked = target.hardLinked;
    // A new name beside the file written: same folder, so the final rename
    // never crosses volumes. A file written in place is found by the name it
    // was saved under: the copy its save keeps is made from this file.
    const std::u16string& beside = m_hardLinked ? m_target : m_resolved;
    size_t slash = beside.find_last_of(u"/\\");
    // dir keeps its trailing separator; an empty dir gives a name relative to the current
    // directory.
    std::u16string dir = slash == std::u16string::npos ? u"" : beside.substr(0, slash + 1);
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "~wdsave" + std::to_string(++serial) + "_" + std::to_string(attempt) + ".tmp";
        std::u16string temp = dir + std::u16string(name.begin(), name.end());
        if (TryCreate(temp)) {
            m_temp = temp;
            return true;
        }
        if (Error() != EEXIST) return false;
    }
    return false;
}

// Works like a Create open, except that it never opens a file that already exists.
bool CFileStream::TryCreate(const std::u16string& path) {
    Close();
    m_failed = false;
    m_error = 0;
    m_fd = OpenCreate(path, true);
    if (m_fd < 0) {
        Fail(errno);
        return false;
    }
    m_writing = true;
    m_begin = m_end = 0;
    return true;
}

// Fails with no temporary file. If Sync or Close fails, the target is left alone and Abandon
// deletes the temporary file. After a failed replace of a file that is not hard-linked, the
// temporary file is deleted too; in the hard-linked case m_temp is cleared even on error, so
// Abandon leaves the file to the save.
bool CReplacingFileStream::Commit() {
    if (m_temp.empty()) return false;
    bool ok = Sync();
    ok = Close() && ok;
    if (ok) {
        const SaveTarget target{m_resolved, m_exists, m_hardLinked};
        // A file with other names is written in place, so they all see the
        // new text; the temporary file is then the whole text while that
        // write goes on, and the save takes care of it.
        const int error =
            m_hardLinked ? SaveInPlace(m_temp, m_target, target, &m_copies) : ReplaceWithTemp(m_temp, target);
        if (error) {
            SetError(error);
            ok = false;
        }
        if (m_hardLinked || !error) m_temp.clear();
    }
    Abandon();
    return ok;
}

// Also closes the descriptor, so a temporary file that is still open can be removed.
void CReplacingFileStream::Abandon() {
    Close();
    if (!m_temp.empty()) RemoveFile(m_temp);
    m_temp.clear();
}

// Decodes UTF-8 to UTF-16. Each byte that does not start a valid sequence becomes U+DC00 plus the
// byte, for example 0xFF becomes U+DCFF, and decoding resumes at the next byte. This lets
// PathToUtf8 give back the same bytes.
std::u16string PathFromHost(const std::string& name) {
    std::u16string out;
    out.reserve(name.size());
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Lead bytes 0xC0, 0xC1 and 0xF5 and above, and any continuation byte in the lead
        // position, get length 0 and so are escaped. Starting the two-byte range at 0xC2 already
        // excludes overlong two-byte forms.
        const size_t len = b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        char32_t c = len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        // A sequence cut off by the end of the name is invalid.
        bool good = len > 0 && i + len <= n;
        for (size_t k = 1; good && k < len; ++k) {
            good = (p[i + k] & 0xC0) == 0x80;
            c = c << 6 | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8 either.
        good = good && !(len == 3 && c < 0x800) && !(len == 4 && (c < 0x10000 || c > 0x10FFFF)) &&
               !(c >= 0xD800 && c < 0xE000);
        if (!good) {
            out += static_cast<char16_t>(0xDC00 + b);
            ++i;
            continue;
        }
        // Supplementary characters become a surrogate pair. For example, 0x2000B minus 0x10000 is
        // 0x1000B, which splits into 0xD840 and 0xDC0B.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += len;
    }
    return out;
}

// A null path gives an empty string.
std::string PathToUtf8(const char16_t* path) {
    std::string out;
    if (!path) return out;
    // Runs of text go through the converter; a byte of a name that was no
    // UTF-8 (U+DC80..U+DCFF standing alone) goes back as that byte.
    const char16_t* run = path;
    for (const char16_t* p = path;; ++p) {
        // Only U+DC80..U+DCFF can be escapes, because bytes under 0x80 never reach the escape path
        // in PathFromHost. One that follows a high surrogate is the second half of a real pair and
        // is converted as text.
        const bool escaped = *p >= 0xDC80 && *p <= 0xDCFF && !(p > path && utf16_is_high_surrogate(p[-1]));
        if (!*p || escaped) {
            out += Utf16ToUtf8(std::u16string_view(run, std::size_t(p - run)));
            if (!*p) return out;
            out += static_cast<char>(*p - 0xDC00);
            run = p + 1;
        }
    }
}
