// The index's database under hostile conditions: a data directory the
// process cannot write, a damaged index file, several processes opening a new
// index at once, clause texts that would run without end or read what is not
// theirs, stored files outside an opened data directory, and any year.
#include "library_clauses.h"
#include "raw_index.h"
#include "utils_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Indexes `folder` into `dataDir` in a library loaded for it alone, so that
// the index is closed (and its write-ahead log folded in) when this returns.
bool buildIndex(const QString &dataDir, const QString &folder) {
    UtilsClient client;
    Reply r = client.indexFolder(dataDir, folder);
    if (!r.ok)
        qWarning("indexing failed: %s", qPrintable(r.describe()));
    return r.ok;
}

// While it lives, the process acts as an unprivileged user, so that file
// modes bind it as they bind a user (root passes over them). glibc changes
// the effective user of every thread, the library's included.
class Unprivileged {
public:
    explicit Unprivileged(const QString &tree) {
        if (geteuid() != 0)
            return;
        const QByteArray top = tree.toLocal8Bit();
        if (::chown(top.constData(), kNobody, kNobody) != 0)
            return;
        QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            if (::lchown(it.next().toLocal8Bit().constData(), kNobody, kNobody) != 0)
                return;
        switched_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    }
    ~Unprivileged() {
        if (switched_) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    bool active() const { return geteuid() != 0; }

private:
    static constexpr uid_t kNobody = 65534;
    bool switched_ = false;
};

QString onlyDamagedBeside(const QString &dataDir) {
    const QStringList found = QDir(dataDir).entryList({u"index.db.damaged-*"_s}, QDir::Files);
    const QStringList main = found.filter(QRegularExpression(u"^index\\.db\\.damaged-\\d{8}-\\d{6}$"_s));
    return main.size() == 1 ? main.first() : QString();
}

} // namespace

class TestIndexDatabase : public QObject {
    Q_OBJECT

private slots:
    // An index the process cannot write is still read; writes fail with
    // "read_only" and leave reads working; the status says so.
    void readOnlyIndex_data() {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("read-only folder and file") << true;
        QTest::newRow("read-only file") << false;
    }
    void readOnlyIndex() {
        QFETCH(bool, folderReadOnly);
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        makeFiles(music, 5);
        QVERIFY(buildIndex(dataDir, music));
        QVERIFY(!QFile::exists(dataDir + u"/index.db-shm"_s));
        QVERIFY(::chmod(tmp.path().toLocal8Bit().constData(), 0755) == 0);
        Unprivileged user(tmp.path());
        if (!user.active())
            QSKIP("running as root without a way to drop privileges: file modes would not bind");
        QVERIFY(::chmod((dataDir + u"/index.db"_s).toLocal8Bit().constData(), 0444) == 0);
        if (folderReadOnly)
            QVERIFY(::chmod(dataDir.toLocal8Bit().constData(), 0555) == 0);
        {
            UtilsClient client;
            Reply rows = client.getIndexByQuery(dataDir, u"1 ORDER BY FieldA"_s);
            QVERIFY2(rows.ok, qPrintable(rows.describe()));
            QCOMPARE(rows.value.toList().size(), 5);
            Reply st = client.status(dataDir);
            QVERIFY2(st.ok, qPrintable(st.describe()));
            QVERIFY2(st.value.toList().value(0).toString().contains(u"read-only"_s),
                     qPrintable(st.value.toList().value(0).toString()));
            QCOMPARE(st.value.toList().value(1).toLongLong(), 5);
            const QStringList ids = ixd::column(rows.value, ixd::Id);
            Reply index = client.indexFolder(dataDir, music);
            QCOMPARE(index.code, u"read_only"_s);
            Reply info = client.setInfo(dataDir, ids.first().toInt(), u"a.lrc"_s);
            QCOMPARE(info.code, u"read_only"_s);
            Reply mark = client.markAndGet(dataDir, ixd::column(rows.value, ixd::Path).first());
            QCOMPARE(mark.code, u"read_only"_s);
            Reply again = client.getIndexByQuery(dataDir, u"1"_s);
            QVERIFY2(again.ok, qPrintable(again.describe()));
            QCOMPARE(again.value.toList().size(), 5);
        }
        ::chmod(dataDir.toLocal8Bit().constData(), 0755);
    }

