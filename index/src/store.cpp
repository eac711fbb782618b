#include "store.h"

#include "crash_point.h"
#include "damaged_index.h"
#include "index_replacement.h"
#include "duration.h"
#include "folded_search.h"
#include "library_watch.h"
#include "migrations.h"
#include "path_text.h"
#include "runtime.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

// How long opening waits for another process that holds the index (switching
// it to write-ahead logging, migrating it) before it gives up.
constexpr std::chrono::seconds kOpenWaitLimit{60};

// How long opening waits for the index lock (index_lock.h) while another
// process keeps it exclusive. Opens of every index wait meanwhile (the
// registry is locked), so it is short: setting a damaged index aside takes
// longer only for a large one, and a process stuck in it never lets go.
constexpr std::chrono::seconds kLockWaitLimit{5};

int durationCollation(void *, int la, const void *a, int lb, const void *b) {
    return compareDurations(std::string_view(static_cast<const char *>(a), static_cast<std::size_t>(la)),
                            std::string_view(static_cast<const char *>(b), static_cast<std::size_t>(lb)));
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Store>> stores;
    std::atomic<bool> stopping{false};
};

Registry &registry() {
    static Registry r;
    return r;
}

// The writer's statements are the library's own: they only end early when
// the library unloads.
int writerProgress(void *) { return Store::stopping() ? 1 : 0; }

// Migrations named *_fts5.sql need FTS5 with its trigram tokenizer (SQLite
// 3.34). Without them such a migration is passed over: what it builds only
// makes queries faster.
bool canRun(const migrations::Migration &m) {
    const std::string_view name(m.name);
    const std::string_view fts5 = "_fts5.sql";
    if (name.size() < fts5.size() || name.substr(name.size() - fts5.size()) != fts5)
        return true;
    return sqlite3_compileoption_used("SQLITE_ENABLE_FTS5") && sqlite3_libversion_number() >= 3034000;
}

constexpr int latestVersion() { return std::end(migrations::all)[-1].version; }

// Whether media_text is the trigram index of the folded search texts
// (folded_search.h). The one an index of an older layout has, kept as it is
// where the index can only be read, holds texts folded otherwise: a search
// narrowed by it would lose rows, so searches scan there.
bool hasFoldedTextIndex(sql::Db &db) {
    sql::Stmt st(db.get(), "SELECT 1 FROM sqlite_schema WHERE name = 'media_text' AND instr(sql, 'folded_trigram') > 0");
    return st.step();
}

int userVersion(sql::Db &db) {
    sql::Stmt st(db.get(), "PRAGMA user_version");
    return st.step() ? static_cast<int>(st.i64(0)) : 0;
}

// Runs `fn` again while another connection holds the lock it needs (the busy
// timeout does not cover every case: switching the journal mode can report
// SQLITE_BUSY at once), up to kOpenWaitLimit.
template <typename Fn>
void whileBusy(Fn fn) {
    const auto deadline = std::chrono::steady_clock::now() + kOpenWaitLimit;
    for (;;) {
        try {
            fn();
            return;
        } catch (const Failure &f) {
            const int rc = sql::resultCode(f);
            if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || std::chrono::steady_clock::now() > deadline)
                throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void useWriteAheadLog(sql::Db &db) {
    whileBusy([&] {
        std::string mode;
        {
            sql::Stmt st(db.get(), "PRAGMA journal_mode");
            if (st.step())
                mode = st.text(0);
        }
        if (mode == "wal")
            return;
        sql::Stmt st(db.get(), "PRAGMA journal_mode=WAL");
        if (!st.step() || st.text(0) != "wal") // left as it was: another connection had it
            throw Failure("sqlite", "cannot switch the index to write-ahead logging", Value(std::int64_t{SQLITE_BUSY}));
    });
}

// Brings the schema to the latest version, one transaction per migration:
// a process that dies between two leaves an index of the layout before the
// next, which the next opening takes up. Several processes may open a new
// index at once: the version is read again inside each write transaction,
// which only one of them holds at a time, so each migration runs once.
void migrate(sql::Db &db) {
    if (userVersion(db) >= latestVersion())
        return;
    for (const auto &m : migrations::all) {
        bool ran = false;
        whileBusy([&] {
            sql::Transaction tx(db);
            if (userVersion(db) >= m.version)
                return;
            try {
                if (canRun(m))
                    db.exec(m.sql);
            } catch (const Failure &f) {
                throw Failure("migration", std::string("migration ") + m.name + " failed: " + f.what(), f.details());
            }
            db.exec("PRAGMA user_version = " + std::to_string(m.version));
            crashPoint("migrate", m.version, "before-commit");
            tx.commit();
            ran = true;
        });
        if (ran)
            crashPoint("migrate", m.version, "after-commit");
    }
}

} // namespace

void configureConnection(sqlite3 *db) {
    int on = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 1, &on);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 1, &on);
    int rc = sqlite3_create_collation_v2(db, "DURATION", SQLITE_UTF8, nullptr, durationCollation, nullptr);
    if (rc != SQLITE_OK)
        sql::fail(db, rc, "registering the DURATION collation");
    rc = registerFoldedSearch(db);
    if (rc != SQLITE_OK)
        sql::fail(db, rc, "registering the folded search");
}

