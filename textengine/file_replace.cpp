#include "textengine/file_replace.h"

#include <cerrno>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "textengine/bytestream.h"

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

constexpr size_t kCopyBlock = 1 << 20;

#ifdef _WIN32
const wchar_t* Wide(const std::u16string& p) { return reinterpret_cast<const wchar_t*>(p.c_str()); }

// "\\?\C:\x" as "C:\x" and "\\?\UNC\server\share" as "\\server\share": the
// forms every other call of ours takes.
std::u16string WithoutLongPrefix(const std::u16string& p) {
    if (p.rfind(u"\\\\?\\UNC\\", 0) == 0) return u"\\" + p.substr(7);
    if (p.rfind(u"\\\\?\\", 0) == 0 && p.size() >= 6 && p[5] == u':') return p.substr(4);
    return p;
}

int ErrnoFromSystem(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    default: return EIO;
    }
}

int OpenForCopy(const std::u16string& p, bool write) {
    return _wsopen(Wide(p), (write ? _O_WRONLY : _O_RDONLY) | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE);
}
// The copy of an in-place save, held for reading and for its removal: no
// one else may write, rename or delete it meanwhile, which is what tells
// another editor that it is in use.
int OpenHeldCopy(const std::u16string& p) {
    HANDLE h = CreateFileW(Wide(p), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ErrnoFromSystem(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) CloseHandle(h);
    return fd;
}
// Marked for removal through the held handle, so that it is never seen
// unheld; by name where the system cannot do that.
void RemoveHeldCopy(int fd, const std::u16string& p) {
    FILE_DISPOSITION_INFO gone{TRUE};
    const bool marked = SetFileInformationByHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), FileDispositionInfo,
                                                   &gone, sizeof gone) != FALSE;
    _close(fd);
    if (!marked) DeleteFileW(Wide(p));
}
bool HeldByASave(const std::u16string& p) {
    HANDLE h = CreateFileW(Wide(p), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return false;
}
bool Seek(int fd, long long at) { return _lseeki64(fd, at, SEEK_SET) == at; }
long long ReadAt(int fd, void* b, size_t n) { return _read(fd, b, static_cast<unsigned>(n)); }
// Through the handle, so that a full disk is told as such (see bytestream.cpp).
long long WriteAt(int fd, const void* b, size_t n) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(n < 0x40000000 ? n : 0x40000000);
    if (WriteFile(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), b, want, &wrote, nullptr)) return wrote;
    errno = ErrnoFromSystem(GetLastError());
    return -1;
}
long long FileSize(int fd) { return _filelengthi64(fd); }
int Truncate(int fd, long long size) { return _chsize_s(fd, size); }
bool SyncFile(int fd) { return _commit(fd) == 0; }
void CloseFile(int fd) { _close(fd); }
bool IsPlainFile(const std::u16string& p) {
    const DWORD attributes = GetFileAttributesW(Wide(p));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
// Never over a file of that name; on disk before it returns.
int RenameToNewName(const std::u16string& from, const std::u16string& to) {
    return MoveFileExW(Wide(from), Wide(to), MOVEFILE_WRITE_THROUGH) ? 0 : ErrnoFromSystem(GetLastError());
}
void RemovePath(const std::u16string& p) { DeleteFileW(Wide(p)); }
#else
std::string Native(const std::u16string& p) { return PathToUtf8(p.c_str()); }

int OpenForCopy(const std::u16string& p, bool write) {
    return ::open(Native(p).c_str(), (write ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NOCTTY);
}
// No share modes here: the copy of an in-place save carries a shared lock
// while it is held, which another editor's exclusive try runs into.
int OpenHeldCopy(const std::u16string& p) {
    const int fd = ::open(Native(p).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) ::flock(fd, LOCK_SH | LOCK_NB);
    return fd;
}
// Removed while still held: never seen unheld.
void RemoveHeldCopy(int fd, const std::u16string& p) {
    ::unlink(Native(p).c_str());
    ::close(fd);
}
bool HeldByASave(const std::u16string& p) {
    const int fd = ::open(Native(p).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
bool Seek(int fd, long long at) { return ::lseek(fd, at, SEEK_SET) == at; }
long long ReadAt(int fd, void* b, size_t n) {
    ssize_t r;
    do r = ::read(fd, b, n); while (r < 0 && errno == EINTR);
    return r;
}
long long WriteAt(int fd, const void* b, size_t n) {
    ssize_t r;
    do r = ::write(fd, b, n); while (r < 0 && errno == EINTR);
    return r;
}
long long FileSize(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}
int Truncate(int fd, long long size) { return ::ftruncate(fd, size) == 0 ? 0 : errno; }
bool SyncFile(int fd) { return ::fsync(fd) == 0; }
void CloseFile(int fd) { ::close(fd); }
bool IsPlainFile(const std::u16string& p) {
    struct stat st;
    return ::stat(Native(p).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
int RenameToNewName(const std::u16string& from, const std::u16string& to) {
    const std::string target = Native(to);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) return EEXIST;
    if (::rename(Native(from).c_str(), target.c_str()) != 0) return errno;
    // The new name on disk too, before anything relies on it.
    const size_t slash = target.find_last_of('/');
    const int dir = ::open(slash == std::string::npos ? "." : target.substr(0, slash + 1).c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}
void RemovePath(const std::u16string& p) { ::unlink(Native(p).c_str()); }
#endif

InPlaceWriteProbe theInPlaceWriteProbe = nullptr;

// A cut save's copy moved to the first free name of its own beside it:
// the copy's name and a number after its ".tmp", a name no file's copy has.
// Empty when none could be had.
std::u16string SetAside(const std::u16string& copy) {
    for (int n = 1; n < 1000; ++n) {
        const std::string number = "." + std::to_string(n);
        const std::u16string kept = copy + std::u16string(number.begin(), number.end());
        const int error = RenameToNewName(copy, kept);
        if (error == 0) return kept;
        if (error != EEXIST) break;
    }
    return {};
}

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) CloseFile(fd);
    }
};

}  // namespace

#ifdef _WIN32

int ResolveSaveTarget(const std::u16string& path, SaveTarget& target) {
    target = SaveTarget{path, false, false};
    HANDLE h = CreateFileW(Wide(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A new file, or one the temporary file's creation will explain.
        target.exists = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        return 0;
    }
    target.exists = true;
    int result = 0;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        result = kNotRegularFile;
    } else if (GetFileInformationByHandle(h, &info)) {
        if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) result = EISDIR;
        target.hardLinked = info.nNumberOfLinks > 1;
    }
    if (result == 0) {
        // The file the opened handle ends at: the end of any symbolic links,
        // whether or not the system marks the name as a link.
        std::vector<wchar_t> buffer(MAX_PATH);
        DWORD n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        if (n >= buffer.size()) {
            buffer.resize(n + 1);
            n = GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        }
        if (n > 0 && n < buffer.size())
            target.path = WithoutLongPrefix(std::u16string(reinterpret_cast<const char16_t*>(buffer.data()), n));
    }
    CloseHandle(h);
    return result;
}

int ReplaceWithTemp(const std::u16string& temp, const SaveTarget& target) {
    if (target.exists &&
        ReplaceFileW(Wide(target.path), Wide(temp), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return 0;
    const DWORD replaceError = target.exists ? GetLastError() : 0;
    if (MoveFileExW(Wide(temp), Wide(target.path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    return ErrnoFromSystem(replaceError ? replaceError : GetLastError());
}

#else

int ResolveSaveTarget(const std::u16string& path, SaveTarget& target) {
    target = SaveTarget{path, false, false};
    std::string p = Native(path);
    // As many links as the system itself follows.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            target.path = Utf8ToUtf16(p);  // a new file, or a link to one
            return 0;
        }
        if (S_ISLNK(st.st_mode)) {
            std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
            const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
            if (n < 0) return errno;
            std::string next(link.data(), static_cast<size_t>(n));
            const size_t slash = p.find_last_of('/');
            if (next.empty() || next[0] != '/') next = (slash == std::string::npos ? "" : p.substr(0, slash + 1)) + next;
            p = next;
            continue;
        }
        target.path = Utf8ToUtf16(p);
        target.exists = true;
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (!S_ISREG(st.st_mode)) return kNotRegularFile;
        target.hardLinked = st.st_nlink > 1;
        return 0;
    }
    return ELOOP;
}

int ReplaceWithTemp(const std::u16string& temp, const SaveTarget& target) {
    const std::string from = Native(temp), to = Native(target.path);
    struct stat st;
    if (target.exists && ::stat(to.c_str(), &st) == 0) {
        // Keep the original's owner (where allowed) and permission bits.
        if (::chown(from.c_str(), st.st_uid, st.st_gid) != 0) {
            // Not allowed for others' files: the new file stays the saver's.
        }
        ::chmod(from.c_str(), st.st_mode & 07777);
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

#endif

InPlaceWriteProbe SetInPlaceWriteProbe(InPlaceWriteProbe probe) {
    const InPlaceWriteProbe old = theInPlaceWriteProbe;
    theInPlaceWriteProbe = probe;
    return old;
}

std::u16string InPlaceSaveCopyPath(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    const size_t start = slash == std::u16string::npos ? 0 : slash + 1;
    const std::u16string folder = path.substr(0, start), name = path.substr(start);
    // A file name holds 255 units (bytes on POSIX): room is left for the
    // prefix and the number a kept copy adds.
    constexpr size_t kLongestName = 230;
    if (name.size() <= kLongestName && PathToUtf8(name.c_str()).size() <= kLongestName)
        return folder + u"~wdsave." + name + u".tmp";
    // A name too long to carry whole is carried as its hash (letters folded,
    // as Windows finds names).
    uint64_t hash = 14695981039346656037ull;
    for (char16_t c : name) {
        hash ^= c >= u'A' && c <= u'Z' ? c + 32 : c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return folder + u"~wdsave-" + std::u16string(hex, hex + 16) + u".tmp";
}

std::u16string TakeCutSaveCopy(const std::u16string& path) {
    const std::u16string copy = InPlaceSaveCopyPath(path);
    if (!IsPlainFile(copy) || HeldByASave(copy)) return {};
    const std::u16string kept = SetAside(copy);
    return kept.empty() ? copy : kept;
}

namespace {

// Copies the bytes [from, to) of in to the same place in out, telling the
// probe of each block; written counts the bytes written over the target.
int CopyRange(int in, int out, long long from, long long to, std::vector<char>& block, long long& written,
              long long total) {
    if (!Seek(in, from) || !Seek(out, from)) return errno ? errno : EIO;
    for (long long done = from; done < to;) {
        const size_t want = static_cast<size_t>(std::min<long long>(to - done, static_cast<long long>(block.size())));
        const long long got = ReadAt(in, block.data(), want);
        if (got <= 0) return got < 0 ? errno : EIO;
        for (long long put = 0; put < got;) {
            const long long r = WriteAt(out, block.data() + put, static_cast<size_t>(got - put));
            if (r <= 0) return r < 0 ? errno : ENOSPC;
            put += r;
        }
        done += got;
        written += got;
        if (theInPlaceWriteProbe && !theInPlaceWriteProbe(written, total)) return EINTR;
    }
    return 0;
}

int Overwrite(int in, const SaveTarget& target, bool& changed) {
    FdCloser out{OpenForCopy(target.path, true)};
    if (out.fd < 0) return errno ? errno : EIO;
    const long long newSize = FileSize(in), oldSize = FileSize(out.fd);
    if (newSize < 0 || oldSize < 0) return kNotRegularFile;
    std::vector<char> block(kCopyBlock);
    long long written = 0;
    if (newSize > oldSize) {
        // The room first: the tail past the old end, on disk before the old
        // text is touched. Without it, the old length back.
        int error = CopyRange(in, out.fd, oldSize, newSize, block, written, newSize);
        if (!error && !SyncFile(out.fd)) error = errno ? errno : EIO;
        if (error) {
            changed = Truncate(out.fd, oldSize) != 0;
            return error;
        }
    }
    // A write that fails may have changed what it was writing over.
    changed = true;
    if (const int error = CopyRange(in, out.fd, 0, std::min(oldSize, newSize), block, written, newSize)) return error;
    if (newSize < oldSize)
        if (const int r = Truncate(out.fd, newSize)) return r;
    if (!SyncFile(out.fd)) return errno ? errno : EIO;
    return 0;
}

}  // namespace

int SaveInPlace(const std::u16string& temp, const std::u16string& name, const SaveTarget& target,
                InPlaceSaveCopies* copies) {
    InPlaceSaveCopies none;
    InPlaceSaveCopies& told = copies ? *copies : none;
    told = {};
    const std::u16string copy = InPlaceSaveCopyPath(name);
    int error = 0;
    // A copy an earlier cut save left may be the only whole text of that
    // save: it is kept, under a name of its own, never overwritten. One a
    // save under way holds is that save's.
    if (IsPlainFile(copy)) {
        if (HeldByASave(copy))
            error = EACCES;
        else if ((told.setAside = SetAside(copy)).empty())
            error = EEXIST;
    }
    if (!error) error = RenameToNewName(temp, copy);
    if (error) {
        RemovePath(temp);
        return error;
    }
    const int held = OpenHeldCopy(copy);
    if (held < 0) {
        error = errno ? errno : EIO;
        RemovePath(copy);
        return error;
    }
    bool touched = false;
    error = Overwrite(held, target, touched);
    // Until the target is whole again, the copy is the one whole text.
    if (error == 0 || !touched) {
        RemoveHeldCopy(held, copy);
    } else {
        CloseFile(held);
        told.whole = copy;
    }
    return error;
}

int OverwriteFromTemp(const std::u16string& temp, const SaveTarget& target, bool* touched) {
    bool changed = false;
    FdCloser in{OpenForCopy(temp, false)};
    const int error = in.fd < 0 ? (errno ? errno : EIO) : Overwrite(in.fd, target, changed);
    if (touched) *touched = changed;
    return error;
}
