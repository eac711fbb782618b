// The library queries against the real index library on a generated library.
#include "awaittask.h"
#include "libraryfixture.h"

#include "library/folders.h"
#include "library/libraryindex.h"
#include "library/queries.h"

#include <QTemporaryDir>
#include <QTest>

using testsupport::awaitTask;

namespace {
QStringList pathsOf(const QList<IXD> &rows)
{
    QStringList paths;
    for (const IXD &row : rows)
        paths << row.path;
    return paths;
}

QStringList pathsOf(const QList<IDItem> &items)
{
    QStringList paths;
    for (const IDItem &item : items)
        paths << item.ixd.path;
    return paths;
}

QStringList allPaths(const GroupedList &list)
{
    QStringList paths;
    for (const NamedGroup &group : list.groups)
        paths << pathsOf(group.items);
    return paths;
}
}

class TestQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void dataDirectoryFollowsTheFolderList();
    void albumsBeforeAndAfterIndexing();
    void emptyFolderGivesNoGroup_data();
    void emptyFolderGivesNoGroup();
    void onlyABuildStartsIndexing_data();
    void onlyABuildStartsIndexing();
    void aWarmTabAsksOnce_data();
    void aWarmTabAsksOnce();
    void showsAreTheUntitledFolderGroup();
    void filmsKeepOnlyLongVideos();
    void searchMatchesQuotesLiterally();
    void artistAlbumsAndAlbumTracks();
    void historyFollowsOpening();
    void lyricPathSlotAndStatus();

private:
    // Waits until the background work that queries started (indexing, after
    // the current event) has its answers.
    void settle();

    std::unique_ptr<testsupport::LibraryFixture> m_library;
    std::unique_ptr<LibraryIndex> m_index;
    QString m_dataDir;
};

void TestQueries::settle()
{
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(m_index->pendingCount(), 0, 120000);
}

void TestQueries::initTestCase()
{
    m_library = std::make_unique<testsupport::LibraryFixture>();
    // A film of 1:32:10 and a short clip beside the fixture's 46:40 film.
    const QString films = m_library->videos() + QStringLiteral("/Films");
    QVERIFY(testsupport::LibraryFixture::ffmpeg(
        {"-f", "lavfi", "-i", "color=c=green:s=16x16:r=1/60:d=5530", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", films + "/epic.mkv"}));
    QVERIFY(testsupport::LibraryFixture::ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=s=32x24:r=5:d=3", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
         "yuv420p", films + "/trailer.mp4"}));
    m_index = std::make_unique<LibraryIndex>();
    m_dataDir = awaitTask(m_index->dataDir());
}

void TestQueries::dataDirectoryFollowsTheFolderList()
{
    const QStringList folders = awaitTask(m_index->client().listOfFolders());
    QCOMPARE(folders.mid(0, 3), (QStringList{m_library->music(), m_library->pictures(), m_library->videos()}));
    QCOMPARE(m_dataDir, folders.last() + QStringLiteral("/Vorlane"));
}

void TestQueries::albumsBeforeAndAfterIndexing()
{
    // Nothing indexed yet: one untitled group of the music folder's files.
    const GroupedList before = awaitTask(RequestFilterTimeGroupList(*m_index, QStringLiteral("qp")));
    QCOMPARE(before.names, QStringList{QString()});
    QCOMPARE(before.groups.size(), 1);
    QCOMPARE(before.groups[0].name, QString());
    QVERIFY(pathsOf(before.groups[0].items).contains(m_library->music() + QStringLiteral("/Alpha/02 First.mp3")));

    // The query started indexing the folder; joining it waits for the run.
    awaitTask(m_index->client().indexfolder(m_dataDir, m_library->music()));
    const GroupedList after = awaitTask(RequestFilterTimeGroupList(*m_index, QStringLiteral("qp")));
    QVERIFY(!after.names.isEmpty());
    QVERIFY(!after.groups.isEmpty());
    QVERIFY(!after.groups[0].name.isEmpty());
    const QStringList paths = allPaths(after);
    QVERIFY(!paths.isEmpty());
    for (const QString &path : paths)
        QVERIFY2(path.startsWith(m_library->music()), qPrintable(path));
}

void TestQueries::emptyFolderGivesNoGroup_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("albums") << "qp";
    QTest::newRow("shows") << "ss";
}

