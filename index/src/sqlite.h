// RAII wrappers round the SQLite C API. Errors become Failure("sqlite", ...)
// with the SQLite result code in the details.
#pragma once

#include "value.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::sql {

[[noreturn]] void fail(sqlite3 *db, int rc, const std::string &what);

// The primary SQLite result code carried by a Failure from these wrappers,
// or 0 when it carries none.
int resultCode(const Failure &f);
// The file is not a database, or its pages are damaged.
bool isDamage(const Failure &f);
// The database cannot be written here: a read-only file, folder or mount.
bool isReadOnly(const Failure &f);

class Db {
public:
    Db() = default;
    // flags: SQLITE_OPEN_READONLY or SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE.
    Db(const std::string &path, int flags);
    // Opens the file read-only as immutable: no locks, no -wal or -shm, so it
    // opens even where none can be created (a WAL database in a read-only
    // folder). Only for files nobody writes meanwhile.
    static Db immutable(const std::string &path);
    ~Db();
    Db(Db &&other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    Db &operator=(Db &&other) noexcept;
    Db(const Db &) = delete;
    Db &operator=(const Db &) = delete;

    sqlite3 *get() const { return db_; }
    void exec(const std::string &sql);
    std::int64_t changes() const { return sqlite3_changes64(db_); }

private:
    sqlite3 *db_ = nullptr;
};

class Stmt {
public:
    Stmt() = default;
    // Prepares exactly one statement: text after it (other than blanks and
    // comments) is refused, so a clause cannot smuggle a second statement.
    Stmt(sqlite3 *db, std::string_view sql, bool persistent = false);
    ~Stmt();
    Stmt(Stmt &&other) noexcept : st_(other.st_), db_(other.db_) { other.st_ = nullptr; }
    Stmt &operator=(Stmt &&other) noexcept;
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    sqlite3_stmt *get() const { return st_; }
    bool readOnly() const { return sqlite3_stmt_readonly(st_) != 0; }

    Stmt &bind(int i, std::int64_t v);
    Stmt &bind(int i, std::string_view v);
    Stmt &bindNull(int i);
    // Returns true while a row is available.
    bool step();
    void reset();
    void run() { step(); reset(); }

    std::int64_t i64(int col) const { return sqlite3_column_int64(st_, col); }
    bool isNull(int col) const { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
    std::string text(int col) const;
    // The column's text without a copy: valid until the statement steps or resets.
    std::string_view view(int col) const {
        const unsigned char *p = sqlite3_column_text(st_, col);
        return p ? std::string_view(reinterpret_cast<const char *>(p), static_cast<std::size_t>(sqlite3_column_bytes(st_, col)))
                 : std::string_view();
    }

private:
    sqlite3_stmt *st_ = nullptr;
    sqlite3 *db_ = nullptr;
};

class Transaction {
public:
    explicit Transaction(Db &db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_)
            sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit() {
        db_.exec("COMMIT");
        done_ = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Db &db_;
    bool done_ = false;
};

} // namespace vorlane::sql
