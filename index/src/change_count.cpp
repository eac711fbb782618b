/*
 * Keeps a counter and the calls waiting for it to pass a value, both under one mutex. A wait
 * therefore either sees the new count or is listed before the next bump looks.
 */
#include "change_count.h"

#include "reply.h"

#include <algorithm>

namespace vorlane {

void ChangeCount::bump() {
    std::vector<std::int64_t> ready;
    std::int64_t count;
    {
        std::lock_guard lock(mutex_);
        count = ++count_;
        // Entries that must go on waiting move to the front: at count 5, a since of 4 is answered
        // and 5 stays.
        auto passed = std::partition(waiting_.begin(), waiting_.end(),
                                     [count](const auto &w) { return w.second >= count; });
        for (auto it = passed; it != waiting_.end(); ++it)
            ready.push_back(it->first);
        waiting_.erase(passed, waiting_.end());
    }
    for (auto port : ready)
        postSuccess(port, Value(count));
}

void ChangeCount::wait(std::int64_t port, std::int64_t since) {
    std::int64_t count;
    {
        std::lock_guard lock(mutex_);
        count = count_;
        if (count <= since) {
            waiting_.emplace_back(port, since);
            return;
        }
    }
    postSuccess(port, Value(count));
}

void ChangeCount::cancelWaits() {
    std::vector<std::pair<std::int64_t, std::int64_t>> waiting;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the list under the lock, so no later bump answers these ports again.
        waiting.swap(waiting_);
    }
    for (const auto &w : waiting)
        postError(w.first, "cancelled", "the library is unloading");
}

std::int64_t ChangeCount::value() const {
    std::lock_guard lock(mutex_);
    return count_;
}

} // namespace vorlane
