// One step of the fuzz world: the operation, the index settled, the model
// checked (fuzz_world.h).
#include "fuzz_world.h"

#include <QFileInfo>
#include <QMap>

using namespace Qt::StringLiterals;
using namespace identity;

namespace {

// A new operation needs three places: its name here, a row in kWeights so that it can be drawn,
// and a case in step() so that it runs.
enum class Op {
    Add, Delete, Rename, RetagRename, MoveWithin, MoveBetween, Retag, CopyThenDelete, Duplicate, Lookalike,
    Unmount, Mount, Lock, Unlock, BreakStat, FixStat, Restart, RestartWithChange, Open, Link
};

// How often each operation comes, relative to the others, by name.
struct Weight {
    Op op;
    int weight;
    const char *name;
};
// The weights add up to 111, so with nothing skipped an add comes in 12 of 111 draws. The names
// are what VORLANE_FUZZ_SKIP is compared with.
constexpr Weight kWeights[] = {
    {Op::Add, 12, "add"},          {Op::Delete, 7, "delete"},        {Op::Rename, 9, "rename"},
    {Op::RetagRename, 8, "retag-rename"}, {Op::MoveWithin, 7, "move-within"}, {Op::MoveBetween, 7, "move-between"},
    {Op::Retag, 8, "retag"},       {Op::CopyThenDelete, 6, "copy-delete"}, {Op::Duplicate, 3, "duplicate"},
    {Op::Lookalike, 4, "lookalike"}, {Op::Unmount, 3, "unmount"},    {Op::Mount, 4, "mount"},
    {Op::Lock, 3, "lock"},         {Op::Unlock, 4, "unlock"},        {Op::BreakStat, 3, "break-stat"},
    {Op::FixStat, 4, "fix-stat"},  {Op::Restart, 2, "restart"},      {Op::RestartWithChange, 3, "restart-changed"},
    {Op::Open, 8, "open"},         {Op::Link, 6, "link"},
};

// The operations left out (VORLANE_FUZZ_SKIP, names separated by commas):
// to narrow down a failure.
bool skipped(const char *name) {
    // Read once, at the first call; a later change of the variable has no effect in this process.
    static const QList<QByteArray> skip = qgetenv("VORLANE_FUZZ_SKIP").split(',');
    return skip.contains(QByteArray(name));
}

} // namespace

// Draws the operation, runs it with the watcher held, lets the index catch up by the watch, a walk
// or both, then compares index and model. The same seed replays the same run only with the same
// skip list, since skipping changes the total that the draw is made from.
QString FuzzWorld::step(int number) {
    needWalk_ = needBatch_ = false;
    int total = 0;
    for (const Weight &w : kWeights)
        total += skipped(w.name) ? 0 : w.weight;
    int draw = std::uniform_int_distribution<int>(0, total - 1)(random_);
    Op op = Op::Add;
    // Walks the table taking each weight off the draw until it falls inside one. With nothing
    // skipped, a draw of 14 passes add (12), leaves 2, and lands in delete (7). Skipped names must
    // be left out here just as in the total, or the draw would be off.
    for (const Weight &w : kWeights) {
        if (skipped(w.name))
            continue;
        if (draw < w.weight) {
            op = w.op;
            break;
        }
        draw -= w.weight;
    }

    // What the step does reaches the watcher in one batch.
    std::unique_ptr<shim::HeldWatch> held;
    // The two restarts run without the hold, as the library that owns the watcher is itself
    // replaced in them.
    if (op != Op::Restart && op != Op::RestartWithChange) {
        held = std::make_unique<shim::HeldWatch>(sentinels_ + "/poke.txt"_L1);
        if (!held->isHeld())
            return u"FAIL: the folder watcher was not held"_s;
    }
    QString did;
    switch (op) {
    case Op::Add: did = add(); break;
    case Op::Delete: did = remove(); break;
    case Op::Rename: did = rename(false); break;
    case Op::RetagRename: did = rename(true); break;
    case Op::MoveWithin: did = move(false); break;
    case Op::MoveBetween: did = move(true); break;
    case Op::Retag: did = retag(); break;
    case Op::CopyThenDelete: did = copyThenDelete(); break;
    case Op::Duplicate: did = duplicate(); break;
    case Op::Lookalike: did = lookalike(); break;
    case Op::Unmount: did = unmountDisk(); break;
    case Op::Mount: did = mountDisk(); break;
    case Op::Lock: did = lockFolder(); break;
    case Op::Unlock: did = unlockFolder(); break;
    case Op::BreakStat: did = breakStat(); break;
    case Op::FixStat: did = fixStat(); break;
    case Op::Restart: did = restart(false); break;
    case Op::RestartWithChange: did = restart(true); break;
    case Op::Open: did = open(); break;
    case Op::Link: did = link(); break;
    }
    // The hold must end before the settling below, which waits for the watcher to take a change.
    held.reset();
    log_ << u"%1: %2"_s.arg(number).arg(did.isEmpty() ? u"(nothing to do)"_s : did);
    if (did.startsWith(u"FAIL"_s) || did.startsWith(u"cannot"_s))
        return did;

    // Settled: the watch's batch taken (before a walk, when the step moved a
    // file between the folders: two walks are two runs), then maybe walks.
    const bool walked = needWalk_ || random_() % 2;
    // Without a walk the watch is the one way the changes get in, so it is waited for; with a walk
    // it is waited for only when needBatch_ asks. The counter gives each sentinel a new name,
    // because watchSettled() would take an old row of the same name for the answer.
    if ((!walked || needBatch_) && !watchSettled(*lib_, data_, sentinels_, u"settled-%1.mp3"_s.arg(++settled_)))
        return u"FAIL: the watch did not take a change within the bound"_s;
    if (walked) {
        if (!walk())
            return u"FAIL: a walk failed"_s;
        log_.last() += u" / walked"_s;
    }
    return check(walked);
}

