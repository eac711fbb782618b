/*
 * Runs SQL texts on one read-only SQLite connection and bounds what each may touch and cost. The
 * constructor sets the limits and installs two callbacks that receive this object: authorize
 * judges a statement as it is compiled, progress checks it as it steps. beginCall has to come
 * before a call's statements, since it sets the deadline and clears the stop reason; progress
 * records why it interrupted, and rethrow turns that record into a specific failure. prepare lends
 * statements from a cache, and the end of the borrow hands them back.
 */
#include "read_connection.h"

#include "store.h"

#include <string_view>

namespace vorlane {

ReadConnection::ReadConnection(sql::Db db) : db_(std::move(db)) {
    configureConnection(db_.get());
    db_.exec("PRAGMA query_only=1");
    db_.exec("PRAGMA mmap_size=268435456");
    db_.exec("PRAGMA cache_size=-32768");
    db_.exec("PRAGMA temp_store=MEMORY");
    sqlite3_limit(db_.get(), SQLITE_LIMIT_LENGTH, kValueLengthLimit);
    sqlite3_limit(db_.get(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kLikePatternLimit);
    sqlite3_progress_handler(db_.get(), kProgressSteps, &ReadConnection::progress, this);
    sqlite3_set_authorizer(db_.get(), &ReadConnection::authorize, this);
}

// The application's statements may only read the media table; the library's
// own may do anything a read-only connection can (BEGIN, COMMIT, FTS5's
// bookkeeping, its other tables).
int ReadConnection::authorize(void *self, int action, const char *table, const char *, const char *database,
                              const char *) {
    if (static_cast<ReadConnection *>(self)->trusted_)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // Both names must match, so a table called media in the temp or an attached database is
        // refused too.
        return table && database && std::string_view(table) == "media" && std::string_view(database) == "main"
                   ? SQLITE_OK
                   : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

int ReadConnection::progress(void *self) {
    auto *c = static_cast<ReadConnection *>(self);
    if (Store::stopping())
        c->stopped_ = Stop::Unloading;
    else if (std::chrono::steady_clock::now() > c->deadline_)
        c->stopped_ = Stop::TimeLimit;
    else if (sqlite3_memory_used() > kSqliteHeapLimit)
        c->stopped_ = Stop::HeapLimit;
    // Non-zero makes SQLite interrupt the statement. stopped_ stays set until beginCall, so later
    // statements of the same call are interrupted at their next check as well.
    return c->stopped_ == Stop::None ? 0 : 1;
}

void ReadConnection::beginCall(std::chrono::steady_clock::time_point deadline) {
    deadline_ = deadline;
    stopped_ = Stop::None;
}

void ReadConnection::rethrow(const Failure &f) const {
    switch (stopped_) {
    case Stop::TimeLimit:
        throw Failure("time_limit",
                      "the query was stopped: it ran longer than " + std::to_string(kReadTimeLimit.count()) + " s");
    case Stop::HeapLimit:
        throw Failure("memory_limit",
                      "the query was stopped: it needed more than " + std::to_string(kSqliteHeapLimit >> 20) + " MB");
    case Stop::Unloading:
        throw Failure("cancelled", "the library is unloading");
    case Stop::None:
        break;
    }
    throw f;
}

ReadConnection::Borrowed::~Borrowed() {
    // Reset comes before the flag is cleared, so the next borrower finds the statement rewound. A
    // one-off in own_ is destroyed after this body, hence still valid here.
    if (st_)
        st_->reset();
    if (busy_)
        *busy_ = false;
}

ReadConnection::Borrowed ReadConnection::prepare(const std::string &sql) {
    auto found = cache_.find(sql);
    if (found != cache_.end()) {
        auto it = found->second;
        // splice moves the list node without relocating it, so the map's iterator and the busy
        // pointer of an outstanding Borrowed stay valid.
        lru_.splice(lru_.begin(), lru_, it);
        Entry &e = it->second;
        if (!e.busy) {
            e.busy = true;
            return Borrowed(e.stmt.get(), &e.busy, nullptr);
        }
    }
    auto st = std::make_unique<sql::Stmt>(db_.get(), sql, true);
    if (!st->readOnly())
        throw Failure("sql_write", "the clause would change the index; only reading is allowed");
    if (found != cache_.end()) { // the cached one is in use further up: a one-off
        sql::Stmt *raw = st.get();
        return Borrowed(raw, nullptr, std::move(st));
    }
    // Evicts the least recently used entry that is not busy, because a Borrowed holds raw pointers
    // into its entry. If all are busy, nothing is evicted and the cache grows past kCached.
    if (cache_.size() >= kCached) {
        for (auto it = lru_.end(); it != lru_.begin();) {
            --it;
            if (!it->second.busy) {
                // The map goes first: its key is read from the list node that the next line frees.
                cache_.erase(it->first);
                lru_.erase(it);
                break;
            }
        }
    }
    lru_.emplace_front(sql, Entry{std::move(st), true});
    cache_.emplace(sql, lru_.begin());
    Entry &e = lru_.front().second;
    return Borrowed(e.stmt.get(), &e.busy, nullptr);
}

ReadConnection::Snapshot::Snapshot(ReadConnection &c) : c_(c) {
    // Without Trusted the authorizer would deny BEGIN. A plain BEGIN is deferred in SQLite: the
    // first read after it fixes the snapshot.
    Trusted own(c_);
    c_.db_.exec("BEGIN");
}

ReadConnection::Snapshot::~Snapshot() {
    // A read transaction has nothing to keep: ending it cannot lose anything.
    Trusted own(c_);
    if (sqlite3_exec(c_.db_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(c_.db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace vorlane
