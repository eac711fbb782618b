// The real index library, loaded by dlopen, on media made by make-fixture.sh:
// indexing, the application's clause texts, marks and history, the text slot,
// stored files and their confinement, pictures, refused clauses, coalesced
// indexing, and the quick folder listing.
#include "folded_search.h"
#include "library_clauses.h"
#include "utils_client.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

using namespace Qt::StringLiterals;
namespace clauses = vorlane::clauses;

namespace {
// A clause text as the client sends it.
QString clause(const std::string &text) { return QString::fromStdString(text); }
}

namespace {

// Takes its list by value, so the caller's list keeps its order. The sort compares character
// codes: digits come before letters and capitals before small letters, and expected lists written
// by hand must follow that order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Keeps order and duplicates, so a list can still be checked for its sequence (history) or for a
// file that came back twice. Paths are cut to names because the folders lie under a temporary root
// that differs from run to run.
QStringList baseNames(const QStringList &paths) {
    QStringList out;
    for (const QString &p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

// Every IXD of a GroupedList reply, group after group.
QVariantList allItems(const QVariant &grouped) {
    // A grouped reply is a pair: the group names, then the groups, where a group is again a pair
    // of its name and its items. value(1) gives an invalid variant when the entry is absent, so a
    // reply of another shape ends as an empty list instead of a crash.
    QVariantList items;
    for (const QVariant &group : grouped.toList().value(1).toList())
        items += group.toList().value(1).toList();
    return items;
}

// Reads the first half of the pair; position n here belongs to group n in the second half, a
// pairing that appClauses checks by comparing the two sizes.
QStringList groupNames(const QVariant &grouped) {
    QStringList names;
    for (const QVariant &n : grouped.toList().value(0).toList())
        names << n.toString();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and these share one library, one
// data folder and one set of media files. indexFolders fills the index that the later clause,
// search and history checks read, markAndHistory adds a thirteenth file and opened marks, and
// renamedAwayIsRemoved takes a song out of Music. Moving a slot, or running one by itself,
// therefore changes what it finds.
class TestIndexLibrary : public QObject {
    Q_OBJECT

private:
    // Declared before lib_, so it is destroyed after it: the client is gone before the folder
    // holding its database is deleted.
    QTemporaryDir tmp_;
    std::unique_ptr<UtilsClient> lib_;
    QString home_, music_, pictures_, videos_, dataDir_;
    // Read once and given both to the fixture script and to the grouped queries, so "This year"
    // and "Last year" mean the same on both sides even if the run passes midnight on New Year's
    // Eve.
    int year_ = QDate::currentDate().year();

    // The helpers below open this file directly, beside the library's own use of it, so the name
    // has to match what the library creates; indexFolders checks that it exists.
    QString dbPath() const { return dataDir_ + "/index.db"_L1; }
    // The status reply alternates label and number, and entry 1 is the number of files. A failed
    // reply gives -1, which no expected count equals.
    qint64 fileCount() {
        Reply r = lib_->status(dataDir_);
        return r.ok ? r.value.toList().value(1).toLongLong() : -1;
    }
    // A failed query comes back as a one-entry list holding the error text, so the comparison in
    // the caller fails and prints the reason. Results are sorted, which means these checks say
    // nothing about the order of a search.
    QStringList searchPaths(const QString &text) {
        Reply r = lib_->getIndexByQuery(dataDir_, clause(clauses::search(text.toStdString())));
        return r.ok ? sorted(baseNames(ixd::column(r.value, ixd::Path))) : QStringList{u"error: "_s + r.describe()};
    }
    // Writes a row past the library, for a file that does not exist, so that a clause can be tried
    // on a length no fixture file has. A failing QCOMPARE in here returns from this helper only;
    // the calling test goes on.
    void insertFakeRow(const QString &path, const QString &ext, const QString &length) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        // The library may be using the same database, so SQLite waits up to five seconds for a
        // lock before it reports the database as busy.
        sqlite3_busy_timeout(db, 5000);
        vorlane::registerFoldedSearch(db); // the trigram index's tokenizer, for the triggers
        sqlite3_stmt *st = nullptr;
        // ?1 stands twice, so the file name goes into both Field1 and Field3 with one bind. The
        // extension goes to Field2, the length to Field4 and the full path to FieldA.
        QCOMPARE(sqlite3_prepare_v2(db, "INSERT INTO media (Field1, Field2, Field3, Field4, FieldA) VALUES (?1, ?2, ?1, ?3, ?4)",
                                    -1, &st, nullptr), SQLITE_OK);
        QByteArray name = QFileInfo(path).fileName().toUtf8(), e = ext.toUtf8(), l = length.toUtf8(), p = path.toUtf8();
        // The length -1 lets SQLite read up to the terminating zero, and SQLITE_TRANSIENT makes it
        // take its own copy of the text.
        sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, e.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, l.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, p.constData(), -1, SQLITE_TRANSIENT);
        // The result is kept and compared only after the statement and the connection are closed,
        // because a failing QCOMPARE returns at once and would skip the closing.
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_DONE);
    }
    // Runs a statement through a connection of its own; filmLength uses it to take its invented
    // row out again. As above, the result is compared after the close.
    void runSql(const char *sqlText) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        vorlane::registerFoldedSearch(db); // the trigram index's tokenizer, for the triggers
        int rc = sqlite3_exec(db, sqlText, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(rc, SQLITE_OK);
    }

private slots:
    // Builds the media, points the environment at them and only then creates the client. When a
    // check fails in this slot, Qt Test does not run the test functions after it.
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        QProcess make;
        // The script's own output goes straight to the test's output, so a missing tool shows its
        // message there.
        make.setProcessChannelMode(QProcess::ForwardedChannels);
        make.start(u"bash"_s, {QFINDTESTDATA("make-fixture.sh"), tmp_.path(), QString::number(year_)});
        // False when bash could not be started or two minutes have passed; the exit code on the
        // next line means something only once the process has finished.
        QVERIFY(make.waitForFinished(120000));
        QCOMPARE(make.exitCode(), 0);
        home_ = tmp_.path() + "/home"_L1;
        // Set before the client exists, so the library finds the fixture's Music, Pictures and
        // Videos and puts its data below the fixture's home rather than in the home of whoever
        // runs the test.
        qputenv("HOME", home_.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_ + "/.config"_L1).toUtf8());
        qputenv("XDG_DATA_HOME", (home_ + "/.local/share"_L1).toUtf8());
        lib_ = std::make_unique<UtilsClient>();
        QVERIFY2(lib_->isLoaded(), qPrintable(lib_->loadError()));

