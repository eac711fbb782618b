#include "queries.h"

#include "clause_text.h"
#include "indexer.h"
#include "ixd.h"
#include "path_text.h"
#include "store.h"
#include "utils.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string_view>
#include <unordered_map>

namespace vorlane {
namespace {

// Runs one read-only statement, "SELECT <IXD columns> FROM media" + tail, and
// returns its rows in its order.
//
// A grouped statement (GROUP BY) first selects only the id: SQLite then groups
// and sorts narrow records (the albums clause reads a covering index and never
// touches the table), where selecting every column would copy each one of
// each row into the group's accumulator. The chosen rows are then read by id
// under the same snapshot, by one statement that walks the ids in order
// (neighbouring ids share pages; a third cheaper than a statement run per
// id), and put back in the clause's order. The id list goes in as a JSON
// array (SQLite 3.38 and later have json_each built in).
//
// `param`, when given, is bound to ?1 (the library's own additions to a clause).
IxdList readRows(ReadConnection &c, const std::string &tail, const std::string *param = nullptr) {
    auto rows = std::make_shared<IxdRows>();
    std::vector<std::uint32_t> order;
    if (!hasGroupBy(tail)) {
        auto st = c.prepare(std::string("SELECT ") + kIxdColumns + " FROM media" + tail);
        if (param)
            st->bind(1, *param);
        while (st->step())
            order.push_back(rows->append(*st));
        return IxdList{std::move(rows), std::move(order)};
    }

    ReadConnection::Snapshot snapshot(c);
    std::vector<std::pair<std::int64_t, std::uint32_t>> wanted; // id, place in the reply
    {
        auto ids = c.prepare("SELECT id FROM media" + tail);
        if (param)
            ids->bind(1, *param);
        while (ids->step())
            wanted.emplace_back(ids->i64(0), static_cast<std::uint32_t>(wanted.size()));
    }
    std::sort(wanted.begin(), wanted.end());
    std::string ids = "[";
    for (std::size_t k = 0; k < wanted.size(); ++k) {
        if (k > 0 && wanted[k - 1].first == wanted[k].first)
            continue; // a clause may name a row twice
        if (ids.size() > 1)
            ids += ',';
        ids += std::to_string(wanted[k].first);
    }
    ids += ']';
    constexpr std::uint32_t kGone = UINT32_MAX;
    order.assign(wanted.size(), kGone);
    ReadConnection::Trusted own(c); // json_each is a virtual table
    auto fetch = c.prepare(std::string("SELECT ") + kIxdColumns +
                           " FROM media WHERE id IN (SELECT value FROM json_each(?1)) ORDER BY id");
    fetch->bind(1, ids);
    std::size_t k = 0;
    while (fetch->step()) { // in id order, as `wanted` is (the ORDER BY costs no sort)
        const std::int64_t id = fetch->i64(0);
        while (k < wanted.size() && wanted[k].first < id)
            ++k;
        if (k == wanted.size() || wanted[k].first != id)
            continue;
        const std::uint32_t record = rows->append(*fetch);
        for (; k < wanted.size() && wanted[k].first == id; ++k)
            order[wanted[k].second] = record;
    }
    order.erase(std::remove(order.begin(), order.end(), kGone), order.end());
    return IxdList{std::move(rows), std::move(order)};
}

// The year of a Field5 date ("YYYY..."), or "" when it has none.
std::string_view yearOf(std::string_view date) {
    if (date.size() < 4 || !std::all_of(date.begin(), date.begin() + 4, [](unsigned char c) { return std::isdigit(c); }))
        return {};
    return date.substr(0, 4);
}

// `year` is the caller's current year, any int: compared in 64 bits, so the
// year before the smallest one is still a number.
std::string yearLabel(std::string_view y, int year) {
    if (y.empty())
        return "Undated";
    const std::int64_t n = (y[0] - '0') * 1000 + (y[1] - '0') * 100 + (y[2] - '0') * 10 + (y[3] - '0');
    if (n == year)
        return "This year";
    if (n == std::int64_t{year} - 1)
        return "Last year";
    return std::string(y);
}

std::string folderName(std::string_view folder) {
    auto slash = folder.find_last_of(kPathSeparator);
    std::string_view name = slash == std::string_view::npos ? folder : folder.substr(slash + 1);
    return std::string(name.empty() ? folder : name);
}

// The search box's clause through the trigram index: the index names the
// candidate rows (`match`, see searchMatchQuery) and the clause runs on those
// alone, in the order it would have given them (by id). The statement is the
// library's own -- searchMatchQuery accepted the clause only because it is a
// column, LIKE and one literal -- so it may open the index's virtual table.
IxdList searchRows(ReadConnection &c, const std::string &match, const std::string &clause) {
    ReadConnection::Trusted own(c);
    return readRows(c, " WHERE id IN (SELECT rowid FROM media_text WHERE media_text MATCH ?1) AND " + clause, &match);
}

// A page of the search box's list from the first rows alone: a text found in
// many rows fills its page from the first few hundred, where the trigram
// index would first name every row that holds it. The rows up to the id at
// eight times the page's end are read; when they fill the page, it is the
// page of the whole list (every row after them comes later in it). nullopt
// when they do not: the trigram index answers. A table no longer than that
// is read whole, which is the answer.
std::optional<IxdList> pageFromFirstRows(ReadConnection &c, const SearchMatch &page, const std::string &clause) {
    const long long end = page.offset + page.limit;
    if (page.limit <= 0 || end > (1LL << 40))
        return std::nullopt;
    std::optional<std::int64_t> last;
    {
        ReadConnection::Trusted own(c); // the library's own statement
        auto st = c.prepare("SELECT id FROM media ORDER BY id LIMIT 1 OFFSET " + std::to_string(8 * end - 1));
        if (st->step())
            last = st->i64(0);
    }
    if (!last)
        return readRows(c, " WHERE " + clause);
    IxdList rows = readRows(c, " WHERE id <= " + std::to_string(*last) + " AND " + clause);
    if (static_cast<long long>(rows.order.size()) < page.limit)
        return std::nullopt;
    return rows;
}

// Runs fn(connection) on a read connection of `store` for one call; a
// statement stopped by the connection's bounds fails with what stopped it.
template <typename Fn>
auto withReader(Store &store, Fn fn) {
    ReadLease lease = store.read();
    try {
        return fn(lease.connection());
    } catch (const Failure &f) {
        lease.connection().rethrow(f);
    }
}

} // namespace

Value queryByClause(const std::string &dataDir, const std::string &clause) {
    auto store = Store::open(dataDir);
    return withReader(*store, [&](ReadConnection &c) {
        if (store->hasTextIndex()) {
            if (auto match = searchMatchQuery(clause)) {
                if (auto page = pageFromFirstRows(c, *match, clause))
                    return Value(std::move(*page));
                return Value(searchRows(c, match->query, clause));
            }
        }
        return Value(readRows(c, " WHERE " + clause));
    });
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
    auto store = Store::open(dataDir);
    IxdList all = withReader(*store, [&](ReadConnection &c) { return readRows(c, groupedSql(filter, order)); });
    struct Group {
        std::string_view key;
        std::vector<std::uint32_t> order;
    };
    std::vector<Group> groups;                             // in the order rows first name them
    std::unordered_map<std::string_view, std::size_t> at; // key -> index in groups
    for (std::uint32_t i : all.order) {
        std::string_view key = by == UTILS_BY_NONE ? std::string_view(" ")
                               : by == UTILS_BY_DATE ? yearOf(all.rows->date(i))
                                                     : all.rows->folder(i);
        auto [it, added] = at.emplace(key, groups.size());
        if (added)
            groups.push_back(Group{key, {}});
        groups[it->second].order.push_back(i);
    }
    if (by == UTILS_BY_DATE) {
        // Newest year first; undated rows (key "") last.
        std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
            if (a.key.empty() != b.key.empty())
                return b.key.empty();
            return a.key > b.key;
        });
    }
    Array names, lists;
    names.reserve(groups.size());
    lists.reserve(groups.size());
    for (auto &g : groups) {
        std::string label = by == UTILS_BY_NONE ? std::string(" ")
                            : by == UTILS_BY_DATE ? yearLabel(g.key, year)
                                                  : folderName(g.key);
        Array group;
        group.reserve(2);
        group.emplace_back(label);
        group.emplace_back(IxdList{all.rows, std::move(g.order)});
        names.emplace_back(std::move(label));
        lists.emplace_back(std::move(group));
    }
    Array reply;
    reply.reserve(2);
    reply.emplace_back(std::move(names));
    reply.emplace_back(std::move(lists));
    return Value(std::move(reply));
}

