// The index survives the process dying at any step of replacing a damaged
// index file and of bringing an older index up to date. A child (this test
// run again) is killed with SIGKILL at each named crash point the library
// reports passing (VORLANE_CRASH_TRACE, VORLANE_CRASH_AT), and the next
// opening has every row, opened mark and lyric link. The points are learnt
// from a run that passes them all, so a step or a migration added later is
// covered as it comes.
#include "raw_index.h"
#include "utils_client.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char **environ;

namespace {

struct Ended {
    bool killed = false; // by SIGKILL
    int exitCode = -1;   // when it exited
    QString describe() const { return killed ? u"killed"_s : u"exited with %1"_s.arg(exitCode); }
};

// Runs this test again as `--child <mode> <dataDir>`, killed at `crashAt`
// (none when empty), the points it passes appended to `trace` (none when
// empty). Waits at most two minutes; a child still running then is killed
// and reported as exiting with -2.
Ended runChild(const char *mode, const QString &dataDir, const QByteArray &crashAt, const QString &trace = {}) {
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray dir = dataDir.toLocal8Bit();
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e)
        if (qstrncmp(*e, "VORLANE_CRASH_", 14) != 0)
            env.emplace_back(*e);
    if (!crashAt.isEmpty())
        env.push_back("VORLANE_CRASH_AT=" + crashAt);
    if (!trace.isEmpty())
        env.push_back("VORLANE_CRASH_TRACE=" + trace.toLocal8Bit());
    std::vector<char *> envp;
    for (auto &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    QByteArray childFlag("--child"), modeArg(mode);
    char *argv[] = {const_cast<char *>(self.constData()), childFlag.data(), modeArg.data(),
                    const_cast<char *>(dir.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, self.constData(), nullptr, nullptr, argv, envp.data()) != 0)
        return {};
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (clock.elapsed() > 120000) {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {false, -2};
        }
        QThread::msleep(5);
    }
    if (WIFSIGNALED(status))
        return {WTERMSIG(status) == SIGKILL, -1};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

QStringList pointsIn(const QString &traceFile, const QString &prefix) {
    QFile f(traceFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix.toUtf8()))
            out << QString::fromUtf8(line);
    return out;
}

// A copy of the files of the data directory `from` (not of its folders).
bool copyDataDir(const QString &from, const QString &to) {
    if (!QDir().mkpath(to))
        return false;
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        if (!QFile::copy(from + u'/' + name, to + u'/' + name))
            return false;
    return true;
}

// A row the user made something of: its opened mark and its lyric link.
struct Kept {
    qint64 id = 0;
    QString path;
    QVariant mark; // null: never opened
    QString link;  // empty: none
};

} // namespace

class TestIndexCrash : public QObject {
    Q_OBJECT

    QTemporaryDir work_;
    QString music_;
    QString damaged_; // a data directory whose index has a damaged page
    std::vector<Kept> kept_;
    QStringList replacePoints_;
    QList<int> migrations_; // the numbers of the migrations, in the order they run
    int serial_ = 0;

    QString freshDir() { return work_.path() + u"/run%1"_s.arg(++serial_); }

