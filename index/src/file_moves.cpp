/*
 * Keeps a row's id, and with it the opened mark and text slot, when its file is renamed, moved or
 * comes back. For a batch of folder changes, plan() pairs new paths with vanished rows by inode,
 * takeOver() matches the rest once their prints are known, and depart() then retires the ids still
 * in the gone list. adopt() does the matching for a single path without a plan. Rows that left
 * media wait in departed, where a returning file can reclaim them until they expire. No
 * transaction is opened here, so grouping these writes is up to the caller.
 */
#include "file_moves.h"

#include <algorithm>
#include <optional>

namespace vorlane {
namespace {

// Statements of up to this many rows: each statement that touches the
// search text index writes a segment of it (see RowWriter).
constexpr std::size_t kPerStatement = 64;

// "(?first, ?first+1, ...)", n of them.
std::string placeholders(int first, std::size_t n) {
    // placeholders(2, 3) gives "(?2, ?3, ?4)".
    std::string ids = "(";
    for (std::size_t k = 0; k < n; ++k)
        ids += (k ? ", ?" : "?") + std::to_string(first + static_cast<int>(k));
    return ids + ")";
}

std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The one departed row the file continues, taken back into media at `path`
// (the caller's write then fills in the rest of the row). False when none,
// or more than one could be it.
bool adoptDeparted(sql::Db &db, const std::string &path, const FileIdentity &now) {
    // The query only gathers candidates by inode or print; OneMatch judges them. Departed rows
    // have no size or time, so those read as 0, and an inode match in practice needs birth times
    // on both sides.
    sql::Stmt find(db.get(), std::string("SELECT id, opened, ") + kDepartedIdentityColumns +
                                 " FROM departed WHERE (ino = ?1 AND dev = ?2) OR (payload_hash = ?3 AND payload_size = ?4)");
    find.bind(1, now.stat.ino).bind(2, now.stat.dev);
    // Without a print, 0 and -1 are bound instead. Even a row that met them would be refused by
    // samePayload(), which needs both prints.
    find.bind(3, now.print ? now.print->hash : 0).bind(4, now.print ? now.print->size : -1);
    OneMatch match(now);
    std::map<std::int64_t, std::optional<std::int64_t>> opened; // id -> its mark
    while (find.step()) {
        match.add(find.i64(0), identityFromRow(find, 2));
        opened[find.i64(0)] = find.isNull(1) ? std::nullopt : std::optional(find.i64(1));
    }
    const auto id = match.which();
    if (!id)
        return false;
    const std::optional<std::int64_t> mark = opened[*id];
    // The old id is used again, so whatever info and resume still hold under it belongs to the
    // file once more.
    sql::Stmt back(db.get(), "INSERT INTO media (id, FieldA, FieldE) VALUES (?1, ?2, ?3)");
    back.bind(1, *id).bind(2, path);
    if (mark)
        back.bind(3, *mark);
    else
        back.bindNull(3);
    back.run();
    sql::Stmt gone(db.get(), "DELETE FROM departed WHERE id = ?1");
    gone.bind(1, *id);
    gone.run();
    return true;
}

void setPath(sql::Db &db, std::int64_t id, const std::string &path) {
    sql::Stmt move(db.get(), "UPDATE media SET FieldA = ?2 WHERE id = ?1");
    move.bind(1, id).bind(2, path);
    move.run();
}

// The copy `heir` takes the id of `gone`, whose file was deleted: the
// later mark of the two, and the text slot of the original when it has one.
void passOn(sql::Db &db, std::int64_t gone, std::int64_t heir) {
    // An unset mark counts as 0 here and nullif() below turns 0 back into null: marks 100 and null
    // give 100, two nulls stay null.
    sql::Stmt mark(db.get(), "SELECT max(ifnull(FieldE, 0)) FROM media WHERE id IN (?1, ?2)");
    mark.bind(1, gone).bind(2, heir);
    const std::int64_t opened = mark.step() ? mark.i64(0) : 0;
    mark.reset();
    // The original's row has to go first, as the copy's row takes over its id in the next
    // statement.
    sql::Stmt(db.get(), "DELETE FROM media WHERE id = ?1").bind(1, gone).run();
    sql::Stmt(db.get(), "UPDATE media SET id = ?1, FieldE = nullif(?3, 0) WHERE id = ?2")
        .bind(1, gone).bind(2, heir).bind(3, opened).run();
    // The original's slot stays when it has one; otherwise the copy's moves.
    sql::Stmt(db.get(), "UPDATE OR IGNORE info SET id = ?1 WHERE id = ?2").bind(1, gone).bind(2, heir).run();
    // Removes the copy's slot if the update above was ignored because the original had its own;
    // otherwise nothing is left under this id. The resume row follows the same rule.
    sql::Stmt(db.get(), "DELETE FROM info WHERE id = ?1").bind(1, heir).run();
    sql::Stmt(db.get(), "UPDATE OR IGNORE resume SET id = ?1 WHERE id = ?2").bind(1, gone).bind(2, heir).run();
    sql::Stmt(db.get(), "DELETE FROM resume WHERE id = ?1").bind(1, heir).run();
}

} // namespace

void FileMoves::plan(sql::Db &db, FolderChanges &changes) {
    if (changes.todo.empty()) // nothing to write, so nothing to pair
        return;
    {
        sql::Stmt any(db.get(), "SELECT EXISTS (SELECT 1 FROM departed)");
        anyDeparted_ = any.step() && any.i64(0) != 0;
    }
    // Returning here leaves fresh_ empty, which makes takeOver() return at once as well.
    if (changes.gone.empty() && changes.vanished.empty() && !anyDeparted_)
        return;
    {
        // The identities are read now, while the rows are still in media; ids without a row are
        // skipped.
        sql::Stmt st(db.get(), std::string("SELECT ") + kIdentityColumns + " FROM media WHERE id = ?1");
        for (const auto *ids : {&changes.gone, &changes.vanished}) {
            for (std::int64_t id : *ids) {
                st.bind(1, id);
                if (st.step())
                    old_.push_back(Old{id, identityFromRow(st, 0)});
                st.reset();
            }
        }
    }
    {
        // Only paths without a row of their own may take over another row; a known path keeps the
        // one it has.
        sql::Stmt known(db.get(), "SELECT 1 FROM media WHERE FieldA = ?1");
        for (const Candidate &c : changes.todo) {
            known.bind(1, c.path);
            if (!known.step())
                fresh_.insert(c.path);
            known.reset();
        }
    }
    // By inode: a birth time is looked up only for a file that shares its
    // inode with a row that went.
    std::vector<std::int64_t> taken;
    for (const Candidate &c : changes.todo) {
        if (!fresh_.count(c.path) || c.stat.ino == 0)
            continue;
        std::optional<FileIdentity> now;
        std::optional<std::size_t> match;
        int matches = 0;
        for (std::size_t k = 0; k < old_.size(); ++k) {
            const Old &o = old_[k];
            if (o.taken || o.identity.stat.ino != c.stat.ino || o.identity.stat.dev != c.stat.dev)
                continue;
            // Built at most once per file, and without a print, since the payload has not been
            // read yet; sameInode() then goes by birth time, or by size and modification time.
            if (!now)
                now = FileIdentity{c.stat, birthTime(c.path), std::nullopt};
            if (sameInode(o.identity, *now)) {
                ++matches;
                match = k;
            }
        }
        // Two vanished hard links to one file share an inode and birth time, so both match and
        // neither is paired.
        if (matches == 1) {
            old_[*match].taken = true;
            paired_.emplace(c.path, old_[*match].id);
            taken.push_back(old_[*match].id);
        }
    }
    // Sorted for the binary search below. Paired ids leave both lists so that their rows are not
    // retired as gone.
    std::sort(taken.begin(), taken.end());
    for (auto *ids : {&changes.gone, &changes.vanished})
        std::erase_if(*ids, [&](std::int64_t id) { return std::binary_search(taken.begin(), taken.end(), id); });
}

// Uses up an old row: it can match no further file, and its id leaves the list so that depart()
// does not remove the row just moved.
void FileMoves::take(std::size_t old, std::vector<std::int64_t> &gone) {
    old_[old].taken = true;
    std::erase(gone, old_[old].id);
}

void FileMoves::takeOver(sql::Db &db, const std::vector<FileRow> &rows, std::vector<std::int64_t> &gone) {
    if (fresh_.empty())
        return;
    for (const FileRow &row : rows) {
        if (!fresh_.count(row.path))
            continue;
        // Settled in plan(), which already marked the row taken and dropped its id from the lists;
        // only the path is left to change.
        if (auto it = paired_.find(row.path); it != paired_.end()) {
            setPath(db, it->second, row.path);
            continue;
        }
        const FileIdentity now{row.stat, row.born, row.print};
        OneMatch match(now);
        // Tells "nothing matched" from "several matched", as which() is empty for both. If two old
        // rows share the file's print, the file gets neither, and the departed rows are not
        // searched either.
        bool any = false;
        for (std::size_t k = 0; k < old_.size(); ++k) {
            if (!old_[k].taken) {
                // The key is the position in old_, not the row's id, so the answer can be used as
                // an index below.
                match.add(static_cast<std::int64_t>(k), old_[k].identity);
                any = any || sameInode(old_[k].identity, now) || samePayload(old_[k].identity, now);
            }
        }
        if (const auto k = match.which()) {
            setPath(db, old_[static_cast<std::size_t>(*k)].id, row.path);
            take(static_cast<std::size_t>(*k), gone);
        } else if (!any && anyDeparted_) {
            adoptDeparted(db, row.path, now);
        }
    }
}

bool FileMoves::adopt(sql::Db &db, const std::string &path, const FileIdentity &now) {
    sql::Stmt find(db.get(), std::string("SELECT id, FieldA, ") + kIdentityColumns +
                                 " FROM media WHERE (ino = ?1 AND dev = ?2) OR (payload_hash = ?3 AND payload_size = ?4)");
    find.bind(1, now.stat.ino).bind(2, now.stat.dev);
    find.bind(3, now.print ? now.print->hash : 0).bind(4, now.print ? now.print->size : -1);
    OneMatch match(now);
    bool any = false;
    // Shared by all candidates, so a folder common to several is examined once. The empty library
    // folder passed below lets any folder above the path serve as proof.
    GoneProof proof;
    while (find.step()) {
        // Only a row whose own file is proven gone from where it was (not
        // one on a disk that is not mounted now).
        const FileIdentity was = identityFromRow(find, 2);
        // A row whose file is still in place belongs to the original of a copy, and its id must
        // stay there.
        if (!proof.provenGone(find.text(1), was.stat.dev, std::string()))
            continue;
        match.add(find.i64(0), was);
        any = any || sameInode(was, now) || samePayload(was, now);
    }
    if (const auto id = match.which()) {
        setPath(db, *id, path);
        return true;
    }
    return !any && adoptDeparted(db, path, now);
}

std::int64_t FileMoves::depart(sql::Db &db, const std::vector<std::int64_t> &gone) {
    std::int64_t removed = 0;
    std::vector<std::int64_t> leaving;
    {
        // A copy made before its original went: the one newer row with the
        // same payload.
        std::unordered_set<std::int64_t> goneSet(gone.begin(), gone.end());
        // A row without a print yields nothing here, so it finds no heir and goes to departed.
        sql::Stmt print(db.get(), "SELECT payload_size, payload_hash FROM media WHERE id = ?1 AND payload_hash IS NOT NULL");
        sql::Stmt copies(db.get(), "SELECT id FROM media WHERE payload_hash = ?1 AND payload_size = ?2 AND id != ?3");
        for (std::int64_t id : gone) {
            print.bind(1, id);
            std::vector<std::int64_t> heirs;
            if (print.step()) {
                copies.bind(1, print.i64(1)).bind(2, print.i64(0)).bind(3, id);
                // The heirs are collected and both statements reset before passOn() changes the
                // table they read. Copies that are leaving in this same call cannot inherit.
                while (copies.step())
                    if (!goneSet.count(copies.i64(0)))
                        heirs.push_back(copies.i64(0));
                copies.reset();
            }
            print.reset();
            // Only a single copy with a higher id inherits: if 5 goes and 9 is its copy, row 9
            // becomes 5. If 9 goes and 5 stays, 5 keeps its id and 9 departs.
            if (heirs.size() == 1 && heirs.front() > id) {
                passOn(db, id, heirs.front());
                ++removed;
            } else {
                leaving.push_back(id);
            }
        }
    }
    const std::int64_t now = nowSeconds();
    // 150 ids go in batches of 64, 64 and 22.
    for (std::size_t from = 0; from < leaving.size(); from += kPerStatement) {
        const std::size_t n = std::min(kPerStatement, leaving.size() - from);
        // Copied before the delete below, which would otherwise lose the identity and mark.
        // REPLACE renews an entry already held under the same id. The time is ?1, so the ids start
        // at ?2.
        sql::Stmt keep(db.get(), "INSERT OR REPLACE INTO departed (id, path, dev, ino, born, payload_size, payload_hash,"
                                 " opened, gone_at) SELECT id, FieldA, dev, ino, born, payload_size, payload_hash, FieldE, ?1"
                                 " FROM media WHERE id IN " + placeholders(2, n));
        keep.bind(1, now);
        for (std::size_t k = 0; k < n; ++k)
            keep.bind(static_cast<int>(k) + 2, leaving[from + k]);
        keep.step();
        sql::Stmt del(db.get(), "DELETE FROM media WHERE id IN " + placeholders(1, n));
        for (std::size_t k = 0; k < n; ++k)
            del.bind(static_cast<int>(k) + 1, leaving[from + k]);
        del.step();
        // Read right after the delete, so it counts rows that were really in media, not the ids
        // asked for.
        removed += db.changes();
    }
    const std::int64_t cutoff = now - std::chrono::duration_cast<std::chrono::seconds>(kDepartedKeep).count();
    // The order matters: the first two statements find expired ids through departed, which the
    // third then clears. An id that is back in media keeps its text slot and resume row.
    for (const char *text : {"DELETE FROM info WHERE id IN (SELECT id FROM departed WHERE gone_at < ?1)"
                             " AND id NOT IN (SELECT id FROM media)",
                             "DELETE FROM resume WHERE id IN (SELECT id FROM departed WHERE gone_at < ?1)"
                             " AND id NOT IN (SELECT id FROM media)",
                             "DELETE FROM departed WHERE gone_at < ?1"}) {
        sql::Stmt st(db.get(), text);
        st.bind(1, cutoff);
        st.run();
    }
    return removed;
}

} // namespace vorlane
