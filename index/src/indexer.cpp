#include "indexer.h"

#include "media_kinds.h"
#include "reply.h"
#include "rows.h"
#include "runtime.h"
#include "store.h"
#include "tags.h"

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace vorlane {
namespace {

constexpr std::size_t kBatch = 512;

struct Candidate {
    std::string path;
    FileStat stat;
};

struct Known {
    std::int64_t id;
    FileStat stat;
};

std::string trimSeparators(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Recursive walk with plain readdir: hidden entries are skipped, links to
// directories are not followed (no loops), unreadable directories are counted.
void walk(const std::string &dir, int depth, std::vector<Candidate> &out, std::int64_t &skipped) {
    if (depth > 64)
        return;
    DIR *d = ::opendir(dir.c_str());
    if (!d) {
        ++skipped;
        return;
    }
    std::vector<std::string> subdirs;
    while (dirent *e = ::readdir(d)) {
        const char *name = e->d_name;
        if (name[0] == '.')
            continue;
        std::string path = dir == "/" ? "/" + std::string(name) : dir + "/" + name;
        unsigned char type = e->d_type;
        if (type == DT_DIR) {
            subdirs.push_back(std::move(path));
            continue;
        }
        if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
            continue;
        if (classifyName(name) == MediaKind::None) {
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    subdirs.push_back(std::move(path));
            }
            continue;
        }
        if (!isUtf8(path)) { // its path could not be handed back as text
            ++skipped;
            continue;
        }
        auto st = statFile(path);
        if (!st) {
            if (type == DT_UNKNOWN) {
                struct stat lst {};
                if (::lstat(path.c_str(), &lst) == 0 && S_ISDIR(lst.st_mode))
                    subdirs.push_back(std::move(path));
            }
            continue; // a dangling link or a directory named like media
        }
        out.push_back({std::move(path), *st});
    }
    ::closedir(d);
    for (const auto &sub : subdirs)
        walk(sub, depth + 1, out, skipped);
}

// Loads path -> (id, size, mtime) of the rows under `folder`.
std::unordered_map<std::string, Known> knownRows(sql::Db &db, const std::string &folder) {
    std::unordered_map<std::string, Known> known;
    sql::Stmt st(db.get(), "SELECT id, FieldA, FieldC, FieldD FROM media WHERE FieldA > ?1 AND FieldA < ?2");
    std::string base = folder == "/" ? "" : folder;
    st.bind(1, base + "/").bind(2, base + "0"); // '0' follows '/'
    while (st.step())
        known.emplace(st.text(1), Known{st.i64(0), FileStat{st.i64(2), st.i64(3)}});
    return known;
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
    void plan();
    void writeBatch();
    void finish();
    void answer(const std::function<void(std::int64_t)> &fn);

    std::shared_ptr<Store> store_;
    std::string folder_;
    std::optional<std::vector<std::string>> list_;
    bool planned_ = false;
    std::vector<Candidate> todo_;
    std::size_t next_ = 0;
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
    std::vector<Candidate> found;
    std::unordered_map<std::string, Known> known;
    if (list_) {
        for (auto &p : *list_) {
            std::string path = (!p.empty() && p.front() == '/') ? p : folder_ + "/" + p;
            std::string name = path.substr(path.find_last_of('/') + 1);
            if (classifyName(name) == MediaKind::None)
                continue;
            if (!isUtf8(path)) {
                ++skipped_;
                continue;
            }
            sql::Stmt st(db.get(), "SELECT id, FieldC, FieldD FROM media WHERE FieldA = ?1");
            st.bind(1, path);
            if (st.step())
                known.emplace(path, Known{st.i64(0), FileStat{st.i64(1), st.i64(2)}});
            if (auto stat = statFile(path))
                found.push_back({path, *stat});
        }
    } else {
        walk(folder_, 0, found, skipped_);
        known = knownRows(db, folder_);
    }
    found_ = static_cast<std::int64_t>(found.size());
    for (auto &c : found) {
        auto it = known.find(c.path);
        if (it != known.end()) {
            bool same = it->second.stat.size == c.stat.size && it->second.stat.mtimeNs == c.stat.mtimeNs;
            known.erase(it);
            if (same)
                continue;
        }
        todo_.push_back(std::move(c));
    }
    // What is left in `known` is gone from disk (a listed file that vanished,
    // or any file under a walked folder).
    for (auto &[path, k] : known)
        gone_.push_back(k.id);
    planned_ = true;
}

void IndexRun::writeBatch() {
    std::size_t end = std::min(todo_.size(), next_ + kBatch);
    std::size_t count = end - next_;
    std::vector<FileRow> rows(count);
    // Tags are read in parallel: a share on each pool thread, one here.
    constexpr std::size_t kShares = 3;
    std::size_t share = (count + kShares) / (kShares + 1);
    std::vector<std::future<void>> pending;
    auto readRange = [this, &rows](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            rows[i - next_] = describeFile(todo_[i].path, todo_[i].stat);
    };
    std::size_t pos = next_;
    for (std::size_t s = 0; s < kShares && pos + share < end; ++s, pos += share)
        pending.push_back(onPool([readRange, pos, share] { readRange(pos, pos + share); }));
    readRange(pos, end);
    for (auto &f : pending)
        f.get();

    sql::Db &db = store_->writeDb();
    sql::Transaction tx(db);
    RowWriter writer(db);
    for (const auto &row : rows)
        writer.upsert(row);
    tx.commit();
    written_ += static_cast<std::int64_t>(count);
    next_ = end;
}

void IndexRun::finish() {
    sql::Db &db = store_->writeDb();
    sql::Transaction tx(db);
    {
        sql::Stmt del(db.get(), "DELETE FROM media WHERE id = ?1");
        for (auto id : gone_) {
            del.bind(1, id);
            del.run();
        }
    }
    if (!list_) {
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
    FileRow row = describeFile(path, *stat);
    RowWriter writer(db);
    writer.upsert(row);
    return true;
}

} // namespace vorlane
