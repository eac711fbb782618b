/*
 * Puts an index library through random changes to real files and keeps a model of the path, song
 * and id each file should have. start() makes the folders, loads the library, adds the first
 * files, walks and checks; the step methods then change the disk and the model together. A step
 * returns a text of what it did, an empty one when nothing fitted, or what went wrong. pick() and
 * pickFolder() offer only what visible() lets through, so a step draws nothing from behind an
 * unmounted disk, a locked folder or a simulated failure. Changes the watch cannot see set
 * needWalk_, for a walk to find them.
 */
#include "fuzz_world.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace identity;

namespace {

// The added slash keeps neighbours apart: /lib1/a10 starts with /lib1/a1 but does not lie in it. A
// folder counts as within itself. Only the texts are compared, so the path need not exist.
bool isWithin(const QString &path, const QString &folder) {
    return path == folder || path.startsWith(folder + u'/');
}

// The system call replaces an existing target and leaves its reason in errno, which movePath()
// reads straight after a failure.
bool renamePath(const QString &from, const QString &to) {
    return ::rename(from.toLocal8Bit().constData(), to.toLocal8Bit().constData()) == 0;
}

// Moves a file as mv does: a rename, or a copy and a delete across devices.
bool movePath(const QString &from, const QString &to) {
    if (renamePath(from, to))
        return true;
    // Only a rename across devices falls back to copying; another error ends the move. The source
    // goes last, so a failed copy never costs the file.
    return errno == EXDEV && QFile::copy(from, to) && QFile::remove(from);
}

} // namespace

// Only stores paths and the seed; the disk is untouched until start(). The draws repeat for a seed
// as long as the steps are called in the same order, since they share one generator.
FuzzWorld::FuzzWorld(const QString &root, quint64 seed, bool mounts)
    : root_(root), lib1_(root + "/lib1"_L1), lib2_(root + "/lib2"_L1), sentinels_(root + "/sentinels"_L1),
      data_(root + "/data"_L1), mounts_(mounts), random_(seed) {}

// The library goes first, so it does not take the teardown for changes to its files. The folders
// get their modes back before the disks go, because a locked folder may lie on a disk and could
// not be reached by its path afterwards.
FuzzWorld::~FuzzWorld() {
    lib_.reset();
    shim::clear();
    for (const QString &folder : std::as_const(locked_))
        ::chmod(folder.toLocal8Bit().constData(), 0755);
    // The binds inside the library are taken down in reverse order, and before the tmpfs mounts
    // they show.
    for (auto it = disks_.crbegin(); it != disks_.crend(); ++it)
        unmount(*it);
    if (mounts_)
        for (const char *disk : {"/disks/d1", "/disks/d2"})
            unmount(root_ + QLatin1StringView(disk));
}

QString FuzzWorld::start() {
    if (mounts_) {
        // A disk inside the first library folder, and the second one a disk whole.
        const QString d1 = root_ + "/disks/d1"_L1, d2 = root_ + "/disks/d2"_L1;
        // Each disk is a tmpfs mounted outside the library and bound into it. unmountDisk() takes
        // away only the bind, so the files live on in the tmpfs and are back when mountDisk()
        // binds it again.
        if (!mountTmpfs(d1) || !mountTmpfs(d2))
            return u"cannot mount the disks"_s;
        if (!bindMount(d1, lib1_ + "/disk"_L1) || !bindMount(d2, lib2_))
            return u"cannot mount the disks in the library"_s;
        disks_ = {lib1_ + "/disk"_L1, lib2_};
    }
    // The folders are made after the mounts, so that b1 and b2 land on the second disk; made
    // earlier, they would be hidden beneath it. Without mounts, lib1/disk is a plain folder like
    // the others.
    folders_ = {lib1_ + "/a1"_L1, lib1_ + "/a2"_L1, lib1_ + "/disk"_L1, lib2_ + "/b1"_L1, lib2_ + "/b2"_L1};
    for (const QString &f : std::as_const(folders_) + QStringList{sentinels_})
        if (!QDir().mkpath(f))
            return u"cannot make "_s + f;
    if (!load())
        return u"cannot load the library"_s;
    for (int i = 0; i < 6; ++i)
        add();
    log_.clear();
    needWalk_ = false;
    if (!walk())
        return u"the first walk failed"_s;
    return check(true);
}