ReadLease::ReadLease(std::shared_ptr<Store> store, std::unique_ptr<ReadConnection> c, std::uint64_t generation)
    : store_(std::move(store)), c_(std::move(c)), generation_(generation) {}

ReadLease::~ReadLease() {
    if (store_ && c_)
        store_->giveBack(std::move(c_), generation_);
}

Store::Store(std::string dataDir) : dataDir_(std::move(dataDir)) {}

std::string Store::dbPath() const { return (fs::path(dataDir_) / kDatabaseName).string(); }
std::string Store::filesDir() const { return (fs::path(dataDir_) / kFilesFolder).string(); }
std::string Store::frameCacheDir() const { return (fs::path(dataDir_) / kFrameCacheFolder).string(); }

std::shared_ptr<Store> Store::open(const std::string &dataDir) {
    if (dataDir.empty())
        throw Failure("bad_argument", "the data directory is empty");
    auto &reg = registry();
    std::lock_guard lock(reg.mutex);
    auto it = reg.stores.find(dataDir);
    if (it != reg.stores.end())
        return it->second;

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir))
        throw Failure("io", "cannot create the data directory " + dataDir + ": " + ec.message(),
                      Value(std::int64_t{ec.value()}));
    auto store = std::make_shared<Store>(dataDir);
    store->lock_ = IndexLock((fs::path(dataDir) / kLockName).string(), kLockWaitLimit);
    if (store->lock_.keptByOther())
        store->openLockedElsewhere();
    else
        store->openDatabase();
    reg.stores.emplace(dataDir, store);
    return store;
}

void Store::openDatabase() {
    try {
        if (!finishReplacement())
            return;
        openForWriting();
        return;
    } catch (const Failure &f) {
        std::error_code ec;
        if (sql::isDamage(f)) {
            replaceDamaged(f.what());
            return;
        }
        if (!sql::isReadOnly(f) || !fs::is_regular_file(dbPath(), ec))
            throw;
        writeDb_ = sql::Db();
        openForReading(f.what());
    }
}

// Opening: a replacement that a process began and did not end (it died, or
// a rename failed) left its complete new index ready beside the index file;
// it is put in place now. The old file is set aside only by the index's one
// user; with another process using it, it stays, read here, and no write
// goes to a file that is about to be set aside. Returns false then.
bool Store::finishReplacement() {
    const std::string ready = replacement::findReady(dbPath());
    if (ready.empty())
        return true;
    std::error_code ec;
    const bool exclusive = lock_.tryExclusive();
    if (!exclusive && fs::exists(dbPath(), ec)) {
        keepDamaged("a replacement of the index was interrupted");
        return false;
    }
    // Without the exclusive lock only when the index file is gone: nobody
    // can have it open, and the rename in happens once (a second one finds
    // the ready file gone).
    std::string aside;
    try {
        aside = replacement::putInPlace(dbPath(), ready);
    } catch (const Failure &) {
        if (exclusive)
            lock_.share();
        if (!fs::exists(ready, ec) && fs::exists(dbPath(), ec))
            return true; // another opening put it in place first
        throw;
    }
    if (exclusive)
        lock_.share();
    std::fprintf(stderr, "utils: finished replacing the damaged index %s%s\n", dbPath().c_str(),
                 aside.empty() ? "" : (" (moved it to " + aside + ")").c_str());
    return true;
}

