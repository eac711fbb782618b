#include "runtime.h"

#include "reply.h"
#include "store.h"

namespace vorlane {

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