bool FuzzWorld::load() {
    // The library's threads start with the first calls: without the
    // capabilities that let root read a folder of mode 000.
    WithoutDacOverride asUser;
    lib_ = std::make_unique<UtilsClient>();
    if (!lib_->isLoaded())
        return false;
    // The braces make all three calls in this order before any reply is looked at. The watch
    // covers the sentinel folder besides the two libraries, since restart() uses a change there to
    // learn that the watch has caught up.
    for (const Reply &r : {lib_->status(data_, kBound), lib_->indexFromList(data_, root_, {}, kBound),
                           lib_->waitChanges(data_, {lib1_, lib2_, sentinels_}, -1, kBound)})
        if (!r.ok) {
            qWarning("loading the library: %s", qPrintable(r.describe()));
            return false;
        }
    return true;
}

bool FuzzWorld::walk() {
    return lib_->indexFolder(data_, lib1_, kBound).ok && lib_->indexFolder(data_, lib2_, kBound).ok;
}

bool FuzzWorld::visible(const QString &path) const {
    for (const QString &d : unmounted_)
        if (isWithin(path, d))
            return false;
    for (const QString &l : locked_)
        if (isWithin(path, l))
            return false;
    // The test for an empty broken_ is needed: isWithin() with an empty folder compares against a
    // lone slash and would take every absolute path as broken.
    return broken_.isEmpty() || !isWithin(path, broken_);
}

// Differs from visible(): a disk mounted again can be read and written, yet the running watch does
// not follow it, so a change there needs a walk.
bool FuzzWorld::watched(const QString &path) const {
    for (const QString &u : unwatched_)
        if (isWithin(path, u))
            return false;
    return true;
}

// Whatever is not under lib1_ counts as lib2_, so only paths inside the libraries may be passed.
QString FuzzWorld::libraryOf(const QString &path) const { return isWithin(path, lib1_) ? lib1_ : lib2_; }

// The pointer leads into files_ and may dangle after a push_back() or forget(), so callers build
// their describe() text before either. Null when nothing fits, and then no random number is drawn.
FuzzWorld::File *FuzzWorld::pick(const std::function<bool(const File &)> &fit) {
    std::vector<File *> fits;
    for (File &f : files_)
        if (visible(f.path) && fit(f))
            fits.push_back(&f);
    return fits.empty() ? nullptr : fits[std::uniform_int_distribution<std::size_t>(0, fits.size() - 1)(random_)];
}

QString FuzzWorld::pickFolder(const std::function<bool(const QString &)> &fit) {
    QStringList fits;
    for (const QString &f : std::as_const(folders_))
        if (visible(f) && fit(f))
            fits << f;
    return fits.isEmpty() ? QString() : fits[std::uniform_int_distribution<qsizetype>(0, fits.size() - 1)(random_)];
}

// The counter is shared by all worlds of the process and only goes up, so a rename always gives a
// new name: key 3 at counts 8 and 9 gives s3-8.mp3 and s3-9.mp3. Names therefore depend on earlier
// worlds too, not on the seed alone.
QString FuzzWorld::newName(const File &f) const {
    static int generation = 0;
    return u"s%1-%2.mp3"_s.arg(f.key).arg(++generation);
}

QString FuzzWorld::describe(const File &f) const { return u"file %1 (%2, id %3)"_s.arg(f.key).arg(rel(f.path)).arg(f.id); }

// Writes the song's bytes at its path, in place or through a temporary.
QString FuzzWorld::writeSong(File &f, bool throughTemporary) {
    const bool ok = throughTemporary ? replaceThroughTemporary(f.path, f.song.bytes()) : writeFile(f.path, f.song.bytes());
    if (!watched(f.path))
        needWalk_ = true;
    return ok ? QString() : u"cannot write "_s + f.path;
}

// A file that has an id is kept as retired, with its last state, since its row may outlive it; one
// without an id leaves no trace. Erasing shifts the later files down, so File pointers are not
// valid after this call.
void FuzzWorld::forget(std::size_t index) {
    const File &f = files_[index];
    if (f.id >= 0)
        retired_.push_back(Retired{f.id, f.seenAt, f.opened, f.link, f.song});
    files_.erase(files_.begin() + std::ptrdiff_t(index));
}

QString FuzzWorld::add() {
    const QString folder = pickFolder([](const QString &) { return true; });
    if (folder.isEmpty())
        return {};
    File f;
    f.key = nextKey_++;
    // Multiplying by an odd number keeps the values apart even when the product wraps, so two keys
    // never share one: key 3 gives 23757.
    f.song = Mp3{quint32(f.key) * 7919u, u"Song %1"_s.arg(f.key)};
    f.path = folder + u'/' + newName(f);
    if (const QString error = writeSong(f, false); !error.isEmpty())
        return error;
    files_.push_back(f);
    return u"add "_s + rel(f.path);
}