Value markAndGetWrite(const std::string &dataDir, const std::string &path) {
    if (path.empty())
        throw Failure("bad_argument", "the path is empty");
    auto store = Store::open(dataDir);
    sql::Db &db = store->writeDb();
    sql::Transaction tx(db);
    const FileIndexed indexed = indexOneFile(*store, path);
    if (indexed == FileIndexed::Missing)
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
    if (indexed == FileIndexed::Written)
        store->changes().bump(); // the mark alone is not a change
    return ixd;
}

Value getInfo(const std::string &dataDir, std::int64_t id) {
    auto store = Store::open(dataDir);
    return withReader(*store, [&](ReadConnection &c) {
        ReadConnection::Trusted own(c);
        sql::Stmt st(c.get(), "SELECT text FROM info WHERE id = ?1");
        st.bind(1, id);
        return Value(st.step() ? st.text(0) : std::string());
    });
}

void setInfoWrite(const std::string &dataDir, std::int64_t id, const std::string &text) {
    auto store = Store::open(dataDir);
    sql::Stmt st(store->writeDb().get(),
                 "INSERT INTO info (id, text) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET text = excluded.text");
    st.bind(1, id).bind(2, text);
    st.run();
}

Value resumePlaceOf(const std::string &dataDir, const std::string &path) {
    auto store = Store::open(dataDir);
    return withReader(*store, [&](ReadConnection &c) {
        ReadConnection::Trusted own(c);
        sql::Stmt st(c.get(), "SELECT resume.position FROM resume JOIN media ON media.id = resume.id"
                              " WHERE media.FieldA = ?1");
        st.bind(1, std::string_view(path));
        return Value(st.step() ? st.i64(0) : std::int64_t{0});
    });
}

