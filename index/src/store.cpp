#include "store.h"

#include "duration.h"
#include "library_watch.h"
#include "migrations.h"

#include <filesystem>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

int durationCollation(void *, int la, const void *a, int lb, const void *b) {
    return compareDurations(std::string_view(static_cast<const char *>(a), static_cast<std::size_t>(la)),
                            std::string_view(static_cast<const char *>(b), static_cast<std::size_t>(lb)));
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Store>> stores;
};

Registry &registry() {
    static Registry r;
    return r;
}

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

bool tableExists(sql::Db &db, const char *name) {
    sql::Stmt st(db.get(), "SELECT 1 FROM sqlite_schema WHERE name = ?1");
    st.bind(1, std::string_view(name));
    return st.step();
}

void migrate(sql::Db &db) {
    int current = 0;
    {
        sql::Stmt st(db.get(), "PRAGMA user_version");
        if (st.step())
            current = static_cast<int>(st.i64(0));
    }
    for (const auto &m : migrations::all) {
        if (m.version <= current)
            continue;
        sql::Transaction tx(db);
        try {
            if (canRun(m))
                db.exec(m.sql);
        } catch (const Failure &f) {
            throw Failure("migration", std::string("migration ") + m.name + " failed: " + f.what(),
                          f.details());
        }
        db.exec("PRAGMA user_version = " + std::to_string(m.version));
        tx.commit();
        current = m.version;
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
}

ReadLease::ReadLease(std::shared_ptr<Store> store, std::unique_ptr<ReadConnection> c)
    : store_(std::move(store)), c_(std::move(c)) {}

ReadLease::~ReadLease() {
    if (store_ && c_)
        store_->giveBack(std::move(c_));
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
    store->writeDb_ = sql::Db(store->dbPath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3 *db = store->writeDb_.get();
    configureConnection(db);
    store->writeDb_.exec("PRAGMA journal_mode=WAL");
    store->writeDb_.exec("PRAGMA synchronous=NORMAL");
    store->writeDb_.exec("PRAGMA temp_store=MEMORY");
    // The writer reads through its own page cache, not a map of the file: a
    // rescan reads every row of the folder it walks, and right after a run
    // that wrote, the map is new (the file grew) and would fault in each page
    // it touches again, where the cache still holds the pages just written.
    store->writeDb_.exec("PRAGMA cache_size=-16384");
    migrate(store->writeDb_);
    store->hasTextIndex_ = tableExists(store->writeDb_, "media_text");
    store->writeDb_.exec("PRAGMA optimize=0x10002");
    reg.stores.emplace(dataDir, store);
    return store;
}

void Store::prepareRegistry() { registry(); }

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
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return ReadLease(shared_from_this(), std::move(c));
        }
    }
    return ReadLease(shared_from_this(), std::make_unique<ReadConnection>(dbPath()));
}

void Store::giveBack(std::unique_ptr<ReadConnection> c) {
    std::lock_guard lock(poolMutex_);
    if (idle_.size() < 4)
        idle_.push_back(std::move(c));
}

} // namespace vorlane
