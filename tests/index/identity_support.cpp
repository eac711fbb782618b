/*
 * Builds the songs, files, mounts and permissions that the identity tests run on, and reads back
 * what the index made of them. Songs are made byte by byte so that tags can change while the audio
 * stays the same. The query helpers turn index replies into rows, ids and link texts, with
 * failures given as values no real row has. The shim functions look up their symbols at run time
 * and do without them when they are absent. ThreeSongs puts it together: start() writes, loads and
 * walks, and state() then describes the index as lines to compare.
 */
#include "identity_support.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <dlfcn.h>
#include <sched.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace identity {
namespace {

// The length is given explicitly because the bytes may be zero, which would otherwise end the
// array early.
QByteArray fourBytes(char b0, char b1, char b2, char b3) {
    const char bytes[4] = {b0, b1, b2, b3};
    return QByteArray(bytes, 4);
}
QByteArray be32(quint32 v) { return fourBytes(char(v >> 24), char(v >> 16), char(v >> 8), char(v)); }
QByteArray le32(quint32 v) { return fourBytes(char(v), char(v >> 8), char(v >> 16), char(v >> 24)); }
// Seven bits a byte with the top bit clear, as ID3v2 wants its tag size: 200 becomes 00 00 01 48,
// that is 1 * 128 + 72. Holds values below 2^28.
QByteArray syncSafe(quint32 v) {
    return fourBytes(char((v >> 21) & 0x7f), char((v >> 14) & 0x7f), char((v >> 7) & 0x7f), char(v & 0x7f));
}

// 128 kbit/s, 44.1 kHz, stereo: 417 bytes a frame. The side information (the
// first 32 bytes after the header) stays zero; the rest is the stamp's noise.
QByteArray mp3Audio(quint32 stamp, int frames) {
    // 144 * 128000 / 44100 is 417.96, cut to 417 for a frame without the padding byte, which the
    // header bits below leave unset.
    constexpr int kFrame = 417;
    QByteArray audio(kFrame * frames, '\0');
    // The state runs on from frame to frame, so the frames differ, and a song with more frames
    // begins with the same bytes as a shorter one of the same stamp.
    quint32 state = stamp * 2654435761u + 1;
    for (int f = 0; f < frames; ++f) {
        char *frame = audio.data() + f * kFrame;
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x00);
        // Starts after the 4 header bytes and the 32 of side information.
        for (int i = 36; i < kFrame; ++i) {
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after a short
            // period.
            frame[i] = char(state >> 24);
        }
    }
    return audio;
}

// In version 2.3 the frame size is a plain big-endian number and only the tag size is sync-safe;
// neither counts its own 10-byte header. For the title "abc" the text is 4 bytes, the frame 14,
// and the tag size 14 + 64 = 78.
QByteArray id3v2(const QString &title) {
    const QByteArray text = '\0' + title.toLatin1(); // ISO-8859-1
    const QByteArray frame = "TIT2" + be32(quint32(text.size())) + QByteArray(2, '\0') + text;
    const QByteArray padding(64, '\0');
    return "ID3\x03\x00\x00"_ba + syncSafe(quint32(frame.size() + padding.size())) + frame + padding;
}

// Written with a footer and no header. The size field counts the items and the 32-byte footer: for
// "abc" the item is 4 + 4 + 5 + 1 + 3 = 17 bytes, so it says 49.
QByteArray apeTag(const QString &title) {
    const QByteArray value = title.toUtf8();
    const QByteArray item = le32(quint32(value.size())) + le32(0) + "Title" + '\0' + value;
    return item + "APETAGEX" + le32(2000) + le32(quint32(item.size() + 32)) + le32(1) + le32(0) + QByteArray(8, '\0');
}

// Always 128 bytes: the mark, the title cut or filled to 30, and zeros for the other fields.
QByteArray id3v1(const QString &title) {
    QByteArray tag = "TAG" + title.toLatin1().left(30).leftJustified(30, '\0');
    return tag.leftJustified(128, '\0');
}

template <typename Fn>
Fn shimSymbol(const char *name) {
    // Null when nothing loaded in the process has the name, so callers test the result before they
    // call it.
    return reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, name));
}

