#include "indexer.h"

#include "changed_paths.h"
#include "file_moves.h"
#include "folder_walk.h"
#include "path_text.h"
#include "reply.h"
#include "rows.h"
#include "runtime.h"
#include "store.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace vorlane {
namespace {

constexpr std::size_t kBatch = 512;

// The longest a step waits for the tags of its batch before it gives the
// writer to the calls queued meanwhile (task_queue.h): a batch of slow files
// never holds the song being played.
constexpr auto kStepWait = std::chrono::milliseconds(100);

// One indexing run: a whole folder (walk), a given list of files, or the
// paths the folder watch reported changed. Each commit that adds, changes or
// removes media rows moves the store's change count; a run's removals go in
// the transaction of its last rows, so a renamed file never shows twice.
class IndexRun : public std::enable_shared_from_this<IndexRun> {
public:
    enum class Kind { Folder, List, Changes };

    IndexRun(std::shared_ptr<Store> store, Kind kind, std::string folder, std::vector<std::string> paths,
             std::vector<std::string> roots = {})
        : store_(std::move(store)), kind_(kind), folder_(std::move(folder)), paths_(std::move(paths)),
          roots_(std::move(roots)) {}

    std::string key() const { return store_->dataDir() + '\n' + folder_; }

    // Returns false when the run has ended (ports answered).
    bool step();
    void cancel();
    void addPort(std::int64_t port) { ports_.push_back(port); }
    // Called once when the run ends, whichever way, after its ports are
    // answered. Set before the run is scheduled.
    void onEnd(std::function<void()> fn) { ended_ = std::move(fn); }

    // Guarded by the coalescing map's mutex.
    std::vector<std::int64_t> ports_;
    bool coalesced_ = false;

private:
    // Tags of todo_[from, from + rows.size()), read on the pool.
    struct BatchRead {
        std::size_t from = 0;
        std::vector<FileRow> rows;
        std::vector<std::future<void>> shares;
    };

    void plan();
    std::unique_ptr<BatchRead> startRead(std::size_t from);
    bool batchRead();
    void writeBatch();
    std::int64_t writeEnd(sql::Db &db);
    void finish();
    void answer(const std::function<void(std::int64_t)> &fn);

