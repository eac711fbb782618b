#include "read_connection.h"

#include "store.h"

namespace vorlane {

ReadConnection::ReadConnection(const std::string &dbPath) : db_(dbPath, SQLITE_OPEN_READONLY) {
    configureConnection(db_.get());
    db_.exec("PRAGMA query_only=1");
    db_.exec("PRAGMA mmap_size=268435456");
    db_.exec("PRAGMA cache_size=-32768");
    db_.exec("PRAGMA temp_store=MEMORY");
    sqlite3_set_authorizer(db_.get(), &ReadConnection::authorize, this);
}

// The application's statements may only read; the library's own may do
// anything a read-only connection can (BEGIN, COMMIT, FTS5's bookkeeping).
int ReadConnection::authorize(void *self, int action, const char *, const char *, const char *, const char *) {
    if (static_cast<ReadConnection *>(self)->trusted_)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

ReadConnection::Borrowed::~Borrowed() {
    if (st_)
        st_->reset();
    if (busy_)
        *busy_ = false;
}

ReadConnection::Borrowed ReadConnection::prepare(const std::string &sql) {
    auto found = cache_.find(sql);
    if (found != cache_.end()) {
        auto it = found->second;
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
    if (cache_.size() >= kCached) {
        for (auto it = lru_.end(); it != lru_.begin();) {
            --it;
            if (!it->second.busy) {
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
