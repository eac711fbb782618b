// The library's threads: a small pool for reads and pictures, and one writer
// thread that owns every database write (indexing included).
//
// Threads start at the first call and are joined when the library is
// unloaded (the static Runtime is destroyed by dlclose). Tasks still queued
// then are cancelled: each answers its ports with an error reply, so every
// call is still answered exactly once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlane {

struct Task {
    // Runs one step. Returns true when the task has more to do: it then goes
    // to the back of its queue so that small tasks queued meanwhile run first.
    std::function<bool()> step;
    // Answers the task's ports when it will never run (library unloading).
    std::function<void()> cancel;
};

class TaskQueue {
public:
    TaskQueue(const char *name, int threads);
    ~TaskQueue();
    TaskQueue(const TaskQueue &) = delete;
    TaskQueue &operator=(const TaskQueue &) = delete;

    void push(Task task);
    // Stops taking tasks, cancels the queued ones and joins the threads.
    void shutdown();
    bool stopping() const;

private:
    void run();
    void startLocked();

    const char *name_;
    int threadCount_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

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
    readers().push(Task{[job] { (*job)(); return false; }, [job] { (*job)(); }});
    return fut;
}

} // namespace vorlane
