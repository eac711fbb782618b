// Odd files on disk against the real index library: a FIFO named like a song
// (its open would wait for a writer forever), sparse files of zeros (a
// preallocated download), damaged files of each format, an unreadable folder,
// a tree deeper than the walk goes, and one path spelled several ways.
// Each call must be answered within a generous bound, and the status must
// say what was passed over.
#include "utils_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBound = 60000; // ms: "answered", where a fault took minutes or forever
// The library's reading threads.
constexpr int kReaders = 3;

// A tiny MP3 of silence: `frames` MPEG-1 layer III frames (128 kbit/s,
// 44.1 kHz, 417 bytes each), about 26 ms each.
QByteArray mp3Frames(int frames) {
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    frame[3] = char(0x00);
    return frame.repeated(frames);
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file of `size` bytes of zeros that costs no disk (as truncate -s makes
// it), with `head` at its start and `tail` 1000 bytes before its end.
bool writeSparse(const QString &path, qint64 size, const QByteArray &head = {}, const QByteArray &tail = {}) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(head) == head.size() && f.resize(size) && f.seek(size - 1000) &&
           f.write(tail) == tail.size();
}

QByteArray randomBytes(int n) {
    QByteArray bytes(n, '\0');
    QRandomGenerator gen(42);
    for (char &c : bytes)
        c = char(gen.bounded(256));
    return bytes;
}

QString statusLabel(UtilsClient &lib, const QString &dataDir) {
    Reply st = lib.status(dataDir);
    return st.ok ? st.value.toList().value(0).toString() : u"error: "_s + st.describe();
}

// Paths of the rows whose path ends with `name`.
QStringList rowsNamed(UtilsClient &lib, const QString &dataDir, const QString &name) {
    Reply r = lib.getIndexByQuery(dataDir, u"\"FieldA\" LIKE '%/"_s + name + u"'"_s);
    return r.ok ? ixd::column(r.value, ixd::Path) : QStringList{u"error: "_s + r.describe()};
}

// Without the capabilities that let root read any folder, for as long as it
// lives (threads started meanwhile inherit it): a folder with mode 000 is
// then unreadable for root too.
class WithoutDacOverride {
public:
    WithoutDacOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutDacOverride() {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool lowered_ = false;
};

// The library loaded anew, so that its threads start without the
// capabilities that let root read any folder, and `music` indexed while the
// folder `locked` (none when empty) has mode 000; its mode is given back
// after, or the answer is taken as failed.
std::unique_ptr<UtilsClient> indexLocked(const QString &dataDir, const QString &music, const QString &locked,
                                         Reply &indexed) {
    std::optional<WithoutDacOverride> asUser;
    if (!locked.isEmpty())
        asUser.emplace();
    auto lib = std::make_unique<UtilsClient>();
    indexed = lib->indexFolder(dataDir, music, kBound);
    asUser.reset();
    if (!locked.isEmpty() && ::chmod(locked.toLocal8Bit().constData(), 0755) != 0)
        indexed = Reply{};
    return lib;
}

// Songs A/a.mp3, A/b.mp3 and B/c.mp3 under `music`, indexed, with B/c.mp3
// opened and linked to a lyric: its id, or -1 when any step failed.
int indexThreeSongs(UtilsClient &lib, const QString &dataDir, const QString &music) {
    for (const QString &song : {u"A/a.mp3"_s, u"A/b.mp3"_s, u"B/c.mp3"_s}) {
        if (!QDir().mkpath(QFileInfo(music + u'/' + song).path()) || !writeFile(music + u'/' + song, mp3Frames(40)))
            return -1;
    }
    if (!lib.indexFolder(dataDir, music, kBound).ok)
        return -1;
    Reply marked = lib.markAndGet(dataDir, music + "/B/c.mp3"_L1, kBound);
    if (!marked.ok)
        return -1;
    const int id = ixd::field(marked.value, ixd::Id).toInt();
    return lib.setInfo(dataDir, id, u"/lyrics/c.lrc"_s).ok ? id : -1;
}

} // namespace

class TestIndexOddFiles : public QObject {
    Q_OBJECT

private slots:
    // A FIFO named like a song: not media anywhere, and no call on it holds a
    // thread, so queries go on and the library unloads.
    void fifoNamedLikeASong() {
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(music));
        QVERIFY(writeFile(music + "/song.mp3"_L1, mp3Frames(40)));
        const QString fifo = music + "/x.mp3"_L1;
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0644), 0);

        auto lib = std::make_unique<UtilsClient>();
        QVERIFY2(lib->isLoaded(), qPrintable(lib->loadError()));
        // More of them than the pool has readers: each would hold one for good.
        for (int i = 0; i < 4; ++i) {
            Reply cover = lib->tagImage(fifo, kBound);
            QVERIFY2(cover.ok && cover.value.toByteArray().isEmpty(), qPrintable(cover.describe()));
            Reply frame = lib->frameImage(dataDir, fifo, kBound);
            QVERIFY2(frame.ok && frame.value.toByteArray().isEmpty(), qPrintable(frame.describe()));
        }
        Reply st = lib->status(dataDir, kBound);
        QVERIFY2(st.ok, qPrintable(st.describe()));

        Reply groups = lib->listOfGroups(music);
        QVERIFY2(groups.ok, qPrintable(groups.describe()));
        QCOMPARE(ixd::column(groups.value, ixd::Path), QStringList{music + "/song.mp3"_L1});

        Reply indexed = lib->indexFolder(dataDir, music, kBound);
        QVERIFY2(indexed.ok, qPrintable(indexed.describe()));
        QCOMPARE(indexed.value.toLongLong(), 1);
        QVERIFY2(statusLabel(*lib, dataDir).contains(u"1 file skipped"_s), qPrintable(statusLabel(*lib, dataDir)));
        Reply listed = lib->indexFromList(dataDir, music, {fifo}, kBound);
        QVERIFY2(listed.ok && listed.value.toLongLong() == 0, qPrintable(listed.describe()));
        Reply marked = lib->markAndGet(dataDir, fifo, kBound);
        QCOMPARE(marked.code, u"not_found"_s);

        // Unloading joins the library's threads: none may be stuck.
        auto unloaded = std::async(std::launch::async, [&] { return lib->unload(); });
        QVERIFY2(unloaded.wait_for(std::chrono::milliseconds(kBound)) == std::future_status::ready,
                 "unloading the library did not return");
        QCOMPARE(unloaded.get(), 0);
    }

    // Sparse files of zeros named like songs (nothing, a tag, or a second of
    // audio before the zeros): read within the bounds and counted unreadable.
    void zeroFilledSongs_data() {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("zeros") << 256 << QByteArray() << QByteArray();
        // An ID3v2 tag (empty, 100 bytes of padding) and then zeros.
        QTest::newRow("tag, then zeros") << 256 << QByteArray("ID3\x03\x00\x00\x00\x00\x00\x64", 10) + QByteArray(100, '\0')
                                         << QByteArray();
        QTest::newRow("a second of audio, then zeros") << 256 << mp3Frames(40) << QByteArray();
        // The limits on what one read of tags may cost, which stop a parser
        // that scans past these checks, are tested in tst_tag_read_limits.
    }
    void zeroFilledSongs() {
        QFETCH(int, megabytes);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(music));
        const QString zero = music + "/zero.mp3"_L1;
        const qint64 size = qint64(megabytes) << 20;
        QVERIFY(writeSparse(zero, size, head, tail));
        UtilsClient lib;
        QElapsedTimer timer;
        timer.start();
        Reply indexed = lib.indexFolder(dataDir, music, kBound);
        QVERIFY2(indexed.ok, qPrintable(indexed.describe()));
        QCOMPARE(indexed.value.toLongLong(), 1);
        QVERIFY2(statusLabel(lib, dataDir).contains(u"1 unreadable file"_s), qPrintable(statusLabel(lib, dataDir)));
        Reply cover = lib.tagImage(zero, kBound);
        QVERIFY2(cover.ok && cover.value.toByteArray().isEmpty(), qPrintable(cover.describe()));
        QVERIFY(QFile(zero).resize(size + 1)); // changed: marknget reads it again
        Reply marked = lib.markAndGet(dataDir, zero, kBound);
        QVERIFY2(marked.ok, qPrintable(marked.describe()));
        QCOMPARE(ixd::field(marked.value, ixd::Path).toString(), zero);
        qInfo("index, cover and mark of a %d MB file of zeros: %lld ms", megabytes, timer.elapsed());
    }

    // The song being played is marked while a long indexing run holds the
    // writer: the mark goes first, between two of the run's steps.
    void markWhileIndexingOddFiles() {
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(music));
        QStringList odd;
        for (int i = 0; i < 3; ++i) {
            odd << music + u"/zero%1.mp3"_s.arg(i);
            QVERIFY(writeSparse(odd.last(), qint64(256) << 20, mp3Frames(40)));
        }
        const QString song = tmp.path() + "/playing.mp3"_L1;
        QVERIFY(writeFile(song, mp3Frames(40)));
        UtilsClient lib;
        // A row for the clauses below to run on, in a folder of its own (and
        // the store open: the mark waits for nothing else).
        const QString seed = tmp.path() + "/seed"_L1;
        QVERIFY(QDir().mkpath(seed));
        QVERIFY(writeFile(seed + "/seed.mp3"_L1, mp3Frames(1)));
        QVERIFY(lib.indexFolder(dataDir, seed, kBound).ok);
        // Every reader busy with a clause that runs to its time limit, taken
        // before the run's files in the order the calls come: the run's
        // files are read only once the clauses end, however fast they are.
        auto query = reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(
            lib.symbol("wire_getindexbyquery"));
        const QString endless = u"EXISTS (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x > 0)"
                                " SELECT 1 FROM c WHERE x < 0)"_s;
        QList<int64_t> clauses;
        for (int i = 0; i < kReaders; ++i)
            clauses << lib.send([&](int64_t port) { query(port, lib.text(dataDir), lib.text(endless)); });
        // The run of the odd files, listed (a folder's run walks the folder
        // first, in a step of its own that waits for the readers too).
        auto index = reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *, wire_StringList *)>(
            lib.symbol("wire_indexfromlist"));
        const int64_t run =
            lib.send([&](int64_t port) { index(port, lib.text(dataDir), lib.text(music), lib.texts(odd)); });
        // A run behind it on the writer (of no file): answered, it has let
        // the run take its steps up to the reading of its files.
        QVERIFY(lib.indexFromList(dataDir, seed, {}, kBound).ok);
        // The mark comes between two steps of the run: answered while the
        // run's files still wait for the readers.
        Reply marked = lib.markAndGet(dataDir, song, kBound);
        QVERIFY2(marked.ok, qPrintable(marked.describe()));
        QVERIFY2(lib.wait(clauses.first(), 0).code == u"timeout"_s, "the mark waited for the readers");
        QVERIFY2(lib.wait(run, 0).code == u"timeout"_s, "the mark waited for the run");
        Reply indexed = lib.wait(run, kBound);
        QVERIFY2(indexed.ok, qPrintable(indexed.describe()));
        QCOMPARE(indexed.value.toLongLong(), 3);
    }

    // What a walk passes over, by reason, the same for every format.
    void passedOverIsCounted_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label"); // expected in the status label
        QTest::newRow("damaged flac") << u"flac"_s << u"1 unreadable file"_s;
        QTest::newRow("damaged mp3") << u"mp3"_s << u"1 unreadable file"_s;
        QTest::newRow("damaged ogg") << u"ogg"_s << u"1 unreadable file"_s;
        QTest::newRow("damaged m4a") << u"m4a"_s << u"1 unreadable file"_s;
        QTest::newRow("unreadable folder of three") << u"folder"_s << u"1 unreadable folder"_s;
        QTest::newRow("66 levels deep") << u"deep"_s << u"1 folder too deep"_s;
    }
    void passedOverIsCounted() {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(music));
        QVERIFY(writeFile(music + "/fine.mp3"_L1, mp3Frames(40)));
        QString locked;
        if (kind == u"folder") {
            locked = music + "/locked"_L1;
            QVERIFY(QDir().mkpath(locked));
            for (int i = 0; i < 3; ++i)
                QVERIFY(writeFile(locked + u"/%1.mp3"_s.arg(i), mp3Frames(40)));
            QCOMPARE(::chmod(locked.toLocal8Bit().constData(), 0), 0);
        } else if (kind == u"deep") {
            QString dir = music;
            for (int i = 0; i < 66; ++i)
                dir += "/d"_L1;
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(writeFile(dir + "/deep.mp3"_L1, mp3Frames(40)));
        } else {
            QVERIFY(writeFile(music + "/broken."_L1 + kind, randomBytes(4096)));
        }
        Reply indexed;
        const auto libHolder = indexLocked(dataDir, music, locked, indexed);
        UtilsClient &lib = *libHolder;
        QVERIFY2(indexed.ok, qPrintable(indexed.describe()));
        const QString text = statusLabel(lib, dataDir);
        QVERIFY2(text.contains(label), qPrintable(text));
        QVERIFY2(!text.contains(u"unreadable file"_s) || label.contains(u"unreadable file"_s), qPrintable(text));
        QVERIFY2(!text.contains(u"skipped"_s), qPrintable(text));
    }

    // A row goes only when its file is known to be gone: a folder the walk
    // cannot see into (a disk not mounted, no access) keeps its rows, and the
    // files opened from it their marks.
    void unseenFoldersKeepTheirRows_data() {
        QTest::addColumn<QString>("happening");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("markKept"); // the opened mark and lyric link of B/c.mp3
        QTest::newRow("the music folder missing") << u"root missing"_s << 3 << true;
        QTest::newRow("the music folder unreadable") << u"root locked"_s << 3 << true;
        QTest::newRow("an album folder unreadable") << u"album locked"_s << 3 << true;
        QTest::newRow("a song deleted") << u"song deleted"_s << 2 << false;
        QTest::newRow("an album folder deleted") << u"album deleted"_s << 2 << false;
    }
    void unseenFoldersKeepTheirRows() {
        QFETCH(QString, happening);
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        int songId = -1;
        const auto songRows = [&](UtilsClient &lib) {
            Reply r = lib.getIndexByQuery(dataDir, u"\"FieldA\" LIKE '%.mp3'"_s);
            return r.ok ? ixd::column(r.value, ixd::Path) : QStringList{u"error: "_s + r.describe()};
        };
        {
            UtilsClient lib;
            songId = indexThreeSongs(lib, dataDir, music);
            QVERIFY(songId >= 0);
            QCOMPARE(songRows(lib).size(), 3);
        }

        QString locked;
        if (happening == u"root missing")
            QVERIFY(QDir().rename(music, tmp.path() + "/unmounted"_L1));
        else if (happening == u"root locked")
            locked = music;
        else if (happening == u"album locked")
            locked = music + "/B"_L1;
        else if (happening == u"song deleted")
            QVERIFY(QFile::remove(music + "/B/c.mp3"_L1));
        else if (happening == u"album deleted")
            QVERIFY(QDir(music + "/B"_L1).removeRecursively());
        if (!locked.isEmpty())
            QCOMPARE(::chmod(locked.toLocal8Bit().constData(), 0), 0);
        Reply indexed;
        const auto libHolder = indexLocked(dataDir, music, locked, indexed);
        UtilsClient &lib = *libHolder;
        QVERIFY2(indexed.ok, qPrintable(indexed.describe()));

        QTEST(int(songRows(lib).size()), "rowsAfter");
        // The settings page names the library folder that is not there.
        const bool rootAway = happening.startsWith(u"root"_s);
        const QString status = statusLabel(lib, dataDir);
        QVERIFY2(status.contains(u"not available: "_s + music) == rootAway, qPrintable(status));
        if (happening == u"root missing") {
            QVERIFY(QDir().rename(tmp.path() + "/unmounted"_L1, music));
            QVERIFY(lib.indexFolder(dataDir, music, kBound).ok);
            QVERIFY2(!statusLabel(lib, dataDir).contains(u"not available"_s), qPrintable(statusLabel(lib, dataDir)));
        }
        Reply opened = lib.getIndexByQuery(dataDir, u"\"FieldE\" > 0"_s);
        QVERIFY2(opened.ok, qPrintable(opened.describe()));
        const QStringList marked = ixd::column(opened.value, ixd::Path);
        QTEST(marked.contains(music + "/B/c.mp3"_L1), "markKept");
        // Its lyric link stays with its id, also when the file is gone: the
        // file taken for it if it comes back finds it again, and no other
        // file is ever given that id.
        QFETCH(bool, markKept);
        Reply link = lib.getInfo(dataDir, songId);
        QVERIFY2(link.ok, qPrintable(link.describe()));
        QCOMPARE(link.value.toString(), u"/lyrics/c.lrc"_s);
        if (markKept)
            return;
        // The removed row had the highest id: a song added now still takes
        // a new one.
        QVERIFY(QDir().mkpath(music + "/C"_L1));
        QVERIFY(writeFile(music + "/C/d.mp3"_L1, mp3Frames(41)));
        QVERIFY(lib.indexFolder(dataDir, music, kBound).ok);
        Reply added = lib.getIndexByQuery(dataDir, u"\"FieldA\" LIKE '%/d.mp3'"_s);
        QVERIFY2(added.ok && added.value.toList().size() == 1, qPrintable(added.describe()));
        QCOMPARE_GT(ixd::field(added.value.toList().first(), ixd::Id).toInt(), songId);
    }

    // A file renamed or moved within the library keeps its row: its id, its
    // opened mark and its lyric link. A copy alike to its original (the same
    // size and time) takes nothing from it.
    void movedFilesKeepTheirRows_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("copy");
        QTest::newRow("a file renamed") << u"B/c.mp3"_s << u"B/c (live).mp3"_s << false;
        QTest::newRow("its album folder renamed") << u"B"_s << u"B (2019)"_s << false;
        QTest::newRow("moved to another album") << u"B/c.mp3"_s << u"A/c.mp3"_s << false;
        QTest::newRow("a copy beside it") << u"B/c.mp3"_s << u"B/c copy.mp3"_s << true;
    }
    void movedFilesKeepTheirRows() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, copy);
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        UtilsClient lib;
        const int id = indexThreeSongs(lib, dataDir, music);
        QVERIFY(id >= 0);
        const QString original = music + "/B/c.mp3"_L1;

        if (copy) {
            QVERIFY(QFile::copy(original, music + u'/' + to));
            QFile made(music + u'/' + to);
            QVERIFY(made.open(QIODevice::ReadWrite));
            QVERIFY(made.setFileTime(QFileInfo(original).lastModified(), QFileDevice::FileModificationTime));
        } else {
            QVERIFY(QDir().rename(music + u'/' + from, music + u'/' + to));
        }
        QVERIFY(lib.indexFolder(dataDir, music, kBound).ok);

        const QString now = copy ? original : music + u'/' + to + (from == u"B"_s ? "/c.mp3"_L1 : ""_L1);
        Reply row = lib.getIndexByQuery(dataDir, u"\"FieldA\" = '"_s + QString(now).replace(u'\'', "''"_L1) + u"'"_s);
        QVERIFY2(row.ok && row.value.toList().size() == 1, qPrintable(row.describe()));
        const QVariant found = row.value.toList().first();
        QCOMPARE(ixd::field(found, ixd::Id).toInt(), id);
        Reply opened = lib.getIndexByQuery(dataDir, u"\"FieldE\" > 0"_s);
        QVERIFY(opened.ok);
        QCOMPARE(ixd::column(opened.value, ixd::Path), QStringList{now});
        QCOMPARE(lib.getInfo(dataDir, id).value.toString(), u"/lyrics/c.lrc"_s);
        Reply all = lib.getIndexByQuery(dataDir, u"\"FieldA\" LIKE '%.mp3'"_s);
        QVERIFY(all.ok);
        QCOMPARE(all.value.toList().size(), copy ? 4 : 3);
    }

    // One file, one row, however its path is spelled.
    void oneRowPerFile_data() {
        QTest::addColumn<QString>("spelling"); // "M" stands for the music folder
        QTest::newRow("plain") << u"M/b/song.mp3"_s;
        QTest::newRow("double separator") << u"M//b/song.mp3"_s;
        QTest::newRow("dot") << u"M/./b/song.mp3"_s;
        QTest::newRow("dot dot") << u"M/b/../b/song.mp3"_s;
    }
    void oneRowPerFile() {
        QFETCH(QString, spelling);
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(music + "/b"_L1));
        const QString path = music + "/b/song.mp3"_L1;
        QVERIFY(writeFile(path, mp3Frames(40)));
        const QString odd = music + spelling.mid(1);
        const QString oddFolder = odd.left(odd.lastIndexOf(u'/')) + u'/';
        UtilsClient lib;
        QVERIFY(lib.indexFolder(dataDir, oddFolder).ok);
        QVERIFY(lib.indexFromList(dataDir, oddFolder, {odd}).ok);
        Reply marked = lib.markAndGet(dataDir, odd);
        QVERIFY2(marked.ok, qPrintable(marked.describe()));
        QCOMPARE(ixd::field(marked.value, ixd::Path).toString(), path);
        QVERIFY(lib.markAndGet(dataDir, path).ok);
        QCOMPARE(rowsNamed(lib, dataDir, u"song.mp3"_s), QStringList{path});
        Reply groups = lib.listOfGroups(oddFolder);
        QCOMPARE(ixd::column(groups.value, ixd::Path), QStringList{path});
    }

    void relativePathsAreRefused_data() {
        QTest::addColumn<QString>("call");
        QTest::newRow("marknget") << u"marknget"_s;
        QTest::newRow("indexfolder") << u"indexfolder"_s;
        QTest::newRow("indexfromlist") << u"indexfromlist"_s;
        QTest::newRow("list_of_groups") << u"groups"_s;
    }
    void relativePathsAreRefused() {
        QFETCH(QString, call);
        QTemporaryDir tmp;
        const QString dataDir = tmp.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(tmp.path() + "/music"_L1));
        QVERIFY(writeFile(tmp.path() + "/music/song.mp3"_L1, mp3Frames(40)));
        // Relative to the current folder, the file would be there.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(tmp.path()));
        UtilsClient lib;
        Reply r = call == u"marknget"        ? lib.markAndGet(dataDir, u"music/song.mp3"_s)
                  : call == u"indexfolder"   ? lib.indexFolder(dataDir, u"music"_s)
                  : call == u"indexfromlist" ? lib.indexFromList(dataDir, u"music"_s, {u"song.mp3"_s})
                                             : lib.listOfGroups(u"music"_s);
        QDir::setCurrent(before);
        QCOMPARE(r.code, u"bad_argument"_s);
        QCOMPARE(rowsNamed(lib, dataDir, u"song.mp3"_s), QStringList{});
    }

    // A list names files inside its folder only.
    void listedFilesOutsideTheFolder() {
        QTemporaryDir tmp;
        const QString music = tmp.path() + "/music"_L1, dataDir = tmp.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(music));
        QVERIFY(QDir().mkpath(tmp.path() + "/elsewhere"_L1));
        QVERIFY(writeFile(tmp.path() + "/outside.mp3"_L1, mp3Frames(40)));
        QVERIFY(writeFile(tmp.path() + "/elsewhere/x.mp3"_L1, mp3Frames(40)));
        UtilsClient lib;
        Reply r = lib.indexFromList(
            dataDir, music, {music + "/../outside.mp3"_L1, u"../outside.mp3"_s, tmp.path() + "/elsewhere/x.mp3"_L1});
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QCOMPARE(r.value.toLongLong(), 0);
        QCOMPARE(rowsNamed(lib, dataDir, u"outside.mp3"_s), QStringList{});
        QCOMPARE(rowsNamed(lib, dataDir, u"x.mp3"_s), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestIndexOddFiles)
#include "tst_index_odd_files.moc"
