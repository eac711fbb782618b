// The folder strip beside the playing file, and the one-file picker.
#include "awaittask.h"

#include "library/folders.h"
#include "library/folderstrip.h"
#include "library/indeximagesource.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using testsupport::awaitTask;

namespace {
// The strip every listing of the test goes to (the test's own).
FolderStrip *testStrip = nullptr;

// Every strip state a listing emits; stops after `take` states when given.
QList<ShowerList> listing(const QString &folder, int take = -1)
{
    return awaitTask([](QString f, int n) -> QCoro::Task<QList<ShowerList>> {
        QList<ShowerList> states;
        auto shows = testStrip->FolderShows(f);
        auto it = co_await shows.begin();
        while (it != shows.end()) {
            states << *it;
            if (states.size() == n)
                break;
            co_await ++it;
        }
        co_return states;
    }(folder, take));
}

QStringList pathsOf(const ShowerList &list)
{
    QStringList paths;
    for (const ShowerPtr &entry : list)
        paths << entry->path;
    return paths;
}

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Empty files named after `patterns` ("%1" numbered 1..count) in `folder`;
// returns the paths of the pictures and media among them, sorted by code
// units, as a strip of that folder lists them.
QStringList fillFolder(const QString &folder, int from, int count)
{
    // Mixed case, so upper case must sort first; the upper-case extension
    // and the text file are of no known class.
    const QStringList patterns{"Pic%1.png", "pic%1.jpg", "song %1.mp3", "clip%1.MKV", "notes%1.txt"};
    QStringList shown;
    for (int i = from; i < from + count; ++i) {
        for (const QString &pattern : patterns) {
            const QString path = folder + QLatin1Char('/') + pattern.arg(i, 5, 10, QLatin1Char('0'));
            touch(path);
            if (!pattern.endsWith(QLatin1String("MKV")) && !pattern.endsWith(QLatin1String("txt")))
                shown << path;
        }
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

// One listing run alongside others: its states, and its rank among the
// runs in the order their new strips arrived.
struct Run {
    QList<ShowerList> states;
    int rank = -1;
};

QCoro::Task<> consume(QString folder, std::shared_ptr<Run> run, std::shared_ptr<int> arrived)
{
    auto shows = testStrip->FolderShows(folder);
    for (auto it = co_await shows.begin(); it != shows.end(); co_await ++it) {
        run->states << *it;
        if (run->states.size() == 2)
            run->rank = (*arrived)++;
    }
}
}

class TestFolderShows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { m_indexed.clear(); }
    void listsPicturesAndMediaSortedByCodeUnits();
    void relistingReusesTheSameEntries();
    void movingToAnotherFolderDropsTheOldEntries();
    void stoppingAfterTheFirstStateChangesNothing();
    void stoppingAfterTheNewStripSkipsIndexing();
    void missingFolderGivesAnEmptyStrip();
    void eventsRunWhileABigFolderIsListed();
    void overlappingListingsMatchTheStripTheyFind_data();
    void overlappingListingsMatchTheStripTheyFind();
    void bigFolderKeepsExactlyThePathsItHadBefore();
    void pickerCancelledAndChosen();

private:
    // `next` is the strip made from `previous` for a folder whose strip
    // files are `paths` (sorted): an entry of a path in `previous` is that
    // very object, every other entry is new (in neither `previous` nor
    // `older`), and `indexed` holds exactly the new entries' paths.
    void verifyMatched(const ShowerList &next, const ShowerList &previous, const QStringList &paths,
                       const QStringList &indexed, const ShowerList &older = {});

    QTemporaryDir m_root;
    QString m_x, m_y, m_big;
    QStringList m_bigShown;
    // What the listings sent for indexing: (paths, folder), in order.
    QList<std::pair<QStringList, QString>> m_indexed;
    std::unique_ptr<FolderStrip> m_strip;
};

void TestFolderShows::verifyMatched(const ShowerList &next, const ShowerList &previous, const QStringList &paths,
                                    const QStringList &indexed, const ShowerList &older)
{
    QCOMPARE(pathsOf(next), paths);
    QHash<QString, const Shower *> before;
    QSet<const Shower *> oldObjects;
    for (const ShowerPtr &entry : previous) {
        before.insert(entry->path, entry.get());
        oldObjects.insert(entry.get());
    }
    for (const ShowerPtr &entry : older)
        oldObjects.insert(entry.get());
    QStringList made;
    for (const ShowerPtr &entry : next) {
        if (before.contains(entry->path)) {
            QCOMPARE(entry.get(), before.value(entry->path));
        } else {
            QVERIFY2(!oldObjects.contains(entry.get()), qPrintable(entry->path));
            made << entry->path;
        }
    }
    QStringList sent = indexed;
    std::sort(sent.begin(), sent.end());
    QCOMPARE(sent, made);
}

void TestFolderShows::initTestCase()
{
    m_x = m_root.filePath(QStringLiteral("x"));
    m_y = m_root.filePath(QStringLiteral("y"));
    QVERIFY(QDir().mkpath(m_x + QStringLiteral("/sub.mp3")));
    QVERIFY(QDir().mkpath(m_y));
    for (const char *name : {"b.mp3", "A.jpg", "notes.txt", ".hidden.png"})
        touch(m_x + QLatin1Char('/') + QLatin1String(name));
    for (const char *name : {"b.mp3", "c.mkv"})
        touch(m_y + QLatin1Char('/') + QLatin1String(name));
    m_big = m_root.filePath(QStringLiteral("big"));
    QVERIFY(QDir().mkpath(m_big));
    m_bigShown = fillFolder(m_big, 1, 1000);
    QCOMPARE(m_bigShown.size(), 3000);

    m_strip = std::make_unique<FolderStrip>(
        [this](QStringList paths, QString folder) { m_indexed.append({paths, folder}); });
    testStrip = m_strip.get();
}

void TestFolderShows::listsPicturesAndMediaSortedByCodeUnits()
{
    const QList<ShowerList> states = listing(m_x);
    QCOMPARE(states.size(), 2);
    QVERIFY(states[0].isEmpty()); // the strip before: nothing yet
    // Upper case sorts first; the text file and the folder are left out.
    QCOMPARE(pathsOf(states[1]), (QStringList{m_x + "/.hidden.png", m_x + "/A.jpg", m_x + "/b.mp3"}));
    QCOMPARE(states[1][1]->provider, pictureImageSource(m_x + "/A.jpg"));
    QCOMPARE(states[1][2]->provider.scheme(), QStringLiteral("image"));
    QCOMPARE(m_strip->current(), states[1]);
}

void TestFolderShows::relistingReusesTheSameEntries()
{
    const ShowerList before = listing(m_x).last();
    const QList<ShowerList> again = listing(m_x);
    QCOMPARE(again[0], before);
    QCOMPARE(again[1].size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(again[1][i].get(), before[i].get()); // the same objects, not equal copies
    QCOMPARE(m_indexed.last(), std::make_pair(QStringList(), m_x)); // nothing new, still sent
}

void TestFolderShows::movingToAnotherFolderDropsTheOldEntries()
{
    listing(m_x);
    const QList<ShowerList> moved = listing(m_y);
    QCOMPARE(pathsOf(moved[0]), (QStringList{m_x + "/.hidden.png", m_x + "/A.jpg", m_x + "/b.mp3"}));
    QCOMPARE(pathsOf(moved[1]), (QStringList{m_y + "/b.mp3", m_y + "/c.mkv"}));
    QCOMPARE(m_indexed.last(), std::make_pair(pathsOf(moved[1]), m_y));
}

void TestFolderShows::stoppingAfterTheFirstStateChangesNothing()
{
    const ShowerList before = listing(m_y).last();
    const QList<ShowerList> first = listing(m_x, 1);
    QCOMPARE(first.size(), 1);
    QCOMPARE(m_strip->current(), before);
}

void TestFolderShows::stoppingAfterTheNewStripSkipsIndexing()
{
    listing(m_y);
    m_indexed.clear();
    const QList<ShowerList> states = listing(m_x, 2);
    QCOMPARE(states.size(), 2);
    QCOMPARE(pathsOf(states[1]), (QStringList{m_x + "/.hidden.png", m_x + "/A.jpg", m_x + "/b.mp3"}));
    QCOMPARE(m_strip->current(), states[1]);
    QVERIFY(m_indexed.isEmpty());
}

void TestFolderShows::missingFolderGivesAnEmptyStrip()
{
    listing(m_x);
    const QString missing = m_root.filePath(QStringLiteral("missing"));
    const QList<ShowerList> states = listing(missing);
    QCOMPARE(states.size(), 2);
    QVERIFY(states[1].isEmpty());
    QVERIFY(folderfiles(missing).isEmpty());
    QCOMPARE(m_indexed.last(), std::make_pair(QStringList(), missing));
}

void TestFolderShows::eventsRunWhileABigFolderIsListed()
{
    listing(m_y);
    // An event posted right after the first state, before the listing is
    // asked for, runs before the new strip arrives only if the listing
    // leaves the UI thread to its events.
    QObject context;
    auto arrived = std::make_shared<int>(0);
    int arrivedWhenTheEventRan = -1;
    const QList<ShowerList> states = awaitTask(
        [](QString folder, QObject *context, std::shared_ptr<int> arrived, int *seen) -> QCoro::Task<QList<ShowerList>> {
            QList<ShowerList> states;
            auto shows = testStrip->FolderShows(folder);
            auto it = co_await shows.begin();
            states << *it;
            *arrived = 1;
            QMetaObject::invokeMethod(context, [arrived, seen] { *seen = *arrived; }, Qt::QueuedConnection);
            co_await ++it;
            states << *it;
            *arrived = 2;
            co_return states;
        }(m_big, &context, arrived, &arrivedWhenTheEventRan));
    QCOMPARE(arrivedWhenTheEventRan, 1);
    QCOMPARE(states.size(), 2);
    QCOMPARE(pathsOf(states[1]), m_bigShown);
}

void TestFolderShows::overlappingListingsMatchTheStripTheyFind_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("one folder twice") << "y" << "x" << "x";
    QTest::newRow("two folders") << "y" << "x" << "y";
    QTest::newRow("big folder twice") << "x" << "big" << "big";
}

void TestFolderShows::overlappingListingsMatchTheStripTheyFind()
{
    QFETCH(QString, start);
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QStringList shownIn[] = {
        {m_x + "/.hidden.png", m_x + "/A.jpg", m_x + "/b.mp3"},
        {m_y + "/b.mp3", m_y + "/c.mkv"},
        m_bigShown,
    };
    const auto shown = [&](const QString &name) { return shownIn[name == "x" ? 0 : name == "y" ? 1 : 2]; };
    const auto folder = [&](const QString &name) { return m_root.filePath(name); };

    const ShowerList initial = listing(folder(start)).last();
    m_indexed.clear();
    // Both listings are under way before either completes: a completion is
    // taken from this thread's event loop, which runs no events until
    // awaitTask below.
    auto arrived = std::make_shared<int>(0);
    const std::shared_ptr<Run> runs[] = {std::make_shared<Run>(), std::make_shared<Run>()};
    QCoro::Task<> one = consume(folder(first), runs[0], arrived);
    QCoro::Task<> two = consume(folder(second), runs[1], arrived);
    QCOMPARE(runs[0]->states.size(), 1);
    QCOMPARE(runs[1]->states.size(), 1);
    awaitTask(std::move(one));
    awaitTask(std::move(two));

    // Whichever completed first matched the strip they both started from;
    // the other matched the strip the first had set, and set its own.
    const int earlier = runs[0]->rank == 0 ? 0 : 1;
    const Run &a = *runs[earlier];
    const Run &b = *runs[1 - earlier];
    QCOMPARE(b.rank, 1);
    QCOMPARE(a.states[0], initial);
    QCOMPARE(b.states[0], initial);
    QCOMPARE(m_indexed.size(), 2);
    const QString aFolder = earlier == 0 ? first : second;
    const QString bFolder = earlier == 0 ? second : first;
    QCOMPARE(m_indexed[0].second, folder(aFolder));
    QCOMPARE(m_indexed[1].second, folder(bFolder));
    verifyMatched(a.states[1], initial, shown(aFolder), m_indexed[0].first);
    if (QTest::currentTestFailed())
        return;
    // Entries of the starting strip that the first dropped are not taken
    // back by the second.
    verifyMatched(b.states[1], a.states[1], shown(bFolder), m_indexed[1].first, initial);
    QCOMPARE(m_strip->current(), b.states[1]);
}

void TestFolderShows::bigFolderKeepsExactlyThePathsItHadBefore()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    fillFolder(folder, 1, 1000);
    const ShowerList before = listing(folder).last();
    QCOMPARE(before.size(), 3000);
    // Every third picture or song goes, new ones come.
    for (qsizetype i = 0; i < before.size(); i += 3)
        QVERIFY(QFile::remove(before[i]->path));
    fillFolder(folder, 2001, 300);
    const QStringList now = [&] {
        QStringList paths;
        for (const QString &name : QDir(folder).entryList(QDir::Files)) {
            if (!name.endsWith(QLatin1String("MKV")) && !name.endsWith(QLatin1String("txt")))
                paths << folder + QLatin1Char('/') + name;
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    }();
    QCOMPARE(now.size(), 3000 - 1000 + 900);

    m_indexed.clear();
    const QList<ShowerList> states = listing(folder);
    QCOMPARE(states[0], before);
    QCOMPARE(m_indexed.size(), 1);
    QCOMPARE(m_indexed[0].first.size(), 900);
    verifyMatched(states[1], before, now, m_indexed[0].first);
}

void TestFolderShows::pickerCancelledAndChosen()
{
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(640, 480);
    window.show();
    const auto openDialog = [&window]() -> QObject * {
        QObject *dialog = nullptr;
        const auto found = [&] {
            dialog = window.findChild<QObject *>(QStringLiteral("PickFilesDialog"));
            return dialog != nullptr;
        };
        return QTest::qWaitFor(found, 30000) ? dialog : nullptr;
    };

    auto cancelled = PickFiles(&engine, &window);
    QObject *dialog = openDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->property("visible").toBool());
    QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
    QVERIFY(awaitTask(std::move(cancelled)).isEmpty());

    const QString song = m_y + QStringLiteral("/b.mp3");
    auto chosen = PickFiles(&engine, &window);
    dialog = openDialog();
    QVERIFY(dialog);
    // What the dialog reports when the user double-clicks a file: the file
    // selected, then accepted. (Its own accept() takes the selection from
    // its file list, which a test cannot click.)
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(song));
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted"));
    const QList<TypeFile> picked = awaitTask(std::move(chosen));
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked[0].path(), song);
    QCOMPARE(toString(picked[0].type()), toString(FileType::Extra));
}

QTEST_MAIN(TestFolderShows)
#include "tst_foldershows.moc"
