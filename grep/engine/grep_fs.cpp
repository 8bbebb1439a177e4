#include "grep/engine/grep_engine.h"

#include <algorithm>
#include <cstdint>

#include "textengine/bytestream.h"
#include "textengine/file_replace.h"
#include "textengine/kanjicodec.h"
#include "util/file_error_text.h"

#ifdef __unix__
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>
#endif

namespace {

constexpr char16_t kTooBigText[] = u"ファイルが大きすぎます";

// Makes room for size bytes; what bytes held past its first keep bytes is
// dropped (the next file is read over it, so moving it along would only
// cost). Natively a large
// buffer is backed by huge pages where the system offers them, so filling
// it costs a fault per 2 MiB, not per 4 KiB (the Windows program takes
// plain pages: large pages need a privilege users lack).
void Reserve(std::string& bytes, std::size_t size, std::size_t keep = 0) {
    if (size <= bytes.capacity()) return;
    // Half as much again while that is small, so a search whose files grow
    // little by little moves and faults in its buffer a few times only.
    // A first buffer holds a small file, and the next one every file read
    // whole: growing through the sizes of a tree's files would move it into
    // fresh memory each time. (Small stays below what the allocator maps on
    // its own, as mapping and unmapping a buffer per thread costs more than
    // the small files of a tree.)
    constexpr std::size_t kGrowFreely = std::size_t(16) << 20;
    constexpr std::size_t kSmallBytes = std::size_t(64) << 10;
    constexpr std::size_t kWholeBytes = (std::size_t(256) << 10) + 1;
    const std::size_t step = size <= kSmallBytes ? kSmallBytes : kWholeBytes;
    const std::size_t more = std::max(bytes.capacity() + bytes.capacity() / 2, step);
    std::string grown;
    grown.reserve(size < more && more <= kGrowFreely ? more : size);
    grown.append(bytes, 0, std::min(keep, bytes.size()));
    bytes.swap(grown);
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.capacity()) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Reads a whole file whose size the system told into the front of buffer,
// which the last file left and which only grows (so its bytes are never
// cleared again): the bytes read, or -1 with a reason. The buffer keeps a
// byte of room past the told size, so a read that stops short of filling
// it has met the end and no further read is needed to find it; a file that
// grows meanwhile is read on to its end. read(to, n, error) returns the
// bytes read, 0 at the end, or -1 (error set). done: bytes of the file
// already read into the front of buffer.
template <class Read>
long long ReadKnownSizeInto(long long size, std::string& buffer, Read read, std::u16string& reason,
                            std::size_t done = 0) {
    if (size > kGrepMaxFileBytes) {
        reason = kTooBigText;
        return -1;
    }
    const std::size_t told = std::max(std::size_t(size), done);
    if (buffer.size() < told + 1) {
        Reserve(buffer, told + 1, done);
        buffer.resize(told + 1);
    }
    for (;;) {
        if (done == buffer.size()) {  // past the told size: a file still growing
            if (done > std::size_t(kGrepMaxFileBytes)) {
                reason = kTooBigText;
                return -1;
            }
            buffer.resize(done + (done < 4096 ? 4096 : done / 2));
        }
        const std::size_t asked = buffer.size() - done;
        int error = 0;
        const long long got = read(buffer.data() + done, asked, error);
        if (got < 0) {
            reason = FileErrorMessage(error);
            return -1;
        }
        if (got == 0) break;
        done += std::size_t(got);
        if (std::size_t(got) < asked && done == told) break;
    }
    if (done > std::size_t(kGrepMaxFileBytes)) {
        reason = kTooBigText;
        return -1;
    }
    return static_cast<long long>(done);
}

// ReadKnownSizeInto with bytes cut to the file.
template <class Read>
bool ReadKnownSize(long long size, std::string& bytes, Read read, std::u16string& reason) {
    const long long got = ReadKnownSizeInto(size, bytes, read, reason);
    if (got < 0) return false;
    bytes.resize(std::size_t(got));
    return true;
}

}  // namespace