// Doubles each quote for SQL: it's becomes 'it''s'.
QString quoted(const QString &text) { return u"'"_s + QString(text).replace(u'\'', "''"_L1) + u"'"_s; }

} // namespace

// The order matters: ID3v2 is looked for at the start and ID3v1 in the last 128 bytes, so the APE
// tag goes before it. The title touches only the tags; the audio depends on stamp and frames
// alone.
QByteArray Mp3::bytes() const {
    QByteArray out = id3v2(title) + mp3Audio(stamp, frames);
    if (ape)
        out += apeTag(title);
    if (id3v1)
        out += identity::id3v1(title);
    return out;
}

// Keeps the other metadata blocks in their order, so the stream information stays first, and puts
// the new comment after them. Returns an empty array for input that does not start as FLAC.
QByteArray retitledFlac(const QByteArray &flac, const QString &title) {
    if (!flac.startsWith("fLaC"))
        return {};
    QList<QByteArray> blocks;
    qsizetype at = 4;
    bool last = false;
    while (!last && at + 4 <= flac.size()) {
        const auto *h = reinterpret_cast<const uchar *>(flac.constData() + at);
        last = h[0] & 0x80;
        const int type = h[0] & 0x7f;
        // Block lengths are 24-bit big-endian and leave out the 4-byte header: 00 00 22 is 34
        // bytes, and the next block starts 38 further on.
        const qsizetype length = (qsizetype(h[1]) << 16) | (qsizetype(h[2]) << 8) | h[3];
        if (type != 4 && type != 1) // all but the Vorbis comment and padding
            blocks << flac.mid(at, 4 + length);
        at += 4 + length;
    }
    const QByteArray vendor = "vorlane tests", field = "TITLE=" + title.toUtf8();
    // Inside the comment the lengths are little-endian, unlike the block header's. With the
    // 13-byte vendor and "TITLE=abc" it comes to 4 + 13 + 4 + 4 + 9 = 34 bytes.
    const QByteArray comment = le32(quint32(vendor.size())) + vendor + le32(1) + le32(quint32(field.size())) + field;
    blocks << fourBytes(char(4), char(comment.size() >> 16), char(comment.size() >> 8), char(comment.size())) + comment;
    QByteArray out = "fLaC";
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        QByteArray block = blocks[i];
        // The block that was last may have been dropped or moved forward, so the last-block bit is
        // set afresh; the comment, type 4, ends up as 0x84.
        block[0] = char((block[0] & 0x7f) | (i + 1 == blocks.size() ? 0x80 : 0));
        out += block;
    }
    // The loop left `at` on the first byte after the metadata, so the audio frames are copied as
    // they were.
    return out + flac.mid(at);
}

// Needs ffmpeg on the PATH. Its errors go to the test's own output, and a failed start, a timeout
// and a bad exit code all give false.
bool makeFlac(const QString &path, int frequency, const QString &title) {
    QDir().mkpath(QFileInfo(path).path());
    QProcess ff;
    ff.setProcessChannelMode(QProcess::ForwardedChannels);
    ff.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                           u"sine=frequency=%1:duration=1"_s.arg(frequency), u"-c:a"_s, u"flac"_s, u"-metadata"_s,
                           u"title="_s + title, path});
    return ff.waitForFinished(kBound) && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
}

// Creates missing folders and rewrites an existing file in place, so the file keeps its inode;
// replaceThroughTemporary() is the way to get a new one.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The temporary lies in the same folder, so the rename stays within one file system and swaps the
// file in one step. For a.mp3 it is named .a.mp3.part.
bool replaceThroughTemporary(const QString &path, const QByteArray &bytes) {
    const QFileInfo info(path);
    const QString temporary = info.path() + "/."_L1 + info.fileName() + ".part"_L1;
    return writeFile(temporary, bytes) && ::rename(temporary.toLocal8Bit().constData(), path.toLocal8Bit().constData()) == 0;
}

