// The change count and the folder watch (wire_wait_changes): which writes
// move the count and which do not, that a call behind the count is answered
// at once and one level with it when the count moves, and that each kind of
// change under a watched folder reaches the index and answers a pending call.
//
// Songs are made by ffmpeg (one tagged tone and its retitled twin) and copied.
#include "utils_client.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The changes made under a watched library in the table below.
enum class Change {
    AddFile,
    SaveThroughHiddenTemporary,
    IgnoredNamesThenSong,
    RemoveFile,
    RenameFile,
    Retag,
    CreateFolderWithFiles,
    MoveFolderIn,
    DeleteFolder,
    MoveFolderOut,
    RenameFolder,
};

} // namespace

Q_DECLARE_METATYPE(Change)

class TestIndexWatch : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    std::unique_ptr<UtilsClient> lib_;
    QString tone_, retitled_; // songs titled "Tone" and "Retitled"
    int libraries_ = 0;

    static bool makeSong(const QString &path, const QString &title) {
        QProcess ff;
        ff.setProcessChannelMode(QProcess::ForwardedChannels);
        ff.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               u"sine=frequency=440:duration=1"_s, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"32k"_s,
                               u"-metadata"_s, u"title="_s + title, path});
        return ff.waitForFinished(60000) && ff.exitStatus() == QProcess::NormalExit && ff.exitCode() == 0;
    }
    static bool copy(const QString &from, const QString &to) {
        return QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to);
    }
    // Rewrites `path` in place with the bytes of `from`, as a tag editor does.
    static bool rewrite(const QString &path, const QString &from) {
        QFile in(from), out(path);
        return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               out.write(in.readAll()) > 0;
    }

    // A new library: music/a.mp3, b.mp3, sub/c.mp3, old/d.mp3, all "Tone";
    // its data directory beside it.
    struct Library {
        QString root, music, data;
    };
    Library newLibrary() {
        const QString root = tmp_.path() + "/library"_L1 + QString::number(++libraries_);
        Library l{root, root + "/music"_L1, root + "/data"_L1};
        for (const char *name : {"a.mp3", "b.mp3", "sub/c.mp3", "old/d.mp3"})
            if (!copy(tone_, l.music + u'/' + QLatin1StringView(name)))
                return {};
        return l;
    }

    // The index's rows under `folder`: "path below it|title", in path order.
    QStringList indexed(const QString &dataDir, const QString &folder) {
        Reply r = lib_->getIndexByQuery(dataDir, u"FieldA > '%1/' AND FieldA < '%2' ORDER BY FieldA"_s.arg(folder, folder + u'0'));
        if (!r.ok)
            return {r.describe()};
        QStringList out;
        for (const QVariant &row : r.value.toList())
            out << ixd::field(row, ixd::Path).toString().mid(folder.size() + 1) + u'|' +
                       ixd::field(row, ixd::Title).toString();
        return out;
    }

    // The id of the row of `path`, -1 without one.
    qint64 idOf(const QString &dataDir, const QString &path) {
        Reply r = lib_->getIndexByQuery(dataDir, u"FieldA = '%1'"_s.arg(QString(path).replace(u'\'', "''"_L1)));
        return r.ok && r.value.toList().size() == 1 ? ixd::field(r.value.toList().first(), ixd::Id).toLongLong() : -1;
    }

    // The count now: a call behind it is answered at once.
    qint64 countNow(const QString &dataDir) {
        Reply r = lib_->waitChanges(dataDir, {}, -1, 60000);
        return r.ok ? r.value.toLongLong() : -1;
    }

    // Whether `port` is still unanswered (consumes a reply that is there).
    bool pending(int64_t port) { return lib_->wait(port, 0).code == u"timeout"_s; }

    void apply(Change change, const Library &l) {
        const QString m = l.music, outside = l.root + "/outside"_L1;
        switch (change) {
        case Change::AddFile:
            QVERIFY(copy(tone_, m + "/new.mp3"_L1));
            break;
        case Change::SaveThroughHiddenTemporary:
            QVERIFY(copy(tone_, m + "/.saving.mp3"_L1));
            QVERIFY(QFile::rename(m + "/.saving.mp3"_L1, m + "/saved.mp3"_L1));
            break;
        case Change::IgnoredNamesThenSong:
            QVERIFY(copy(tone_, m + "/.hidden.mp3"_L1));
            QVERIFY(copy(tone_, m + "/.hidden folder/song.mp3"_L1));
            QVERIFY(copy(tone_, m + "/notes.txt"_L1));
            QVERIFY(copy(tone_, m + "/new.mp3"_L1));
            break;
        case Change::RemoveFile:
            QVERIFY(QFile::remove(m + "/b.mp3"_L1));
            break;
        case Change::RenameFile:
            QVERIFY(QFile::rename(m + "/b.mp3"_L1, m + "/renamed.mp3"_L1));
            break;
        case Change::Retag:
            QVERIFY(rewrite(m + "/a.mp3"_L1, retitled_));
            break;
        case Change::CreateFolderWithFiles:
            QVERIFY(QDir().mkpath(m + "/fresh"_L1));
            QVERIFY(copy(tone_, m + "/fresh/x.mp3"_L1));
            QVERIFY(copy(tone_, m + "/fresh/deeper/y.mp3"_L1));
            break;
        case Change::MoveFolderIn:
            QVERIFY(copy(tone_, outside + "/in/x.mp3"_L1));
            QVERIFY(copy(tone_, outside + "/in/deeper/y.mp3"_L1));
            QVERIFY(QFile::rename(outside + "/in"_L1, m + "/in"_L1));
            break;
        case Change::DeleteFolder:
            QVERIFY(QDir(m + "/old"_L1).removeRecursively());
            break;
        case Change::MoveFolderOut:
            QVERIFY(QDir().mkpath(outside));
            QVERIFY(QFile::rename(m + "/sub"_L1, outside + "/sub"_L1));
            break;
        case Change::RenameFolder:
            QVERIFY(QFile::rename(m + "/sub"_L1, m + "/moved"_L1));
            break;
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        tone_ = tmp_.path() + "/tone.mp3"_L1;
        retitled_ = tmp_.path() + "/retitled.mp3"_L1;
        QVERIFY(makeSong(tone_, u"Tone"_s));
        QVERIFY(makeSong(retitled_, u"Retitled"_s));
        lib_ = std::make_unique<UtilsClient>();
        QVERIFY2(lib_->isLoaded(), qPrintable(lib_->loadError()));
    }

    void changeCount() {
        const Library l = newLibrary();
        QVERIFY(!l.music.isEmpty());
        QCOMPARE(countNow(l.data), 0);

        // A pending call is answered by the run that writes.
        const int64_t first = lib_->sendWaitChanges(l.data, {}, 0);
        QVERIFY(pending(first));
        QCOMPARE(lib_->indexFolder(l.data, l.music).value.toLongLong(), 4);
        Reply r = lib_->wait(first, 60000);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        const qint64 indexed = r.value.toLongLong();
        QVERIFY(indexed > 0);
        // Behind the count: answered at once (nothing else will move it).
        Reply behind = lib_->waitChanges(l.data, {}, 0, 60000);
        QVERIFY2(behind.ok, qPrintable(behind.describe()));
        QCOMPARE(behind.value.toLongLong(), indexed);

        // Writes that change no media row leave a call level with the count
        // waiting. Each write below is answered after the count would move.
        const int64_t level = lib_->sendWaitChanges(l.data, {}, indexed);
        QCOMPARE(lib_->indexFolder(l.data, l.music).value.toLongLong(), 0);
        QCOMPARE(lib_->indexFromList(l.data, l.music, {l.music + "/a.mp3"_L1}).value.toLongLong(), 0);
        QVERIFY(lib_->markAndGet(l.data, l.music + "/a.mp3"_L1).ok); // indexed already: the mark alone
        QVERIFY(lib_->setInfo(l.data, 1, u"/lyrics/a.lrc"_s).ok);
        QVERIFY(pending(level));
        QCOMPARE(countNow(l.data), indexed);

        // A run that only removes is a change.
        QVERIFY(QFile::remove(l.music + "/b.mp3"_L1));
        QCOMPARE(lib_->indexFolder(l.data, l.music).value.toLongLong(), 0);
        Reply removed = lib_->wait(level, 60000);
        QVERIFY2(removed.ok, qPrintable(removed.describe()));
        QVERIFY(removed.value.toLongLong() > indexed);

        // So is a file indexed by opening it, and one by a list.
        const qint64 afterRemoval = removed.value.toLongLong();
        const int64_t opened = lib_->sendWaitChanges(l.data, {}, afterRemoval);
        QVERIFY(copy(tone_, l.root + "/elsewhere/visitor.mp3"_L1));
        QVERIFY(lib_->markAndGet(l.data, l.root + "/elsewhere/visitor.mp3"_L1).ok);
        Reply byOpen = lib_->wait(opened, 60000);
        QVERIFY2(byOpen.ok, qPrintable(byOpen.describe()));
        QVERIFY(byOpen.value.toLongLong() > afterRemoval);
        QVERIFY(copy(tone_, l.music + "/listed.mp3"_L1));
        QCOMPARE(lib_->indexFromList(l.data, l.music, {u"listed.mp3"_s}).value.toLongLong(), 1);
        QVERIFY(countNow(l.data) > byOpen.value.toLongLong());
    }

    void watchedChange_data() {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("expected"); // the index under the library afterwards
        const QString c = u"sub/c.mp3|Tone"_s, d = u"old/d.mp3|Tone"_s;
        const QString a = u"a.mp3|Tone"_s, b = u"b.mp3|Tone"_s;
        QTest::newRow("file added") << Change::AddFile << QStringList{a, b, u"new.mp3|Tone"_s, d, c};
        QTest::newRow("file saved through a hidden temporary")
            << Change::SaveThroughHiddenTemporary << QStringList{a, b, d, u"saved.mp3|Tone"_s, c};
        QTest::newRow("hidden entries and other names left out")
            << Change::IgnoredNamesThenSong << QStringList{a, b, u"new.mp3|Tone"_s, d, c};
        QTest::newRow("file removed") << Change::RemoveFile << QStringList{a, d, c};
        QTest::newRow("file renamed") << Change::RenameFile << QStringList{a, d, u"renamed.mp3|Tone"_s, c};
        QTest::newRow("file retagged in place") << Change::Retag << QStringList{u"a.mp3|Retitled"_s, b, d, c};
        QTest::newRow("folder created with files")
            << Change::CreateFolderWithFiles
            << QStringList{a, b, u"fresh/deeper/y.mp3|Tone"_s, u"fresh/x.mp3|Tone"_s, d, c};
        QTest::newRow("folder moved in")
            << Change::MoveFolderIn << QStringList{a, b, u"in/deeper/y.mp3|Tone"_s, u"in/x.mp3|Tone"_s, d, c};
        QTest::newRow("folder deleted") << Change::DeleteFolder << QStringList{a, b, c};
        QTest::newRow("folder moved out") << Change::MoveFolderOut << QStringList{a, b, d};
        QTest::newRow("folder renamed") << Change::RenameFolder << QStringList{a, b, u"moved/c.mp3|Tone"_s, d};
    }
    void watchedChange() {
        QFETCH(Change, change);
        QFETCH(QStringList, expected);
        const Library l = newLibrary();
        QVERIFY(!l.music.isEmpty());
        QVERIFY(lib_->indexFolder(l.data, l.music).ok);
        // Answered at once (the count moved), and only once the folder is watched.
        Reply watching = lib_->waitChanges(l.data, {l.music}, 0, 60000);
        QVERIFY2(watching.ok, qPrintable(watching.describe()));
        const int64_t port = lib_->sendWaitChanges(l.data, {}, watching.value.toLongLong());

        // A file renamed or moved with its folder keeps its row, and so its
        // opened mark and lyric link.
        const std::pair<QString, QString> move = change == Change::RenameFile     ? std::pair{u"b.mp3"_s, u"renamed.mp3"_s}
                                                 : change == Change::RenameFolder ? std::pair{u"sub/c.mp3"_s, u"moved/c.mp3"_s}
                                                                                  : std::pair{QString(), QString()};
        const qint64 idBefore = move.first.isEmpty() ? -1 : idOf(l.data, l.music + u'/' + move.first);

        apply(change, l);
        if (QTest::currentTestFailed())
            return;
        Reply moved = lib_->wait(port, 60000);
        QVERIFY2(moved.ok, qPrintable(moved.describe()));
        QVERIFY(moved.value.toLongLong() > watching.value.toLongLong());
        QTRY_COMPARE_WITH_TIMEOUT(indexed(l.data, l.music), expected, 60000);
        if (!move.first.isEmpty()) {
            QVERIFY(idBefore >= 0);
            QCOMPARE(idOf(l.data, l.music + u'/' + move.second), idBefore);
        }
    }

    // A folder that came in is watched itself: a file put there after the
    // folder was indexed comes in too.
    void newFolderIsWatched() {
        const Library l = newLibrary();
        QVERIFY(lib_->indexFolder(l.data, l.music).ok);
        qint64 since = lib_->waitChanges(l.data, {l.music}, 0, 60000).value.toLongLong();
        QVERIFY(copy(tone_, l.root + "/outside/in/x.mp3"_L1));
        QVERIFY(QFile::rename(l.root + "/outside/in"_L1, l.music + "/in"_L1));
        QVERIFY(QDir().mkpath(l.music + "/made"_L1));
        QVERIFY(copy(tone_, l.music + "/made/y.mp3"_L1));
        QTRY_VERIFY_WITH_TIMEOUT(indexed(l.data, l.music).contains(u"in/x.mp3|Tone"_s) &&
                                     indexed(l.data, l.music).contains(u"made/y.mp3|Tone"_s),
                                 60000);
        since = countNow(l.data);
        const int64_t port = lib_->sendWaitChanges(l.data, {}, since);
        QVERIFY(copy(tone_, l.music + "/in/later.mp3"_L1));
        QVERIFY(copy(tone_, l.music + "/made/deeper/later.mp3"_L1));
        QVERIFY2(lib_->wait(port, 60000).ok, "no change reported");
        QTRY_VERIFY_WITH_TIMEOUT(indexed(l.data, l.music).contains(u"in/later.mp3|Tone"_s) &&
                                     indexed(l.data, l.music).contains(u"made/deeper/later.mp3|Tone"_s),
                                 60000);
    }

    // A new set of folders replaces the old one: a change under a folder no
    // longer watched is not brought in. (Events come in order: had the old
    // folder still been watched, its file would be in before the new one's.)
    void newSetReplacesOld() {
        const Library first = newLibrary(), second = newLibrary();
        const QString data = first.data;
        QVERIFY(lib_->indexFolder(data, first.music).ok);
        QVERIFY(lib_->indexFolder(data, second.music).ok);
        QVERIFY(lib_->waitChanges(data, {first.music}, 0, 60000).ok);
        const qint64 since = lib_->waitChanges(data, {second.music}, 0, 60000).value.toLongLong();
        const int64_t port = lib_->sendWaitChanges(data, {}, since);
        QVERIFY(copy(tone_, first.music + "/unwatched.mp3"_L1));
        QVERIFY(copy(tone_, second.music + "/watched.mp3"_L1));
        QVERIFY2(lib_->wait(port, 60000).ok, "no change reported");
        QTRY_VERIFY_WITH_TIMEOUT(indexed(data, second.music).contains(u"watched.mp3|Tone"_s), 60000);
        QVERIFY(!indexed(data, first.music).contains(u"unwatched.mp3|Tone"_s));
    }
};

QTEST_GUILESS_MAIN(TestIndexWatch)
#include "tst_index_watch.moc"