void TestQueries::emptyFolderGivesNoGroup()
{
    // A home whose library folders are empty and whose index is new: the
    // folder fallback has nothing to show, so there is no (untitled) group.
    QFETCH(QString, key);
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    QVERIFY(QDir(empty.path()).mkpath("Music") && QDir(empty.path()).mkpath("Pictures"));
    // Indexing started by an earlier test reads the home when it starts: it
    // is let start and end before the home changes.
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(m_index->pendingCount(), 0, 120000);
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME"), data = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", empty.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (empty.path() + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (empty.path() + "/data").toUtf8());
    // The folders are known once per run: another home is another run.
    settle();
    m_index.reset();
    LibraryIndex index;
    // Asked again, so that no indexing is left running in that home.
    const GroupedList groups = awaitTask(RequeryFilterTimeGroupList(index, key));
    QTRY_COMPARE_WITH_TIMEOUT(index.pendingCount(), 0, 120000);
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", config);
    qputenv("XDG_DATA_HOME", data);
    QVERIFY(groups.names.isEmpty());
    QVERIFY(groups.groups.isEmpty());
}

void TestQueries::cleanup()
{
    // A test that ran in another home leaves no index behind.
    if (!m_index) {
        m_index = std::make_unique<LibraryIndex>();
        QCOMPARE(awaitTask(m_index->dataDir()), m_dataDir);
    }
}

void TestQueries::onlyABuildStartsIndexing_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("indexes");
    QTest::newRow("albums, built") << "request" << "qp" << true;
    QTest::newRow("albums, asked again") << "requery" << "qp" << false;
    QTest::newRow("films, built") << "request" << "qq" << true;
    QTest::newRow("films, asked again") << "requery" << "qq" << false;
    QTest::newRow("shows, built") << "expand" << "ss" << true;
    QTest::newRow("shows, asked again") << "reexpand" << "ss" << false;
}

void TestQueries::onlyABuildStartsIndexing()
{
    QFETCH(QString, function);
    QFETCH(QString, key);
    QFETCH(bool, indexes);
    const auto query = function == "request"   ? RequestFilterTimeGroupList
                       : function == "requery" ? RequeryFilterTimeGroupList
                       : function == "expand"  ? RequestExpandeGroupList
                                               : RequeryExpandeGroupList;
    awaitTask(query(*m_index, key));
    // The indexing is started after the current event: one call for the
    // folder (the data directory is known).
    const qint64 before = m_index->openedCount();
    if (indexes) {
        QTRY_COMPARE_WITH_TIMEOUT(m_index->openedCount() - before, 1, 10000);
    } else {
        // No call is to be made. A build makes its first one within the
        // next event: the events queued by now are delivered, and none of
        // them may call.
        QCoreApplication::processEvents();
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_index->pendingCount(), 0, 120000);
    QCOMPARE(m_index->openedCount() - before, indexes ? 1 : 0);
}

void TestQueries::aWarmTabAsksOnce_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("calls");
    // Indexed albums and films: the grouped query alone (before: the folder
    // list twice, then the query: 3). The shows are always the folder's
    // files: the query, then the folder (before: 4).
    QTest::newRow("albums, built") << "request" << "qp" << 1;
    QTest::newRow("albums, asked again") << "requery" << "qp" << 1;
    QTest::newRow("films, asked again") << "requery" << "qq" << 1;
    QTest::newRow("shows") << "requery" << "ss" << 2;
    QTest::newRow("history") << "history" << "cx" << 1;
}

void TestQueries::aWarmTabAsksOnce()
{
    QFETCH(QString, function);
    QFETCH(QString, key);
    QFETCH(int, calls);
    awaitTask(m_index->client().indexfolder(m_dataDir, m_library->music()));
    awaitTask(m_index->client().indexfolder(m_dataDir, m_library->videos()));
    // A fresh index, warmed by the first query of the run.
    settle();
    m_index = std::make_unique<LibraryIndex>();
    const GroupedList first = awaitTask(RequeryFilterTimeGroupList(*m_index, QStringLiteral("qq")));
    QVERIFY(!first.groups.isEmpty());

    const auto query = function == "request"   ? RequestFilterTimeGroupList
                       : function == "requery" ? RequeryFilterTimeGroupList
                                               : RequestHistory;
    const qint64 before = m_index->openedCount();
    const GroupedList answer = awaitTask(query(*m_index, key));
    QCOMPARE(m_index->openedCount() - before, calls);
    if (key != QLatin1String("cx"))
        QVERIFY(!answer.groups.isEmpty());
    settle();
}

