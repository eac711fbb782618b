#include "queries.h"

#include "indexer.h"
#include "rows.h"
#include "store.h"
#include "utils.h"

#include <algorithm>
#include <cstring>
#include <chrono>
#include <cctype>
#include <map>

namespace vorlane {
namespace {

// Skips an SQL string literal, quoted name or comment starting at text[i];
// returns the index after it (i itself when text[i] starts none of them).
std::size_t skipQuoted(const std::string &text, std::size_t i) {
    char c = text[i];
    char close = c == '[' ? ']' : c;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        for (std::size_t j = i + 1; j < text.size(); ++j) {
            if (text[j] == close) {
                if (close != ']' && j + 1 < text.size() && text[j + 1] == close) {
                    ++j; // doubled quote inside the literal
                    continue;
                }
                return j + 1;
            }
        }
        return text.size();
    }
    return i;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Position of the keyword pair `first` `second` (e.g. ORDER BY) outside
// literals and names, or npos.
std::size_t findWords(const std::string &text, const char *first, const char *second) {
    const std::size_t n1 = std::strlen(first), n2 = std::strlen(second);
    auto wordAt = [&](std::size_t at, const char *word, std::size_t n) {
        if (text.size() - at < n)
            return false;
        for (std::size_t k = 0; k < n; ++k)
            if (std::toupper(static_cast<unsigned char>(text[at + k])) != word[k])
                return false;
        return at + n == text.size() || !isWordChar(text[at + n]);
    };
    for (std::size_t i = 0; i < text.size();) {
        std::size_t after = skipQuoted(text, i);
        if (after != i) {
            i = after;
            continue;
        }
        if ((i == 0 || !isWordChar(text[i - 1])) && wordAt(i, first, n1)) {
            std::size_t j = i + n1;
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j])))
                ++j;
            if (j > i + n1 && wordAt(j, second, n2))
                return i;
        }
        ++i;
    }
    return std::string::npos;
}

std::size_t findOrderBy(const std::string &text) { return findWords(text, "ORDER", "BY"); }

// Runs one read-only statement made of `head` + `tail` (head is "SELECT <cols>
// FROM media") and calls onRow with each row as an IXD-column statement.
//
// A grouped statement (GROUP BY) first selects only the id: the grouping and
// sorting then move narrow records (the albums clause reads a covering index
// and never touches the table), and each resulting row is fetched by id while
// the first statement still holds the read snapshot.
template <typename OnRow>
void runReadOnly(const std::string &dataDir, const std::string &tail, OnRow onRow) {
    auto store = Store::open(dataDir);
    ReadLease lease = store->read();
    const bool grouped = findWords(tail, "GROUP", "BY") != std::string::npos;
    const std::string cols = grouped ? std::string("id") : std::string(kIxdColumns);
    sql::Stmt st(lease.db().get(), "SELECT " + cols + " FROM media" + tail);
    if (!st.readOnly())
        throw Failure("sql_write", "the clause would change the index; only reading is allowed");
    if (!grouped) {
        while (st.step())
            onRow(st);
        return;
    }
    sql::Stmt row(lease.db().get(), std::string("SELECT ") + kIxdColumns + " FROM media WHERE id = ?1");
    while (st.step()) {
        row.bind(1, st.i64(0));
        if (row.step())
            onRow(row);
        row.reset();
    }
}

std::string yearLabel(const std::string &date, int year) {
    if (date.size() < 4 || !std::all_of(date.begin(), date.begin() + 4, [](unsigned char c) { return std::isdigit(c); }))
        return {};
    int y = std::stoi(date.substr(0, 4));
    if (y == year)
        return "This year";
    if (y == year - 1)
        return "Last year";
    return date.substr(0, 4);
}

std::string folderName(const std::string &folder) {
    auto slash = folder.find_last_of('/');
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    return name.empty() ? folder : name;
}

} // namespace

std::string groupedSql(const std::string &filter, const std::string &order) {
    std::string sqlText = filter;
    // A filter that carries its own ORDER BY (the shows filter does) cannot take
    // a second one: the filter's ordering stands and the order text is dropped.
    if (findOrderBy(filter) != std::string::npos && findOrderBy(order) != std::string::npos) {
        std::size_t at = findOrderBy(order);
        std::string before = order.substr(0, at);
        bool onlyOrder = std::all_of(before.begin(), before.end(), [](unsigned char c) { return std::isspace(c); });
        if (onlyOrder)
            return sqlText;
    }
    return sqlText + " " + order;
}

Value queryByClause(const std::string &dataDir, const std::string &clause) {
    Array items;
    runReadOnly(dataDir, " WHERE " + clause, [&](const sql::Stmt &st) { items.push_back(rowToIxd(st)); });
    return Value(std::move(items));
}

