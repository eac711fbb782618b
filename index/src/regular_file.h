// What counts as a media file on disk, and how one is opened and read.
//
// The rule: only regular files are media. A FIFO, a socket or a device named
// like a song is passed over everywhere (the walk, the quick listing, given
// paths, the folder watch, the picture readers): opening a FIFO for reading
// waits for a writer, and reading a device may never end. Files are opened
// without blocking and kept only once fstat says they are regular, so a name
// that changes into a FIFO between a stat and the open cannot hold a thread.
//
// Thread: any.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct stat;

namespace vorlane {

struct FileStat {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
};

// The size and time of what `st` describes; nullopt when it is not a regular file.
std::optional<FileStat> regularFileStat(const struct stat &st);

// stat() of a path (links followed); nullopt when it is not a regular file.
std::optional<FileStat> statFile(const std::string &path);

// True when a directory entry of this d_type may be a regular file: a
// regular file, or a link or an entry of unknown type (stat it to know).
bool mayBeRegularFile(unsigned char dirEntryType);

// A regular file opened for reading; closed when destroyed. Empty (false)
// when the path is missing, unreadable or not a regular file.
class RegularFile {
public:
    RegularFile() = default;
    static RegularFile open(const std::string &path);
    ~RegularFile();
    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) noexcept;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const FileStat &stat() const { return stat_; }
    // A name of this very open file (/proc/self/fd/N), for libraries that
    // open by name: they get the file checked here, whatever the path names now.
    std::string procPath() const;

private:
    int fd_ = -1;
    FileStat stat_;
};

// The bytes of a regular file of at most `maxBytes`; false when the path is
// not such a file or cannot be read.
bool readRegularFile(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out);

} // namespace vorlane