QString FuzzWorld::remove() {
    File *f = pick([](const File &) { return true; });
    if (!f)
        return {};
    const QString what = u"delete "_s + describe(*f);
    if (!QFile::remove(f->path))
        return u"cannot delete "_s + f->path;
    // The distance from the start of files_ turns the pointer back into an index. It must be taken
    // before anything is added or erased.
    forget(std::size_t(f - files_.data()));
    return what;
}

QString FuzzWorld::retag() {
    File *f = pick([](const File &) { return true; });
    if (!f)
        return {};
    const bool temporary = random_() % 2;
    // The model keeps the file's id and path, so new tags must not make it a new file, whether
    // written in place or through a temporary. Titles grow with each retag, so the bytes differ
    // every time.
    f->song.title += u" (retagged)"_s;
    f->song.ape = random_() % 3 == 0;
    f->song.id3v1 = random_() % 3 == 0;
    const QString error = writeSong(*f, temporary);
    return error.isEmpty() ? u"retag %1%2"_s.arg(describe(*f), temporary ? u" through a temporary"_s : QString()) : error;
}

// restart() passes the file it wants renamed; without one, a file is picked here.
QString FuzzWorld::rename(bool retagToo, File *f) {
    if (!f)
        f = pick([](const File &) { return true; });
    if (!f)
        return {};
    // Taken before the path changes, so the text shows the old place and the new one is added at
    // the end.
    QString what = (retagToo ? u"retag and rename "_s : u"rename "_s) + describe(*f);
    if (retagToo) {
        f->song.title += u" (remaster)"_s;
        // The new tags are written under the old name and the rename follows at once, so the
        // library may meet both changes together and has neither the old path nor the old tags to
        // go by.
        if (const QString error = writeSong(*f, random_() % 2); !error.isEmpty())
            return error;
    }
    const QString to = QFileInfo(f->path).path() + u'/' + newName(*f);
    if (!renamePath(f->path, to))
        return u"cannot rename "_s + f->path;
    f->path = to;
    if (!watched(to))
        needWalk_ = true;
    return what + u" to "_s + rel(to);
}

QString FuzzWorld::move(bool betweenLibraries) {
    File *f = pick([&](const File &) { return true; });
    if (!f)
        return {};
    const QString from = f->path, library = libraryOf(from);
    // Both ends seen by the watch, or both not (a walk of one folder finds it).
    const QString folder = pickFolder([&](const QString &to) {
        // The first test rules out the file's own folder, where a move would change nothing. The
        // second asks for exactly the wanted kind: from lib1/a1 with betweenLibraries set, only b1
        // and b2 are left.
        return !isWithin(from, to) && (libraryOf(to) != library) == betweenLibraries && watched(to) == watched(from) &&
               (!betweenLibraries || watched(to));
    });
    if (folder.isEmpty())
        return {};
    const QString what = u"move "_s + describe(*f);
    const QString to = folder + u'/' + QFileInfo(from).fileName();
    if (!movePath(from, to))
        return u"cannot move "_s + from;
    f->path = to;
    if (!watched(to))
        needWalk_ = true;
    needBatch_ = needBatch_ || betweenLibraries;
    return what + u" to "_s + rel(to);
}

QString FuzzWorld::copyThenDelete() {
    // Unlike move(), which renames where it can, this always makes a new file on disk. The model
    // still keeps the id, so the library has to know the song by something other than the file
    // itself.
    File *f = pick([&](const File &f) { return watched(f.path); });
    if (!f)
        return {};
    const QString library = libraryOf(f->path);
    const QString folder = pickFolder([&](const QString &to) { return libraryOf(to) != library && watched(to); });
    if (folder.isEmpty())
        return {};
    const QString what = u"copy to the other library and delete "_s + describe(*f);
    const QString to = folder + u'/' + QFileInfo(f->path).fileName();
    if (!QFile::copy(f->path, to) || !QFile::remove(f->path))
        return u"cannot copy "_s + f->path;
    f->path = to;
    needBatch_ = true;
    return what + u" to "_s + rel(to);
}

QString FuzzWorld::duplicate() {
    File *f = pick([](const File &) { return true; });
    const QString folder = pickFolder([](const QString &) { return true; });
    if (!f || folder.isEmpty())
        return {};
    File copy;
    copy.key = nextKey_++;
    copy.song = f->song; // the same bytes: a new file all the same
    copy.path = folder + u'/' + newName(copy);
    if (!QFile::copy(f->path, copy.path))
        return u"cannot copy "_s + f->path;
    if (!watched(copy.path))
        needWalk_ = true;
    // Built before the push_back(), which may move files_ and leave f dangling.
    const QString what = u"duplicate "_s + describe(*f) + u" as "_s + rel(copy.path);
    files_.push_back(copy);
    return what;
}

