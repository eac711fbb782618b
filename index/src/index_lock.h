// Who may set an index file aside: every process using an index holds a
// shared lock on the lock file beside it for as long as it has the index
// open; only a process that can turn its lock exclusive (no other process
// has the index open) may move a damaged file away and start a new one.
// Another process still reading the old file would otherwise go on reading,
// and writing, a file that is no longer the index.
//
// Locks belong to the open lock file, not to the process, so two stores of
// one process on the same index (the library loaded again while an old
// thread still holds its store) count as two users. Linux: open file
// description locks, whose change from shared to exclusive keeps the shared
// lock when it fails. Windows: LockFileEx.
//
// The wait for the shared lock is bounded: a process that keeps the lock
// exclusive (one setting a damaged index aside, or one stuck doing it) does
// not hold up the opening for longer than the wait given.
//
// Threads: any, one at a time (the store's writer, or its opening).
#pragma once

#include <chrono>
#include <string>

namespace vorlane {

class IndexLock {
public:
    IndexLock() = default;
    // Opens (creating when it can) `path` and waits up to `wait` for a
    // shared lock on it. A lock file that cannot be opened or locked (a
    // read-only folder where none was made), or another user keeping it
    // exclusive past the wait, leaves the lock not held.
    IndexLock(const std::string &path, std::chrono::milliseconds wait);
    ~IndexLock();
    IndexLock(IndexLock &&other) noexcept;
    IndexLock &operator=(IndexLock &&other) noexcept;

    bool held() const;
    // True when the lock is not held because another user kept it exclusive
    // for the whole wait.
    bool keptByOther() const { return keptByOther_; }
    // Turns the shared lock exclusive when no other user holds one; false
    // (the shared lock still held) otherwise, or when no lock is held.
    bool tryExclusive();
    // Back from exclusive to shared.
    void share();

private:
    void release();
    bool keptByOther_ = false;
#ifdef _WIN32
    void *handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

} // namespace vorlane
