// Walking a folder again: links to files are indexed and links to
// directories are not followed, a walk that finds nothing changed writes
// nothing at all, and changed, added and removed files are picked up, as
// are songs that are no files any more and rows that lack a file's identity.
// The media files are empty: the index keeps unreadable files by name.
#include "utils_client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestIndexRescan : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    std::unique_ptr<UtilsClient> lib_;
    QString music_, dataDir_;
    sqlite3 *db_ = nullptr; // PRAGMA data_version compares calls on one connection

    static void touch(const QString &path, const QByteArray &content = {}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    qint64 index() {
        Reply r = lib_->indexFolder(dataDir_, music_);
        return r.ok ? r.value.toLongLong() : -1;
    }
    QStringList indexedPaths() {
        Reply r = lib_->getIndexByQuery(dataDir_, u"1 ORDER BY FieldA"_s);
        QStringList out;
        for (const QString &p : ixd::column(r.value, ixd::Path))
            out << p.mid(music_.size() + 1);
        return out;
    }
    // Changes when another connection has committed since the last call.
    qint64 dataVersion() {
        if (!db_)
            sqlite3_open((dataDir_ + "/index.db"_L1).toUtf8().constData(), &db_);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &st, nullptr);
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        lib_ = std::make_unique<UtilsClient>();
        QVERIFY2(lib_->isLoaded(), qPrintable(lib_->loadError()));
        music_ = tmp_.path() + "/music"_L1;
        dataDir_ = tmp_.path() + "/data"_L1;
        QVERIFY(QDir().mkpath(music_ + "/sub"_L1));
        QVERIFY(QDir().mkpath(music_ + "/dir.mp3"_L1));
        touch(music_ + "/a.mp3"_L1);
        touch(music_ + "/sub/b.mp3"_L1);
        touch(music_ + "/dir.mp3/inner.mp3"_L1);
        touch(music_ + "/.hidden.mp3"_L1);
        touch(music_ + "/notes.txt"_L1);
        QCOMPARE(::symlink("a.mp3", (music_ + "/link.mp3"_L1).toUtf8().constData()), 0);
        QCOMPARE(::symlink("missing.mp3", (music_ + "/dead.mp3"_L1).toUtf8().constData()), 0);
        QCOMPARE(::symlink(".", (music_ + "/loop"_L1).toUtf8().constData()), 0);
        QCOMPARE(::symlink("sub", (music_ + "/sub.mp3"_L1).toUtf8().constData()), 0);
    }

    void cleanupTestCase() { sqlite3_close(db_); }

    void linksAndFolders() {
        QCOMPARE(index(), 4);
        QCOMPARE(indexedPaths(), (QStringList{u"a.mp3"_s, u"dir.mp3/inner.mp3"_s, u"link.mp3"_s, u"sub/b.mp3"_s}));
    }

    void unchangedWritesNothing() {
        const qint64 before = dataVersion();
        QCOMPARE(index(), 0);
        QCOMPARE(index(), 0);
        QCOMPARE(dataVersion(), before);
    }

    void changesArePickedUp() {
        touch(music_ + "/sub/b.mp3"_L1, "grown");
        touch(music_ + "/sub/c.mp3"_L1);
        QVERIFY(QFile::remove(music_ + "/link.mp3"_L1));
        const qint64 before = dataVersion();
        QCOMPARE(index(), 2);
        QVERIFY(dataVersion() != before);
        QCOMPARE(indexedPaths(), (QStringList{u"a.mp3"_s, u"dir.mp3/inner.mp3"_s, u"sub/b.mp3"_s, u"sub/c.mp3"_s}));
        // Removing a file alone is a change too.
        QVERIFY(QFile::remove(music_ + "/sub/c.mp3"_L1));
        QCOMPARE(index(), 0);
        QCOMPARE(indexedPaths(), (QStringList{u"a.mp3"_s, u"dir.mp3/inner.mp3"_s, u"sub/b.mp3"_s}));
        Reply st = lib_->status(dataDir_);
        QCOMPARE(st.value.toList().value(1).toLongLong(), 3);
    }

    // A song whose name now holds a FIFO or a folder is no file any more: the
    // folder it was in was read to its end, so its row goes, beside a song
    // still there in the same folder. In many folders, so that most are read
    // after the walk has the index's rows (the first ones may come before).
    void notAFileAnyMore() {
        constexpr int kFolders = 300;
        for (int i = 0; i < kFolders; ++i) {
            const QString folder = music_ + u"/many/%1"_s.arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(QDir().mkpath(folder));
            touch(folder + "/kept.mp3"_L1);
            touch(folder + "/other.mp3"_L1);
        }
        QCOMPARE(index(), 2 * kFolders);
        for (int i = 0; i < kFolders; ++i) {
            const QString other = music_ + u"/many/%1/other.mp3"_s.arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(QFile::remove(other));
            if (i % 2)
                QCOMPARE(::mkfifo(other.toUtf8().constData(), 0644), 0);
            else
                QVERIFY(QDir().mkpath(other));
        }
        QCOMPARE(index(), 0);
        const QStringList paths = indexedPaths();
        QCOMPARE(paths.size(), 3 + kFolders);
        for (const QString &p : paths)
            QVERIFY2(!p.endsWith(u"/other.mp3"_s), qPrintable(p));
        QVERIFY(QDir(music_ + "/many"_L1).removeRecursively());
        QCOMPARE(index(), 0);
        QCOMPARE(indexedPaths(), (QStringList{u"a.mp3"_s, u"dir.mp3/inner.mp3"_s, u"sub/b.mp3"_s}));
    }

    // A row written without the file's identity (by a version that kept
    // none) is read again by the next walk, even with size and time unchanged.
    void rowWithoutIdentityIsReadAgain() {
        QCOMPARE(index(), 0);
        for (const char *set : {"UPDATE media SET ino = NULL WHERE FieldA LIKE '%/sub/b.mp3'",
                                "UPDATE media SET ino = 0 WHERE FieldA LIKE '%/sub/b.mp3'"}) {
            dataVersion(); // opens the connection
            QCOMPARE(sqlite3_exec(db_, set, nullptr, nullptr, nullptr), SQLITE_OK);
            QCOMPARE(sqlite3_changes(db_), 1);
            QCOMPARE(index(), 1);
            sqlite3_stmt *st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db_, "SELECT ino FROM media WHERE FieldA LIKE '%/sub/b.mp3'", -1, &st, nullptr),
                     SQLITE_OK);
            QCOMPARE(sqlite3_step(st), SQLITE_ROW);
            const qint64 ino = sqlite3_column_int64(st, 0);
            sqlite3_finalize(st);
            QVERIFY(ino != 0);
            QCOMPARE(index(), 0);
        }
        QCOMPARE(indexedPaths(), (QStringList{u"a.mp3"_s, u"dir.mp3/inner.mp3"_s, u"sub/b.mp3"_s}));
    }
};

QTEST_GUILESS_MAIN(TestIndexRescan)
#include "tst_index_rescan.moc"
