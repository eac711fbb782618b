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
    return FileStat{size, unixNanoseconds(info.ftLastWriteTime)};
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

bool readRegularFile(const std::string &path, std::size_t maxBytes, std::vector<std::uint8_t> &out) {
    RegularFile file = RegularFile::open(path);
    if (!file || file.stat().size < 0 || static_cast<std::uint64_t>(file.stat().size) > maxBytes)
        return false;
    out.resize(static_cast<std::size_t>(file.stat().size));
    std::size_t got = 0;
    while (got < out.size()) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(out.size() - got, 1u << 30));
        DWORD n = 0;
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