// GroupedList = [names, groups]; groups = [[name, [IXD...]], ...].
//   None:  one group " " with every row (no group when there are no rows).
//   Date:  by the year of Field5, newest first, the current year "This year",
//          the one before "Last year", undated rows last under "Undated".
//   Group: one group per containing folder, named after the folder, in the
//          order the rows first name them.
Value groupedQuery(const std::string &dataDir, const std::string &filter, const std::string &order,
                   int by, int year) {
    if (by != UTILS_BY_NONE && by != UTILS_BY_DATE && by != UTILS_BY_GROUP)
        throw Failure("bad_argument", "unknown grouping mode " + std::to_string(by));
    std::vector<std::string> keys;            // group keys in display order
    std::map<std::string, Array> members;     // key -> IXD list
    std::map<std::string, std::string> labels;
    runReadOnly(dataDir, groupedSql(filter, order), [&](const sql::Stmt &st) {
        std::string key, label;
        if (by == UTILS_BY_NONE) {
            key = label = " ";
        } else if (by == UTILS_BY_DATE) {
            std::string date = st.text(kColDate);
            label = yearLabel(date, year);
            key = label.empty() ? std::string() : date.substr(0, 4);
            if (label.empty())
                label = "Undated";
        } else {
            key = st.text(kColFolder);
            label = folderName(key);
        }
        auto it = members.find(key);
        if (it == members.end()) {
            keys.push_back(key);
            labels[key] = label;
            it = members.emplace(key, Array{}).first;
        }
        it->second.push_back(rowToIxd(st));
    });
    if (by == UTILS_BY_DATE) {
        // Newest year first; the undated key ("") last.
        std::sort(keys.begin(), keys.end(), [](const std::string &a, const std::string &b) {
            if (a.empty() != b.empty())
                return b.empty();
            return a > b;
        });
    }
    Array names, groups;
    for (const auto &key : keys) {
        names.emplace_back(labels[key]);
        groups.emplace_back(Array{Value(labels[key]), Value(std::move(members[key]))});
    }
    return Value(Array{Value(std::move(names)), Value(std::move(groups))});
}

Value markAndGetWrite(const std::string &dataDir, const std::string &path) {
    if (path.empty())
        throw Failure("bad_argument", "the path is empty");
    auto store = Store::open(dataDir);
    sql::Db &db = store->writeDb();
    sql::Transaction tx(db);
    if (!indexOneFile(*store, path))
        throw Failure("not_found", "no such file: " + path);
    // The mark is the time in microseconds, but always above every mark given
    // so far, so two opens in the same microsecond (or a clock set back) still
    // order correctly.
    std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch()).count();
    std::int64_t mark = now;
    {
        sql::Stmt st(db.get(), "SELECT max(FieldE) FROM media WHERE FieldE IS NOT NULL");
        if (st.step() && !st.isNull(0))
            mark = std::max(now, st.i64(0) + 1);
    }
    {
        sql::Stmt st(db.get(), "UPDATE media SET FieldE = ?1 WHERE FieldA = ?2");
        st.bind(1, mark).bind(2, path);
        st.run();
    }
    Value ixd;
    {
        sql::Stmt st(db.get(), std::string("SELECT ") + kIxdColumns + " FROM media WHERE FieldA = ?1");
        st.bind(1, path);
        if (!st.step())
            throw Failure("not_found", "the file vanished while it was indexed: " + path);
        ixd = rowToIxd(st);
    }
    tx.commit();
    return ixd;
}

Value getInfo(const std::string &dataDir, std::int64_t id) {
    auto store = Store::open(dataDir);
    ReadLease lease = store->read();
    sql::Stmt st(lease.db().get(), "SELECT text FROM info WHERE id = ?1");
    st.bind(1, id);
    return Value(st.step() ? st.text(0) : std::string());
}

void setInfoWrite(const std::string &dataDir, std::int64_t id, const std::string &text) {
    auto store = Store::open(dataDir);
    sql::Stmt st(store->writeDb().get(),
                 "INSERT INTO info (id, text) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET text = excluded.text");
    st.bind(1, id).bind(2, text);
    st.run();
}

// astatus: ("files in the index", rows of the media table) -- the label adds
//          how many files the last runs could not read or had to skip --
//          and ("folders indexed", folders indexed as a whole).
Value status(const std::string &dataDir) {
    auto store = Store::open(dataDir);
    ReadLease lease = store->read();
    std::int64_t files = 0, folders = 0, skipped = 0;
    {
        sql::Stmt st(lease.db().get(), "SELECT count(*), total(bad) FROM media");
        if (st.step()) {
            files = st.i64(0);
            skipped = st.i64(1);
        }
    }
    {
        sql::Stmt st(lease.db().get(), "SELECT count(*), total(skipped) FROM folders");
        if (st.step()) {
            folders = st.i64(0);
            skipped += st.i64(1);
        }
    }
    std::string label1 = "files in the index";
    if (skipped > 0)
        label1 += ", " + std::to_string(skipped) + " unreadable or skipped";
    return Value(Array{Value(label1), Value(files), Value("folders indexed"), Value(folders)});
}

} // namespace vorlane