    // The rows of kept_ with their ids, marks and links; the shared slot;
    // once the music folder is indexed again, every file; one damaged file
    // set aside and nothing of a replacement left over.
    void expectReplaced(const QString &dataDir) {
        {
            UtilsClient client;
            Reply rows = allRowsOnceMended(client, dataDir);
            QVERIFY2(rows.ok, qPrintable(rows.describe()));
            Reply index = client.indexFolder(dataDir, music_);
            QVERIFY2(index.ok, qPrintable(index.describe()));
            for (const Kept &k : kept_) {
                Reply row = client.getIndexByQuery(dataDir, u"id = %1"_s.arg(k.id));
                QVERIFY2(row.ok && row.value.toList().size() == 1, qPrintable(k.path + u": "_s + row.describe()));
                QCOMPARE(ixd::field(row.value.toList().first(), ixd::Path).toString(), k.path);
                QCOMPARE(client.getInfo(dataDir, int(k.id)).value.toString(), k.link);
            }
            QCOMPARE(client.getInfo(dataDir, -1).value.toString(), u"shared"_s);
            Reply all = client.getIndexByQuery(dataDir, u"1"_s);
            QVERIFY2(all.ok, qPrintable(all.describe()));
            QCOMPARE(all.value.toList().size(), 300);
        }
        Raw raw(dataDir + u"/index.db"_s);
        for (const Kept &k : kept_)
            QCOMPARE(raw.one(qPrintable(u"SELECT FieldE FROM media WHERE id = %1"_s.arg(k.id))), k.mark);
        const QStringList names = QDir(dataDir).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(names.filter(QRegularExpression(u"^index\\.db\\.damaged-\\d{8}-\\d{6}(-\\d+)?$"_s)).size(), 1);
        QCOMPARE(names.filter(QRegularExpression(u"\\.(building|ready-)"_s)), QStringList{});
    }

private slots:
    void initTestCase() {
        QVERIFY(work_.isValid());
        music_ = work_.path() + u"/music"_s;
        damaged_ = work_.path() + u"/damaged"_s;
        makeFiles(music_, 300);
        {
            UtilsClient client;
            QVERIFY(client.indexFolder(damaged_, music_).ok);
            Raw raw(damaged_ + u"/index.db"_s);
            // The lowest ids: their page is not the one damaged below.
            for (int k = 0; k < 3; ++k) {
                Kept row;
                row.id = raw.one(qPrintable(u"SELECT id FROM media ORDER BY id LIMIT 1 OFFSET %1"_s.arg(k))).toLongLong();
                row.path = raw.one(qPrintable(u"SELECT FieldA FROM media WHERE id = %1"_s.arg(row.id))).toString();
                kept_.push_back(row);
            }
            for (int k : {0, 1}) { // opened: the second one twice
                for (int times = 0; times <= k; ++times)
                    QVERIFY(client.markAndGet(damaged_, kept_[k].path).ok);
            }
            kept_[0].link = u"/lyrics/zero.lrc"_s;
            kept_[2].link = u"/lyrics/two.lrc"_s;
            for (const Kept &k : kept_)
                if (!k.link.isEmpty())
                    QVERIFY(client.setInfo(damaged_, int(k.id), k.link).ok);
            QVERIFY(client.setInfo(damaged_, -1, u"shared"_s).ok);
        }
        {
            Raw raw(damaged_ + u"/index.db"_s);
            for (Kept &k : kept_)
                k.mark = raw.one(qPrintable(u"SELECT FieldE FROM media WHERE id = %1"_s.arg(k.id)));
        }
        QVERIFY(!kept_[0].mark.isNull() && !kept_[1].mark.isNull() && kept_[2].mark.isNull());
        QVERIFY(damageLastPage(damaged_ + u"/index.db"_s));

        // The steps of a replacement, in the order a whole one passes them.
        const QString traced = freshDir();
        QVERIFY(copyDataDir(damaged_, traced));
        const QString replaceTrace = work_.path() + u"/replace.trace"_s;
        Ended whole = runChild("mend", traced, {}, replaceTrace);
        QVERIFY2(!whole.killed && whole.exitCode == 0, qPrintable(whole.describe()));
        replacePoints_ = pointsIn(replaceTrace, u"replace."_s);
        const QStringList required{u"replace.begin"_s, u"replace.salvaged"_s, u"replace.built"_s,
                                   u"replace.ready"_s, u"replace.after-set-aside"_s, u"replace.after-rename-in"_s,
                                   u"replace.in-use"_s};
        qsizetype at = -1;
        for (const QString &point : required) {
            const qsizetype next = replacePoints_.indexOf(point);
            QVERIFY2(next > at, qPrintable(point + u" in "_s + replacePoints_.join(u' ')));
            at = next;
        }
        expectReplaced(traced);
        QVERIFY(!QTest::currentTestFailed());

        // The migrations, in the order a new index runs them.
        const QString fresh = freshDir();
        const QString migrateTrace = work_.path() + u"/migrate.trace"_s;
        Ended opened = runChild("open", fresh, {}, migrateTrace);
        QVERIFY2(!opened.killed && opened.exitCode == 0, qPrintable(opened.describe()));
        const QStringList points = pointsIn(migrateTrace, u"migrate."_s);
        static const QRegularExpression named(u"^migrate\\.(\\d+)\\.(before|after)-commit$"_s);
        for (qsizetype k = 0; k < points.size(); ++k) {
            const auto m = named.match(points[k]);
            QVERIFY2(m.hasMatch(), qPrintable(points[k]));
            const int number = m.captured(1).toInt();
            // Each migration passes before-commit, then after-commit, in
            // the order of their numbers.
            QCOMPARE(m.captured(2), k % 2 == 0 ? u"before"_s : u"after"_s);
            if (k % 2 == 0) {
                QVERIFY(migrations_.isEmpty() || number > migrations_.last());
                migrations_ << number;
            } else {
                QCOMPARE(number, migrations_.last());
            }
        }
        QVERIFY(!migrations_.isEmpty());
        QCOMPARE(Raw(fresh + u"/index.db"_s).one("PRAGMA user_version").toInt(), migrations_.last());
    }

    // Killed at each step of a replacement, then again at each step of the
    // next opening's finishing it: the rows, marks and links are all there.
    void killedDuringReplacement_data() {
        QTest::addColumn<QString>("point");
        for (const QString &point : replacePoints_)
            QTest::newRow(qPrintable(point)) << point;
    }
    void killedDuringReplacement() {
        QFETCH(QString, point);
        const QString interrupted = freshDir();
        QVERIFY(copyDataDir(damaged_, interrupted));
        Ended first = runChild("mend", interrupted, point.toUtf8());
        QVERIFY2(first.killed, qPrintable(point + u": "_s + first.describe()));

        // The steps the next opening passes from there, each killed in turn.
        const QString traced = freshDir();
        QVERIFY(copyDataDir(interrupted, traced));
        const QString trace = traced + u".trace"_s;
        Ended mended = runChild("mend", traced, {}, trace);
        QVERIFY2(!mended.killed && mended.exitCode == 0, qPrintable(mended.describe()));
        expectReplaced(traced);
        if (QTest::currentTestFailed())
            return;
        for (const QString &again : pointsIn(trace, u"replace."_s)) {
            const QString twice = freshDir();
            QVERIFY(copyDataDir(interrupted, twice));
            Ended second = runChild("mend", twice, again.toUtf8());
            QVERIFY2(second.killed, qPrintable(point + u" then "_s + again + u": "_s + second.describe()));
            expectReplaced(twice);
            if (QTest::currentTestFailed()) {
                qWarning("killed at %s, then at %s", qPrintable(point), qPrintable(again));
                return;
            }
        }
    }