    // A damaged index file is set aside on its first use and a new one
    // started; opened marks and text links of rows whose pages still read
    // come over and reach the rows when their files are indexed again.
    void damagedIndex_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("carried");
        QTest::addColumn<bool>("unmounted"); // the music folder is away while the index is rebuilt
        QTest::newRow("random bytes") << u"random"_s << false << false;
        QTest::newRow("a text file") << u"text"_s << false << false;
        QTest::newRow("a malformed page") << u"page"_s << true << false;
        QTest::newRow("a malformed page, the music not mounted") << u"page"_s << true << true;
    }
    void damagedIndex() {
        QFETCH(QString, damage);
        QFETCH(bool, carried);
        QFETCH(bool, unmounted);
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        const QString dbPath = dataDir + u"/index.db"_s;
        makeFiles(music, 300);
        QString marked;
        {
            UtilsClient client;
            QVERIFY(client.indexFolder(dataDir, music).ok);
            Raw raw(dbPath);
            marked = raw.one("SELECT FieldA FROM media ORDER BY id LIMIT 1").toString();
            Reply mark = client.markAndGet(dataDir, marked);
            QVERIFY2(mark.ok, qPrintable(mark.describe()));
            QVERIFY(client.setInfo(dataDir, ixd::field(mark.value, ixd::Id).toInt(), u"/lyrics/one.lrc"_s).ok);
        }
        if (damage == u"page") {
            QVERIFY(damageLastPage(dbPath));
        } else {
            QFile f(dbPath);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (damage == u"random") {
                QByteArray bytes(64 * 1024, '\0');
                for (auto &b : bytes)
                    b = char(QRandomGenerator::global()->bounded(256));
                f.write(bytes);
            } else {
                f.write("These are not the rows you are looking for.\n");
            }
        }

        if (unmounted)
            QVERIFY(QDir().rename(music, tmp.path() + u"/away"_s));
        UtilsClient client;
        Reply rows = allRowsOnceMended(client, dataDir);
        QVERIFY2(rows.ok, qPrintable(rows.describe()));
        QVERIFY2(!onlyDamagedBeside(dataDir).isEmpty(), qPrintable(QDir(dataDir).entryList().join(u' ')));
        QVERIFY(client.status(dataDir).ok);
        if (unmounted) {
            Reply kept = client.getIndexByQuery(dataDir, u"FieldE NOT NULL"_s);
            QVERIFY2(kept.ok, qPrintable(kept.describe()));
            QCOMPARE(ixd::column(kept.value, ixd::Path), QStringList{marked});
            QVERIFY(QDir().rename(tmp.path() + u"/away"_s, music));
        }

        Reply index = client.indexFolder(dataDir, music);
        QVERIFY2(index.ok, qPrintable(index.describe()));
        Reply all = client.getIndexByQuery(dataDir, u"1"_s);
        QVERIFY2(all.ok, qPrintable(all.describe()));
        QCOMPARE(all.value.toList().size(), 300);
        Reply opened = client.getIndexByQuery(dataDir, u"FieldE NOT NULL"_s);
        QVERIFY2(opened.ok, qPrintable(opened.describe()));
        QCOMPARE(ixd::column(opened.value, ixd::Path), carried ? QStringList{marked} : QStringList{});
        if (carried) {
            Reply link = client.getInfo(dataDir, ixd::field(opened.value.toList().first(), ixd::Id).toInt());
            QCOMPARE(link.value.toString(), u"/lyrics/one.lrc"_s);
        }
    }

    // A damaged index that another process has open is not moved from under
    // it: it stays, read-only here, and says so; once the other process has
    // closed it, the next opening sets it aside and carries the marks over.
    void damagedIndexOpenElsewhere() {
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        const QString dbPath = dataDir + u"/index.db"_s;
        makeFiles(music, 300);
        QString marked;
        int markedId = -1;
        {
            UtilsClient client;
            QVERIFY(client.indexFolder(dataDir, music).ok);
            marked = Raw(dbPath).one("SELECT FieldA FROM media ORDER BY id LIMIT 1").toString();
            Reply mark = client.markAndGet(dataDir, marked);
            QVERIFY2(mark.ok, qPrintable(mark.describe()));
            markedId = ixd::field(mark.value, ixd::Id).toInt();
        }
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(), {u"--hold-index"_s, dataDir});
        QVERIFY(other.waitForReadyRead(60000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("open"));
        QVERIFY(damageLastPage(dbPath));
        {
            UtilsClient client;
            QElapsedTimer clock;
            clock.start();
            QString label;
            do { // the damage is met by a call, then checked by the writer
                client.getIndexByQuery(dataDir, u"1"_s);
                Reply st = client.status(dataDir);
                label = st.ok ? st.value.toList().value(0).toString() : st.describe();
            } while (!label.contains(u"damaged"_s) && clock.elapsed() < 60000);
            QVERIFY2(label.contains(u"read-only"_s) && label.contains(u"damaged"_s), qPrintable(label));
            QVERIFY(QFile::exists(dbPath));
            QCOMPARE(onlyDamagedBeside(dataDir), QString());
            QCOMPARE(client.setInfo(dataDir, markedId, u"a.lrc"_s).code, u"read_only"_s);
        }
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitCode(), 0);

        UtilsClient client;
        Reply rows = allRowsOnceMended(client, dataDir);
        QVERIFY2(rows.ok, qPrintable(rows.describe()));
        QVERIFY2(!onlyDamagedBeside(dataDir).isEmpty(), qPrintable(QDir(dataDir).entryList().join(u' ')));
        QVERIFY(client.indexFolder(dataDir, music).ok); // queued after the carrying over
        Reply opened = client.getIndexByQuery(dataDir, u"FieldE NOT NULL"_s);
        QVERIFY2(opened.ok, qPrintable(opened.describe()));
        QCOMPARE(ixd::column(opened.value, ixd::Path), QStringList{marked});
    }

    // Another process keeps the index lock exclusive (as while it sets a
    // damaged index aside, or stuck doing so): the opening waits a bounded
    // time, then reads the index as it is, read-only, and the status says
    // so; with no index file to read, the call fails with "busy". Once the
    // lock is let go, the index opens for writing again.
    void lockKeptElsewhere_data() {
        QTest::addColumn<bool>("indexed");
        QTest::newRow("an index is there") << true;
        QTest::newRow("no index yet") << false;
    }
    void lockKeptElsewhere() {
        QFETCH(bool, indexed);
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        makeFiles(music, 5);
        QVERIFY(QDir().mkpath(dataDir));
        if (indexed) {
            UtilsClient client;
            QVERIFY(client.indexFolder(dataDir, music).ok);
        }
        QProcess other;
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(), {u"--lock-index"_s, dataDir});
        QVERIFY(other.waitForReadyRead(60000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("locked"));
        {
            UtilsClient client;
            Reply st = client.status(dataDir);
            if (indexed) {
                QVERIFY2(st.ok, qPrintable(st.describe()));
                const QString label = st.value.toList().value(0).toString();
                QVERIFY2(label.contains(u"read-only"_s) && label.contains(u"locked"_s), qPrintable(label));
                QCOMPARE(st.value.toList().value(1).toLongLong(), 5);
                QCOMPARE(client.indexFolder(dataDir, music).code, u"read_only"_s);
            } else {
                QCOMPARE(st.code, u"busy"_s);
                QVERIFY2(st.message.contains(u"locked"_s), qPrintable(st.message));
            }
        }
        other.closeWriteChannel();
        QVERIFY(other.waitForFinished(60000));
        QCOMPARE(other.exitCode(), 0);

        UtilsClient client;
        QVERIFY(client.indexFolder(dataDir, music).ok);
        Reply st = client.status(dataDir);
        QVERIFY2(st.ok, qPrintable(st.describe()));
        QVERIFY2(!st.value.toList().value(0).toString().contains(u"read-only"_s),
                 qPrintable(st.value.toList().value(0).toString()));
    }

    // An index of the layout before ids were kept from reuse is brought up
    // to date with every row, id, mark and link as it was; a file indexed
    // after takes an id above every link, and the search finds it.
    void olderLayoutKeepsItsRows() {
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        const QString dbPath = dataDir + u"/index.db"_s;
        makeFiles(music, 20);
        QVERIFY(buildIndex(dataDir, music));
        qint64 rows = 0, maxId = 0;
        {
            Raw raw(dbPath);
            // The older layout: an id that is a plain integer key.
            QVERIFY(raw.exec("BEGIN; UPDATE media SET FieldE = 7 WHERE id = 3;"
                             "INSERT INTO info (id, text) VALUES (3, '/lyrics/three.lrc'), (40, '/lyrics/stale.lrc');"
                             "CREATE TABLE plain AS SELECT * FROM media; DROP TABLE media;"
                             "CREATE TABLE media (id INTEGER PRIMARY KEY, Field1 TEXT, Field2 TEXT, Field3 TEXT,"
                             " Field4 TEXT COLLATE DURATION, Field5 TEXT, Field6 INTEGER, Field7 TEXT, Field8 TEXT,"
                             " Field9 TEXT, FieldA TEXT NOT NULL UNIQUE, FieldB TEXT, FieldC INTEGER, FieldD INTEGER,"
                             " FieldE INTEGER, bad INTEGER NOT NULL DEFAULT 0);"
                             "INSERT INTO media SELECT id, Field1, Field2, Field3, Field4, Field5, Field6, Field7,"
                             " Field8, Field9, FieldA, FieldB, FieldC, FieldD, FieldE, bad FROM plain;"
                             "DROP TABLE plain; DROP TABLE departed;"
                             "DELETE FROM sqlite_sequence;"
                             "CREATE TRIGGER media_text_insert AFTER INSERT ON media BEGIN"
                             " INSERT INTO media_text (rowid, Field1) VALUES (new.id, new.Field1); END;"
                             "PRAGMA user_version = 7; COMMIT;"));
            rows = raw.one("SELECT count(*) FROM media").toLongLong();
            maxId = raw.one("SELECT max(id) FROM media").toLongLong();
        }
        QCOMPARE(rows, 20);
        QVERIFY(QFile::remove(music + u"/0019 a song with a name long enough to fill pages of the index.mp3"_s));
        QVERIFY(QFile(music + u"/new song.mp3"_s).open(QIODevice::WriteOnly));

        UtilsClient client;
        QVERIFY(client.indexFolder(dataDir, music).ok);
        Reply opened = client.getIndexByQuery(dataDir, u"FieldE NOT NULL"_s);
        QVERIFY2(opened.ok && opened.value.toList().size() == 1, qPrintable(opened.describe()));
        QCOMPARE(ixd::field(opened.value.toList().first(), ixd::Id).toInt(), 3);
        QCOMPARE(client.getInfo(dataDir, 3).value.toString(), u"/lyrics/three.lrc"_s);
        Reply found = client.getIndexByQuery(dataDir, u"Field1 LIKE '%new song%'"_s);
        QVERIFY2(found.ok && found.value.toList().size() == 1, qPrintable(found.describe()));
        QCOMPARE_GT(ixd::field(found.value.toList().first(), ixd::Id).toLongLong(), std::max<qint64>(maxId, 40));
        Reply all = client.getIndexByQuery(dataDir, u"1"_s);
        QVERIFY(all.ok);
        QCOMPARE(all.value.toList().size(), 20);
    }

    // Several processes open a new data directory at once: each opens it
    // (and the schema is made once) without an error.
    void concurrentFirstOpen() {
        constexpr int kTrials = 20, kProcesses = 3;
        for (int trial = 0; trial < kTrials; ++trial) {
            QTemporaryDir tmp;
            const QString dataDir = tmp.path() + u"/data"_s;
            std::vector<std::unique_ptr<QProcess>> children;
            for (int i = 0; i < kProcesses; ++i) {
                children.push_back(std::make_unique<QProcess>());
                children.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
                children.back()->start(QCoreApplication::applicationFilePath(), {u"--open-index"_s, dataDir});
            }
            for (auto &child : children) {
                QVERIFY(child->waitForFinished(60000));
                const QByteArray said = child->readAllStandardOutput();
                QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
                         qPrintable(u"trial %1: %2"_s.arg(trial).arg(QString::fromUtf8(said))));
            }
        }
    }

    // Clauses that would run on without end, grow without bound or read what
    // is not the media table end with an error in bounded time, and the
    // library answers normally after.
    void hostileClause_data() {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<QString>("code"); // a pattern
        QTest::newRow("counting without end")
            << u"EXISTS (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000000)"
               " SELECT 1 FROM c WHERE x < 0)"_s
            << u"time_limit"_s;
        QTest::newRow("a recursive table growing without end")
            << u"id IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)"_s
            << u"time_limit"_s;
        QTest::newRow("a recursive table of long rows growing without end")
            << u"Field1 IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c)"
               " SELECT x || printf('%.*c', 900, 'x') FROM c)"_s
            << u"memory_limit|time_limit"_s; // which comes first depends on the machine's speed
        QTest::newRow("the table joined with itself")
            << u"id IN (SELECT a.id FROM media a, media b, media c, media d, media e"
               " WHERE a.Field1 || b.Field1 || c.Field1 || d.Field1 || e.Field1 = 'none')"_s
            << u"time_limit"_s;
        QTest::newRow("a 200 MB value") << u"length(randomblob(200000000)) > 0"_s << u"sqlite"_s;
        QTest::newRow("the schema") << u"id IN (SELECT rootpage FROM sqlite_schema)"_s << u"sqlite"_s;
        QTest::newRow("the text slots") << u"id IN (SELECT id FROM info)"_s << u"sqlite"_s;
        QTest::newRow("the folders") << u"EXISTS (SELECT 1 FROM folders)"_s << u"sqlite"_s;
    }
    void hostileClause() {
        QFETCH(QString, clause);
        QFETCH(QString, code);
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        makeFiles(music, 60);
        UtilsClient client;
        QVERIFY(client.indexFolder(dataDir, music).ok);
        // The library's SQLite is this process's: its heap's high-water mark
        // shows what the clause took.
        sqlite3_memory_highwater(1);
        QElapsedTimer clock;
        clock.start();
        Reply r = client.call(
            [&](int64_t port) {
                reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(
                    client.symbol("wire_getindexbyquery"))(port, client.text(dataDir), client.text(clause));
            },
            30000);
        QVERIFY2(!r.ok && QRegularExpression(u"^(%1)$"_s.arg(code)).match(r.code).hasMatch(), qPrintable(r.describe()));
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        constexpr qint64 kHeapBound = 320 << 20; // the library's bound, 256 MB, and what one step may add
        QVERIFY2(sqlite3_memory_highwater(0) < kHeapBound, qPrintable(QString::number(sqlite3_memory_highwater(0))));
        Reply normal = client.getIndexByQuery(dataDir, QString::fromStdString(vorlane::clauses::search("song")));
        QVERIFY2(normal.ok, qPrintable(normal.describe()));
        QCOMPARE(normal.value.toList().size(), 60);
    }

    // Unloading the library while a clause runs stops it: no thread is left
    // in it and the call is answered.
    void unloadStopsRunningClause() {
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        makeFiles(music, 1);
        UtilsClient client;
        QVERIFY(client.indexFolder(dataDir, music).ok); // a row to test the clause on
        const QString endless = u"EXISTS (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x > 0)"
                                " SELECT 1 FROM c WHERE x < 0)"_s;
        auto query = reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(
            client.symbol("wire_getindexbyquery"));
        int64_t port = client.send([&](int64_t p) { query(p, client.text(dataDir), client.text(endless)); });
        // Running by now: the readers take calls in the order they come, and
        // a call sent after it has been answered.
        QVERIFY(client.getIndexByQuery(dataDir, u"1"_s).ok);
        // The clause stops as the library goes: no reader is left behind in
        // it (a step still running when the bound unloading gives it ends is
        // left behind, and the library says so on standard error; the clause
        // would otherwise run on to its own time limit, past that bound).
        QTemporaryFile said;
        QVERIFY(said.open());
        const int standardError = ::dup(STDERR_FILENO);
        QVERIFY(standardError >= 0);
        ::dup2(said.handle(), STDERR_FILENO);
        const int unloaded = client.unload();
        ::dup2(standardError, STDERR_FILENO);
        ::close(standardError);
        QVERIFY(said.seek(0));
        const QByteArray told = said.readAll();
        std::fputs(told.constData(), stderr);
        QCOMPARE(unloaded, 0);
        QVERIFY2(!told.contains("left behind"), told.constData());
        // Stopped by the unload, not by its time limit.
        Reply r = client.wait(port, 1000);
        QCOMPARE(r.code, u"cancelled"_s);
    }

    // Stored files are written only into the files folder of a data
    // directory the library opened, under valid UTF-8 names.
    void storedFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("round trip") << u"normal"_s;
        QTest::newRow("a look-alike data directory") << u"lookalike"_s;
        QTest::newRow("a path escaping with ..") << u"dotdot"_s;
        QTest::newRow("a name that is not UTF-8 (get)") << u"badname"_s;
        QTest::newRow("a path that is not UTF-8 (save)") << u"badpath"_s;
        QTest::newRow("a stored file that cannot be read") << u"unreadable"_s;
        QTest::newRow("a folder where the stored file would be") << u"folder"_s;
    }
    void storedFiles() {
        QFETCH(QString, kind);
        QTemporaryDir tmp;
        const QString dataDir = tmp.path() + u"/data"_s;
        UtilsClient client;
        Reply got = client.getFile(dataDir, u"song.lrc"_s);
        QVERIFY2(got.ok, qPrintable(got.describe()));
        const QString path = got.value.toList().value(1).toString();
        QCOMPARE(path, dataDir + u"/files/song.lrc"_s);
        auto getRaw = [&](const QByteArray &name) {
            return client.call([&](int64_t port) {
                reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(
                    client.symbol("wire_get_file"))(port, client.text(dataDir), client.bytes(name));
            });
        };
        auto saveRaw = [&](const QByteArray &content, const QByteArray &to) {
            return client.call([&](int64_t port) {
                auto *file = reinterpret_cast<wire_StringFile *(*)()>(client.symbol("new_box_autoadd_string_file_0"))();
                file->content = client.bytes(content);
                file->path = client.bytes(to);
                reinterpret_cast<void (*)(int64_t, wire_StringFile *)>(client.symbol("wire_save_file"))(port, file);
            });
        };
        if (kind == u"normal") {
            Reply saved = client.saveFile(u"[00:01]la"_s, path);
            QVERIFY2(saved.ok, qPrintable(saved.describe()));
            QCOMPARE(client.getFile(dataDir, u"song.lrc"_s).value.toList().value(0).toString(), u"[00:01]la"_s);
        } else if (kind == u"lookalike") {
            const QString other = tmp.path() + u"/other"_s;
            QVERIFY(QDir().mkpath(other + u"/files"_s));
            QFile(other + u"/index.db"_s).open(QIODevice::WriteOnly);
            Reply saved = client.saveFile(u"x"_s, other + u"/files/song.lrc"_s);
            QCOMPARE(saved.code, u"refused"_s);
            QVERIFY(!QFile::exists(other + u"/files/song.lrc"_s));
        } else if (kind == u"dotdot") {
            QVERIFY(QDir().mkpath(tmp.path() + u"/elsewhere/files"_s));
            Reply saved = client.saveFile(u"x"_s, dataDir + u"/files/../../elsewhere/files/song.lrc"_s);
            QCOMPARE(saved.code, u"refused"_s);
            QVERIFY(!QFile::exists(tmp.path() + u"/elsewhere/files/song.lrc"_s));
        } else if (kind == u"unreadable" || kind == u"folder") {
            // Never taken as a new, empty file: a save would replace it.
            QVERIFY(client.saveFile(u"[00:01]kept"_s, path).ok);
            std::optional<Unprivileged> user;
            if (kind == u"folder") {
                QVERIFY(QFile::remove(path));
                QVERIFY(QDir().mkpath(path));
            } else {
                QVERIFY(::chmod(tmp.path().toLocal8Bit().constData(), 0755) == 0);
                user.emplace(tmp.path());
                if (!user->active())
                    QSKIP("running as root without a way to drop privileges: file modes would not bind");
                QVERIFY(::chmod(path.toLocal8Bit().constData(), 0) == 0);
            }
            Reply r = client.getFile(dataDir, u"song.lrc"_s);
            QCOMPARE(r.code, u"io"_s);
        } else if (kind == u"badname") {
            Reply r = getRaw(QByteArray("\xff\xfe song.lrc"));
            QCOMPARE(r.code, u"bad_argument"_s);
        } else {
            Reply r = saveRaw("x", (dataDir + u"/files/"_s).toUtf8() + QByteArray("\xc3\x28.lrc"));
            QCOMPARE(r.code, u"refused"_s);
            QCOMPARE(QDir(dataDir + u"/files"_s).entryList(QDir::Files), QStringList{});
        }
    }

    // Grouping by date gives labels for any current year and any stored date.
    void yearLabels_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("names");
        const QStringList plain{u"9999"_s, u"2147"_s, u"Undated"_s};
        QTest::newRow("smallest int") << INT_MIN << plain;
        QTest::newRow("smallest int + 1") << INT_MIN + 1 << plain;
        QTest::newRow("largest int") << INT_MAX << plain;
        QTest::newRow("largest int - 1") << INT_MAX - 1 << plain;
        QTest::newRow("0") << 0 << plain;
        QTest::newRow("2147") << 2147 << QStringList{u"9999"_s, u"This year"_s, u"Undated"_s};
        QTest::newRow("2148") << 2148 << QStringList{u"9999"_s, u"Last year"_s, u"Undated"_s};
        QTest::newRow("10000") << 10000 << QStringList{u"Last year"_s, u"2147"_s, u"Undated"_s};
    }
    void yearLabels() {
        QFETCH(int, year);
        QFETCH(QStringList, names);
        QTemporaryDir tmp;
        const QString music = tmp.path() + u"/music"_s, dataDir = tmp.path() + u"/data"_s;
        makeFiles(music, 4);
        QVERIFY(buildIndex(dataDir, music));
        {
            Raw raw(dataDir + u"/index.db"_s);
            QVERIFY(raw.exec("UPDATE media SET Field5 = CASE id % 4 WHEN 0 THEN '2147483648'"
                             " WHEN 1 THEN '-2147483648' WHEN 2 THEN '99999999999999999999' ELSE '' END"));
        }
        UtilsClient client;
        Reply r = client.groupList(dataDir, QString(), u"ORDER BY Field5 DESC"_s, UTILS_BY_DATE, year);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QCOMPARE(r.value.toList().value(0).toStringList(), names);
    }
};

