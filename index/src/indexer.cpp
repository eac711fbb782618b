#include "indexer.h"

#include "folder_walk.h"
#include "media_kinds.h"
#include "reply.h"
#include "rows.h"
#include "runtime.h"
#include "store.h"
#include "tags.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vorlane {
namespace {

constexpr std::size_t kBatch = 512;

std::string trimSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// One indexing run: a whole folder (walk) or a given list of files.
class IndexRun : public std::enable_shared_from_this<IndexRun> {
public:
    IndexRun(std::shared_ptr<Store> store, std::string folder, std::optional<std::vector<std::string>> list)
        : store_(std::move(store)), folder_(std::move(folder)), list_(std::move(list)) {}

    std::string key() const { return store_->dataDir() + '\n' + folder_; }

    // Returns false when the run has ended (ports answered).
    bool step();
    void cancel();
    void addPort(std::int64_t port) { ports_.push_back(port); }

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
    void writeBatch();
    void finish();
    void answer(const std::function<void(std::int64_t)> &fn);

    std::shared_ptr<Store> store_;
    std::string folder_;
    std::optional<std::vector<std::string>> list_;
    bool planned_ = false;
    std::vector<Candidate> todo_;
    std::size_t next_ = 0;
    std::unique_ptr<BatchRead> reading_; // the next batch, being read
    std::vector<std::int64_t> gone_;
    std::int64_t found_ = 0, skipped_ = 0, written_ = 0;
};

std::mutex g_runsMutex;
std::map<std::string, std::shared_ptr<IndexRun>> g_runs;

void IndexRun::answer(const std::function<void(std::int64_t)> &fn) {
    std::vector<std::int64_t> ports;
    {
        std::lock_guard lock(g_runsMutex);
        if (coalesced_) {
            auto it = g_runs.find(key());
            if (it != g_runs.end() && it->second.get() == this)
                g_runs.erase(it);
        }
        ports.swap(ports_);
    }
    for (auto port : ports)
        fn(port);
}

void IndexRun::plan() {
    sql::Db &db = store_->writeDb();
    if (!list_) {
        FolderChanges changes = walkFolder(db, folder_);
        todo_ = std::move(changes.todo);
        gone_ = std::move(changes.gone);
        found_ = changes.found;
        skipped_ = changes.skipped;
        planned_ = true;
        return;
    }
    sql::Stmt st(db.get(), "SELECT id, FieldC, FieldD FROM media WHERE FieldA = ?1");
    for (auto &p : *list_) {
        std::string path = (!p.empty() && p.front() == '/') ? p : folder_ + "/" + p;
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (classifyName(name) == MediaKind::None)
            continue;
        if (!isUtf8(path)) {
            ++skipped_;
            continue;
        }
        st.bind(1, path);
        struct Known {
            std::int64_t id;
            FileStat stat;
        };
        std::optional<Known> known;
        if (st.step())
            known = Known{st.i64(0), FileStat{st.i64(1), st.i64(2)}};
        st.reset();
        auto stat = statFile(path);
        if (!stat) { // a listed file that vanished
            if (known)
                gone_.push_back(known->id);
            continue;
        }
        ++found_;
        if (!known || known->stat.size != stat->size || known->stat.mtimeNs != stat->mtimeNs)
            todo_.push_back({path, *stat});
    }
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

// Writes the batch read last, while the pool reads the one after: the tags
// of the next files are read while these are written.
void IndexRun::writeBatch() {
    if (!reading_)
        reading_ = startRead(next_);
    std::unique_ptr<BatchRead> batch = std::move(reading_);
    for (auto &f : batch->shares)
        f.get();
    const std::size_t end = batch->from + batch->rows.size();
    if (end < todo_.size())
        reading_ = startRead(end);

    sql::Db &db = store_->writeDb();
    sql::Transaction tx(db);
    RowWriter(db).upsert(batch->rows);
    tx.commit();
    written_ += static_cast<std::int64_t>(batch->rows.size());
    next_ = end;
}

// Removes the rows of vanished files and records the folder's counts. A walk
// that changed nothing writes nothing (the folder's indexed_at is then the
// time of the last walk that changed something).
void IndexRun::finish() {
    sql::Db &db = store_->writeDb();
    bool countsChanged = false;
    if (!list_) {
        sql::Stmt st(db.get(), "SELECT files, skipped FROM folders WHERE path = ?1");
        st.bind(1, folder_);
        countsChanged = !st.step() || st.i64(0) != found_ || st.i64(1) != skipped_;
    }
    if (gone_.empty() && !countsChanged) {
        std::int64_t count = written_;
        answer([count](std::int64_t port) { postSuccess(port, Value(count)); });
        return;
    }
    sql::Transaction tx(db);
    // Several rows a statement, for the same reason as RowWriter's.
    constexpr std::size_t kPerStatement = 64;
    for (std::size_t from = 0; from < gone_.size(); from += kPerStatement) {
        const std::size_t n = std::min(kPerStatement, gone_.size() - from);
        std::string text = "DELETE FROM media WHERE id IN (?";
        for (std::size_t k = 1; k < n; ++k)
            text += ", ?";
        sql::Stmt del(db.get(), text + ")");
        for (std::size_t k = 0; k < n; ++k)
            del.bind(static_cast<int>(k) + 1, gone_[from + k]);
        del.run();
    }
    if (countsChanged) {
        sql::Stmt st(db.get(),
                     "INSERT INTO folders (path, files, skipped, indexed_at) VALUES (?1, ?2, ?3, ?4)"
                     " ON CONFLICT(path) DO UPDATE SET files = excluded.files,"
                     " skipped = excluded.skipped, indexed_at = excluded.indexed_at");
        auto now = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch()).count();
        st.bind(1, folder_).bind(2, found_).bind(3, skipped_).bind(4, std::int64_t{now});
        st.run();
    }
    tx.commit();
    // A run that wrote leaves up to a checkpoint's worth of pages in the
    // write-ahead log, which every read would look through until the next
    // automatic checkpoint: they move into the database file now.
    if (written_ > 0 || !gone_.empty())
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
            writeBatch();
            return true;
        }
        finish();
        return false;
    } catch (const Failure &f) {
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
    writer().push(Task{[run] { return run->step(); }, [run] { run->cancel(); }});
}

} // namespace

void startIndexFolder(std::int64_t port, const std::string &dataDir, const std::string &folderText) {
    if (folderText.empty())
        throw Failure("bad_argument", "the folder is empty");
    std::string folder = trimSeparators(folderText);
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
        run = std::make_shared<IndexRun>(store, folder, std::nullopt);
        run->addPort(port);
        run->coalesced_ = true;
        g_runs.emplace(key, run);
    }
    schedule(run);
}

void startIndexList(std::int64_t port, const std::string &dataDir, const std::string &folder,
                    std::vector<std::string> paths) {
    auto store = Store::open(dataDir);
    auto run = std::make_shared<IndexRun>(store, trimSeparators(folder), std::move(paths));
    run->addPort(port);
    schedule(run);
}

bool indexOneFile(Store &store, const std::string &path) {
    auto stat = statFile(path);
    if (!stat)
        return false;
    sql::Db &db = store.writeDb();
    {
        sql::Stmt st(db.get(), "SELECT FieldC, FieldD FROM media WHERE FieldA = ?1");
        st.bind(1, path);
        if (st.step() && st.i64(0) == stat->size && st.i64(1) == stat->mtimeNs)
            return true;
    }
    RowWriter(db).upsert({describeFile(path, *stat)});
    return true;
}

} // namespace vorlane
