// The library's threads: a small pool for reads and pictures, and one writer
// thread that owns every database write (indexing included).
//
// Threads start at the first call and are joined when the library is
// unloaded (the static Runtime is destroyed by dlclose), each queue waiting a
// bounded time for the steps in progress (task_queue.h). Tasks still queued
// then are cancelled, tasks whose thread is left behind abandoned: each
// answers its ports with an error reply, so every call is still answered
// exactly once.
#pragma once

#include "task_queue.h"

#include <future>
#include <memory>

namespace vorlane {

// The two queues. Pool tasks never wait for the writer; the writer may wait
// for pool work (tag reading during indexing), so the writer stops first.
TaskQueue &readers();
TaskQueue &writer();

// Runs `fn` on the pool and returns its future (used by the writer to read
// tags in parallel). When the pool is stopping, runs `fn` on the caller.
template <typename Fn>
auto onPool(Fn fn) -> std::future<decltype(fn())> {
    auto job = std::make_shared<std::packaged_task<decltype(fn())()>>(std::move(fn));
    auto fut = job->get_future();
    if (readers().stopping()) {
        (*job)();
        return fut;
    }
    // A job left behind at unload has no port: whoever waits for it is left behind too.
    readers().push(Task{[job] {
                            (*job)();
                            return false;
                        },
                        [job] { (*job)(); }, nullptr});
    return fut;
}

} // namespace vorlane