    std::shared_ptr<Store> store_;
    Kind kind_;
    std::string folder_;
    std::vector<std::string> paths_; // List and Changes
    std::vector<std::string> roots_; // Changes: the library folders watched
    std::function<void()> ended_;
    bool planned_ = false;
    std::vector<Candidate> todo_;
    std::size_t next_ = 0;
    std::unique_ptr<BatchRead> reading_; // the next batch, being read
    std::vector<std::int64_t> gone_;
    // New files that are files the index knows (renamed, moved, retagged,
    // back): each takes its row over in the transaction that writes it.
    FileMoves moves_;
    std::int64_t found_ = 0, skipped_ = 0, skippedFolders_ = 0, tooDeep_ = 0, written_ = 0, removed_ = 0;
    bool countsChanged_ = false; // the folder's counts differ from the ones recorded
    bool endWritten_ = false;    // removals and counts are in
};

std::mutex g_runsMutex;
std::map<std::string, std::shared_ptr<IndexRun>> g_runs;

void IndexRun::answer(const std::function<void(std::int64_t)> &fn) {
    // Once: by the run itself, or by the library unloading while a step of
    // it is still running (abandon), whichever comes first.
    std::vector<std::int64_t> ports;
    std::function<void()> ended;
    {
        std::lock_guard lock(g_runsMutex);
        if (coalesced_) {
            auto it = g_runs.find(key());
            if (it != g_runs.end() && it->second.get() == this)
                g_runs.erase(it);
        }
        ports.swap(ports_);
        ended = std::exchange(ended_, nullptr);
    }
    for (auto port : ports)
        fn(port);
    if (ended)
        ended();
}

void IndexRun::plan() {
    sql::Db &db = store_->writeDb();
    FolderChanges changes;
    switch (kind_) {
    case Kind::Folder: {
        changes = walkFolder(db, folder_);
        // A folder that is not there now keeps the counts of its last walk.
        store_->noteUnavailable(folder_, changes.rootUnseen ? std::vector<std::string>{folder_} : changes.unavailable);
        if (changes.rootUnseen)
            break;
        sql::Stmt st(db.get(), "SELECT files, skipped, skipped_folders, too_deep FROM folders WHERE path = ?1");
        st.bind(1, folder_);
        countsChanged_ = !st.step() || st.i64(0) != changes.found || st.i64(1) != changes.skipped ||
                         st.i64(2) != changes.skippedFolders || st.i64(3) != changes.tooDeep;
        break;
    }
    case Kind::List: {
        // Paths come normal (path_text.h); those outside the folder are refused.
        ListedFiles files(db);
        for (auto &p : paths_) {
            if (isInside(p, folder_))
                files.compare(p, folder_, changes);
            else
                ++changes.skipped;
        }
        break;
    }
    case Kind::Changes:
        changes = planChangedPaths(db, paths_, roots_);
        store_->addUnavailable(changes.unavailable);
        break;
    }
    moves_.plan(db, changes);
    todo_ = std::move(changes.todo);
    gone_ = std::move(changes.gone);
    found_ = changes.found;
    skipped_ = changes.skipped;
    skippedFolders_ = changes.skippedFolders;
    tooDeep_ = changes.tooDeep;
    planned_ = true;
}

// The pool reads a batch's tags, a share on each thread. The jobs hold the
// run, so the batch they fill outlives them whatever becomes of the run.
std::unique_ptr<IndexRun::BatchRead> IndexRun::startRead(std::size_t from) {
    constexpr std::size_t kShares = 3;
    auto batch = std::make_unique<BatchRead>();
    const std::size_t end = std::min(todo_.size(), from + kBatch);
    batch->from = from;
    batch->rows.resize(end - from);
    const std::size_t share = (end - from + kShares - 1) / kShares;
    FileRow *rows = batch->rows.data();
    auto self = shared_from_this();
    for (std::size_t pos = from; pos < end; pos += share) {
        const std::size_t to = std::min(end, pos + share);
        batch->shares.push_back(onPool([self, rows, from, pos, to] {
            for (std::size_t i = pos; i < to; ++i)
                rows[i - from] = describeFile(self->todo_[i].path, self->todo_[i].stat);
        }));
    }
    return batch;
}

// Whether the tags of the next batch are all read, waiting at most
// kStepWait for them (starting the read when it is not under way).
bool IndexRun::batchRead() {
    if (!reading_)
        reading_ = startRead(next_);
    const auto until = std::chrono::steady_clock::now() + kStepWait;
    for (auto &f : reading_->shares)
        if (f.wait_until(until) != std::future_status::ready)
            return false;
    return true;
}

// Writes the batch read last, while the pool reads the one after: the tags
// of the next files are read while these are written. The last batch takes
// the run's removals into its transaction. Call once batchRead() is true.
void IndexRun::writeBatch() {
    std::unique_ptr<BatchRead> batch = std::move(reading_);
    for (auto &f : batch->shares)
        f.get();
    const std::size_t end = batch->from + batch->rows.size();
    if (end < todo_.size())
        reading_ = startRead(end);

    sql::Db &db = store_->writeDb();
    sql::Transaction tx(db);
    // A moved row takes its new path first; the write below then finds it
    // there and updates it in place.
    moves_.takeOver(db, batch->rows, gone_);
    RowWriter(db).upsert(batch->rows);
    const std::int64_t removed = end == todo_.size() ? writeEnd(db) : 0;
    tx.commit();
    written_ += static_cast<std::int64_t>(batch->rows.size());
    removed_ += removed;
    next_ = end;
    store_->changes().bump(); // the batch holds at least one row
}

// Inside the caller's transaction: the rows of files proven gone leave
// (file_moves.h), and the folder's counts are recorded when they changed.
// Returns the rows removed.
std::int64_t IndexRun::writeEnd(sql::Db &db) {
    endWritten_ = true;
    const std::int64_t removed = gone_.empty() ? 0 : FileMoves::depart(db, gone_);
    if (countsChanged_) {
        sql::Stmt st(db.get(), "INSERT INTO folders (path, files, skipped, skipped_folders, too_deep, indexed_at)"
                               " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                               " ON CONFLICT(path) DO UPDATE SET files = excluded.files, skipped = excluded.skipped,"
                               " skipped_folders = excluded.skipped_folders, too_deep = excluded.too_deep,"
                               " indexed_at = excluded.indexed_at");
        auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
        st.bind(1, folder_).bind(2, found_).bind(3, skipped_).bind(4, skippedFolders_).bind(5, tooDeep_);
        st.bind(6, std::int64_t{now});
        st.run();
    }
    return removed;
}

// Writes what is left when no rows were (removals, counts) and answers. A
// walk that changed nothing writes nothing (the folder's indexed_at is then
// the time of the last walk that changed something).
void IndexRun::finish() {
    sql::Db &db = store_->writeDb();
    if (!endWritten_ && (!gone_.empty() || countsChanged_)) {
        sql::Transaction tx(db);
        const std::int64_t removed = writeEnd(db);
        tx.commit();
        removed_ += removed;
        if (removed > 0)
            store_->changes().bump();
    }
    // A run that wrote leaves up to a checkpoint's worth of pages in the
    // write-ahead log, which every read would look through until the next
    // automatic checkpoint: they move into the database file now.
    if (written_ > 0 || removed_ > 0)
        db.exec("PRAGMA wal_checkpoint(PASSIVE)");
    std::int64_t count = written_;
    answer([count](std::int64_t port) { postSuccess(port, Value(count)); });
}

bool IndexRun::step() {
    try {
        if (!planned_) {
            plan();
            return true;
        }
        if (next_ < todo_.size()) {
            if (batchRead())
                writeBatch();
            return true;
        }
        finish();
        return false;
    } catch (const Failure &failure) {
        store_->noteFailure(failure);
        const Failure f = Store::unlessCancelled(failure);
        answer([&f](std::int64_t port) { postError(port, f.code(), f.what(), f.details()); });
    } catch (const std::exception &e) {
        answer([&e](std::int64_t port) { postError(port, "index", e.what()); });
    }
    return false;
}

void IndexRun::cancel() {
    answer([](std::int64_t port) { postError(port, "cancelled", "the library is unloading"); });
}

void schedule(const std::shared_ptr<IndexRun> &run) {
    writer().push(Task{[run] { return run->step(); }, [run] { run->cancel(); }, [run] { run->cancel(); }});
}

} // namespace