void Store::openForWriting() {
    sql::Db db = openWriter(dbPath());
    std::lock_guard lock(writerMutex_);
    writeDb_ = std::move(db);
}

// The writer's connection to the index file at `path`, made and brought up
// to date as needed.
sql::Db Store::openWriter(const std::string &path) {
    sql::Db db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_db_readonly(db.get(), "main") == 1)
        throw Failure("sqlite", "the index file " + path + " cannot be written",
                      Value(std::int64_t{SQLITE_READONLY}));
    configureConnection(db.get());
    sqlite3_progress_handler(db.get(), 1000, writerProgress, nullptr);
    useWriteAheadLog(db);
    db.exec("PRAGMA synchronous=NORMAL");
    db.exec("PRAGMA temp_store=MEMORY");
    // The writer reads through its own page cache, not a map of the file: a
    // rescan reads every row of the folder it walks, and right after a run
    // that wrote, the map is new (the file grew) and would fault in each page
    // it touches again, where the cache still holds the pages just written.
    db.exec("PRAGMA cache_size=-16384");
    migrate(db);
    hasTextIndex_ = hasFoldedTextIndex(db);
    try {
        db.exec("PRAGMA optimize=0x10002");
    } catch (const Failure &) {
        // Only makes plans better; another process may hold the index now.
    }
    return db;
}

// Reads work on an index that cannot be written: opened read-only, or, in a
// folder where SQLite cannot make the write-ahead log's index (-shm), as an
// immutable file. An older schema stays as it is: what it has can be read.
void Store::openForReading(const std::string &why) {
    auto probe = [](sql::Db &db) {
        sql::Stmt st(db.get(), "SELECT count(*) FROM sqlite_schema");
        st.step();
    };
    sql::Db db;
    try {
        db = openReader();
        probe(db);
    } catch (const Failure &f) {
        if (!sql::isReadOnly(f))
            throw;
        immutable_ = true;
        db = openReader();
        probe(db);
    }
    hasTextIndex_ = hasFoldedTextIndex(db);
    std::string note = "read-only: the index cannot be updated";
    if (userVersion(db) < latestVersion())
        note += ", and it has an older layout some pages may need";
    markReadOnly(std::move(note));
    std::fprintf(stderr, "utils: the index %s is opened read-only (%s)\n", dbPath().c_str(), why.c_str());
}

void Store::markReadOnly(std::string note) {
    {
        std::lock_guard lock(noteMutex_);
        readOnlyNote_ = std::move(note);
    }
    readOnly_ = true;
}

std::string Store::readOnlyNote() const {
    std::lock_guard lock(noteMutex_);
    return readOnlyNote_;
}

sql::Db Store::openReader() const {
    return immutable_ ? sql::Db::immutable(dbPath()) : sql::Db(dbPath(), SQLITE_OPEN_READONLY);
}

sql::Db &Store::writeDb() {
    if (readOnly_)
        throw Failure("read_only", "the index in " + dataDir_ + " cannot be updated: it is read-only here");
    if (!writeDb_.get())
        throw Failure("unavailable", "the index in " + dataDir_ + " could not be opened again");
    return writeDb_;
}

// Writer thread, or opening. Salvages what it can into a new index built
// beside the damaged one, closes every connection to the damaged file
// (borrowed readers finish on it and are then closed), and only then sets
// it aside and puts the new one in its place (index_replacement.h): a
// process that dies at any step leaves either the damaged file with its
// salvage still to be made, or a complete new index that the next opening
// puts in place.
void Store::replaceDamaged(const std::string &found) {
    if (!lock_.tryExclusive()) {
        keepDamaged(found);
        return;
    }
    struct Shared {
        IndexLock &lock;
        ~Shared() { lock.share(); }
    } backToShared{lock_};
    crashPoint("replace.begin");
    std::string outcome = "finished a replacement made earlier";
    std::string ready = replacement::findReady(dbPath()); // made from this same file: never thrown away
    if (ready.empty()) {
        ready = buildReplacement(outcome);
    }
    {
        std::lock_guard lock(writerMutex_);
        writeDb_ = sql::Db();
    }
    const std::string aside = replacement::putInPlace(dbPath(), ready);
    openForWriting();
    // Only now, with the new file in place: a reader that takes the new
    // generation opens the new file. (Bumped before the move, a reader could
    // take the new generation, open the damaged file before it moved, and
    // be kept in the pool reading it for good.) Readers of the old
    // generation are closed when they are given back.
    {
        std::lock_guard lock(poolMutex_);
        ++generation_;
        idle_.clear();
    }
    crashPoint("replace.in-use");
    std::string what = found; // one line
    std::replace(what.begin(), what.end(), '\n', ' ');
    std::fprintf(stderr, "utils: the index %s is damaged (%s); moved it to %s and started a new one; %s\n",
                 dbPath().c_str(), what.c_str(), aside.empty() ? "(gone already)" : aside.c_str(), outcome.c_str());
    changes_.bump(); // every page shows something else now
}

