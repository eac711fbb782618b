/*
 * Opens, describes and reads files on disk through Win32 handles, from UTF-8 paths.
 * RegularFile::open gets a handle from openForReading and has regularFileStat check it, so an
 * object that holds a handle also holds the size, time and identity taken at opening. statFile,
 * birthTime and readRegularFile open such an object for one call and leave closing to its
 * destructor. readableFolderDevice opens folders by itself, since the other route refuses them.
 */
#include "regular_file.h"

#include "path_text.h"
#include "utf16_text.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace vorlane {
namespace {

// 100-nanosecond ticks from 1601 to 1970.
constexpr std::int64_t kUnixEpochTicks = 116444736000000000;

std::int64_t unixNanoseconds(FILETIME time) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined. A
    // time of 116444736010000000 is 10000000 ticks past 1970, which times 100 gives 1000000000 ns,
    // one second.
    const std::int64_t ticks =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    return (ticks - kUnixEpochTicks) * 100;
}

// Opens `path` for reading when it may be a file: not a device name, a
// valid UTF-8 text. Shared for reading and writing (a file being written
// elsewhere can be read) but not for deletion, so the name keeps naming
// this file while it is open. Links are followed; a loop fails to open.
HANDLE openForReading(const std::string &path) {
    if (path.empty() || isWindowsDeviceName(path))
        return INVALID_HANDLE_VALUE;
    const std::wstring wide = utf8ToWide(path);
    if (wide.empty())
        return INVALID_HANDLE_VALUE;
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder fails to open here. Without FILE_FLAG_OVERLAPPED
    // the handle is synchronous, so the read loops below get their byte counts straight from
    // ReadFile.
    return ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// The size and time of an open handle when it is a file on disk (not a
// folder, a device, a pipe or a console).
std::optional<FileStat> regularFileStat(HANDLE file) {
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return std::nullopt;
    const auto size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const auto index = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
    return FileStat{size, unixNanoseconds(info.ftLastWriteTime), static_cast<std::int64_t>(info.dwVolumeSerialNumber), index};
}

} // namespace

std::optional<FileStat> statFile(const std::string &path) {
    const RegularFile file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    return file.stat();
}

RegularFile RegularFile::open(const std::string &path) {
    RegularFile file;
    const HANDLE handle = openForReading(path);
    if (handle == INVALID_HANDLE_VALUE)
        return file;
    const auto regular = regularFileStat(handle);
    if (!regular) {
        ::CloseHandle(handle);
        return file;
    }
    // Set after the checks, so INVALID_HANDLE_VALUE is not stored here and the destructor can test
    // for null alone.
    file.handle_ = handle;
    file.path_ = path;
    file.stat_ = *regular;
    return file;
}

RegularFile::~RegularFile() {
    if (handle_)
        ::CloseHandle(handle_);
}

RegularFile::RegularFile(RegularFile &&other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)), stat_(other.stat_) {}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept {
    if (this != &other) {
        if (handle_)
            ::CloseHandle(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
        stat_ = other.stat_;
    }
    return *this;
}

bool PathLook::absent() const { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

PathLook lookAt(const std::string &path) {
    PathLook look;
    const std::wstring wide = path.empty() || isWindowsDeviceName(path) ? std::wstring() : utf8ToWide(path);
    // Empty, device and unconvertible names are reported as not found, so absent() holds for them
    // as for a missing file.
    if (wide.empty()) {
        look.error = ERROR_FILE_NOT_FOUND;
        return look;
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        look.error = static_cast<int>(::GetLastError());
        return look;
    }
    look.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!look.directory) {
        const RegularFile file = RegularFile::open(path);
        if (file)
            look.file = file.stat();
        else
            look.error = static_cast<int>(::GetLastError());
    }
    return look;
}

std::optional<std::int64_t> readableFolderDevice(const std::string &path) {
    const std::wstring wide = utf8ToWide(path);
    if (wide.empty())
        return std::nullopt;
    // Backup semantics let CreateFileW open a folder. Asking for the right to list makes the open
    // fail where the contents cannot be read, and sharing deletion leaves others free to rename or
    // remove the folder meanwhile.
    const HANDLE dir = ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (dir == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::int64_t> dev;
    BY_HANDLE_FILE_INFORMATION info{};
    // The same flags open an ordinary file too, so the attribute decides; dev stays empty for a
    // file.
    if (::GetFileInformationByHandle(dir, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        dev = static_cast<std::int64_t>(info.dwVolumeSerialNumber);
    ::CloseHandle(dir);
    return dev;
}

std::optional<std::int64_t> birthTime(const std::string &path) {
    const RegularFile file = RegularFile::open(path);
    return file ? file.birthTime() : std::nullopt;
}

std::optional<std::int64_t> RegularFile::birthTime() const {
    FILETIME created{}, accessed{}, written{};
    if (!::GetFileTime(handle_, &created, &accessed, &written))
        return std::nullopt;
    return unixNanoseconds(created);
}

// Returns the bytes read, fewer than `size` at the end of the file, or -1 on another error even if
// earlier rounds read something.
std::int64_t RegularFile::readAt(std::int64_t offset, void *data, std::size_t size) const {
    std::size_t got = 0;
    while (got < size) {
        OVERLAPPED at{};
        const auto from = static_cast<std::uint64_t>(offset) + got;
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        // ReadFile takes a 32-bit count, so 2.5 GiB is read as 1, 1 and 0.5 GiB.
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - got, 1u << 30));
        DWORD n = 0;
        // With an OVERLAPPED offset, the end of the file can come as a failure with
        // ERROR_HANDLE_EOF, which is a normal end here.
        if (!::ReadFile(handle_, static_cast<char *>(data) + got, ask, &n, &at))
            return ::GetLastError() == ERROR_HANDLE_EOF ? static_cast<std::int64_t>(got) : -1;
        if (n == 0)
            break;
        got += n;
    }
    return static_cast<std::int64_t>(got);
}

bool readRegularFile(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out) {
    RegularFile file = RegularFile::open(path);
    if (!file || file.stat().size < 0 || static_cast<std::uint64_t>(file.stat().size) > maxBytes)
        return false;
    // Sized from the stat taken at opening, so bytes added later are not read. A file refused
    // above leaves out untouched.
    out.resize(static_cast<std::size_t>(file.stat().size));
    std::size_t got = 0;
    while (got < out.size()) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 1u << 30));
        DWORD n = 0;
        // Reads from the handle's own position, which starts at 0 on this fresh handle. A failure
        // leaves out at full size, perhaps partly filled.
        if (!::ReadFile(file.handle(), out.data() + got, ask, &n, nullptr))
            return false;
        if (n == 0)
            break; // it shrank meanwhile
        got += n;
    }
    out.resize(got);
    return true;
}

} // namespace vorlane
