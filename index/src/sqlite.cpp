/*
 * Holds an SQLite connection and its prepared statements, releases them on destruction and turns
 * error codes into exceptions. A Failure coded sqlite carries a numeric result code, which
 * resultCode cuts to its primary part for isDamage and isReadOnly. Connections are opened without
 * SQLite's own mutex, so a Db and the Stmts prepared on it must not run on two threads at once.
 */
#include "sqlite.h"

#include <cctype>
#include <variant>

namespace vorlane::sql {

void fail(sqlite3 *db, int rc, const std::string &what) {
    // The connection keeps the message of its latest call, so fail must run before anything else
    // uses it.
    std::string msg = what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    throw Failure("sqlite", msg, Value(std::int64_t{ext}));
}

int resultCode(const Failure &f) {
    if (f.code() != "sqlite")
        return 0;
    const auto *code = std::get_if<std::int64_t>(&f.details().v);
    // The low byte is the primary code: 1032, SQLITE_READONLY_DBMOVED, is 4 * 256 + 8 and gives 8,
    // SQLITE_READONLY.
    return code ? static_cast<int>(*code & 0xff) : 0;
}

bool isDamage(const Failure &f) {
    const int rc = resultCode(f);
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

bool isReadOnly(const Failure &f) {
    const int rc = resultCode(f);
    return rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM;
}

Db Db::immutable(const std::string &path) {
    // A file: URI; every byte but the unreserved ones and '/' percent-encoded.
    std::string uri = "file:";
    static const char hex[] = "0123456789ABCDEF";
    // Unsigned, so that a byte above 127 gives valid indexes into hex: 0xC3 becomes %C3. A ? or #
    // left bare would end the path in the URI.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
            c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xf];
        }
    }
    return Db(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
}

Db::Db(const std::string &path, int flags) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = "cannot open " + path + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        // A failed open usually still yields a handle. It is closed here, after its message is
        // copied, because a constructor that throws gets no destructor call.
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw Failure("sqlite", msg, Value(std::int64_t{rc}));
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 10000);
}

Db::~Db() {
    if (db_)
        sqlite3_close_v2(db_);
}

Db &Db::operator=(Db &&other) noexcept {
    if (this != &other) {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

void Db::exec(const std::string &sql) {
    char *err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // Copied before sqlite3_free releases it. Statements that ran before the failing one are
        // not undone here.
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Failure("sqlite", msg, Value(std::int64_t{sqlite3_extended_errcode(db_)}));
    }
}

namespace {
// True when `rest` holds only blanks, semicolons and SQL comments.
bool onlyTrailingNoise(std::string_view rest) {
    // A rest of "; -- done" passes and "; SELECT 1" does not; a comment left open runs to the end.
    std::size_t i = 0;
    while (i < rest.size()) {
        unsigned char c = static_cast<unsigned char>(rest[i]);
        if (std::isspace(c) || c == ';') {
            ++i;
        } else if (rest.substr(i, 2) == "--") {
            std::size_t nl = rest.find('\n', i);
            i = nl == std::string_view::npos ? rest.size() : nl + 1;
        } else if (rest.substr(i, 2) == "/*") {
            std::size_t end = rest.find("*/", i + 2);
            i = end == std::string_view::npos ? rest.size() : end + 2;
        } else {
            return false;
        }
    }
    return true;
}
} // namespace

Stmt::Stmt(sqlite3 *db, std::string_view sql, bool persistent) : db_(db) {
    const char *tail = nullptr;
    // Takes a byte length, so the view needs no closing zero; tail then points into sql at what
    // follows the first statement.
    int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                persistent ? SQLITE_PREPARE_PERSISTENT : 0, &st_, &tail);
    if (rc != SQLITE_OK)
        fail(db, rc, "SQL error");
    if (!st_)
        throw Failure("sql_empty", "the SQL text holds no statement");
    std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
    if (!onlyTrailingNoise(rest)) {
        sqlite3_finalize(st_);
        st_ = nullptr;
        throw Failure("sql_multiple", "only one SQL statement is accepted",
                      Value(std::string(rest)));
    }
}

Stmt::~Stmt() {
    if (st_)
        sqlite3_finalize(st_);
}

Stmt &Stmt::operator=(Stmt &&other) noexcept {
    if (this != &other) {
        if (st_)
            sqlite3_finalize(st_);
        st_ = other.st_;
        db_ = other.db_;
        other.st_ = nullptr;
    }
    return *this;
}

Stmt &Stmt::bind(int i, std::int64_t v) {
    int rc = sqlite3_bind_int64(st_, i, v);
    if (rc != SQLITE_OK)
        fail(db_, rc, "bind");
    return *this;
}

Stmt &Stmt::bind(int i, std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so short-lived strings can be bound, as
    // RowWriter does.
    int rc = sqlite3_bind_text64(st_, i, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(db_, rc, "bind");
    return *this;
}

Stmt &Stmt::bindNull(int i) {
    int rc = sqlite3_bind_null(st_, i);
    if (rc != SQLITE_OK)
        fail(db_, rc, "bind");
    return *this;
}

bool Stmt::step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // A statement that failed is reset so that it can be used again; the connection still holds
    // the error for fail.
    sqlite3_reset(st_);
    fail(db_, rc, "SQL error");
}

void Stmt::reset() {
    sqlite3_reset(st_);
    // sqlite3_reset alone keeps the old values bound.
    sqlite3_clear_bindings(st_);
}

std::string Stmt::text(int col) const {
    const unsigned char *p = sqlite3_column_text(st_, col);
    // A NULL column reads as an empty text; isNull tells them apart.
    if (!p)
        return {};
    return std::string(reinterpret_cast<const char *>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(st_, col)));
}

} // namespace vorlane::sql