// Builds the new index with what can be salvaged of the damaged one, under
// another name, and marks it ready; says what came over in `outcome`.
std::string Store::buildReplacement(std::string &outcome) {
    const Salvage salvage = salvageIndex(dbPath());
    crashPoint("replace.salvaged");
    const std::string building = replacement::startBuilding(dbPath());
    outcome = "nothing of it could be read";
    {
        sql::Db db = openWriter(building);
        if (salvage.schemaRead) {
            try {
                CarriedOver carried = carryOver(db, salvage);
                outcome = "carried over " + std::to_string(carried.marks) + " opened marks and " +
                          std::to_string(carried.slots) + " text links";
            } catch (const Failure &f) {
                outcome = std::string("carried nothing over: ") + f.what();
            }
        }
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } // closed: its write-ahead log is folded in and removed
    if (salvage.unreadable > 0)
        outcome += " (" + std::to_string(salvage.unreadable) + " damaged stretches passed over)";
    crashPoint("replace.built");
    const std::string ready = replacement::markReady(dbPath());
    crashPoint("replace.ready");
    return ready;
}

// Another process has the damaged index open: moving the file would leave
// it reading and writing a file that is no longer the index. It stays
// where it is, read here as far as it can be; the first process to open it
// alone replaces it.
// Opening, while another process kept the lock exclusive for the whole
// wait: it may be setting the index aside, so nothing is written here; the
// index is read as it is, for as long as the library stays loaded. Where
// there is nothing to read (the other one has moved the file away), the
// opening fails and the next call tries again.
void Store::openLockedElsewhere() {
    const auto seconds = std::to_string(kLockWaitLimit.count());
    try {
        openForReading("another process kept its lock for " + seconds + " s");
    } catch (const Failure &) {
        throw Failure("busy", "the index in " + dataDir_ + " is held by another process, which kept it locked for " +
                                  seconds + " s: try again once that one is done");
    }
    markReadOnly("read-only: another Vorlane kept the index locked for " + seconds +
                 " s when it was opened; it can be updated after a restart");
}

void Store::keepDamaged(const std::string &found) {
    std::string what = found; // one line
    std::replace(what.begin(), what.end(), '\n', ' ');
    const std::string note = "read-only: the index is damaged and another Vorlane has it open; it is mended once "
                             "that one has closed";
    if (!writeDb_.get()) { // opening
        try {
            openForReading(what);
        } catch (const Failure &) {
            throw Failure("damaged", "the index " + dbPath() + " is damaged (" + what +
                                         ") and another process has it open: it is mended once that one has closed");
        }
    } else {
        std::lock_guard lock(writerMutex_);
        writeDb_ = sql::Db();
    }
    markReadOnly(note);
    std::fprintf(stderr, "utils: the index %s is damaged (%s); another process has it open, so it stays, read-only here\n",
                 dbPath().c_str(), what.c_str());
}

void Store::noteFailure(const Failure &f) {
    if (readOnly_ || !sql::isDamage(f) || rebuildQueued_.exchange(true))
        return;
    auto self = shared_from_this();
    // Nobody waits for the rebuild: nothing to answer if it never runs.
    writer().push(Task{[self] {
                           self->rebuildIfDamaged();
                           return false;
                       },
                       nullptr, nullptr});
}

void Store::noteFailure(const std::string &dataDir, const Failure &f) {
    if (!sql::isDamage(f))
        return;
    std::shared_ptr<Store> store;
    {
        auto &reg = registry();
        std::lock_guard lock(reg.mutex);
        auto it = reg.stores.find(dataDir);
        if (it == reg.stores.end())
            return;
        store = it->second;
    }
    store->noteFailure(f);
}

