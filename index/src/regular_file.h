// What counts as a media file on disk, and how one is opened and read.
//
// The rule: only regular files are media. A FIFO, a socket or a device named
// like a song is passed over everywhere (the walk, the quick listing, given
// paths, the folder watch, the picture readers): opening a FIFO for reading
// waits for a writer, and reading a device may never end. Files are opened
// without blocking and kept only once fstat says they are regular, so a name
// that changes into a FIFO between a stat and the open cannot hold a thread.
//
// On Windows (regular_file_win32.cpp) the same rule reads: a file on disk
// (GetFileType), neither a folder nor a device. A device name ("NUL",
// "COM1.mp3", path_text.h) is refused before anything is opened, and links
// are followed by the system, which refuses a loop. Paths are UTF-8 and
// converted for each call (utf16_text.h).
//
// Thread: any.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
struct stat;
#endif

namespace vorlane {

// What a look at a file says of it. `dev` and `ino` name the file on its
// device (on Windows the volume serial number and the file index); 0 where
// unknown. They are who the file is while it lives: a rename keeps them.
struct FileStat {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t dev = 0;
    std::int64_t ino = 0;
};

// stat() of a path (links followed); nullopt when it is not a regular file.
std::optional<FileStat> statFile(const std::string &path);

// What a look at a path found: a regular file, something else, or nothing
// (error: the errno of the failed look; ENOENT and ENOTDIR say the name is
// not there, anything else only that it could not be seen now).
struct PathLook {
    std::optional<FileStat> file; // set when it is a regular file
    bool directory = false;       // it is a folder (links followed)
    int error = 0;                // the look failed with this errno; 0 otherwise
    // The look proves that no file is there: no such name, or a path
    // through something that is not a folder.
    bool absent() const;
};
PathLook lookAt(const std::string &path);

// The device of the folder at `path` (links followed) when it can be read
// (opened and listed); nullopt otherwise.
std::optional<std::int64_t> readableFolderDevice(const std::string &path);

// The birth time of the file at `path` in nanoseconds, where its file system
// keeps one; nullopt otherwise.
std::optional<std::int64_t> birthTime(const std::string &path);

#ifndef _WIN32
// The size and time of what `st` describes; nullopt when it is not a regular file.
std::optional<FileStat> regularFileStat(const struct stat &st);

// True when a directory entry of this d_type may be a regular file: a
// regular file, or a link or an entry of unknown type (stat it to know).
bool mayBeRegularFile(unsigned char dirEntryType);
#endif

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

    const FileStat &stat() const { return stat_; }
    // Reads up to `size` bytes at `offset` without moving any position;
    // returns the bytes read (fewer at the end), or -1 on an error.
    std::int64_t readAt(std::int64_t offset, void *data, std::size_t size) const;
    // Its birth time (see birthTime()).
    std::optional<std::int64_t> birthTime() const;
#ifdef _WIN32
    explicit operator bool() const { return handle_ != nullptr; }
    // The file's handle (a HANDLE), opened for reading.
    void *handle() const { return handle_; }
    // The path it was opened by. While it is open the file can be neither
    // renamed nor deleted (it is not shared for deletion), so libraries
    // that open by name get the file checked here.
    const std::string &path() const { return path_; }
#else
    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // A name of this very open file (/proc/self/fd/N), for libraries that
    // open by name: they get the file checked here, whatever the path names now.
    std::string procPath() const;
#endif

private:
#ifdef _WIN32
    void *handle_ = nullptr;
    std::string path_;
#else
    int fd_ = -1;
#endif
    FileStat stat_;
};

// The bytes of a regular file of at most `maxBytes`; false when the path is
// not such a file or cannot be read.
bool readRegularFile(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out);

} // namespace vorlane
