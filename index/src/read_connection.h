// A read-only connection for the application's clause texts. It keeps the
// statements it has prepared (the application sends the same few clause
// texts again and again) and can hold one read snapshot across several
// statements.
//
// An authorizer lets the application's statements only read the media
// table. The library's own statements run under Trusted: opening a virtual
// table on a connection (FTS5's media_text, json_each) takes more than
// reading, such as FTS5's PRAGMA data_version, and the library reads its
// other tables.
//
// Every statement is bounded: it ends with an error when the call it serves
// runs past its deadline (beginCall), when SQLite's heap grows past
// kSqliteHeapLimit, or when the library unloads; values longer than
// kValueLengthLimit and LIKE patterns longer than kLikePatternLimit are
// refused (a single comparison of such values could run on for minutes
// where no check can stop it). The deadline and the heap are checked every
// kProgressSteps steps of SQLite's virtual machine.
//
// Thread: one borrower at a time (Store::read hands it out).
#pragma once

#include "sqlite.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace vorlane {

// The bound on SQLite's heap (the process's copy of SQLite: its caches and
// temporary tables, every connection together). The library's connections
// keep at most 176 MB of cache between them (32 MB a reader, five readers at
// most, 16 MB for the writer; reads go through a map of the file, so the
// readers' caches rarely fill); a clause that drives the heap past this is
// stopped. A process-wide hard limit (sqlite3_hard_heap_limit64) would also
// fail the host's own use of SQLite, so the check is made in the clause's
// own progress handler.
inline constexpr std::int64_t kSqliteHeapLimit = std::int64_t{256} << 20;
inline constexpr int kValueLengthLimit = 16 << 20;
inline constexpr int kLikePatternLimit = 10000;
inline constexpr int kProgressSteps = 1000;

class ReadConnection {
public:
    explicit ReadConnection(sql::Db db);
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

    // Starts serving one call: statements stop once `deadline` has passed.
    void beginCall(std::chrono::steady_clock::time_point deadline);
    // Throws the failure a statement of this call ended with: when one of the
    // bounds above stopped it, a failure that says which ("time_limit",
    // "memory_limit", "cancelled"), else `f` itself.
    [[noreturn]] void rethrow(const Failure &f) const;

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
    enum class Stop { None, TimeLimit, HeapLimit, Unloading };
    static int authorize(void *self, int action, const char *, const char *, const char *, const char *);
    static int progress(void *self);

    sql::Db db_;
    bool trusted_ = false;
    std::chrono::steady_clock::time_point deadline_;
    Stop stopped_ = Stop::None;
    // Most recently used first; the map points into the list.
    std::list<std::pair<std::string, Entry>> lru_;
    std::unordered_map<std::string, std::list<std::pair<std::string, Entry>>::iterator> cache_;
};

} // namespace vorlane
