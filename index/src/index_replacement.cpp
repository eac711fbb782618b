#include "index_replacement.h"

#include "crash_point.h"
#include "value.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "utf16_text.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vorlane::replacement {
namespace {

constexpr const char *kBuilding = ".building";
constexpr const char *kReady = ".ready-";
constexpr const char *kAside = ".damaged-";
constexpr const char *kCompanions[] = {"-wal", "-shm"}; // SQLite's files beside a database file
// The crash point after each companion is set aside, in kCompanions' order.
constexpr const char *kCompanionPoints[] = {"replace.after-set-aside-wal", "replace.after-set-aside-shm"};

Failure ioFailure(const std::string &what, int err) {
    return Failure("io", what + ": " + std::generic_category().message(err), Value(std::int64_t{err}));
}

// Flushes what was written to `path` (a file or a folder) to the disk.
void flush(const std::string &path) {
#ifdef _WIN32
    // NTFS journals renames itself; a folder cannot be flushed.
    if (fs::is_directory(path))
        return;
    HANDLE h = CreateFileW(utf8ToWide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw ioFailure("cannot open " + path + " to flush it", static_cast<int>(GetLastError()));
    const bool ok = FlushFileBuffers(h) != 0;
    const DWORD err = GetLastError();
    CloseHandle(h);
    if (!ok)
        throw ioFailure("cannot flush " + path, static_cast<int>(err));
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw ioFailure("cannot open " + path + " to flush it", errno);
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    const int err = errno;
    ::close(fd);
    if (rc != 0 && err != EINVAL) // EINVAL: a file system that has nothing to flush
        throw ioFailure("cannot flush " + path, err);
#endif
}

void flushFolderOf(const std::string &path) {
    flush(fs::path(path).parent_path().string());
}

void renameOrThrow(const std::string &from, const std::string &to, const char *what) {
    if (std::rename(from.c_str(), to.c_str()) != 0)
        throw ioFailure(std::string("cannot ") + what + " (" + from + " to " + to + ")", errno);
}

bool anyExists(const std::string &base) {
    std::error_code ec;
    if (fs::exists(base, ec))
        return true;
    for (const char *suffix : kCompanions)
        if (fs::exists(base + suffix, ec))
            return true;
    return false;
}

std::string localStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// "<local time YYYYMMDD-HHMMSS>", a counter added when a file set aside
// already has that name.
std::string freeStamp(const std::string &dbPath) {
    const std::string stamp = localStamp();
    std::string candidate = stamp;
    for (int n = 2; anyExists(dbPath + kAside + candidate); ++n)
        candidate = stamp + "-" + std::to_string(n);
    return candidate;
}

bool endsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string startBuilding(const std::string &dbPath) {
    const std::string building = dbPath + kBuilding;
    std::error_code ec;
    fs::remove(building, ec);
    for (const char *suffix : kCompanions)
        fs::remove(building + suffix, ec);
    return building;
}

std::string markReady(const std::string &dbPath) {
    const std::string building = dbPath + kBuilding;
    flush(building);
    const std::string ready = dbPath + kReady + freeStamp(dbPath);
    renameOrThrow(building, ready, "mark the new index complete");
    flushFolderOf(ready);
    return ready;
}

std::string findReady(const std::string &dbPath) {
    const fs::path db(dbPath);
    const std::string prefix = db.filename().string() + kReady;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(db.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        bool companion = false;
        for (const char *suffix : kCompanions)
            companion = companion || endsWith(name, suffix);
        if (!companion)
            return entry.path().string();
    }
    return {};
}

std::string putInPlace(const std::string &dbPath, const std::string &ready) {
    const std::string stamp = ready.substr(dbPath.size() + std::char_traits<char>::length(kReady));
    const std::string aside = dbPath + kAside + stamp;
    std::error_code ec;
    const bool there = fs::exists(dbPath, ec);
    // The companions first: a file left without them is still the old
    // index (and is set aside on the next try); the new file must never meet
    // the old one's log.
    for (int k = 0; k < 2; ++k) {
        const char *suffix = kCompanions[k];
        if (fs::exists(dbPath + suffix, ec)) {
            std::string to = aside + suffix;
            for (int n = 2; fs::exists(to, ec); ++n) // kept beside an earlier one of the same name
                to = aside + suffix + "." + std::to_string(n);
            renameOrThrow(dbPath + suffix, to, "move the damaged index's log aside");
        }
        crashPoint(kCompanionPoints[k]);
    }
    if (there) {
        renameOrThrow(dbPath, aside, "move the damaged index aside");
        flushFolderOf(dbPath);
        crashPoint("replace.after-set-aside");
    }
    renameOrThrow(ready, dbPath, "put the new index in place");
    flushFolderOf(dbPath);
    crashPoint("replace.after-rename-in");
    return there ? aside : std::string();
}

} // namespace vorlane::replacement
