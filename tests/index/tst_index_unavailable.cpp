// Nothing leaves the index without proof that its file is gone: a library
// folder moved away, deleted, reached through a link whose target is gone,
// replaced by an empty mount point; a disk unmounted from inside it; a watch
// queue that overflowed; a stat that fails with another error than "no such
// file" (the stat shim), in a walk, a list run, a watch batch or an open; an
// entry of unknown type whose stat fails; a folder made unreadable. Each keeps
// every row, mark and link, and the status names a library folder or disk
// that is not there; when it comes back, the same ids are there.
//
// Runs with statfail_shim preloaded, as root: the mounts are made in a mount
// namespace of the test's own (skipped with the reason when it may not make
// one); the library's threads run without the capabilities that let root
// read any folder.
#include "identity_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Qt::StringLiterals;
using namespace identity;

class TestIndexUnavailable : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QByteArray flac_;
    QString noMounts_; // why the test may not mount, or ""
    QStringList mounted_, locked_;
    int situations_ = 0;

    static bool touch(const QString &path) { return ::utimensat(AT_FDCWD, path.toLocal8Bit().constData(), nullptr, 0) == 0; }
    static bool rename(const QString &from, const QString &to) {
        return ::rename(from.toLocal8Bit().constData(), to.toLocal8Bit().constData()) == 0;
    }

    // More events under a watched folder than the kernel queues for one
    // watcher: it reports that it lost track (IN_Q_OVERFLOW).
    static bool overflow(const QString &folder) {
        bool ok = false;
        const int queued = QByteArray(readFile(u"/proc/sys/fs/inotify/max_queued_events"_s)).trimmed().toInt(&ok);
        const QByteArray name = (folder + "/flood.txt"_L1).toLocal8Bit();
        for (int i = 0; ok && i < queued / 2 + 100; ++i) { // three events each
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            ok = fd >= 0 && ::close(fd) == 0 && ::unlink(name.constData()) == 0;
        }
        return ok;
    }

    bool mount(const QString &from, const QString &at) {
        if (!bindMount(from, at))
            return false;
        mounted_ << at;
        return true;
    }
    bool unmountOne(const QString &at) {
        mounted_.removeOne(at);
        return unmount(at);
    }
    bool lock(const QString &folder) {
        locked_ << folder;
        return ::chmod(folder.toLocal8Bit().constData(), 0) == 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        QVERIFY2(shim::loaded(), "run with LD_PRELOAD=libstatfail_shim.so (the CTest entry sets it)");
        noMounts_ = enterPrivateMountNamespace(); // before the library starts a thread
        const QString flac = tmp_.path() + "/tone.flac"_L1;
        QVERIFY(makeFlac(flac, 523, u"B"_s));
        flac_ = readFile(flac);
    }

    void cleanup() {
        shim::clear();
        for (const QString &folder : std::as_const(locked_))
            ::chmod(folder.toLocal8Bit().constData(), 0755);
        locked_.clear();
        while (!mounted_.isEmpty())
            unmount(mounted_.takeLast());
    }

    void keptWhileUnavailable_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("named"); // the folder the status names as not available, below the root
        const auto row = [](const char *situation, const QString &named = {}) {
            QTest::newRow(situation) << QString::fromLatin1(situation) << named;
        };
        row("library folder moved away, watched, moved back", u"music"_s);
        row("library folder deleted, watched", u"music"_s);
        row("watch overflow");
        row("watch overflow, library folder a link");
        row("library folder a link, its target gone", u"music"_s);
        row("library folder a link, its target gone, watched", u"music"_s);
        row("disk unmounted from an album folder", u"music/B"_s);
        row("disk unmounted from an album folder, watched", u"music/B"_s);
        row("library folder an empty mount point", u"music"_s);
        row("song EIO, walked");
        row("song EIO, listed");
        row("song EIO, watched");
        row("song EIO, opened");
        row("song ETIMEDOUT, listed");
        row("album folder EACCES, walked");
        row("album folder EACCES, watched");
        row("album folder ETIMEDOUT, watched");
        row("album folder of unknown type, its stat EIO, walked");
        row("album folder mode 000, watched");
    }
    void keptWhileUnavailable() {
        QFETCH(QString, situation);
        QFETCH(QString, named);
        const bool mounts = situation.contains(u"mount"_s);
        if (mounts && !noMounts_.isEmpty())
            QSKIP(qPrintable(u"cannot mount here: "_s + noMounts_));
        ThreeSongs s(tmp_.path() + u"/s%1"_s.arg(++situations_), flac_);
        const QString disk = s.path(u"disk"_s), away = s.path(u"away"_s);
        const QString c = s.path(u"music/B/c.mp3"_s), album = s.path(u"music/B"_s);
        const bool link = situation.contains(u"a link"_s);
        if (link) {
            QVERIFY(QDir().mkpath(disk + "/Music"_L1));
            QVERIFY(QFile::link(disk + "/Music"_L1, s.music));
        }
        if (mounts) {
            QVERIFY(mountTmpfs(disk));
            mounted_ << disk;
            QVERIFY(mount(disk, situation.contains(u"album"_s) ? album : s.music));
        }
        QVERIFY(s.start());
        const bool watched = situation.contains(u"watched"_s) || situation.contains(u"overflow"_s);
        if (watched)
            QVERIFY(s.watch());
        std::unique_ptr<shim::HeldWatch> held;
        if (watched && (situation.startsWith(u"song"_s) || situation.startsWith(u"album"_s) ||
                        situation.contains(u"overflow"_s))) {
            held = std::make_unique<shim::HeldWatch>(s.other + "/poke.txt"_L1);
            QVERIFY2(held->isHeld(), "the folder watcher was not held");
            if (!situation.contains(u"overflow"_s))
                QVERIFY(touch(c)); // the watch reports it: the batch looks at it
        }

        // What the user's machine did.
        const QString target = link ? disk + "/Music"_L1 : s.music;
        if (situation.startsWith(u"library folder moved away"_s))
            QVERIFY(rename(s.music, away));
        else if (situation.startsWith(u"library folder deleted"_s))
            QVERIFY(QDir(s.music).removeRecursively());
        else if (situation.contains(u"overflow"_s))
            QVERIFY(overflow(s.other));
        else if (situation.contains(u"target gone"_s))
            QVERIFY(rename(target, disk + "/Music.away"_L1));
        else if (mounts)
            QVERIFY(unmountOne(situation.contains(u"album"_s) ? album : s.music));
        else if (situation.startsWith(u"song EIO"_s))
            QVERIFY(shim::rule(u"c.mp3"_s, EIO, shim::Stat | shim::Open));
        else if (situation.startsWith(u"song ETIMEDOUT"_s))
            QVERIFY(shim::rule(u"c.mp3"_s, ETIMEDOUT, shim::Stat | shim::Open));
        else if (situation.startsWith(u"album folder EACCES"_s))
            QVERIFY(shim::rule(u"B"_s, EACCES, shim::Open | shim::Below));
        else if (situation.startsWith(u"album folder ETIMEDOUT"_s))
            QVERIFY(shim::rule(u"B"_s, ETIMEDOUT, shim::Stat | shim::Open | shim::Below));
        else if (situation.contains(u"unknown type"_s))
            QVERIFY(shim::rule(u"B"_s, EIO, shim::Stat | shim::UnknownType));
        else if (situation.contains(u"mode 000"_s))
            QVERIFY(lock(album));
        else
            QFAIL("unknown situation");

        // How the library comes to look.
        if (held)
            held->release();
        if (watched)
            QVERIFY(s.settle());
        if (situation.endsWith(u"listed"_s)) {
            Reply r = s.lib->indexFromList(s.data, s.music, {c}, kBound);
            QVERIFY2(r.ok, qPrintable(r.describe()));
        } else if (situation.endsWith(u"opened"_s)) {
            s.lib->markAndGet(s.data, c, kBound); // fails or not: the row stays
        } else {
            QVERIFY2(differs(s.state(), ThreeSongs::unchanged()).isEmpty(),
                     qPrintable(u"before the walk:"_s + differs(s.state(), ThreeSongs::unchanged())));
            QVERIFY(s.walk());
        }
        QVERIFY2(differs(s.state(), ThreeSongs::unchanged()).isEmpty(), qPrintable(differs(s.state(), ThreeSongs::unchanged())));
        if (!named.isEmpty()) {
            const QString label = statusLabel(*s.lib, s.data);
            QVERIFY2(label.contains(u"not available: "_s + s.path(named)), qPrintable(label));
        }
        if (situation.contains(u"deleted"_s))
            return; // nothing to bring back

        // Back as it was: the same rows, and nothing named.
        shim::clear();
        if (situation.startsWith(u"library folder moved away"_s))
            QVERIFY(rename(away, s.music));
        else if (situation.contains(u"target gone"_s))
            QVERIFY(rename(disk + "/Music.away"_L1, target));
        else if (mounts)
            QVERIFY(mount(disk, situation.contains(u"album"_s) ? album : s.music));
        else if (situation.contains(u"mode 000"_s))
            QCOMPARE(::chmod(album.toLocal8Bit().constData(), 0755), 0);
        if (watched)
            QVERIFY(s.settle());
        QVERIFY(s.walk());
        QVERIFY2(differs(s.state(), ThreeSongs::unchanged()).isEmpty(),
                 qPrintable(u"back:"_s + differs(s.state(), ThreeSongs::unchanged())));
        const QString label = statusLabel(*s.lib, s.data);
        QVERIFY2(!label.contains(u"not available"_s), qPrintable(label));
    }
};

QTEST_GUILESS_MAIN(TestIndexUnavailable)
#include "tst_index_unavailable.moc"