void TestQueries::showsAreTheUntitledFolderGroup()
{
    const GroupedList shows = awaitTask(RequestFilterTimeGroupList(*m_index, QStringLiteral("ss")));
    QCOMPARE(shows.names, QStringList{QString()});
    QCOMPARE(shows.groups.size(), 1);
    for (const QString &path : pathsOf(shows.groups[0].items))
        QVERIFY2(path.startsWith(m_library->pictures()), qPrintable(path));
    QVERIFY(!shows.groups[0].items.isEmpty());
}

void TestQueries::filmsKeepOnlyLongVideos()
{
    awaitTask(m_index->client().indexfolder(m_dataDir, m_library->videos()));
    const QStringList films = allPaths(awaitTask(RequestFilterTimeGroupList(*m_index, QStringLiteral("qq"))));
    const QString folder = m_library->videos() + QStringLiteral("/Films/");
    QVERIFY2(films.contains(folder + QStringLiteral("long.mkv")), qPrintable(films.join('|')));
    QVERIFY2(films.contains(folder + QStringLiteral("epic.mkv")), qPrintable(films.join('|')));
    QVERIFY(!films.contains(folder + QStringLiteral("trailer.mp4")));
    QVERIFY(!films.contains(m_library->videos() + QStringLiteral("/Show/ep1.mp4")));
}

void TestQueries::searchMatchesQuotesLiterally()
{
    awaitTask(m_index->client().indexfolder(m_dataDir, m_library->music()));
    const QList<IDItem> found = awaitTask(SearchList(*m_index, QStringLiteral("rock 'n' roll")));
    QCOMPARE(pathsOf(found), QStringList{m_library->music() + QStringLiteral("/Beta/rock.flac")});
    QCOMPARE(found[0].shower.path, found[0].ixd.path);
    QVERIFY(awaitTask(SearchList(*m_index, QStringLiteral("rock ' roll"))).isEmpty());
}

void TestQueries::artistAlbumsAndAlbumTracks()
{
    awaitTask(m_index->client().indexfolder(m_dataDir, m_library->music()));
    const QList<IDItem> albums = awaitTask(RequestGroupsOfGroup(*m_index, QStringLiteral("Ann Artist")));
    QCOMPARE(albums.size(), 1);
    QCOMPARE(albums[0].ixd.album, QStringLiteral("Alpha"));

    const QList<IDItem> tracks = awaitTask(RequestGroupDetail(*m_index, QStringLiteral("Ann Artist"), QStringLiteral("Alpha")));
    QStringList titles;
    for (const IDItem &track : tracks)
        titles << track.ixd.title;
    QCOMPARE(titles, (QStringList{"First Light", "Tenth Song"}));
}

void TestQueries::historyFollowsOpening()
{
    const QString a = m_library->music() + QStringLiteral("/Alpha/02 First.mp3");
    const QString b = m_library->music() + QStringLiteral("/Beta/plain.flac");
    const QString outside = m_library->outside() + QStringLiteral("/visitor.mp3");
    for (const QString &path : {a, b, outside, a}) {
        const IDItem item = awaitTask(RequestMetadata(*m_index, path));
        QCOMPARE(item.ixd.path, path);
        QCOMPARE(item.shower.path, path);
    }
    const GroupedList history = awaitTask(RequestHistory(*m_index, QStringLiteral("ignored")));
    QCOMPARE(history.groups.size(), 1);
    QCOMPARE(pathsOf(history.groups[0].items).mid(0, 3), (QStringList{a, outside, b}));
}

void TestQueries::lyricPathSlotAndStatus()
{
    const IDItem item = awaitTask(RequestMetadata(*m_index, m_library->music() + QStringLiteral("/Beta/rock.flac")));
    const int id = int(item.ixd.id);
    awaitTask(setlrcpath(*m_index, id, QStringLiteral("/lyrics/rock.lrc")));
    // The store itself is left to run; it lands shortly after.
    QTRY_COMPARE_WITH_TIMEOUT(awaitTask(getlrcpath(*m_index, id)), QStringLiteral("/lyrics/rock.lrc"), 60000);
    QCOMPARE(awaitTask(getlrcpath(*m_index, -1)), QString());

    const astatus status = awaitTask(getstatus(*m_index));
    QVERIFY(status.count1 > 0);
    QVERIFY(!status.label1.isEmpty() && !status.label2.isEmpty());
}

QTEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
