// A read-only connection for the application's clause texts. It keeps the
// statements it has prepared (the application sends the same few clause
// texts again and again) and can hold one read snapshot across several
// statements.
//
// An authorizer lets the application's statements only read tables. The
// library's own statements run under Trusted: opening a virtual table on a
// connection (FTS5's media_text, json_each) takes more than reading, such as
// FTS5's PRAGMA data_version.
//
// Thread: one borrower at a time (Store::read hands it out).
#pragma once

#include "sqlite.h"

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace vorlane {

class ReadConnection {
public:
    explicit ReadConnection(const std::string &dbPath);
    ReadConnection(const ReadConnection &) = delete;
    ReadConnection &operator=(const ReadConnection &) = delete;

    sqlite3 *get() const { return db_.get(); }

    // A statement borrowed from the connection's cache; reset (bindings
    // cleared) when the borrow ends.
    class Borrowed {
    public:
        ~Borrowed();
        Borrowed(Borrowed &&other) noexcept
            : st_(other.st_), busy_(other.busy_), own_(std::move(other.own_)) {
            other.st_ = nullptr;
            other.busy_ = nullptr;
        }
        Borrowed &operator=(Borrowed &&) = delete;
        sql::Stmt &operator*() const { return *st_; }
        sql::Stmt *operator->() const { return st_; }

    private:
        friend class ReadConnection;
        Borrowed(sql::Stmt *st, bool *busy, std::unique_ptr<sql::Stmt> own)
            : st_(st), busy_(busy), own_(std::move(own)) {}
        sql::Stmt *st_;
        bool *busy_;                     // the cache entry's flag, or null
        std::unique_ptr<sql::Stmt> own_; // a one-off copy when the cached one is busy
    };

    // Prepares `sql` (one statement that only reads: anything else throws,
    // as sql::Stmt does, or "sql_write") or takes it from the cache.
    Borrowed prepare(const std::string &sql);

    // While it lives, statements prepared and stepped on the connection are
    // the library's own: the authorizer lets everything through.
    class Trusted {
    public:
        explicit Trusted(ReadConnection &c) : c_(c), was_(c.trusted_) { c_.trusted_ = true; }
        ~Trusted() { c_.trusted_ = was_; }
        Trusted(const Trusted &) = delete;
        Trusted &operator=(const Trusted &) = delete;

    private:
        ReadConnection &c_;
        bool was_;
    };

    // Holds one read snapshot: every statement run while it lives sees the
    // same state of the index, even if the writer commits meanwhile.
    class Snapshot {
    public:
        explicit Snapshot(ReadConnection &c);
        ~Snapshot();
        Snapshot(const Snapshot &) = delete;
        Snapshot &operator=(const Snapshot &) = delete;

    private:
        ReadConnection &c_;
    };

private:
    struct Entry {
        std::unique_ptr<sql::Stmt> stmt;
        bool busy = false;
    };
    static constexpr std::size_t kCached = 24;
    static int authorize(void *self, int action, const char *, const char *, const char *, const char *);

    sql::Db db_;
    bool trusted_ = false;
    // Most recently used first; the map points into the list.
    std::list<std::pair<std::string, Entry>> lru_;
    std::unordered_map<std::string, std::list<std::pair<std::string, Entry>>::iterator> cache_;
};

} // namespace vorlane