QString FuzzWorld::lookalike() {
    File *f = pick([](const File &) { return true; });
    if (!f)
        return {};
    File other;
    other.key = nextKey_++;
    other.song = f->song;
    other.song.stamp = quint32(other.key) * 7919u; // other audio, the same size
    other.path = QFileInfo(f->path).path() + u'/' + newName(other);
    const QString what = u"replace "_s + describe(*f) + u" by a lookalike "_s + rel(other.path);
    // The time is copied after the writing, which would set it anew. With the same folder, size,
    // tags and time, and the original gone, only the audio tells this from a rename; the model
    // enters it as a new file.
    if (!writeFile(other.path, other.song.bytes()) || !copyModificationTime(f->path, other.path) || !QFile::remove(f->path))
        return u"cannot replace "_s + f->path;
    if (!watched(other.path))
        needWalk_ = true;
    // forget() comes before the push_back(), while f still points into files_ and gives a valid
    // index.
    forget(std::size_t(f - files_.data()));
    files_.push_back(other);
    return what;
}

QString FuzzWorld::unmountDisk() {
    QStringList mounted;
    for (const QString &d : std::as_const(disks_))
        if (!unmounted_.contains(d) && visible(d))
            mounted << d;
    if (mounted.isEmpty())
        return {};
    const QString disk = mounted[std::uniform_int_distribution<qsizetype>(0, mounted.size() - 1)(random_)];
    if (!unmount(disk))
        return u"cannot unmount "_s + disk;
    // The files on the disk stay in files_: they are out of reach, not deleted, and visible()
    // keeps the steps off them until the disk is back.
    unmounted_ << disk;
    return u"unmount "_s + rel(disk);
}

QString FuzzWorld::mountDisk() {
    if (unmounted_.isEmpty())
        return {};
    QStringList down(unmounted_.cbegin(), unmounted_.cend());
    // A hash set has no fixed order, so the list is sorted before the draw; otherwise the same
    // seed could pick another disk in the next run.
    down.sort();
    const QString disk = down[std::uniform_int_distribution<qsizetype>(0, down.size() - 1)(random_)];
    const QString source = root_ + (disk == lib2_ ? "/disks/d2"_L1 : "/disks/d1"_L1);
    if (!bindMount(source, disk))
        return u"cannot mount "_s + disk;
    unmounted_.remove(disk);
    unwatched_ << disk; // the watch was on what lay under it
    return u"mount "_s + rel(disk);
}

QString FuzzWorld::lockFolder() {
    // Mounted disks are left out, so only folders within the libraries lose their mode. A folder
    // on a disk may be chosen.
    const QString folder = pickFolder([&](const QString &f) { return !disks_.contains(f); });
    if (folder.isEmpty() || ::chmod(folder.toLocal8Bit().constData(), 0) != 0)
        return {};
    locked_ << folder;
    return u"make unreadable "_s + rel(folder);
}

QString FuzzWorld::unlockFolder() {
    // Only a folder that is there now (not on a disk unmounted meanwhile).
    QStringList all;
    for (const QString &folder : std::as_const(locked_))
        if (QFileInfo::exists(folder))
            all << folder;
    if (all.isEmpty())
        return {};
    all.sort();
    const QString folder = all[std::uniform_int_distribution<qsizetype>(0, all.size() - 1)(random_)];
    if (::chmod(folder.toLocal8Bit().constData(), 0755) != 0)
        return u"cannot unlock "_s + folder;
    locked_.remove(folder);
    return u"make readable "_s + rel(folder);
}

QString FuzzWorld::breakStat() {
    // One failure at a time: broken_ holds a single path, and fixStat() drops all the shim's rules
    // together.
    if (!broken_.isEmpty() || !shim::loaded())
        return {};
    if (random_() % 2) {
        File *f = pick([](const File &) { return true; });
        // The rule goes by file name, not by path. That hits one file only because newName() never
        // repeats a name and moves keep it.
        if (!f || !shim::rule(QFileInfo(f->path).fileName(), EIO, shim::Stat | shim::Open))
            return {};
        broken_ = f->path;
        return u"stat EIO on "_s + describe(*f);
    }
    const QString folder = pickFolder([&](const QString &f) { return !disks_.contains(f); });
    // The folder rule also carries shim::Below, in line with visible(), which counts everything
    // under broken_ as out of reach.
    if (folder.isEmpty() || !shim::rule(QFileInfo(folder).fileName(), ETIMEDOUT, shim::Stat | shim::Open | shim::Below))
        return {};
    broken_ = folder;
    return u"stat ETIMEDOUT on "_s + rel(folder);
}

