/*
 * Looks at paths and opens files through Linux system calls, accepting as files just those that
 * stat or fstat reports as regular. regularFileStat is the shared test behind statFile, lookAt and
 * RegularFile::open. RegularFile owns one descriptor and tests it after the open, so its reads go
 * to the very file that was tested even if the path changes. Failed system calls come back as
 * nullopt, an empty object, -1 or false, while lookAt also keeps the errno.
 */
#include "regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vorlane {

std::optional<FileStat> regularFileStat(const struct stat &st) {
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    // Widened to 64 bits before scaling to nanoseconds: 5 s and 20 ns give 5000000020.
    return FileStat{static_cast<std::int64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                    static_cast<std::int64_t>(st.st_dev), static_cast<std::int64_t>(st.st_ino)};
}

bool PathLook::absent() const { return error == ENOENT || error == ENOTDIR; }

PathLook lookAt(const std::string &path) {
    PathLook look;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        look.error = errno;
        return look;
    }
    // For a FIFO or a device, directory stays false, file stays empty and error stays 0, so
    // absent() is false: something is there, though not a file.
    look.directory = S_ISDIR(st.st_mode);
    look.file = regularFileStat(st);
    return look;
}

std::optional<std::int64_t> readableFolderDevice(const std::string &path) {
    // An empty path stands for the root folder. O_DIRECTORY makes the open fail on anything that
    // is not a folder.
    const int fd = ::open(path.empty() ? "/" : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::int64_t> dev;
    struct stat st {};
    // Aligned because the kernel writes dirent64 records into it. The records go unused; the
    // return value alone counts, and 0 (nothing left to list) passes too.
    alignas(dirent64) char buffer[1024];
    // Listed to the end of its first read: a folder that opens but cannot be
    // read (a hung or broken mount) proves nothing.
    if (::fstat(fd, &st) == 0 && ::getdents64(fd, buffer, sizeof buffer) >= 0)
        dev = static_cast<std::int64_t>(st.st_dev);
    ::close(fd);
    return dev;
}

namespace {
std::optional<std::int64_t> statxBirth(int dirFd, const char *path, int flags) {
    struct statx sx {};
    // statx can succeed on a file system that keeps no birth time, so the returned mask must be
    // checked as well.
    if (::statx(dirFd, path, flags, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return std::nullopt;
    const std::int64_t ns = static_cast<std::int64_t>(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    if (ns == 0) // kept as none
        return std::nullopt;
    return ns;
}
} // namespace

std::optional<std::int64_t> birthTime(const std::string &path) { return statxBirth(AT_FDCWD, path.c_str(), 0); }

// With AT_EMPTY_PATH and an empty name, statx describes fd_ itself, so a rename since the open
// does not matter.
std::optional<std::int64_t> RegularFile::birthTime() const { return statxBirth(fd_, "", AT_EMPTY_PATH); }

std::optional<FileStat> statFile(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return regularFileStat(st);
}

bool mayBeRegularFile(unsigned char dirEntryType) {
    return dirEntryType == DT_REG || dirEntryType == DT_LNK || dirEntryType == DT_UNKNOWN;
}

RegularFile RegularFile::open(const std::string &path) {
    RegularFile file;
    // O_NONBLOCK: the open of a FIFO returns at once instead of waiting for a
    // writer. It makes no difference to reads of a regular file.
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return file;
    struct stat st {};
    const auto regular = ::fstat(fd, &st) == 0 ? regularFileStat(st) : std::nullopt;
    // file does not own fd yet, so its destructor would not close it; this path has to.
    if (!regular) {
        ::close(fd);
        return file;
    }
    file.fd_ = fd;
    file.stat_ = *regular;
    return file;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

// The source is left with -1 and closes nothing, but its stat_ is copied and still reads as
// before.
RegularFile::RegularFile(RegularFile &&other) noexcept : fd_(std::exchange(other.fd_, -1)), stat_(other.stat_) {}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        stat_ = other.stat_;
    }
    return *this;
}

// pread may return less than asked, so it repeats until size is reached or the file ends. Asking
// 100 bytes at offset 950 of a 1000-byte file gets 50, then 0, and returns 50. An error after some
// bytes still returns -1, dropping the count.
std::int64_t RegularFile::readAt(std::int64_t offset, void *data, std::size_t size) const {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd_, static_cast<char *>(data) + got, size - got, static_cast<off_t>(offset) + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
}

// The name is good while this object keeps fd_ open; afterwards the number may belong to another
// file.
std::string RegularFile::procPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

bool readRegularFile(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out) {
    RegularFile file = RegularFile::open(path);
    if (!file || file.stat().size < 0 || static_cast<std::uint64_t>(file.stat().size) > maxBytes)
        return false;
    // Sized from the stat taken at the open, so a file that grows meanwhile cannot push the result
    // past maxBytes. An empty file gives true and an empty out.
    out.resize(static_cast<std::size_t>(file.stat().size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(file.fd(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        // Here out keeps its full size with only part of it filled, so callers must not use it
        // after false.
        if (n < 0)
            return false;
        if (n == 0)
            break; // it shrank meanwhile
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return true;
}

} // namespace vorlane
