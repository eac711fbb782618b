/*
 * Runs tasks step by step on a fixed number of worker threads, and at shutdown answers unfinished
 * ones through their callbacks. push queues a task and starts the threads on first use; a worker
 * runs one step outside the lock and requeues the task if more remains. shutdown waits a bounded
 * time, joins the workers that left and detaches the others. The state sits in Shared, held by
 * shared_ptr and guarded by its mutex, so a detached thread can still use it once the TaskQueue is
 * gone.
 */
#include "task_queue.h"

#include <cstdio>
#include <exception>

namespace vorlane {

// What the queue and its threads share; a thread left behind keeps it alive.
struct TaskQueue::Shared {
    // Not copied, so the text must outlive detached threads too, which print it when a step
    // throws.
    const char *name;
    std::mutex mutex;
    std::condition_variable wake;   // a task queued, or stopping
    std::condition_variable exited; // a worker left run()
    std::deque<Task> user, background;
    bool stopping = false;
    // Per worker, guarded by mutex: has it left run(), the abandon of the task
    // it runs, and whether that task was answered by it (left behind).
    std::vector<bool> done;
    std::vector<std::function<void()>> running;
    std::vector<bool> abandoned;
};

TaskQueue::TaskQueue(const char *name, int threads) : threadCount_(threads), shared_(std::make_shared<Shared>()) {
    shared_->name = name;
}

TaskQueue::~TaskQueue() { shutdown(); }

// Call with the mutex held. The per-worker vectors get their size before a thread starts, as each
// worker writes to its own slot.
void TaskQueue::startLocked() {
    if (!threads_.empty() || shared_->stopping)
        return;
    const auto n = static_cast<std::size_t>(threadCount_);
    shared_->done.assign(n, false);
    shared_->running.assign(n, nullptr);
    shared_->abandoned.assign(n, false);
    for (std::size_t i = 0; i < n; ++i)
        threads_.emplace_back([shared = shared_, i] { run(shared, i); });
}

void TaskQueue::push(Task task, Urgency urgency) {
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->stopping) {
            startLocked();
            (urgency == Urgency::User ? shared_->user : shared_->background).push_back(std::move(task));
            shared_->wake.notify_one();
            return;
        }
    }
    // Called after the lock is released, on the pushing thread, so the callback may use the queue
    // itself.
    if (task.cancel)
        task.cancel();
}

bool TaskQueue::stopping() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->stopping;
}

namespace {
// Swallows exceptions so that one failing callback does not keep the remaining tasks from being
// answered.
void answerQuietly(const std::function<void()> &fn) {
    try {
        if (fn)
            fn();
    } catch (...) {}
}
} // namespace

int TaskQueue::shutdown(std::chrono::milliseconds bound) {
    std::vector<std::thread> threads;
    std::vector<std::function<void()>> abandons;
    std::vector<bool> finished;
    {
        std::unique_lock lock(shared_->mutex);
        shared_->stopping = true;
        threads.swap(threads_);
        shared_->wake.notify_all();
        auto allDone = [&] {
            for (bool d : shared_->done)
                if (!d)
                    return false;
            return true;
        };
        // The wait releases the mutex, which workers need to mark themselves done. If no thread
        // was ever started, done is empty and this returns at once.
        shared_->exited.wait_for(lock, bound, allDone);
        finished = shared_->done;
        for (std::size_t i = 0; i < finished.size(); ++i) {
            if (finished[i])
                continue;
            // Set under the same lock that takes the callback: the worker sees it after its step
            // and does not requeue a task already answered.
            shared_->abandoned[i] = true;
            abandons.push_back(std::move(shared_->running[i]));
        }
    }
    int leftBehind = 0;
    for (std::size_t i = 0; i < threads.size(); ++i) {
        if (i < finished.size() && finished[i]) {
            threads[i].join();
        } else {
            threads[i].detach();
            ++leftBehind;
        }
    }
    if (leftBehind > 0)
        std::fprintf(stderr, "utils: %d %s thread(s) still in a step at unload, left behind\n", leftBehind,
                     shared_->name);
    for (auto &fn : abandons)
        answerQuietly(fn);
    // Whatever is still queued will never run: answer it.
    std::deque<Task> rest;
    {
        // Comes after the joins, because a worker may requeue its unfinished task just before it
        // leaves.
        std::lock_guard lock(shared_->mutex);
        rest.swap(shared_->user);
        for (auto &t : shared_->background)
            rest.push_back(std::move(t));
        shared_->background.clear();
    }
    for (auto &task : rest)
        answerQuietly(task.cancel);
    return leftBehind;
}

void TaskQueue::run(const std::shared_ptr<Shared> &shared, std::size_t worker) {
    // Call with the mutex held; it changes done, which shutdown reads.
    auto leave = [&] {
        shared->done[worker] = true;
        shared->exited.notify_all();
    };
    for (;;) {
        Task task;
        {
            std::unique_lock lock(shared->mutex);
            shared->wake.wait(lock,
                              [&] { return shared->stopping || !shared->user.empty() || !shared->background.empty(); });
            if (shared->stopping)
                return leave();
            // Background tasks are taken only while no user task waits.
            auto &from = shared->user.empty() ? shared->background : shared->user;
            task = std::move(from.front());
            from.pop_front();
            shared->running[worker] = task.abandon;
        }
        bool more = false;
        try {
            more = task.step();
        } catch (const std::exception &e) {
            // Task steps answer their own errors; this is a last resort.
            std::fprintf(stderr, "utils: %s task failed: %s\n", shared->name, e.what());
        } catch (...) {
            std::fprintf(stderr, "utils: %s task failed\n", shared->name);
        }
        std::lock_guard lock(shared->mutex);
        shared->running[worker] = nullptr;
        if (shared->abandoned[worker])
            return leave(); // answered at unload already; nobody waits for this thread
        // Goes to the back of the background queue whatever its first urgency: with A and B
        // waiting there, it follows both. A step that threw left more false, so its task is
        // dropped.
        if (more) {
            // Unloading between two steps: the task is cancelled by shutdown.
            shared->background.push_back(std::move(task));
        }
        if (shared->stopping)
            return leave();
    }
}

} // namespace vorlane
