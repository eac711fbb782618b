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
    return FileStat{static_cast<std::int64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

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

RegularFile::RegularFile(RegularFile &&other) noexcept : fd_(std::exchange(other.fd_, -1)), stat_(other.stat_) {}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        stat_ = other.stat_;
    }
    return *this;
}

std::string RegularFile::procPath() const { return "/proc/self/fd/" + std::to_string(fd_); }

bool readRegularFile(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out) {
    RegularFile file = RegularFile::open(path);
    if (!file || file.stat().size < 0 || static_cast<std::uint64_t>(file.stat().size) > maxBytes)
        return false;
    out.resize(static_cast<std::size_t>(file.stat().size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(file.fd(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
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
