// The library's task queue on its own: calls the user waits for go before
// background steps, and shutdown is bounded: a step that does not end leaves
// its thread behind, its task answered through abandon, the queued ones
// through cancel, and the thread finishes later without touching anything
// freed (the sanitizer build would catch it).
#include "task_queue.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>

using namespace vorlane;
using namespace std::chrono_literals;

namespace {

// A gate a step waits at until the test opens it.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::promise<void> reached;
};

} // namespace

class TestTaskQueue : public QObject {
    Q_OBJECT

private slots:
    void userTasksGoFirst() {
        TaskQueue queue("test", 1);
        auto gate = std::make_shared<Gate>();
        queue.push(Task{[gate] {
                            gate->reached.set_value();
                            gate->opened.wait();
                            return false;
                        },
                        nullptr, nullptr});
        gate->reached.get_future().wait(); // the only thread is held
        std::mutex mutex;
        QStringList order;
        auto record = [&](const char *name) {
            return Task{[&, name] {
                            std::lock_guard lock(mutex);
                            order << QString::fromLatin1(name);
                            return false;
                        },
                        nullptr, nullptr};
        };
        queue.push(record("index 1"));
        queue.push(record("index 2"));
        queue.push(record("mark"), Urgency::User);
        queue.push(record("save"), Urgency::User);
        gate->open.set_value();
        auto seen = [&] {
            std::lock_guard lock(mutex);
            return order;
        };
        QTRY_COMPARE_WITH_TIMEOUT(seen().size(), 4, 30000);
        QCOMPARE(seen(), (QStringList{"mark", "save", "index 1", "index 2"}));
    }

    void shutdownLeavesAStuckStepBehind() {
        auto queue = std::make_unique<TaskQueue>("test", 1);
        auto gate = std::make_shared<Gate>();
        std::atomic<int> abandoned{0}, cancelled{0};
        // Held by the stuck task only: gone once its thread has let go of it.
        auto marker = std::make_shared<int>(0);
        std::weak_ptr<int> held = marker;
        queue->push(Task{[gate, marker] {
                             gate->reached.set_value();
                             gate->opened.wait();
                             return true; // more to do: must not be queued again
                         },
                         [&] { ++cancelled; }, [&] { ++abandoned; }});
        marker.reset();
        gate->reached.get_future().wait();
        queue->push(Task{[] { return false; }, [&] { ++cancelled; }, nullptr});

        QCOMPARE(queue->shutdown(200ms), 1);
        // It returned with the step still in it (the step ends only once the
        // gate opens, below): shutdown did not wait for the stuck step.
        QVERIFY2(!held.expired(), "shutdown waited for the stuck step");
        QCOMPARE(abandoned.load(), 1);
        QCOMPARE(cancelled.load(), 1); // the queued task only
        queue.reset();                 // the queue goes; its thread is still in the step

        gate->open.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(held.expired(), 30000);
        QCOMPARE(abandoned.load(), 1);
        QCOMPARE(cancelled.load(), 1);
    }

    void shutdownJoinsStepsThatEnd() {
        TaskQueue queue("test", 2);
        std::atomic<int> ran{0};
        auto gate = std::make_shared<Gate>();
        queue.push(Task{[&, gate] {
                            gate->reached.set_value();
                            std::this_thread::sleep_for(100ms);
                            ++ran;
                            return false;
                        },
                        nullptr, [] { QFAIL("a step that ends is not abandoned"); }});
        gate->reached.get_future().wait();
        QCOMPARE(queue.shutdown(30000ms), 0);
        QCOMPARE(ran.load(), 1);
    }
};

QTEST_GUILESS_MAIN(TestTaskQueue)
#include "tst_task_queue.moc"
