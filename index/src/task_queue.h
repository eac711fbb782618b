// A queue of tasks run by a few threads of its own.
//
// Tasks run in steps; a task with more to do goes to the back of the
// Background queue so that tasks queued meanwhile run between its steps. Tasks pushed as
// Urgency::User (a call the user waits for: marking the song being played,
// saving a text) run before every Background task (indexing runs).
//
// Shutdown is bounded: the threads get kShutdownBound to finish the steps they
// are in. A thread still in a step then (a read that does not end: a file on a
// hung network mount) is left behind, detached; its task is answered through
// its `abandon`, every queued task through its `cancel`. What the threads use
// of the queue lives in a block they share, so nothing is freed under a
// thread left behind; the step itself holds what it uses. The library's
// code, though, goes with dlclose: the application never closes the library
// before the process ends, so such a thread ends with the process; a test
// that closes it and goes on must not leave one behind.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorlane {

struct Task {
    // Runs one step. Returns true when the task has more to do.
    std::function<bool()> step;
    // Answers the task's ports when it will never run (the library unloading).
    std::function<void()> cancel;
    // Answers the task's ports when its step is still running as the library
    // unloads and its thread is left behind. Runs while the step may still
    // run, so it only touches what the step shares safely (ports answered
    // once). Empty when the task has nothing to answer.
    std::function<void()> abandon;
};

enum class Urgency { Background, User };

class TaskQueue {
public:
    static constexpr std::chrono::milliseconds kShutdownBound{3000};

    TaskQueue(const char *name, int threads);
    ~TaskQueue();
    TaskQueue(const TaskQueue &) = delete;
    TaskQueue &operator=(const TaskQueue &) = delete;

    void push(Task task, Urgency urgency = Urgency::Background);
    // Stops taking tasks, waits up to `bound` for the steps running, leaves
    // behind the threads still in one (answering their tasks through
    // abandon), and answers the queued tasks through cancel. Returns the
    // number of threads left behind.
    int shutdown(std::chrono::milliseconds bound = kShutdownBound);
    bool stopping() const;

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &shared, std::size_t worker);
    void startLocked();

    int threadCount_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_; // guarded by shared_->mutex
};

} // namespace vorlane
