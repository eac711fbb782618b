// The change count of one index: how many commits have added, changed or
// removed media rows since the library was loaded, and the calls waiting for
// it to pass a value they already know.
//
// Threads: any. bump() is called by the writer right after such a commit;
// wait() from the pool; cancelWaits() when the library unloads. Replies are
// posted outside the lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace vorlane {

class ChangeCount {
public:
    // One more change: answers every call waiting for a count above the old one.
    void bump();
    // Answers `port` with the count once it is above `since`: at once when it
    // already is, else at the bump that takes it there.
    void wait(std::int64_t port, std::int64_t since);
    // Answers every waiting call with the error "cancelled".
    void cancelWaits();
    std::int64_t value() const;

private:
    mutable std::mutex mutex_;
    std::int64_t count_ = 0;
    std::vector<std::pair<std::int64_t, std::int64_t>> waiting_; // port, since
};

} // namespace vorlane