        Reply folders = lib_->listOfFolders();
        QVERIFY2(folders.ok, qPrintable(folders.describe()));
        // The order of the reply is fixed: music, pictures, videos, then the data home. The
        // application's own folder name is added here, as the library answers with the data home
        // alone.
        QStringList f = folders.value.toStringList();
        QCOMPARE(f.size(), 4);
        music_ = f[0];
        pictures_ = f[1];
        videos_ = f[2];
        dataDir_ = f[3] + "/Vorlane"_L1;
    }

    // Each row gives a user-dirs.dirs text and the four folders it must lead to. The first row
    // also covers a comment line, which is passed over, and "$HOME/Clips/", whose closing slash
    // must be gone from the answer.
    void foldersFollowUserDirs_data() {
        QTest::addColumn<QString>("userDirs"); // user-dirs.dirs content; empty: no file
        QTest::addColumn<bool>("dataHomeSet");
        QTest::addColumn<QStringList>("expected"); // relative to HOME unless absolute
        QTest::newRow("user dirs") << u"XDG_MUSIC_DIR=\"$HOME/Tunes\"\nXDG_PICTURES_DIR=\"/srv/pics\"\n"
                                      "# comment\nXDG_VIDEOS_DIR=\"$HOME/Clips/\"\n"_s
                                   << true << QStringList{u"Tunes"_s, u"/srv/pics"_s, u"Clips"_s, u"data"_s};
        QTest::newRow("no file: fallbacks") << QString() << true
                                            << QStringList{u"Music"_s, u"Pictures"_s, u"Videos"_s, u"data"_s};
        // Three ways to a fallback in one row: the music entry is relative and so not accepted,
        // pictures has no entry at all, and without XDG_DATA_HOME the data home becomes
        // .local/share below HOME.
        QTest::newRow("partial file, no data home") << u"XDG_VIDEOS_DIR=\"$HOME/Films\"\nXDG_MUSIC_DIR=relative\n"_s << false
                                                    << QStringList{u"Music"_s, u"Pictures"_s, u"Films"_s, u".local/share"_s};
    }
    // The environment belongs to the whole process, so the old values are put back right after the
    // call and before its reply is checked. A failing check would otherwise leave the later tests
    // with a home that has been deleted.
    void foldersFollowUserDirs() {
        QFETCH(QString, userDirs);
        QFETCH(bool, dataHomeSet);
        QFETCH(QStringList, expected);
        QTemporaryDir home;
        QDir(home.path()).mkpath(u".config"_s);
        if (!userDirs.isEmpty()) {
            QFile file(home.path() + "/.config/user-dirs.dirs"_L1);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(userDirs.toUtf8());
        }
        const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME"), oldData = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", home.path().toUtf8());
        // With this unset, the file written to .config below the new HOME is the one that counts;
        // the value from initTestCase would point the library back to the fixture's folder.
        qunsetenv("XDG_CONFIG_HOME");
        if (dataHomeSet)
            qputenv("XDG_DATA_HOME", (home.path() + "/data"_L1).toUtf8());
        else
            qunsetenv("XDG_DATA_HOME");
        Reply r = lib_->listOfFolders();
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
        qputenv("XDG_DATA_HOME", oldData);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QStringList want;
        for (const QString &e : expected)
            want << (e.startsWith(u'/') ? e : home.path() + u'/' + e);
        QCOMPARE(r.value.toStringList(), want);
    }

    // The number answered by indexFolder is the files it wrote, not the files it saw. The three
    // runs give 8 + 2 + 2 = 12, the count the status must then show along with three folders.
    void indexFolders() {
        struct { QString folder; qint64 files; } runs[] = {{music_, 8}, {pictures_, 2}, {videos_, 2}};
        for (const auto &run : runs) {
            Reply r = lib_->indexFolder(dataDir_, run.folder);
            QVERIFY2(r.ok, qPrintable(r.describe()));
            QCOMPARE(r.value.toLongLong(), run.files);
        }
        Reply st = lib_->status(dataDir_);
        QVERIFY2(st.ok, qPrintable(st.describe()));
        QVariantList s = st.value.toList();
        QCOMPARE(s.size(), 4);
        QVERIFY(s[0].toString().startsWith(u"files in the index"_s));
        QVERIFY2(s[0].toString().contains(u"unreadable"_s), qPrintable(s[0].toString())); // truncated.flac at least
        QCOMPARE(s[1].toLongLong(), 12);
        QCOMPARE(s[2].toString(), u"folders indexed"_s);
        QCOMPARE(s[3].toLongLong(), 3);
        QVERIFY(QFileInfo(dbPath()).isFile());

        // Nothing changed: nothing rewritten. One file touched: one rewritten.
        Reply again = lib_->indexFolder(dataDir_, music_ + u'/');
        // The slash at the end must not make this a different folder: were it taken for one, its
        // eight files could be written again instead of none.
        QVERIFY2(again.ok, qPrintable(again.describe()));
        QCOMPARE(again.value.toLongLong(), 0);
        QFile touched(music_ + "/Loose/untagged.mp3"_L1);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // Changes the modification time without touching the content, since ReadWrite does not
        // truncate. That alone must cause one rewrite, and the total below stays 12 because the
        // row is replaced, not added to.
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(-5), QFileDevice::FileModificationTime));
        touched.close();
        Reply one = lib_->indexFolder(dataDir_, music_);
        QCOMPARE(one.value.toLongLong(), 1);
        QCOMPARE(fileCount(), 12);
    }

    // The clause texts of every tab, joined as the library joins them.
    void appClauses_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("by");
        QTest::addColumn<int>("field");          // IXD field compared
        QTest::addColumn<QStringList>("values"); // sorted values of that field (paths: base names)
        QTest::addColumn<QStringList>("names");  // group names in order; {"*"}: not compared
        // These lists are written in the order sorted() gives, since the test compares them with a
        // sorted result.
        const QStringList music{u"02 First.mp3"_s, u"10 Tenth.mp3"_s, u"broken.mp3"_s, u"gone.mp3"_s,
                                u"plain.flac"_s, u"rock.flac"_s, u"truncated.flac"_s, u"untagged.mp3"_s};
        // The twelve files of the three indexed folders; a file added to the fixture has to be
        // added here and to the counts in indexFolders.
        const QStringList all = sorted(music + QStringList{u"a.jpg"_s, u"b.png"_s, u"ep1.mp4"_s, u"long.mkv"_s});
        const QString thisYear = u"This year"_s, lastYear = u"Last year"_s;
        const clauses::TabQuery albums = clauses::filterTime("qp"), shows = clauses::filterTime("ss"),
                                films = clauses::filterTime("qq");
        const auto expanded = [](const char *key) { return clauses::expand(key); };
        // Eight songs but three values: the clause must give one row for an album. A row for every
        // song would leave repeated names in the sorted list and fail.
        QTest::newRow("albums qp") << clause(albums.filter) << clause(albums.order) << 1 << int(ixd::Album)
                                   << QStringList{u"Alpha"_s, u"Beta"_s, u"Loose"_s} << QStringList{u"*"_s};
        QTest::newRow("shows ss") << clause(shows.filter) << clause(shows.order) << 2 << int(ixd::Album)
                                  << QStringList{u"Films"_s, u"Show"_s, u"Trip"_s} << QStringList{u"*"_s};
        // long.mkv runs 46:40 and passes the length limit of the films clause, while ep1.mp4 must
        // not appear. Grouping 1 is by date, hence the group name.
        QTest::newRow("films qq") << clause(films.filter) << clause(films.order) << 1 << int(ixd::Path)
                                  << QStringList{u"long.mkv"_s} << QStringList{thisYear};
        // Holds only while no file has been opened, so it has to run before markAndHistory.
        QTest::newRow("history, nothing opened") << QString() << clause(clauses::historyOrder()) << 0 << int(ixd::Path)
                                                 << QStringList{} << QStringList{};
        // Grouping 0 puts everything in one group whose name is a single space; grouping 1 on the
        // next row splits the same files by date, newest group first.
        QTest::newRow("cx: empty texts") << QString() << QString() << 0 << int(ixd::Path) << all << QStringList{u" "_s};
        QTest::newRow("other key: by date") << QString() << QString() << 1 << int(ixd::Path) << all
                                            << QStringList{thisYear, lastYear, u"2019"_s};
        QTest::newRow("expand qp") << clause(expanded("qp").filter) << clause(expanded("qp").order) << 2
                                   << int(ixd::Path) << music << QStringList{u"*"_s};
        QTest::newRow("expand ss") << clause(expanded("ss").filter) << clause(expanded("ss").order) << 2
                                   << int(ixd::Path) << QStringList{u"a.jpg"_s, u"b.png"_s, u"ep1.mp4"_s, u"long.mkv"_s}
                                   << QStringList{u"*"_s};
        // Unlike the films row above, expanding the same key brings back ep1.mp4 too, so the
        // length limit belongs to the tab's clause and not to this one.
        QTest::newRow("expand qq") << clause(expanded("qq").filter) << clause(expanded("qq").order) << 2
                                   << int(ixd::Path) << QStringList{u"ep1.mp4"_s, u"long.mkv"_s} << QStringList{u"*"_s};
        QTest::newRow("expand other") << QString() << clause(clauses::expand("").order) << 2 << int(ixd::Path) << all
                                      << QStringList{u"*"_s};
    }
    // Joins nothing itself: filter and order go to the library as they are, and the reply is
    // checked three ways, for twelve fields in an item, for the sorted values of one field, and
    // for the group names in the order given. Sorting keeps duplicates, so a file listed twice
    // fails.
    void appClauses() {
        QFETCH(QString, filter);
        QFETCH(QString, order);
        QFETCH(int, by);
        QFETCH(int, field);
        QFETCH(QStringList, values);
        QFETCH(QStringList, names);
        Reply r = lib_->groupList(dataDir_, filter, order, by, year_);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QVariantList items = allItems(r.value);
        for (const QVariant &item : items)
            QCOMPARE(item.toList().size(), 12);
        QStringList got = ixd::column(items, field);
        if (field == ixd::Path)
            got = baseNames(got);
        QCOMPARE(sorted(got), values);
        if (names != QStringList{u"*"_s})
            QCOMPARE(groupNames(r.value), names);
        // names and groups always pair up
        QCOMPARE(r.value.toList().value(0).toList().size(), r.value.toList().value(1).toList().size());
    }

    // Grouping 2 names a group after the folder that holds the file. Besides the names, the path
    // of every item is compared with its group, so a song filed under the wrong folder is noticed.
    void groupByFolderNamesFolders() {
        const clauses::TabQuery albums = clauses::expand("qp");
        Reply r = lib_->groupList(dataDir_, clause(albums.filter), clause(albums.order), 2, year_);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QCOMPARE(sorted(groupNames(r.value)), (QStringList{u"Alpha"_s, u"Beta"_s, u"Loose"_s}));
        for (const QVariant &g : r.value.toList().value(1).toList()) {
            const QString name = g.toList().value(0).toString();
            for (const QVariant &item : g.toList().value(1).toList())
                QCOMPARE(QFileInfo(ixd::field(item, ixd::Path).toString()).dir().dirName(), name);
        }
    }

    // The rows with a quote check that clauses::search keeps it as part of the text instead of
    // ending the SQL string. The quote alone is also shorter than the three characters a trigram
    // needs, and must still find the one title that has it.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("quote doubled") << u"rock 'n' roll"_s << QStringList{u"rock.flac"_s};
        QTest::newRow("artist") << u"Ann Artist"_s << QStringList{u"02 First.mp3"_s, u"10 Tenth.mp3"_s};
        QTest::newRow("album") << u"Beta"_s << QStringList{u"plain.flac"_s, u"rock.flac"_s};
        QTest::newRow("file name of untagged") << u"untagged"_s << QStringList{u"untagged.mp3"_s};
        QTest::newRow("title, other case") << u"first light"_s << QStringList{u"02 First.mp3"_s};
        QTest::newRow("quote alone") << u"'"_s << QStringList{u"rock.flac"_s};
        QTest::newRow("no match") << u"zzqx"_s << QStringList{};
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QStringList, files);
        QCOMPARE(searchPaths(text), files);
    }

    void artistPage_data() {
        QTest::addColumn<QString>("clause");
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("values"); // in reply order
        QTest::newRow("albums of artist") << clause(clauses::groupsOfGroup("Ann")) << int(ixd::Album)
                                          << QStringList{u"Alpha"_s};
        QTest::newRow("tracks by number") << clause(clauses::groupDetail("Ann Artist", "Alpha")) << int(ixd::Title)
                                          << QStringList{u"First Light"_s, u"Tenth Song"_s};
        // Rock 'n' Roll before Plain Tune is neither the order of the titles nor that of the file
        // names, so this row also fails if the clause loses its own ordering.
        QTest::newRow("album artist falls back to artist")
            << clause(clauses::groupDetail("Bob", "Beta")) << int(ixd::Title)
            << QStringList{u"Rock 'n' Roll"_s, u"Plain Tune"_s};
    }
    void artistPage() {
        // Inside this function the fetched variable hides the clause() helper of the same name, so
        // the texts are converted in the data function.
        QFETCH(QString, clause);
        QFETCH(int, field);
        QFETCH(QStringList, values);
        Reply r = lib_->getIndexByQuery(dataDir_, clause);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        // Compared without sorting, because the order of the reply is part of what the page shows.
        QCOMPARE(ixd::column(r.value, field), values);
    }

    // The films clause compares lengths by time, not text.
    void filmLength_data() {
        // The limit lies between 45:25, which is 2725 seconds, and 45:26, which is 2726. As text
        // "5:00" would come after "45:25" though it is 300 seconds, and "100:00" before it though
        // it is 6000. 0:45:24 is 2724 seconds and stays out despite its three parts.
        QTest::addColumn<QString>("length");
        QTest::addColumn<bool>("film");
        QTest::newRow("45:25") << u"45:25"_s << false;
        QTest::newRow("45:26") << u"45:26"_s << true;
        QTest::newRow("9:59") << u"9:59"_s << false;
        QTest::newRow("5:00 (text-greater)") << u"5:00"_s << false;
        QTest::newRow("1:32:10") << u"1:32:10"_s << true;
        QTest::newRow("0:45:24") << u"0:45:24"_s << false;
        QTest::newRow("100:00") << u"100:00"_s << true;
        QTest::newRow("empty") << QString() << false;
    }
    void filmLength() {
        QFETCH(QString, length);
        QFETCH(bool, film);
        const QString path = u"/nowhere/fake film.mkv"_s;
        insertFakeRow(path, u"mkv"_s, length);
        const clauses::TabQuery films = clauses::filterTime("qq");
        Reply r = lib_->groupList(dataDir_, clause(films.filter), clause(films.order), 1, year_);
        // Removed before the reply is checked, so a failing row does not leave an extra file
        // behind for the later counts and searches.
        runSql("DELETE FROM media WHERE FieldA = '/nowhere/fake film.mkv'");
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QStringList paths = ixd::column(allItems(r.value), ixd::Path);
        QCOMPARE(paths.contains(path), film);
        // A control for the rows that expect no film: an empty list would satisfy the line above,
        // but not this one. 46:40 is 2800 seconds.
        QVERIFY(paths.contains(videos_ + "/Films/long.mkv"_L1)); // 46:40
    }

    // Opening a file returns its record and marks it, and adds it to the index when it is new. The
    // visitor lies in no indexed folder, so the count goes from 12 to 13.
    void markAndHistory() {
        const QString first = music_ + "/Alpha/02 First.mp3"_L1;
        const QString visitor = tmp_.path() + "/outside/visitor.mp3"_L1; // outside every library folder
        Reply a = lib_->markAndGet(dataDir_, first);
        QVERIFY2(a.ok, qPrintable(a.describe()));
        QVariantList rec = a.value.toList();
        QCOMPARE(rec.size(), 12);
        QCOMPARE(rec[ixd::Title].toString(), u"First Light"_s);
        QCOMPARE(rec[ixd::Album].toString(), u"Alpha"_s);
        QCOMPARE(rec[ixd::Artist].toString(), u"Ann Artist"_s);
        QCOMPARE(rec[ixd::AlbumArtist].toString(), u"Ann Artist"_s);
        QCOMPARE(rec[ixd::Path].toString(), first);
        QCOMPARE(rec[ixd::SideNote].toString(), u"0:02"_s);
        QCOMPARE(rec[ixd::Caption].toString(), u"2019"_s);
        QCOMPARE(rec[ixd::ExtraList].typeId(), QMetaType::QVariantList);

        Reply b = lib_->markAndGet(dataDir_, visitor);
        QVERIFY2(b.ok, qPrintable(b.describe()));
        QCOMPARE(ixd::field(b.value, ixd::Title).toString(), u"visitor"_s); // untagged: file name
        QCOMPARE(ixd::field(b.value, ixd::Caption).toString(), u"None"_s);
        QCOMPARE(fileCount(), 13);

        // Takes the list in reply order, latest opened first. An error becomes the list's one
        // entry, so it shows in the failed comparison.
        auto history = [&] {
            Reply h = lib_->groupList(dataDir_, QString(), clause(clauses::historyOrder()), 0, year_);
            return h.ok ? baseNames(ixd::column(allItems(h.value), ixd::Path)) : QStringList{h.describe()};
        };
        QCOMPARE(history(), (QStringList{u"visitor.mp3"_s, u"02 First.mp3"_s}));
        // Re-opening moves it to the top; the same row (same id) is marked again.
        Reply again = lib_->markAndGet(dataDir_, first);
        QCOMPARE(ixd::field(again.value, ixd::Id), ixd::field(a.value, ixd::Id));
        QCOMPARE(history(), (QStringList{u"02 First.mp3"_s, u"visitor.mp3"_s}));
        // Two opens sent back to back (same millisecond) still order.
        auto mark = reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(lib_->symbol("wire_marknget"));
        int64_t p1 = lib_->send([&](int64_t port) { mark(port, lib_->text(dataDir_), lib_->text(visitor)); });
        int64_t p2 = lib_->send([&](int64_t port) { mark(port, lib_->text(dataDir_), lib_->text(first)); });
        QVERIFY(lib_->wait(p1).ok);
        QVERIFY(lib_->wait(p2).ok);
        // The visitor was sent first, so the song sent second must be on top. With equal times and
        // no further rule the two could come back the other way round.
        QCOMPARE(history(), (QStringList{u"02 First.mp3"_s, u"visitor.mp3"_s}));

        Reply missing = lib_->markAndGet(dataDir_, music_ + "/no such.mp3"_L1);
        QVERIFY(!missing.ok);
        QCOMPARE(missing.code, u"not_found"_s);
    }

    void infoSlot_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("blank item -1") << -1 << u"/lyrics/none.lrc"_s;
        QTest::newRow("zero") << 0 << u"/x/ä ö.lrc"_s;
        QTest::newRow("max") << 2147483647 << u"it's \"quoted\""_s;
    }
    void infoSlot() {
        QFETCH(int, id);
        QFETCH(QString, text);
        // A slot that was never written answers with success and an empty text, not with an error.
        // Writing an empty text later brings it back to the same answer, and the slot must still
        // take a new text after that.
        Reply unset = lib_->getInfo(dataDir_, id);
        QVERIFY2(unset.ok, qPrintable(unset.describe()));
        QCOMPARE(unset.value.toString(), QString());
        QVERIFY(lib_->setInfo(dataDir_, id, text).ok);
        QCOMPARE(lib_->getInfo(dataDir_, id).value.toString(), text);
        QVERIFY(lib_->setInfo(dataDir_, id, QString()).ok);
        QCOMPARE(lib_->getInfo(dataDir_, id).value.toString(), QString());
        QVERIFY(lib_->setInfo(dataDir_, id, text).ok);
        // For -1 this is 1, for 0 it is 2, and for 2147483647 it is 2147483646. Going down from a
        // positive id avoids an overflow at the largest one, and none of the three results is an
        // id used by another row.
        const int neighbour = id > 0 ? id - 1 : id + 2;
        QCOMPARE(lib_->getInfo(dataDir_, neighbour).value.toString(), QString()); // slots are separate
        QVERIFY(lib_->setInfo(dataDir_, id, QString()).ok);
    }

    void storedFile_data() {
        // The names are ones a song's tags could produce, including some that would lead to
        // another folder or are no file name at all. Whatever the name, the answer must be a
        // plain, visible file directly in the files folder.
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"First Light - Ann Artist.lrc"_s;
        QTest::newRow("parent escape") << u"../../escape.lrc"_s;
        QTest::newRow("colon and separators") << u"a:b\\c/d.lrc"_s;
        QTest::newRow("drive path") << u"C:\\Windows\\win.lrc"_s;
        QTest::newRow("dot dot") << u".."_s;
        QTest::newRow("empty") << QString();
    }
    void storedFile() {
        QFETCH(QString, name);
        Reply got = lib_->getFile(dataDir_, name);
        QVERIFY2(got.ok, qPrintable(got.describe()));
        QVariantList sf = got.value.toList();
        QCOMPARE(sf.size(), 2);
        // The first entry is the stored text, empty as nothing was saved under this name yet.
        // Since the rows share one folder, this also fails if two of the names are turned into the
        // same file: the later row would find the earlier row's text.
        QCOMPARE(sf[0].toString(), QString());
        const QString path = sf[1].toString();
        const QFileInfo info(path);
        // canonicalPath gives an empty string for a folder that does not exist, so the files
        // folder has to be there by the time getFile has answered, and the path must come back
        // with links resolved.
        QCOMPARE(info.absolutePath(), QDir(dataDir_ + "/files"_L1).canonicalPath());
        QVERIFY(!info.fileName().startsWith(u'.'));
        QVERIFY(!info.fileName().contains(u':') && !info.fileName().contains(u'\\'));

        const QString content = u"[00:01.00]line for "_s + name;
        Reply saved = lib_->saveFile(content, path);
        QVERIFY2(saved.ok, qPrintable(saved.describe()));
        QCOMPARE(saved.value.toString(), path);
        // Asking again by name must lead to the same path, now with the saved text: the path is
        // worked out from the name alone and does not change once the file exists.
        Reply back = lib_->getFile(dataDir_, name);
        QCOMPARE(back.value.toList().value(0).toString(), content);
        QCOMPARE(back.value.toList().value(1).toString(), path);
        // no temporary files left behind
        QCOMPARE(QDir(dataDir_ + "/files"_L1).entryList({u"*.tmp-*"_s}, QDir::Files | QDir::Hidden), QStringList{});
    }

    void saveOutsideRefused_data() {
        QTest::addColumn<QString>("path"); // "@" is the data directory, "~" the temporary root
        QTest::newRow("outside") << u"~/outside/evil.lrc"_s;
        // The text of this path begins with the files folder, yet it ends beside it, so comparing
        // beginnings would not be enough to refuse it.
        QTest::newRow("dot dot out of files") << u"@/files/../evil.lrc"_s;
        QTest::newRow("next to the database") << u"@/evil.lrc"_s;
        QTest::newRow("a files folder that is not ours") << u"~/fake/files/evil.lrc"_s;
        QTest::newRow("relative") << u"files/evil.lrc"_s;
        QTest::newRow("unsafe name") << u"@/files/.hidden"_s;
    }
    void saveOutsideRefused() {
        QFETCH(QString, path);
        path.replace(u'@', dataDir_).replace(u'~', tmp_.path());
        // The folder really exists, so the row with the foreign files folder is refused for where
        // it is and not because saving there would fail anyway.
        QDir().mkpath(tmp_.path() + "/fake/files"_L1);
        Reply r = lib_->saveFile(u"x"_s, path);
        QVERIFY(!r.ok);
        QCOMPARE(r.code, u"refused"_s);
        QVERIFY(!QFileInfo::exists(path));
        // Looks in the data folder by its direct path as well, whatever form of path the row used.
        QVERIFY(!QFileInfo::exists(dataDir_ + "/evil.lrc"_L1));
    }

    void refusedClauses_data() {
        QTest::addColumn<QString>("filter"); // grouped list when `order` is not "-", else a WHERE clause
        QTest::addColumn<QString>("order");
        QTest::newRow("second statement") << u"1; DROP TABLE media"_s << u"-"_s;
        QTest::newRow("second select") << u"1; SELECT 1"_s << u"-"_s;
        QTest::newRow("write after comment") << u"1 /* x */ ; DELETE FROM media --"_s << u"-"_s;
        QTest::newRow("garbage") << u"))) (((' garbage"_s << u"-"_s;
        QTest::newRow("unknown column") << u"NoSuchColumn = 1"_s << u"-"_s;
        // An empty text is refused as a WHERE clause, although the grouped list accepts empty
        // filter and order texts, as appClauses shows.
        QTest::newRow("empty clause") << QString() << u"-"_s;
        QTest::newRow("grouped: write in order") << QString() << u"; INSERT INTO info VALUES (5, 'x')"_s;
        QTest::newRow("grouped: write in filter") << u" WHERE 1; UPDATE media SET Field3 = 'x'"_s << QString();
        QTest::newRow("grouped: attach") << u"; ATTACH DATABASE '/tmp/x.db' AS x"_s << QString();
    }
    void refusedClauses() {
        QFETCH(QString, filter);
        QFETCH(QString, order);
        const qint64 before = fileCount();
        // "-" as the order picks the plain query; an empty order is a real value for the grouped
        // list, so it could not serve as the sign.
        Reply r = order == u"-"_s ? lib_->getIndexByQuery(dataDir_, filter) : lib_->groupList(dataDir_, filter, order, 0, year_);
        QVERIFY2(!r.ok, qPrintable(r.value.toString()));
        QVERIFY(!r.code.isEmpty());
        QVERIFY(!r.message.isEmpty());
        // The next checks look for traces of the rows: the count for the dropped table and the
        // deletion, slot 5 for the INSERT into info, and the search for the UPDATE that would
        // overwrite Field3.
        QCOMPARE(fileCount(), before);
        QCOMPARE(lib_->getInfo(dataDir_, 5).value.toString(), QString());
        QCOMPARE(searchPaths(u"rock"_s), QStringList{u"rock.flac"_s});
    }

    void coverPicture_data() {
        QTest::addColumn<QString>("file"); // relative to Music
        QTest::addColumn<bool>("hasCover");
        QTest::newRow("mp3 APIC") << u"Alpha/02 First.mp3"_s << true;
        QTest::newRow("flac picture") << u"Beta/rock.flac"_s << true;
        QTest::newRow("mp3 without") << u"Alpha/10 Tenth.mp3"_s << false;
        QTest::newRow("flac without") << u"Beta/plain.flac"_s << false;
        QTest::newRow("corrupt") << u"Loose/broken.mp3"_s << false;
        QTest::newRow("truncated") << u"Loose/truncated.flac"_s << false;
        QTest::newRow("missing") << u"Loose/absent.mp3"_s << false;
    }
    // A missing, corrupt or coverless file is not an error for this call: it answers with success
    // and empty bytes, still typed as a byte array.
    void coverPicture() {
        QFETCH(QString, file);
        QFETCH(bool, hasCover);
        Reply r = lib_->tagImage(music_ + u'/' + file);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QCOMPARE(r.value.typeId(), QMetaType::QByteArray);
        QByteArray bytes = r.value.toByteArray();
        QCOMPARE(!bytes.isEmpty(), hasCover);
        if (hasCover) {
            QImage img = QImage::fromData(bytes);
            QCOMPARE(img.size(), QSize(64, 64));
            // The limits leave room for the small colour shifts a lossy picture format brings,
            // where exactly 255 and 0 could fail.
            QVERIFY(img.pixelColor(10, 10).red() > 240 && img.pixelColor(10, 10).green() < 15); // the red cover
        }
    }

    void framePicture_data() {
        QTest::addColumn<QString>("file"); // "V:" videos, "M:" music
        QTest::addColumn<bool>("hasFrame");
        QTest::newRow("mp4 clip") << u"V:/Show/ep1.mp4"_s << true;
        QTest::newRow("long mkv") << u"V:/Films/long.mkv"_s << true;
        QTest::newRow("audio without cover") << u"M:/Alpha/10 Tenth.mp3"_s << false;
        QTest::newRow("corrupt audio") << u"M:/Loose/broken.mp3"_s << false;
        QTest::newRow("missing video") << u"V:/Show/absent.mp4"_s << false;
    }
    void framePicture() {
        QFETCH(QString, file);
        QFETCH(bool, hasFrame);
        // The mark is two characters long and what remains starts with a slash, so
        // "V:/Show/ep1.mp4" becomes the videos folder followed by "/Show/ep1.mp4".
        const QString path = (file.startsWith(u"V:"_s) ? videos_ : music_) + file.mid(2);
        Reply r = lib_->frameImage(dataDir_, path);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QByteArray bytes = r.value.toByteArray();
        QCOMPARE(!bytes.isEmpty(), hasFrame);
        if (!hasFrame)
            return;
        QImage img = QImage::fromData(bytes);
        QVERIFY(!img.isNull());
        QVERIFY(img.width() > 0 && img.width() <= 256);
        // Second time from the on-disk cache: same bytes, a file under dataDir.
        QCOMPARE(lib_->frameImage(dataDir_, path).value.toByteArray(), bytes);
        bool cached = false;
        // Finds the stored picture by its bytes, so the test does not depend on how the library
        // names its cached files.
        for (const QFileInfo &fi : QDir(dataDir_ + "/frames"_L1).entryInfoList(QDir::Files)) {
            QFile f(fi.filePath());
            cached = cached || (f.open(QIODevice::ReadOnly) && f.readAll() == bytes);
        }
        QVERIFY(cached);
    }

    // A copy of the library without its media module beside it answers a
    // video's frame as none and keeps nothing for the file: the whole
    // library, with the same data folder, then gives the frame.
    void frameWithoutMediaModule() {
        QTemporaryDir alone;
        QVERIFY(alone.isValid());
        const QString copy = alone.path() + "/libutils.so"_L1;
        QVERIFY(QFile::copy(UtilsClient::defaultLibraryPath(), copy));
        // A fresh data folder: in the shared one framePicture has already stored this clip's
        // frame, and the copy could answer from there.
        const QString data = alone.path() + "/data"_L1;
        const QString clip = videos_ + "/Show/ep1.mp4"_L1;
        {
            // The inner block ends this client before the full library turns to the same data
            // folder.
            UtilsClient without(copy);
            QVERIFY2(without.isLoaded(), qPrintable(without.loadError()));
            Reply r = without.frameImage(data, clip);
            QVERIFY2(r.ok, qPrintable(r.describe()));
            QVERIFY(r.value.toByteArray().isEmpty());
        }
        // Had the empty answer been stored, the full library could later hand it out as the clip's
        // frame.
        QVERIFY(QDir(data + "/frames"_L1).entryList(QDir::Files).isEmpty());
        Reply r = lib_->frameImage(data, clip);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QVERIFY(!QImage::fromData(r.value.toByteArray()).isNull());
    }

    // The file is moved out of sight by its extension, since .bak is not media. The answer is 0
    // although a row was removed, because removals are not counted. The song then returns under a
    // new name and is finally deleted, which leaves Music with seven indexed files instead of
    // eight.
    void renamedAwayIsRemoved() {
        QVERIFY(QFile::rename(music_ + "/Loose/gone.mp3"_L1, music_ + "/Loose/gone.mp3.bak"_L1));
        Reply r = lib_->indexFolder(dataDir_, music_);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QCOMPARE(r.value.toLongLong(), 0);
        QCOMPARE(searchPaths(u"gone"_s), QStringList{});
        QVERIFY(QFile::rename(music_ + "/Loose/gone.mp3.bak"_L1, music_ + "/Loose/back.mp3"_L1));
        // indexfromlist: only the listed files; a listed file that vanished goes too.
        Reply l = lib_->indexFromList(dataDir_, music_ + "/Loose"_L1,
                                      {music_ + "/Loose/back.mp3"_L1, music_ + "/Loose/notes.txt"_L1});
        // Two files were listed but one is counted: notes.txt is not media and is passed over
        // without an error.
        QVERIFY2(l.ok, qPrintable(l.describe()));
        QCOMPARE(l.value.toLongLong(), 1);
        QCOMPARE(searchPaths(u"back"_s), QStringList{u"back.mp3"_s});
        QVERIFY(QFile::remove(music_ + "/Loose/back.mp3"_L1));
        QCOMPARE(lib_->indexFromList(dataDir_, music_ + "/Loose"_L1, {music_ + "/Loose/back.mp3"_L1}).value.toLongLong(), 0);
        QCOMPARE(searchPaths(u"back"_s), QStringList{});
        QCOMPARE(lib_->indexFromList(dataDir_, music_, {}).value.toLongLong(), 0);
    }

    void concurrentIndexingOfOneFolder() {
        QTemporaryDir other;
        // A data folder of its own, so its index starts empty and there is work for the three
        // requests to share.
        const QString dir = other.path() + "/Vorlane"_L1;
        auto index = reinterpret_cast<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(lib_->symbol("wire_indexfolder"));
        QList<int64_t> ports;
        for (int i = 0; i < 3; ++i)
            ports << lib_->send([&](int64_t port) { index(port, lib_->text(dir), lib_->text(music_)); });
        // Replies are awaited only after the three requests have been sent; waiting inside the
        // first loop would run them one after another and give a first count followed by zeros.
        QList<qint64> counts;
        for (int64_t port : ports) {
            Reply r = lib_->wait(port);
            QVERIFY2(r.ok, qPrintable(r.describe()));
            counts << r.value.toLongLong();
        }
        Reply st = lib_->status(dir);
        const qint64 files = st.value.toList().value(1).toLongLong();
        // Rules out an empty index, for which three zeros would match. The number is read from the
        // status because renamedAwayIsRemoved has changed how many songs Music holds.
        QVERIFY(files > 0);
        // One run did the work and every request got its count; separate runs
        // would have answered the later requests with 0 (nothing new).
        QCOMPARE(counts, (QList<qint64>{files, files, files}));
    }

    void unreadableNamesAreSkipped() {
        QTemporaryDir other;
        const QString folder = other.path() + "/odd"_L1;
        QVERIFY(QDir().mkpath(folder));
        // The bytes ff and fe cannot occur in UTF-8, so no QString can name this file and it is
        // created and removed with system calls. The space after \xfe also ends the escape; a
        // letter from a to f or a digit there would be read as part of it.
        QByteArray bad = folder.toUtf8() + "/\xff\xfe name.mp3";
        int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        // A normal song beside the odd one shows that the odd name is skipped by itself and does
        // not stop the run: one file is written and one is reported as skipped.
        QVERIFY(QFile::copy(music_ + "/Alpha/10 Tenth.mp3"_L1, folder + "/fine.mp3"_L1));
        const QString dir = other.path() + "/Vorlane"_L1;
        Reply r = lib_->indexFolder(dir, folder);
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QCOMPARE(r.value.toLongLong(), 1);
        Reply st = lib_->status(dir);
        QCOMPARE(st.value.toList().value(1).toLongLong(), 1);
        QVERIFY2(st.value.toList().value(0).toString().contains(u"1 file skipped (name or type)"_s),
                 qPrintable(st.value.toList().value(0).toString()));
        QCOMPARE(::unlink(bad.constData()), 0); // QTemporaryDir cannot name it
    }

    // This listing reads a folder directly, without a data folder, and is held to limits in number
    // and depth that the index does not share.
    void listOfGroupsIsBounded() {
        Reply music = lib_->listOfGroups(music_);
        QVERIFY2(music.ok, qPrintable(music.describe()));
        QStringList paths = ixd::column(music.value, ixd::Path);
        QVERIFY(paths.contains(music_ + "/Alpha/02 First.mp3"_L1));
        QVERIFY(!paths.contains(music_ + "/Loose/notes.txt"_L1));
        QVERIFY(!paths.contains(music_ + "/Loose/Upper.MP3"_L1));
        // The title is the file name with its extension, not the title from the tags: "02
        // First.mp3" here, where markAndHistory gets "First Light".
        QCOMPARE(ixd::column(music.value, ixd::Title), baseNames(paths));

        QTemporaryDir big;
        QString deep = big.path();
        // Makes d0 to d5 inside one another with an empty song in each. Together with the 350
        // songs below that is 356 files, more than the 300 the listing may return. Empty files
        // will do, as their names are enough for it.
        for (int level = 0; level < 6; ++level) {
            deep += "/d"_L1 + QString::number(level);
            QVERIFY(QDir().mkpath(deep));
            QFile(deep + "/deep.mp3"_L1).open(QIODevice::WriteOnly);
        }
        for (int i = 0; i < 350; ++i)
            QFile(big.path() + QStringLiteral("/%1.mp3").arg(i, 3, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
        Reply r = lib_->listOfGroups(big.path());
        QVERIFY2(r.ok, qPrintable(r.describe()));
        QCOMPARE(r.value.toList().size(), 300);
        // Depth is counted from the folder asked about. Below d0, the song in d3 is three folders
        // down and is listed, while the one in d4 is four down and is not.
        Reply shallow = lib_->listOfGroups(big.path() + "/d0"_L1);
        const QStringList found = ixd::column(shallow.value, ixd::Path);
        QVERIFY(found.contains(big.path() + "/d0/d1/d2/d3/deep.mp3"_L1));
        QVERIFY(!found.contains(big.path() + "/d0/d1/d2/d3/d4/deep.mp3"_L1));
        QCOMPARE(lib_->listOfGroups(big.path() + "/missing"_L1).value.toList().size(), 0);
    }
};

// Creates an application without a GUI, so the test needs no display; QImage works without one.
// The moc include after it is needed because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestIndexLibrary)
#include "tst_index_library.moc"
