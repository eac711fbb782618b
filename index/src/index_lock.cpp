#include "index_lock.h"

#include <algorithm>
#include <thread>
#include <utility>

#ifdef _WIN32
#include "utf16_text.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vorlane {

namespace {
// Tries `lock` until it succeeds or `wait` has passed, at growing intervals
// (a lock is taken when it comes free, to within 50 ms). Neither system has
// a lock call that waits for a time: one that waits blocks until granted.
// Leaves the last failure's error in errno / GetLastError.
template <typename Lock>
bool untilDeadline(std::chrono::milliseconds wait, Lock lock) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::milliseconds pause{1};
    for (;;) {
        if (lock())
            return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
}
} // namespace

#ifdef _WIN32

namespace {
bool lockWhole(HANDLE h, DWORD flags) {
    OVERLAPPED at{};
    return LockFileEx(h, flags, 0, MAXDWORD, MAXDWORD, &at) != 0;
}
void unlockWhole(HANDLE h) {
    OVERLAPPED at{};
    UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &at);
}
} // namespace

IndexLock::IndexLock(const std::string &path, std::chrono::milliseconds wait) {
    const std::wstring name = utf8ToWide(path);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    if (!untilDeadline(wait, [h] { return lockWhole(h, LOCKFILE_FAIL_IMMEDIATELY); })) {
        keptByOther_ = GetLastError() == ERROR_LOCK_VIOLATION;
        CloseHandle(h);
        return;
    }
    handle_ = h;
}

void IndexLock::release() {
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

bool IndexLock::held() const { return handle_ != nullptr; }

// A Windows lock cannot change its kind in place: the shared one is let go
// first, and taken again when the exclusive one is refused.
bool IndexLock::tryExclusive() {
    if (!handle_)
        return false;
    HANDLE h = static_cast<HANDLE>(handle_);
    unlockWhole(h);
    if (lockWhole(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY))
        return true;
    lockWhole(h, 0);
    return false;
}

void IndexLock::share() {
    if (!handle_)
        return;
    HANDLE h = static_cast<HANDLE>(handle_);
    unlockWhole(h);
    lockWhole(h, 0);
}

IndexLock::IndexLock(IndexLock &&other) noexcept
    : keptByOther_(std::exchange(other.keptByOther_, false)), handle_(std::exchange(other.handle_, nullptr)) {}

IndexLock &IndexLock::operator=(IndexLock &&other) noexcept {
    if (this != &other) {
        release();
        keptByOther_ = std::exchange(other.keptByOther_, false);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

#else

namespace {
// Sets a lock of `type` on the whole file; `wait` blocks until it is granted.
bool lockWhole(int fd, short type, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    int rc;
    do
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}
} // namespace

IndexLock::IndexLock(const std::string &path, std::chrono::milliseconds wait) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (!untilDeadline(wait, [fd] { return lockWhole(fd, F_RDLCK, false); })) {
        keptByOther_ = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return;
    }
    fd_ = fd;
}

void IndexLock::release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool IndexLock::held() const { return fd_ >= 0; }

bool IndexLock::tryExclusive() { return fd_ >= 0 && lockWhole(fd_, F_WRLCK, false); }

void IndexLock::share() {
    if (fd_ >= 0)
        lockWhole(fd_, F_RDLCK, true);
}

IndexLock::IndexLock(IndexLock &&other) noexcept
    : keptByOther_(std::exchange(other.keptByOther_, false)), fd_(std::exchange(other.fd_, -1)) {}

IndexLock &IndexLock::operator=(IndexLock &&other) noexcept {
    if (this != &other) {
        release();
        keptByOther_ = std::exchange(other.keptByOther_, false);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

#endif

IndexLock::~IndexLock() { release(); }

} // namespace vorlane