// Sets the access time along with the modification time. The change time cannot be set this way
// and becomes the moment of the call.
bool copyModificationTime(const QString &like, const QString &path) {
    struct stat st {};
    if (::stat(like.toLocal8Bit().constData(), &st) != 0)
        return false;
    const timespec times[2] = {st.st_atim, st.st_mtim}; // to the nanosecond
    return ::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), times, 0) == 0;
}

// The character after '/' is '0', so the two bounds enclose exactly the paths below the folder.
// For /r/lib1 they are /r/lib1/ and /r/lib10: /r/lib1/a.mp3 lies between, /r/lib10/a.mp3 sorts
// after both. A failed query gives one row with id -2 and the error as its path.
QList<Row> rowsUnder(UtilsClient &lib, const QString &dataDir, const QString &folder) {
    Reply r = lib.getIndexByQuery(dataDir, u"FieldA > %1 AND FieldA < %2 ORDER BY FieldA"_s.arg(quoted(folder + u'/'), quoted(folder + u'0')));
    QList<Row> rows;
    if (!r.ok)
        return {Row{-2, u"error: "_s + r.describe()}};
    for (const QVariant &v : r.value.toList())
        rows << Row{ixd::field(v, ixd::Id).toLongLong(), ixd::field(v, ixd::Path).toString()};
    return rows;
}

QSet<qint64> openedIds(UtilsClient &lib, const QString &dataDir) {
    Reply r = lib.getIndexByQuery(dataDir, u"FieldE > 0"_s);
    QSet<qint64> ids;
    // An id no row has, so that a failed query differs from an index with nothing opened.
    if (!r.ok)
        return {-2};
    for (const QVariant &v : r.value.toList())
        ids << ixd::field(v, ixd::Id).toLongLong();
    return ids;
}

namespace {
// The place linkLyric keeps for a lyric: told apart by its length.
qint64 placeFor(const QString &lyric) { return 1000 * (lyric.size() + 1); }
constexpr qint64 kPlacedLength = 3600 * 1000;
} // namespace

// Stores the lyric and a resume place worked out from it, so that linkOf() can see whether both
// followed the id. "/lyrics/b.lrc" has 13 characters and gets the place 14000.
bool linkLyric(UtilsClient &lib, const QString &dataDir, qint64 id, const QString &lyric) {
    return lib.setInfo(dataDir, int(id), lyric).ok &&
           lib.setResume(dataDir, int(id), placeFor(lyric), kPlacedLength).ok;
}

// Gives the lyric only when its place matches, and nothing when the id has neither. Half a link or
// an error comes back as a sentence, which then fails the caller's comparison with the expected
// lyric.
QString linkOf(UtilsClient &lib, const QString &dataDir, qint64 id) {
    Reply r = lib.getInfo(dataDir, int(id));
    if (!r.ok)
        return u"error: "_s + r.describe();
    const QString lyric = r.value.toString();
    Reply places = lib.resumePlaces(dataDir);
    if (!places.ok)
        return u"error: "_s + places.describe();
    QVariantList place;
    for (const QVariant &p : places.value.toList())
        if (p.toList().value(0).toLongLong() == id)
            place = p.toList();
    if (lyric.isEmpty())
        return place.isEmpty() ? QString() : u"a place without its lyric"_s;
    if (place.isEmpty())
        return u"%1 without its place"_s.arg(lyric);
    if (place.value(1).toLongLong() != placeFor(lyric) || place.value(2).toLongLong() != kPlacedLength)
        return u"%1 at another place"_s.arg(lyric);
    return lyric;
}

QString statusLabel(UtilsClient &lib, const QString &dataDir) {
    Reply r = lib.status(dataDir, kBound);
    return r.ok ? r.value.toList().value(0).toString() : u"error: "_s + r.describe();
}

// Gives -1 for an error, for no row and for more than one row alike.
qint64 idOf(UtilsClient &lib, const QString &dataDir, const QString &path) {
    Reply r = lib.getIndexByQuery(dataDir, u"FieldA = "_s + quoted(path));
    return r.ok && r.value.toList().size() == 1 ? ixd::field(r.value.toList().first(), ixd::Id).toLongLong() : -1;
}