QString FuzzWorld::fixStat() {
    if (broken_.isEmpty())
        return {};
    shim::clear();
    const QString what = u"stat mended on "_s + rel(broken_);
    broken_.clear();
    return what;
}

QString FuzzWorld::restart(bool changeWhileClosed) {
    // The runs of what the watch saw end first: a library unloaded in the
    // middle of one leaves its thread behind on code that is then unmapped.
    if (!watchSettled(*lib_, data_, sentinels_, u"settled-%1.mp3"_s.arg(++settled_)))
        return u"FAIL: the watch did not take a change within the bound"_s;
    // A run queued behind everything before it: once it is answered the
    // writer has nothing left from before (on a starved machine a step can
    // outlast the unload's wait).
    if (!lib_->indexFolder(data_, sentinels_, kBound).ok)
        return u"FAIL: a walk before the restart failed"_s;
    lib_.reset();
    QString what = u"restart"_s;
    File *changed = changeWhileClosed ? pick([](const File &) { return true; }) : nullptr;
    if (changed) { // nothing watches meanwhile: found by the walk that ends the step
        what += u", meanwhile: "_s + rename(random_() % 2, changed);
        // Set here because rename() asks watched(), which still answers for the library just
        // unloaded and may call the folder watched.
        needWalk_ = true;
    }
    // The whole set is replaced, so disks mounted again since the last load count as watched from
    // here on.
    unwatched_ = locked_; // a folder it cannot read is not watched from the start
    if (!load())
        return u"cannot load the library again"_s;
    if (changed && random_() % 2) { // opened by its new path before the walk: the old row is taken
        Reply r = lib_->markAndGet(data_, changed->path, kBound);
        // The index has not met this path yet, so the right id can only come from matching the
        // file to the row of its old path. A different id would mean a second row for the same
        // song.
        if (!r.ok || ixd::field(r.value, ixd::Id).toLongLong() != changed->id)
            return u"FAIL: opening %1 by its new path gave %2"_s.arg(describe(*changed),
                                                                   r.ok ? ixd::field(r.value, ixd::Id).toString() : r.describe());
        changed->opened = true;
        changed->seenAt = changed->path;
        what += u", opened by its new path"_s;
    }
    return what;
}

QString FuzzWorld::open() {
    File *f = pick([](const File &) { return true; });
    if (!f)
        return {};
    Reply r = lib_->markAndGet(data_, f->path, kBound);
    if (!r.ok)
        return u"FAIL: opening %1: %2"_s.arg(describe(*f), r.describe());
    const qint64 id = ixd::field(r.value, ixd::Id).toLongLong();
    // A file that has an id must keep it, whatever was renamed, moved or retagged since.
    if (f->id >= 0 && id != f->id)
        return u"FAIL: opening %1 gave id %2"_s.arg(describe(*f)).arg(id);
    // A file without an id may get the id of the departed file that departedFor() names for it, or
    // one not used before. If 7 is in seen_ and no departed file fits, the answer 7 fails the
    // step, since that row belongs to another song.
    if (f->id < 0 && id == departedFor(*f, false)) {
        departedFor(*f, true);
        gone_.remove(id);
    } else if (f->id < 0 && (seen_.contains(id) || gone_.contains(id))) {
        return u"FAIL: opening the new %1 gave the used id %2"_s.arg(describe(*f)).arg(id);
    }
    f->id = id;
    seen_ << id;
    f->opened = true;
    // The path the library was last shown for this file; forget() hands it on with the id when the
    // file goes.
    f->seenAt = f->path;
    return u"open "_s + describe(*f);
}

QString FuzzWorld::link() {
    // The link is stored by id, so only files that already have one can take part.
    File *f = pick([](const File &f) { return f.id >= 0; });
    if (!f)
        return {};
    // Made from the key, so it stays the same through renames, and linking the same file again
    // gives the same text.
    f->link = u"/lyrics/%1.lrc"_s.arg(f->key);
    if (!linkLyric(*lib_, data_, f->id, f->link))
        return u"FAIL: linking "_s + describe(*f);
    return u"link "_s + describe(*f);
}