Value resumePlaces(const std::string &dataDir) {
    auto store = Store::open(dataDir);
    return withReader(*store, [&](ReadConnection &c) {
        ReadConnection::Trusted own(c);
        sql::Stmt st(c.get(), "SELECT id, position, length FROM resume ORDER BY id");
        Array places;
        while (st.step())
            places.push_back(Array{Value(st.i64(0)), Value(st.i64(1)), Value(st.i64(2))});
        return Value(std::move(places));
    });
}

void keepResumePlaceWrite(const std::string &dataDir, std::int64_t id, std::int64_t position, std::int64_t length) {
    auto store = Store::open(dataDir);
    sql::Db &db = store->writeDb();
    if (position <= 0 || length <= 0) {
        sql::Stmt(db.get(), "DELETE FROM resume WHERE id = ?1").bind(1, id).run();
        return;
    }
    sql::Stmt st(db.get(), "INSERT INTO resume (id, position, length) VALUES (?1, ?2, ?3)"
                           " ON CONFLICT(id) DO UPDATE SET position = excluded.position, length = excluded.length");
    st.bind(1, id).bind(2, position).bind(3, length);
    st.run();
}

namespace {
bool hasColumn(sqlite3 *db, const char *table, const char *column) {
    sql::Stmt st(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
    st.bind(1, std::string_view(table)).bind(2, std::string_view(column));
    return st.step();
}

// ", 3 unreadable files" and the like; nothing when n is 0.
std::string countPart(std::int64_t n, const char *one, const char *many) {
    return n > 0 ? ", " + std::to_string(n) + " " + (n == 1 ? one : many) : std::string();
}
} // namespace

// astatus: ("files in the index", rows of the media table) -- the label adds
//          what the last runs passed over, by reason: files they could not
//          read (indexed by name), names skipped (not UTF-8, not a regular
//          file), folders they could not open, folders below the depth limit;
//          names each library folder the last run found missing or
//          unreadable (its rows are kept); and says so when the index can
//          only be read here --
//          and ("folders indexed", folders indexed as a whole).
Value status(const std::string &dataDir) {
    auto store = Store::open(dataDir);
    std::int64_t files = 0, folders = 0, unreadable = 0, skipped = 0, skippedFolders = 0, tooDeep = 0;
    auto count = [&](ReadConnection &c) {
        ReadConnection::Trusted own(c);
        {
            sql::Stmt st(c.get(), "SELECT count(*), total(bad) FROM media");
            if (st.step()) {
                files = st.i64(0);
                unreadable = st.i64(1);
            }
        }
        // An index that can only be read may predate the folder counts.
        const bool byReason = hasColumn(c.get(), "folders", "too_deep");
        sql::Stmt st(c.get(), byReason ? "SELECT count(*), total(skipped), total(skipped_folders), total(too_deep) "
                                         "FROM folders"
                                       : "SELECT count(*), total(skipped), 0, 0 FROM folders");
        if (st.step()) {
            folders = st.i64(0);
            skipped = st.i64(1);
            skippedFolders = st.i64(2);
            tooDeep = st.i64(3);
        }
    };
    try {
        withReader(*store, count);
    } catch (const Failure &f) {
        // A damaged index kept read-only here (store.h) may not count: what
        // it is then is the status.
        if (!store->readOnly() || !sql::isDamage(f))
            throw;
        return Value(Array{Value("files in the index, not counted (" + store->readOnlyNote() + ")"),
                           Value(std::int64_t{0}), Value("folders indexed"), Value(std::int64_t{0})});
    }
    std::string label1 = "files in the index" + countPart(unreadable, "unreadable file", "unreadable files") +
                         countPart(skipped, "file skipped (name or type)", "files skipped (name or type)") +
                         countPart(skippedFolders, "unreadable folder", "unreadable folders") +
                         countPart(tooDeep, "folder too deep", "folders too deep");
    for (const std::string &folder : store->unavailableFolders())
        label1 += ", not available: " + folder;
    if (store->readOnly())
        label1 += " (" + store->readOnlyNote() + ")";
    return Value(Array{Value(label1), Value(files), Value("folders indexed"), Value(folders)});
}

} // namespace vorlane