// Writes a new song into a watched folder and waits for its row, which callers take as the sign
// that the changes made before it are in. The name must not have been used before.
bool watchSettled(UtilsClient &lib, const QString &dataDir, const QString &watchedFolder, const QString &name) {
    const QString path = watchedFolder + u'/' + name;
    // The count is taken before the file is written, so a change that comes in between is not
    // missed by the first wait.
    Reply now = lib.waitChanges(dataDir, {}, -1, kBound); // behind the count: answered at once
    if (!now.ok || !writeFile(path, Mp3{quint32(qHash(name)), name}.bytes()))
        return false;
    qint64 since = now.value.toLongLong();
    QDeadlineTimer deadline(kBound);
    while (idOf(lib, dataDir, path) < 0) {
        // A moved count may belong to some other change, so the loop asks for the row again. The
        // floor of 1 ms keeps the timeout positive once the deadline has passed.
        Reply moved = lib.waitChanges(dataDir, {}, since, int(qMax<qint64>(1, deadline.remainingTime())));
        if (!moved.ok)
            return false;
        since = moved.value.toLongLong();
    }
    return true;
}

QString differs(const QStringList &actual, const QStringList &expected) {
    if (actual == expected)
        return {};
    return u"\n  actual:   "_s + actual.join("\n            "_L1) + u"\n  expected: "_s + expected.join("\n            "_L1);
}

namespace shim {
bool loaded() { return shimSymbol<void *>("statfail_rule") != nullptr; }

// False when the shim is not loaded as well as when it refuses the rule.
bool rule(const QString &name, int err, int how) {
    auto fn = shimSymbol<int (*)(const char *, int, int)>("statfail_rule");
    return fn && fn(name.toLocal8Bit().constData(), err, how) == 0;
}

void clear() {
    if (auto fn = shimSymbol<void (*)()>("statfail_clear"))
        fn();
}

HeldWatch::HeldWatch(const QString &poke) {
    auto hold = shimSymbol<void (*)(int)>("statfail_hold_watch");
    auto held = shimSymbol<int (*)()>("statfail_held");
    if (!hold || !held)
        return;
    hold(1);
    // Set before the wait, because release() does nothing while this is false and the timeout
    // below needs it to lift the hold.
    held_ = true;
    // The watcher may be in a wait begun before the hold: an event under a
    // watched folder brings it round to its next one, which holds.
    QDeadlineTimer deadline(kBound);
    for (int n = 0; held() == 0; ++n) {
        if (deadline.hasExpired()) {
            release();
            return;
        }
        writeFile(poke, QByteArray::number(n));
        QThread::msleep(10);
    }
}

void HeldWatch::release() {
    if (!held_)
        return;
    if (auto hold = shimSymbol<void (*)(int)>("statfail_hold_watch"))
        hold(0);
    held_ = false;
}
} // namespace shim

// The namespace must come first, or the change to / would reach the mounts of the whole system. It
// starts as a copy with the same propagation, so without the second call mounts made here could
// still spread out. Only the calling thread moves; threads it starts later follow it.
QString enterPrivateMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0)
        return u"unshare(CLONE_NEWNS): "_s + QString::fromLocal8Bit(std::strerror(errno));
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return u"making / private: "_s + QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

bool mountTmpfs(const QString &at) {
    return QDir().mkpath(at) && ::mount("tmpfs", at.toLocal8Bit().constData(), "tmpfs", 0, "size=64m") == 0;
}

// Shows the same folder at a second path; mounts below `from` are not carried along.
bool bindMount(const QString &from, const QString &at) {
    return QDir().mkpath(at) && ::mount(from.toLocal8Bit().constData(), at.toLocal8Bit().constData(), nullptr, MS_BIND, nullptr) == 0;
}

// Without flags this fails while something still holds a file or a working directory on the mount.
bool unmount(const QString &at) { return ::umount2(at.toLocal8Bit().constData(), 0) == 0; }

// Root reads past permission bits through these two capabilities, so a locked folder would not be
// locked for it. They leave only the effective set and stay permitted, which lets the destructor
// bring them back. This applies to the calling thread and to threads it starts meanwhile.
WithoutDacOverride::WithoutDacOverride() {
    if (::syscall(SYS_capget, &header_, saved_) != 0)
        return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
}