bool GrepFileSystem::ReadFile(const std::u16string& path, std::string& bytes, std::u16string& reason) {
    CFileStream file;
    if (!file.Open(path.c_str(), CFileStream::ReadOnly)) {
        reason = FileErrorMessage(file.Error());
        return false;
    }
    return ReadKnownSize(file.Size() > 0 ? file.Size() : 0, bytes,
                         [&](char* to, std::size_t n, int& error) -> long long {
                             const std::size_t got = file.Read(to, n);
                             if (file.Failed()) {
                                 error = file.Error();
                                 return -1;
                             }
                             return static_cast<long long>(got);
                         },
                         reason);
}

bool GrepFileSystem::ReadFileBlocks(const std::u16string& path, std::string& buffer, const BlockTaker& take,
                                    std::u16string& reason) {
    if (!ReadFile(path, buffer, reason)) return false;
    take(buffer.data(), buffer.size(), true);
    return true;
}

#ifdef __unix__

namespace {

// Blocks of a big file: large enough that a search's start-up cost per block
// vanishes, small enough that the block stays in the cache, where the
// kernel's copy into it and the search after it are cheapest.
constexpr std::size_t kBlockBytes = std::size_t(128) << 10;
// What a thread's first read may fill before the file is asked its size.
constexpr std::size_t kFirstReadBytes = std::size_t(16) << 10;

// Where a block of filled bytes may end: just after its last LF, or after
// its last CR when that is not the final byte (an LF may follow). 0 when the
// bytes hold no line end that can be cut after.
std::size_t CutAfterLineEnd(const char* b, std::size_t filled) {
    for (std::size_t i = filled; i > 0; --i)
        if (b[i - 1] == '\n') return i;
    for (std::size_t i = filled - 1; i > 0; --i)
        if (b[i - 1] == '\r') return i;
    return 0;
}

// Whether a read of a regular file on the file system of fd comes back
// short only at the file's end: so on the local disk file systems, which
// fill a read from the page cache; a network or user-space one may hand
// over less, so a file there is asked its size.
bool ShortReadsMeanTheEnd(int fd) {
    struct statfs st;
    if (fstatfs(fd, &st) != 0) return false;
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53:      // ext2, ext3, ext4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0xF2F52010:  // f2fs
    case 0x01021994:  // tmpfs
    case 0x794C7630:  // overlayfs
        return true;
    default:
        return false;
    }
}

