#include "damaged_index.h"

#include "rows.h"
#include "store.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

constexpr std::int64_t kFirstId = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kLastId = std::numeric_limits<std::int64_t>::max();
// Damaged stretches passed over before giving up on a table.
constexpr int kMaxDamagedStretches = 1000;

// Whether `probe` (the first row with id >= ?1) reads that row (or finds
// none) from `from` on.
bool readsFrom(sql::Stmt &probe, std::int64_t from) {
    try {
        probe.bind(1, from);
        probe.step();
        probe.reset();
        return true;
    } catch (const Failure &) {
        probe.reset();
        return false;
    }
}

// The first id after `bad` (where reading fails) from which reading works
// again, or nullopt when there is none. Damage covers runs of ids (a page
// holds neighbouring rows): steps grow until reading works, then halve back
// to the first id that reads.
std::optional<std::int64_t> readableAfter(sql::Db &db, const std::string &sql, std::int64_t bad) {
    sql::Stmt probe(db.get(), sql + " LIMIT 1");
    // Distances in unsigned arithmetic: ids span the whole signed range.
    auto distance = [](std::int64_t from, std::int64_t to) {
        return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
    };
    auto advance = [&](std::int64_t from, std::uint64_t by) {
        return by >= distance(from, kLastId) ? kLastId
                                             : static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + by);
    };
    std::int64_t lo = bad, hi = bad;
    for (std::uint64_t step = 1;; step = step < (std::uint64_t{1} << 62) ? step * 2 : step) {
        hi = advance(lo, step);
        if (readsFrom(probe, hi))
            break;
        if (hi == kLastId)
            return std::nullopt;
        lo = hi;
    }
    while (distance(lo, hi) > 1) {
        const std::int64_t mid = advance(lo, distance(lo, hi) / 2);
        (readsFrom(probe, mid) ? hi : lo) = mid;
    }
    return hi;
}

// Calls take(statement) for each row of `sql` (id first, rows with id >= ?1
// in id order) that can be read; returns how many damaged stretches were
// passed over.
template <typename Take>
std::int64_t readRowsAround(sql::Db &db, const std::string &sql, Take take) {
    sql::Stmt(db.get(), sql); // throws when the schema itself cannot be read
    std::int64_t next = kFirstId, stretches = 0;
    while (stretches < kMaxDamagedStretches) {
        try {
            sql::Stmt st(db.get(), sql);
            st.bind(1, next);
            while (st.step()) {
                const std::int64_t id = st.i64(0);
                take(st);
                if (id == kLastId)
                    return stretches;
                next = id + 1;
            }
            return stretches;
        } catch (const Failure &) {
            ++stretches;
            auto resume = readableAfter(db, sql, next);
            if (!resume)
                return stretches;
            next = *resume;
        }
    }
    return stretches;
}

std::optional<std::string> optionalText(const sql::Stmt &st, int col) {
    if (st.isNull(col))
        return std::nullopt;
    return st.text(col);
}

// Whether the file at `path` is known to be gone: its folder can be read
// and the file is not in it. A file on a folder that cannot be read now (a
// disk not mounted, no access) is not known to be gone.
bool knownGone(const std::string &path) {
    std::error_code ec;
    if (fs::status(path, ec).type() != fs::file_type::not_found) // there, or cannot be told
        return false;
    fs::directory_iterator folder(fs::path(path).parent_path(), ec);
    return !ec;
}

// The ids the new index hands out start above every id the salvage names,
// a text slot's included: a new file must never meet a link made for another.
void idsAbove(sql::Db &db, const Salvage &salvage) {
    std::int64_t highest = 0;
    for (const auto &r : salvage.rows)
        highest = std::max(highest, r.id);
    for (const auto &slot : salvage.slots)
        highest = std::max(highest, slot.first);
    sql::Stmt seq(db.get(), "SELECT seq FROM sqlite_sequence WHERE name = 'media'");
    if (seq.step() && seq.i64(0) >= highest)
        return;
    db.exec("DELETE FROM sqlite_sequence WHERE name = 'media'");
    sql::Stmt set(db.get(), "INSERT INTO sqlite_sequence (name, seq) VALUES ('media', ?1)");
    set.bind(1, highest);
    set.run();
}

} // namespace

Salvage salvageIndex(const std::string &dbPath) {
    Salvage out;
    try {
        sql::Db db(dbPath, SQLITE_OPEN_READONLY);
        configureConnection(db.get());
        sql::Stmt(db.get(), "SELECT 1 FROM media, info"); // throws when the schema cannot be read
        out.schemaRead = true;
        out.unreadable += readRowsAround(db, "SELECT id, text FROM info WHERE id >= ?1 ORDER BY id",
                                         [&](const sql::Stmt &st) { out.slots.emplace_back(st.i64(0), st.text(1)); });
        std::set<std::int64_t> linked;
        for (const auto &slot : out.slots)
            linked.insert(slot.first);
        out.unreadable += readRowsAround(
            db,
            "SELECT id, FieldA, Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8, Field9, FieldB,"
            " FieldE, bad FROM media WHERE id >= ?1 ORDER BY id",
            [&](const sql::Stmt &st) {
                const std::int64_t id = st.i64(0);
                if (st.isNull(12) && linked.count(id) == 0)
                    return;
                Salvage::Row row;
                row.id = id;
                row.path = st.text(1);
                for (int col = 2; col <= 11; ++col)
                    row.fields.push_back(optionalText(st, col));
                if (!st.isNull(12))
                    row.mark = st.i64(12);
                row.bad = st.i64(13);
                out.rows.push_back(std::move(row));
            });
    } catch (const Failure &) {
        // Not even opened: nothing to carry over.
    }
    return out;
}

CarriedOver carryOver(sql::Db &db, const Salvage &salvage) {
    CarriedOver carried;
    sql::Transaction tx(db);
    sql::Stmt row(
        db.get(),
        "INSERT INTO media (id, FieldA, Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8, Field9,"
        " FieldB, FieldC, FieldD, FieldE, bad) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12,"
        " -1, NULL, ?13, ?14) ON CONFLICT DO NOTHING");
    std::set<std::int64_t> rows;
    for (const auto &r : salvage.rows) {
        if (r.path.empty() || r.fields.size() != 10 || knownGone(r.path))
            continue;
        row.bind(1, r.id).bind(2, std::string_view(r.path));
        for (int k = 0; k < 10; ++k) {
            if (r.fields[k])
                row.bind(3 + k, std::string_view(*r.fields[k]));
            else
                row.bindNull(3 + k);
        }
        if (r.mark)
            row.bind(13, *r.mark);
        else
            row.bindNull(13);
        row.bind(14, r.bad);
        row.step();
        row.reset();
        if (db.changes() == 0)
            continue;
        rows.insert(r.id);
        if (r.mark)
            ++carried.marks;
    }
    sql::Stmt slot(db.get(), "INSERT INTO info (id, text) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
    for (const auto &[id, text] : salvage.slots) {
        if (id >= 1 && rows.count(id) == 0)
            continue; // its row is gone (or lost): the id may come back for another file
        slot.bind(1, id).bind(2, std::string_view(text));
        slot.run();
        carried.slots += db.changes();
    }
    idsAbove(db, salvage);
    tx.commit();
    return carried;
}

} // namespace vorlane