// Reads the rows of both libraries, settles the deleted files, then the living ones, and last the
// marks and links. It also updates the model: ids and places learned here are what the next step
// is checked against.
QString FuzzWorld::check(bool walked) {
    QMap<QString, qint64> rows; // path -> id
    QMap<qint64, QString> where;
    for (const QString &library : {lib1_, lib2_}) {
        for (const Row &row : rowsUnder(*lib_, data_, library)) {
            if (row.id < 0)
                return u"FAIL: "_s + row.path;
            if (where.contains(row.id))
                return u"FAIL: id %1 on two rows: %2 and %3"_s.arg(row.id).arg(rel(where[row.id]), rel(row.path));
            rows[row.path] = row.id;
            where[row.id] = row.path;
        }
    }
    // The rows of deleted files that went since the last check.
    std::vector<Retired> wentNow;
    for (auto it = retired_.begin(); it != retired_.end();) {
        // The row counts as gone when its path has no row or has one with another id, as when a
        // new file took the path.
        if (rows.value(it->seenAt, -1) != it->id) {
            wentNow.push_back(*it);
            it = retired_.erase(it);
        } else {
            ++it;
        }
    }
    // Must come before the loop over the files: a copy that inherits the id of a deleted original
    // has to carry it by the time its row is compared.
    settleGone(wentNow);

    QSet<QString> accounted;
    QMap<qint64, std::pair<bool, QString>> expected; // id -> opened, link
    for (File &f : files_) {
        if (visible(f.path)) {
            // Seen where it is now (the watch took the step's changes, or a walk).
            const qint64 id = rows.value(f.path, -1);
            if (id < 0)
                return u"FAIL: no row for %1"_s.arg(describe(f));
            // The id must hold wherever the file went: a file known as 5 and renamed must show 5
            // at its new path.
            if (f.id >= 0 && id != f.id)
                return u"FAIL: %1 has id %2"_s.arg(describe(f)).arg(id);
            // A file without an id in the model may take up the one departed id of its payload,
            // with its mark and link. An id not used before passes too; one that was used and is
            // not this departed one fails below.
            if (f.id < 0 && id == departedFor(f, false)) { // the file is back
                departedFor(f, true);
                gone_.remove(id);
            } else if (f.id < 0 && (seen_.contains(id) || gone_.contains(id))) {
                return u"FAIL: the new %1 took the used id %2"_s.arg(describe(f)).arg(id);
            }
            f.id = id;
            f.seenAt = f.path;
        } else if (f.id >= 0 && rows.value(f.seenAt, -1) != f.id) {
            // A file out of sight, on an unmounted disk for instance, is not a deleted one: its
            // row must stay at the last place seen, with its id.
            return u"FAIL: the row of %1, unavailable, is gone from %2"_s.arg(describe(f), rel(f.seenAt));
        }
        if (f.id >= 0) {
            seen_ << f.id;
            accounted << f.seenAt;
            expected[f.id] = {f.opened, f.link};
        }
    }
    // A deleted file's row may stay until a walk that could see its folder.
    for (const Retired &r : retired_) {
        // The folder is tested, not the file: the file is gone, and the question is whether the
        // walk could look where it was.
        if (walked && visible(QFileInfo(r.seenAt).path()))
            return u"FAIL: the row of a deleted file (id %1) is still at %2 after a walk"_s.arg(r.id).arg(rel(r.seenAt));
        accounted << r.seenAt;
        expected[r.id] = {r.opened, r.link};
    }
    // A gone row's link stays with its id, for the file if it comes back.
    for (const auto &[payload, rowsGone] : departed_)
        for (const Departed &d : rowsGone)
            if (const QString link = linkOf(*lib_, data_, d.id); link != d.link)
                return u"FAIL: gone id %1 has the link \"%2\", not \"%3\""_s.arg(d.id).arg(link, d.link);
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        if (!accounted.contains(it.key()))
            return u"FAIL: a row for no file: %1 (id %2)"_s.arg(rel(it.key())).arg(it.value());

    // Marks and links follow their ids.
    const QSet<qint64> opened = openedIds(*lib_, data_);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (opened.contains(it.key()) != it.value().first)
            return u"FAIL: id %1 %2"_s.arg(it.key()).arg(it.value().first ? u"lost its opened mark"_s : u"is marked opened"_s);
        if (const QString link = linkOf(*lib_, data_, it.key()); link != it.value().second)
            return u"FAIL: id %1 has the link \"%2\", not \"%3\""_s.arg(it.key()).arg(link, it.value().second);
    }
    // Opened ids without a row in either library are passed over; only a row's mark can be wrong
    // here.
    for (qint64 id : opened)
        if (!expected.contains(id) && where.contains(id))
            return u"FAIL: id %1 is marked opened, never opened"_s.arg(id);
    return {};
}

