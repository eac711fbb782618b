// Big reply buffers kept for the next reply instead of being freed. A reply
// of 10,000 records needs a few megabytes; memory the allocator hands back to
// the system and takes again costs a page fault per 4 KB, more than filling
// it does, and it shuffles the caller's heap as well. Header only: the index
// library pools the replies it builds, its client the copies it takes.
//
// Thread: any.
#pragma once

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace vorlane {

// T is a container with clear(), capacity() and shrink_to_fit().
template <typename T>
class BufferPool {
public:
    // An empty buffer, with the capacity of an earlier one when there is one.
    T take() {
        std::lock_guard lock(mutex_);
        if (idle_.empty())
            return T();
        T b = std::move(idle_.back());
        idle_.pop_back();
        return b;
    }
    void give(T &&b) {
        b.clear();
        if (b.capacity() == 0 || b.capacity() * sizeof(typename T::value_type) > kLargest)
            return;
        std::lock_guard lock(mutex_);
        if (idle_.size() < kKept)
            idle_.push_back(std::move(b));
    }

private:
    static constexpr std::size_t kKept = 4;               // about one per reader thread
    static constexpr std::size_t kLargest = 64u << 20;    // larger ones go back to the system
    std::mutex mutex_;
    std::vector<T> idle_;
};

} // namespace vorlane