    // An index of the layout before a migration, killed before and after
    // that migration's commit: the next opening brings it up to date with
    // every row, id, mark and link.
    void killedDuringMigration_data() {
        QTest::addColumn<int>("before"); // the migration run last before (0: a new index)
        QTest::addColumn<QString>("point");
        int before = 0;
        for (int number : migrations_) {
            for (const char *step : {"before-commit", "after-commit"}) {
                const QString point = u"migrate.%1.%2"_s.arg(number).arg(QLatin1String(step));
                QTest::newRow(qPrintable(point)) << before << point;
            }
            before = number;
        }
    }
    void killedDuringMigration() {
        QFETCH(int, before);
        QFETCH(QString, point);
        const QString dataDir = freshDir(), dbPath = dataDir + u"/index.db"_s;
        if (before > 0) {
            // The older layout, made by the library itself; then rows as
            // that layout held them.
            Ended older = runChild("open", dataDir, "migrate." + QByteArray::number(before) + ".after-commit");
            QVERIFY2(older.killed, qPrintable(older.describe()));
            Raw raw(dbPath);
            QCOMPARE(raw.one("PRAGMA user_version").toInt(), before);
            QVERIFY(raw.exec("BEGIN;"
                             "INSERT INTO media (id, FieldA, Field1, Field3, FieldE) VALUES"
                             " (5, '/music/a.mp3', 'a', 'a', NULL), (9, '/music/b.mp3', 'b', 'b', 3),"
                             " (12, '/music/c.mp3', 'c', 'c', NULL);"
                             "INSERT INTO info (id, text) VALUES (12, '/lyrics/c.lrc'), (-1, 'shared');"
                             "COMMIT;"));
        }
        Ended killed = runChild("open", dataDir, point.toUtf8());
        QVERIFY2(killed.killed, qPrintable(killed.describe()));

        UtilsClient client;
        Reply rows = client.getIndexByQuery(dataDir, u"1 ORDER BY id"_s);
        QVERIFY2(rows.ok, qPrintable(rows.describe()));
        Reply opened = client.getIndexByQuery(dataDir, u"FieldE NOT NULL"_s);
        QVERIFY2(opened.ok, qPrintable(opened.describe()));
        if (before == 0) {
            QCOMPARE(rows.value.toList().size(), 0);
        } else {
            QCOMPARE(ixd::column(rows.value, ixd::Id), (QStringList{u"5"_s, u"9"_s, u"12"_s}));
            QCOMPARE(ixd::column(rows.value, ixd::Path),
                     (QStringList{u"/music/a.mp3"_s, u"/music/b.mp3"_s, u"/music/c.mp3"_s}));
            QCOMPARE(ixd::column(opened.value, ixd::Id), QStringList{u"9"_s});
            QCOMPARE(client.getInfo(dataDir, 12).value.toString(), u"/lyrics/c.lrc"_s);
            QCOMPARE(client.getInfo(dataDir, -1).value.toString(), u"shared"_s);
        }
        client.unload();
        Raw raw(dbPath);
        QCOMPARE(raw.one("PRAGMA user_version").toInt(), migrations_.last());
        if (before > 0)
            QCOMPARE(raw.one("SELECT FieldE FROM media WHERE id = 9").toLongLong(), 3);
    }
};

// Run again as `--child open <dataDir>` (opens the index with a call) or
// `--child mend <dataDir>` (asks for every row; when that meets the damage,
// waits until the writer has replaced the index, and asks again); exits
// with 0 when the last call succeeded.
int main(int argc, char **argv) {
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        UtilsClient client;
        const QString dataDir = QString::fromLocal8Bit(argv[3]);
        Reply r;
        if (qstrcmp(argv[2], "mend") == 0) {
            r = client.getIndexByQuery(dataDir, u"1"_s);
            if (!r.ok) { // the damage met: the writer replaces the index, then moves the change count
                r = client.waitChanges(dataDir, {}, 0);
                if (r.ok)
                    r = client.getIndexByQuery(dataDir, u"1"_s);
            }
        } else {
            r = client.status(dataDir);
        }
        if (!r.ok)
            std::fprintf(stderr, "child: %s\n", qPrintable(r.describe()));
        return r.ok ? 0 : 1;
    }
    QCoreApplication app(argc, argv);
    TestIndexCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_index_crash.moc"