// Called with rows already taken out of retired_, so what is left there are deleted files whose
// rows still stand, and they count as rivals for the id.
void FuzzWorld::settleGone(const std::vector<Retired> &gone) {
    QSet<qint64> goneIds;
    for (const Retired &r : gone)
        goneIds << r.id;
    for (const Retired &r : gone) {
        gone_ << r.id;
        // Every other row with this payload: files seen, and deleted files
        // whose rows are still there.
        std::vector<File *> heirs;
        int others = 0;
        for (File &f : files_) {
            // Ids in goneIds are left out, which also keeps a file from inheriting twice in one
            // call: with 5 and 7 gone and one copy 9, the copy becomes 5, is then skipped, and 7
            // departs.
            if (f.id >= 0 && f.id != r.id && !goneIds.contains(f.id) && payloadOf(f.song) == payloadOf(r.song)) {
                heirs.push_back(&f);
                ++others;
            }
        }
        for (const Retired &still : retired_)
            if (payloadOf(still.song) == payloadOf(r.song))
                ++others;
        // The id passes on only if there is no doubt who gets it and the heir's own id is newer.
        // With original 5 gone and copy 9 the only other row, the copy becomes 5 and 9 is retired
        // for good; with two copies, 5 departs.
        if (others == 1 && heirs.size() == 1 && heirs.front()->id > r.id) {
            File &heir = *heirs.front();
            gone_ << heir.id;
            gone_.remove(r.id);
            heir.id = r.id;
            // An opened mark on either row survives the merge, while the link of the gone row, if
            // it has one, replaces the heir's.
            heir.opened = heir.opened || r.opened;
            if (!r.link.isEmpty())
                heir.link = r.link;
        } else {
            departed_[payloadOf(r.song)].push_back(Departed{r.id, r.opened, r.link});
        }
    }
}

qint64 FuzzWorld::departedFor(File &f, bool take) {
    auto it = departed_.find(payloadOf(f.song));
    // Two departed rows with the same audio cannot be told apart, so neither is offered.
    if (it == departed_.end() || it->second.size() != 1)
        return -1;
    const Departed d = it->second.front();
    if (take) {
        // Drops the whole entry, which holds just this one row, so that the id cannot be handed
        // out a second time.
        departed_.erase(it);
        f.opened = f.opened || d.opened;
        if (!d.link.isEmpty())
            f.link = d.link;
    }
    return d.id;
}