void startIndexFolder(std::int64_t port, const std::string &dataDir, const std::string &folder) {
    auto store = Store::open(dataDir);
    std::string key = store->dataDir() + '\n' + folder;
    std::shared_ptr<IndexRun> run;
    {
        std::lock_guard lock(g_runsMutex);
        auto it = g_runs.find(key);
        if (it != g_runs.end()) {
            it->second->addPort(port); // joins the run in progress
            return;
        }
        run = std::make_shared<IndexRun>(store, IndexRun::Kind::Folder, folder, std::vector<std::string>{});
        run->addPort(port);
        run->coalesced_ = true;
        g_runs.emplace(key, run);
    }
    schedule(run);
}

void startIndexList(std::int64_t port, const std::string &dataDir, const std::string &folder,
                    std::vector<std::string> paths) {
    auto store = Store::open(dataDir);
    auto run = std::make_shared<IndexRun>(store, IndexRun::Kind::List, folder, std::move(paths));
    run->addPort(port);
    schedule(run);
}

void startIndexChanges(const std::shared_ptr<Store> &store, std::vector<std::string> paths,
                       std::vector<std::string> roots, std::function<void()> ended) {
    auto run = std::make_shared<IndexRun>(store, IndexRun::Kind::Changes, std::string(), std::move(paths),
                                          std::move(roots));
    run->onEnd(std::move(ended));
    schedule(run);
}

FileIndexed indexOneFile(Store &store, const std::string &path) {
    auto stat = statFile(path);
    if (!stat)
        return FileIndexed::Missing;
    sql::Db &db = store.writeDb();
    bool known = false;
    {
        sql::Stmt st(db.get(), "SELECT FieldC, FieldD, ino FROM media WHERE FieldA = ?1");
        st.bind(1, path);
        if (st.step()) {
            if (st.i64(0) == stat->size && st.i64(1) == stat->mtimeNs && !st.isNull(2))
                return FileIndexed::Unchanged;
            known = true;
        }
    }
    std::optional<FileIdentity> identity;
    FileRow row = describeFile(path, *stat, known ? nullptr : &identity);
    // Not known by this path: maybe a file the index knows by another.
    if (identity)
        FileMoves::adopt(db, path, *identity);
    RowWriter(db).upsert({std::move(row)});
    return FileIndexed::Written;
}

} // namespace vorlane