WithoutDacOverride::~WithoutDacOverride() {
    if (lowered_)
        ::syscall(SYS_capset, &header_, saved_);
}

} // namespace identity

namespace identity {

ThreeSongs::ThreeSongs(const QString &r, const QByteArray &flac)
    : root(r), music(r + "/music"_L1), other(r + "/other"_L1), data(r + "/data"_L1), b(flac) {}

bool ThreeSongs::load() {
    // The threads the first calls start inherit it: the readers' with the
    // status, the writer's with a list run of no file.
    WithoutDacOverride asUser;
    lib = std::make_unique<UtilsClient>();
    return lib->isLoaded() && lib->status(data, kBound).ok && lib->indexFromList(data, root, {}, kBound).ok;
}

// Brings up the known starting point: b linked, c opened, a plain. An already loaded library is
// kept, and the last check makes sure the index shows exactly unchanged().
bool ThreeSongs::start() {
    if (!writeFile(music + "/A/a.mp3"_L1, a.bytes()) || !writeFile(music + "/A/b.flac"_L1, b) ||
        !writeFile(music + "/B/c.mp3"_L1, c.bytes()) || !QDir().mkpath(other))
        return false;
    if (!lib && !load())
        return false;
    if (!walk())
        return false;
    Reply opened = lib->markAndGet(data, music + "/B/c.mp3"_L1, kBound);
    if (!opened.ok)
        return false;
    ids[u"a"_s] = idOf(*lib, data, music + "/A/a.mp3"_L1);
    ids[u"b"_s] = idOf(*lib, data, music + "/A/b.flac"_L1);
    ids[u"c"_s] = ixd::field(opened.value, ixd::Id).toLongLong();
    return ids[u"a"_s] > 0 && ids[u"b"_s] > 0 && linkLyric(*lib, data, ids[u"b"_s], u"/lyrics/b.lrc"_s) &&
           state() == unchanged();
}

// Behind the count (-1): answered at once, once the folders are watched.
bool ThreeSongs::watch() { return lib->waitChanges(data, {music, other}, -1, kBound).ok; }

// The sentinel goes into `other`, so watch() must have been called before. The "settled-" prefix
// is what state() leaves out.
bool ThreeSongs::settle() { return watchSettled(*lib, data, other, u"settled-%1.mp3"_s.arg(++settled_)); }

bool ThreeSongs::walk() {
    return lib->indexFolder(data, music, kBound).ok && lib->indexFolder(data, other, kBound).ok;
}

QStringList ThreeSongs::state() {
    const QSet<qint64> opened = openedIds(*lib, data);
    qint64 newest = 0;
    for (qint64 id : std::as_const(ids))
        newest = qMax(newest, id);
    QStringList out;
    QSet<qint64> present;
    for (const QString &folder : {music, other}) {
        for (const Row &row : rowsUnder(*lib, data, folder)) {
            if (QFileInfo(row.path).fileName().startsWith("settled-"_L1))
                continue;
            QString who = ids.key(row.id);
            // An unknown id above all the known ones was given out later; one below them should
            // not turn up on a new row. With ids 1, 3 and 4 known, 7 reads "new" and 2 reads
            // "reused".
            if (who.isEmpty())
                who = row.id > newest ? u"new"_s : u"reused"_s;
            QString line = row.path.mid(root.size() + 1) + u'=' + who;
            if (opened.contains(row.id))
                line += " opened"_L1;
            if (!linkOf(*lib, data, row.id).isEmpty())
                line += " linked"_L1;
            out << line;
            present << row.id;
        }
    }
    // Songs whose id has no row left are listed after the rows, and still show whether their link
    // is kept.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it)
        if (!present.contains(it.value()))
            out << u"gone "_s + it.key() + (linkOf(*lib, data, it.value()).isEmpty() ? ""_L1 : " linked"_L1);
    return out;
}

// The lines must stand in the order state() gives them: the music folder first, sorted by path.
QStringList ThreeSongs::unchanged() {
    return {u"music/A/a.mp3=a"_s, u"music/A/b.flac=b linked"_s, u"music/B/c.mp3=c opened"_s};
}

} // namespace identity