// Re-invoked as a child by concurrentFirstOpen: opens the data directory with
// a call, prints the reply, and exits with 0 when it succeeded. With
// --hold-index (damagedIndexOpenElsewhere) it prints "open" and keeps the
// index open until its standard input ends.
int main(int argc, char **argv) {
    if (argc == 3 && qstrcmp(argv[1], "--open-index") == 0) {
        QCoreApplication app(argc, argv);
        UtilsClient client;
        Reply r = client.status(QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", qPrintable(r.describe()));
        return r.ok ? 0 : 1;
    }
    // --lock-index (lockKeptElsewhere): takes the index lock exclusive,
    // prints "locked" and keeps it until its standard input ends.
    if (argc == 3 && qstrcmp(argv[1], "--lock-index") == 0) {
        const QByteArray path = QFile::encodeName(QString::fromLocal8Bit(argv[2]) + u"/index.lock"_s);
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &whole) != 0) {
            std::printf("cannot lock %s: %s\n", path.constData(), std::strerror(errno));
            return 1;
        }
        std::printf("locked\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        ::close(fd);
        return 0;
    }
    if (argc == 3 && qstrcmp(argv[1], "--hold-index") == 0) {
        QCoreApplication app(argc, argv);
        UtilsClient client;
        Reply r = client.status(QString::fromLocal8Bit(argv[2]));
        std::printf("%s\n", r.ok ? "open" : qPrintable(r.describe()));
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return r.ok ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestIndexDatabase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_index_database.moc"