// Writer thread. A reader that met damage may have read a file replaced
// since: the current one is checked before anything is moved.
void Store::rebuildIfDamaged() {
    rebuildQueued_ = false;
    std::string found;
    try {
        sql::Stmt st(writeDb().get(), "PRAGMA quick_check(1)");
        if (st.step() && st.text(0) != "ok")
            found = st.text(0);
    } catch (const Failure &f) {
        if (!sql::isDamage(f))
            return;
        found = f.what();
    }
    if (found.empty())
        return;
    try {
        replaceDamaged(found);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "utils: the index %s is damaged (%s) and could not be replaced: %s\n", dbPath().c_str(),
                     found.c_str(), e.what());
    }
}

std::shared_ptr<Store> Store::withFilesFolder(const std::string &folder) {
    auto &reg = registry();
    std::lock_guard lock(reg.mutex);
    for (auto &[dir, store] : reg.stores)
        if (store->filesDir() == folder)
            return store;
    return nullptr;
}

void Store::noteUnavailable(const std::string &walked, std::vector<std::string> places) {
    std::lock_guard lock(unavailableMutex_);
    std::erase_if(unavailable_, [&](const auto &entry) { return entry.first == walked || isInside(entry.first, walked); });
    if (!places.empty())
        unavailable_[walked] = std::move(places);
}

void Store::addUnavailable(const std::vector<std::string> &places) {
    std::lock_guard lock(unavailableMutex_);
    for (const auto &place : places)
        unavailable_[place] = {place};
}

std::vector<std::string> Store::unavailableFolders() const {
    std::vector<std::string> all;
    {
        std::lock_guard lock(unavailableMutex_);
        for (const auto &[walked, places] : unavailable_)
            all.insert(all.end(), places.begin(), places.end());
    }
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

void Store::prepareRegistry() { registry(); }

bool Store::stopping() { return registry().stopping.load(std::memory_order_relaxed); }

Failure Store::unlessCancelled(const Failure &f) {
    if (stopping() && sql::resultCode(f) == SQLITE_INTERRUPT)
        return Failure("cancelled", "the library is unloading");
    return f;
}

void Store::interruptAll() {
    auto &reg = registry();
    reg.stopping = true;
    std::lock_guard lock(reg.mutex);
    for (auto &[dir, store] : reg.stores)
        store->interrupt();
}

void Store::interrupt() {
    {
        std::lock_guard lock(poolMutex_);
        for (ReadConnection *c : busy_)
            sqlite3_interrupt(c->get());
    }
    std::lock_guard lock(writerMutex_);
    if (writeDb_.get())
        sqlite3_interrupt(writeDb_.get());
}

void Store::closeAll() {
    auto &reg = registry();
    std::map<std::string, std::shared_ptr<Store>> stores;
    {
        std::lock_guard lock(reg.mutex);
        stores.swap(reg.stores);
    }
    for (auto &[dir, store] : stores) {
        std::shared_ptr<LibraryWatch> watch;
        {
            std::lock_guard lock(store->watchMutex_);
            watch = store->watch_;
        }
        if (watch)
            watch->stop();
    }
    for (auto &[dir, store] : stores)
        store->changes_.cancelWaits();
}

LibraryWatch &Store::watch() {
    std::lock_guard lock(watchMutex_);
    if (!watch_)
        watch_ = std::make_shared<LibraryWatch>(weak_from_this());
    return *watch_;
}

ReadLease Store::read() {
    std::unique_ptr<ReadConnection> c;
    std::uint64_t generation;
    {
        std::lock_guard lock(poolMutex_);
        generation = generation_;
        if (!idle_.empty()) {
            c = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!c)
        c = std::make_unique<ReadConnection>(openReader());
    c->beginCall(std::chrono::steady_clock::now() + kReadTimeLimit);
    {
        std::lock_guard lock(poolMutex_);
        busy_.push_back(c.get());
    }
    return ReadLease(shared_from_this(), std::move(c), generation);
}

void Store::giveBack(std::unique_ptr<ReadConnection> c, std::uint64_t generation) {
    std::lock_guard lock(poolMutex_);
    std::erase(busy_, c.get());
    // A connection left inside a read transaction (its end was interrupted)
    // would go on reading an old state of the index: it is closed.
    const bool clean = sqlite3_get_autocommit(c->get()) != 0;
    if (clean && generation == generation_ && idle_.size() < 4)
        idle_.push_back(std::move(c));
}

} // namespace vorlane