long long ReadRetrying(int fd, char* to, std::size_t n, int& error) {
    for (;;) {
        const ssize_t got = read(fd, to, n);
        if (got >= 0) return got;
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

// Folders through opendir and files through openat on the folder being
// listed, so opening a file walks one name, not the whole path.
class PosixFileSystem : public GrepFileSystem {
public:
    char16_t Separator() const override { return u'/'; }
    bool ReadsOnAnyThread() const override { return true; }

    bool ListFolder(const std::u16string& folder, const std::function<bool(const GrepDirEntry&)>& visit,
                    std::u16string& reason) override {
        DIR* dir = opendir(PathToUtf8(folder.c_str()).c_str());
        if (!dir) {
            reason = FileErrorMessage(errno);
            return false;
        }
        // Kept open while helpers may still open its files through it (see
        // Remember); taken off the stack however the walk ends, a throwing
        // visitor included.
        const auto listed = std::make_shared<Folder>(folder, dir, ShortReadsMeanTheEnd(dirfd(dir)));
        struct Listing {
            PosixFileSystem& fs;
            bool pushed = false;
            ~Listing() {
                if (pushed) fs.open_.pop_back();
                if (fs.open_.empty()) fs.ForgetFolders();
            }
        } listing{*this};
        Remember(listed);
        open_.push_back({folder, dirfd(dir), listed->shortReadsMeanTheEnd});
        listing.pushed = true;
        GrepDirEntry e;
        bool go = true;
        int error = 0;
        for (;;) {
            errno = 0;
            const dirent* d = readdir(dir);
            if (!d) {
                error = errno;
                break;
            }
            unsigned char type = d->d_type;
            if (type == DT_UNKNOWN) {
                struct stat st;
                type = fstatat(dirfd(dir), d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ? DT_UNKNOWN
                       : S_ISDIR(st.st_mode)                                         ? DT_DIR
                       : S_ISREG(st.st_mode)                                         ? DT_REG
                       : S_ISLNK(st.st_mode)                                         ? DT_LNK
                                                                                     : DT_FIFO;
            }
            e.name = PathFromHost(d->d_name);
            e.link = type == DT_LNK;
            if (e.link) {
                // Kinds by what the link leads to; one that leads nowhere is
                // a file whose search tells why it can't be read.
                struct stat st;
                type = fstatat(dirfd(dir), d->d_name, &st, 0) != 0 ? DT_REG
                       : S_ISDIR(st.st_mode)                       ? DT_DIR
                       : S_ISREG(st.st_mode)                       ? DT_REG
                                                                   : DT_FIFO;
            }
            e.directory = type == DT_DIR;
            e.special = type != DT_DIR && type != DT_REG;
            if (!(go = visit(e))) break;
        }
        if (go && error) {
            reason = FileErrorMessage(error);
            return false;
        }
        return true;
    }

    bool ReadFile(const std::u16string& path, std::string& bytes, std::u16string& reason) override {
        bool unused;
        const int fd = Open(path, reason, unused);
        if (fd < 0) return false;
        const Closer closer{fd};
        long long size;
        if (!Inspect(fd, size, reason)) return false;
        return ReadKnownSize(size, bytes, [fd](char* to, std::size_t n, int& error) { return ReadRetrying(fd, to, n, error); },
                             reason);
    }

    bool ReadFileBlocks(const std::u16string& path, std::string& buffer, const BlockTaker& take,
                        std::u16string& reason) override {
        bool shortReadsMeanTheEnd;
        const int fd = Open(path, reason, shortReadsMeanTheEnd);
        if (fd < 0) return false;
        const Closer closer{fd};
        // Most files of a tree fit the room the files before them left in
        // the buffer: one read comes back short, which for a regular file
        // on a local disk is its end, and the file is never asked its size.
        // Only a file that fills the room is (and checked as below), then
        // read on. The listing has already left out what is no regular
        // file; one put in its place since can't hold the search up either,
        // as nothing blocks.
        std::size_t room = 0;
        if (shortReadsMeanTheEnd) {
            if (buffer.size() < kFirstReadBytes) {
                Reserve(buffer, kFirstReadBytes);
                buffer.resize(kFirstReadBytes);
            }
            room = std::min(buffer.size(), kBlockBytes);
            int error = 0;
            const long long first = ReadRetrying(fd, buffer.data(), room, error);
            if (first < 0) {
                reason = FileErrorMessage(error);
                return false;
            }
            if (std::size_t(first) < room) {
                take(buffer.data(), std::size_t(first), true);
                return true;
            }
        }
        long long size;
        if (!Inspect(fd, size, reason)) return false;
        if (size <= static_cast<long long>(2 * kBlockBytes)) {
            const long long got = ReadKnownSizeInto(
                size, buffer, [fd](char* to, std::size_t n, int& error) { return ReadRetrying(fd, to, n, error); },
                reason, room);
            if (got < 0) return false;
            take(buffer.data(), std::size_t(got), true);
            return true;
        }
        // The same few blocks' worth of memory from block to block, so the
        // bytes read stay in the cache; a longer line widens the window.
        std::size_t window = kBlockBytes;
        if (buffer.size() < window) buffer.resize(window);
        std::size_t filled = room;
        for (;;) {
            if (filled < window) {  // the first read may have filled it
                int error = 0;
                const long long got = ReadRetrying(fd, buffer.data() + filled, window - filled, error);
                if (got < 0) {
                    reason = FileErrorMessage(error);
                    return false;
                }
                filled += std::size_t(got);
                if (got == 0) {  // the end: what is left is the last block, even when empty
                    take(buffer.data(), filled, true);
                    return true;
                }
                if (filled < window) continue;
            }
            const std::size_t cut = CutAfterLineEnd(buffer.data(), filled);
            if (cut == 0) {  // one line longer than the window
                if (window >= std::size_t(kGrepMaxFileBytes)) {
                    reason = u"ファイルが大きすぎます";
                    return false;
                }
                window *= 2;
                if (buffer.size() < window) buffer.resize(window);
                continue;
            }
            if (!take(buffer.data(), cut, false)) return true;
            std::memmove(buffer.data(), buffer.data() + cut, filled - cut);
            filled -= cut;
        }
    }

private:
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    };

    // Opens a file without blocking: an entry replaced by a pipe since the
    // listing can't hold the search up. The descriptor, or -1 with a
    // reason; shortReadsMeanTheEnd tells of the file's file system.
    int Open(const std::u16string& path, std::u16string& reason, bool& shortReadsMeanTheEnd) {
        constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
        int fd = -1;
        const std::size_t slash = path.rfind(u'/');
        // The folders being listed are this thread's; another thread opens
        // through a folder listed lately, or by the whole path.
        std::shared_ptr<Folder> recent;
        bool byPath = false;
        if (std::this_thread::get_id() == owner_ && !open_.empty() && slash != std::u16string::npos &&
            HoldsIn(open_.back().folder, path, slash)) {
            fd = openat(open_.back().fd, PathToUtf8(path.c_str() + slash + 1).c_str(), kFlags);
            shortReadsMeanTheEnd = open_.back().shortReadsMeanTheEnd;
        } else if (slash != std::u16string::npos && (recent = RecentFolder(path, slash))) {
            fd = openat(dirfd(recent->dir), PathToUtf8(path.c_str() + slash + 1).c_str(), kFlags);
            shortReadsMeanTheEnd = recent->shortReadsMeanTheEnd;
        } else {
            fd = open(PathToUtf8(path.c_str()).c_str(), kFlags);
            byPath = true;
        }
        if (fd < 0) {
            reason = FileErrorMessage(errno);
            return fd;
        }
        if (byPath) shortReadsMeanTheEnd = ShortReadsMeanTheEnd(fd);
        return fd;
    }

    // The size of an opened file when it is a regular file no larger than
    // the limit; else false with a reason.
    static bool Inspect(int fd, long long& size, std::u16string& reason) {
        struct stat st;
        const int error = fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? kNotRegularFile : 0;
        if (!error && st.st_size > kGrepMaxFileBytes) {
            reason = kTooBigText;
            return false;
        }
        if (error) {
            reason = FileErrorMessage(error);
            return false;
        }
        size = st.st_size;
        return true;
    }

    // A listed folder, closed when the last of its users lets it go.
    struct Folder {
        Folder(std::u16string p, DIR* d, bool whole) : path(std::move(p)), dir(d), shortReadsMeanTheEnd(whole) {}
        ~Folder() { closedir(dir); }
        Folder(const Folder&) = delete;
        Folder& operator=(const Folder&) = delete;
        std::u16string path;
        DIR* dir;
        bool shortReadsMeanTheEnd;
    };

    // The folders listed last stay open for the helpers, which search the
    // files the walk met a little later: opening a file through its folder
    // walks one name, not the whole path. A few are enough, as helpers run
    // only so far behind the walk; all go when the walk is over, so a folder
    // made again under the same name is never read through the old one.
    void Remember(const std::shared_ptr<Folder>& folder) {
        std::lock_guard<std::mutex> lock(recentMutex_);
        recent_.push_back(folder);
        if (recent_.size() > kRecentFolders) recent_.erase(recent_.begin());
    }
    void ForgetFolders() {
        std::lock_guard<std::mutex> lock(recentMutex_);
        recent_.clear();
    }
    std::shared_ptr<Folder> RecentFolder(const std::u16string& path, std::size_t slash) {
        std::lock_guard<std::mutex> lock(recentMutex_);
        for (auto f = recent_.rbegin(); f != recent_.rend(); ++f)
            if (HoldsIn((*f)->path, path, slash)) return *f;
        return nullptr;
    }
    // Whether folder is path's first slash units. Bytes are compared, not
    // units in order: the folders of a tree share long heads, and a file
    // is opened on every look.
    static bool HoldsIn(const std::u16string& folder, const std::u16string& path, std::size_t slash) {
        return folder.size() == slash && std::memcmp(folder.data(), path.data(), slash * sizeof(char16_t)) == 0;
    }

    struct OpenFolder {
        std::u16string folder;
        int fd;
        bool shortReadsMeanTheEnd;
    };
    static constexpr std::size_t kRecentFolders = 16;
    std::vector<OpenFolder> open_;  // the folders being listed, innermost last
    const std::thread::id owner_ = std::this_thread::get_id();
    std::mutex recentMutex_;
    std::vector<std::shared_ptr<Folder>> recent_;  // the last listed last
};

}  // namespace

GrepFileSystem& StdGrepFileSystem() {
    thread_local PosixFileSystem fs;  // each worker its own open folders
    return fs;
}

#endif
