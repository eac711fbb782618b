#include "runtime.h"

#include "reply.h"
#include "store.h"

#include <cstdio>
#include <exception>

namespace vorlane {

TaskQueue::TaskQueue(const char *name, int threads) : name_(name), threadCount_(threads) {}

TaskQueue::~TaskQueue() { shutdown(); }

void TaskQueue::startLocked() {
    if (!threads_.empty() || stopping_)
        return;
    for (int i = 0; i < threadCount_; ++i)
        threads_.emplace_back([this] { run(); });
}

void TaskQueue::push(Task task) {
    {
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            startLocked();
            tasks_.push_back(std::move(task));
            wake_.notify_one();
            return;
        }
    }
    if (task.cancel)
        task.cancel();
}

bool TaskQueue::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void TaskQueue::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
        wake_.notify_all();
    }
    for (auto &t : threads)
        t.join();
    // Whatever is still queued will never run: answer it.
    std::deque<Task> rest;
    {
        std::lock_guard lock(mutex_);
        rest.swap(tasks_);
    }
    for (auto &task : rest) {
        try {
            if (task.cancel)
                task.cancel();
        } catch (...) {
        }
    }
}

void TaskQueue::run() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_)
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        bool more = false;
        try {
            more = task.step();
        } catch (const std::exception &e) {
            // Task steps answer their own errors; this is a last resort.
            std::fprintf(stderr, "utils: %s task failed: %s\n", name_, e.what());
        } catch (...) {
            std::fprintf(stderr, "utils: %s task failed\n", name_);
        }
        if (more) {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                tasks_.push_back(std::move(task));
                continue;
            }
            // Unloading between two steps: the task is cancelled below.
            tasks_.push_back(std::move(task));
            return;
        }
    }
}

namespace {
// Order matters: statics are destroyed in reverse order of construction, and
// the writer may wait for pool work, so the pool is built first and stopped last.
struct Queues {
    TaskQueue pool{"reader", 3};
    TaskQueue write{"writer", 1};
    Queues() {
        Store::prepareRegistry();
        prepareReplyBuffers();
    }
    // Running statements are interrupted first, so that joining the threads
    // does not wait for a long query. The folder watchers' threads are joined
    // by closeAll, after the queues: a batch they deliver meanwhile meets a
    // stopped writer and is dropped, and a pool task putting watches in place
    // still finds its watcher.
    ~Queues() {
        Store::interruptAll();
        write.shutdown();
        pool.shutdown();
        Store::closeAll();
    }
};
Queues &queues() {
    static Queues q;
    return q;
}
} // namespace

TaskQueue &readers() { return queues().pool; }
TaskQueue &writer() { return queues().write; }

} // namespace vorlane
