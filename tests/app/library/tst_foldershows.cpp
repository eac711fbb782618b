// The folder strip beside the playing file, and the one-file picker.
#include "awaittask.h"

#include "library/folders.h"
#include "library/queries.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using testsupport::awaitTask;

namespace {
// Every strip state a listing emits; stops after `take` states when given.
QList<ShowerList> listing(const QString &folder, int take = -1)
{
    return awaitTask([](QString f, int n) -> QCoro::Task<QList<ShowerList>> {
        QList<ShowerList> states;
        auto shows = FolderShows(f);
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
}

class TestFolderShows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listsPicturesAndMediaSortedByCodeUnits();
    void relistingReusesTheSameEntries();
    void movingToAnotherFolderDropsTheOldEntries();
    void stoppingAfterTheFirstStateChangesNothing();
    void missingFolderGivesAnEmptyStrip();
    void pickerCancelledAndChosen();

private:
    QTemporaryDir m_root;
    QString m_x, m_y;
};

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
}

void TestFolderShows::listsPicturesAndMediaSortedByCodeUnits()
{
    const QList<ShowerList> states = listing(m_x);
    QCOMPARE(states.size(), 2);
    QVERIFY(states[0].isEmpty()); // the strip before: nothing yet
    // Upper case sorts first; the text file and the folder are left out.
    QCOMPARE(pathsOf(states[1]), (QStringList{m_x + "/.hidden.png", m_x + "/A.jpg", m_x + "/b.mp3"}));
    QCOMPARE(states[1][1]->provider, QUrl::fromLocalFile(m_x + "/A.jpg"));
    QCOMPARE(states[1][2]->provider.scheme(), QStringLiteral("image"));
    QCOMPARE(currentStrip(), states[1]);
}

void TestFolderShows::relistingReusesTheSameEntries()
{
    const ShowerList before = listing(m_x).last();
    const QList<ShowerList> again = listing(m_x);
    QCOMPARE(again[0], before);
    QCOMPARE(again[1].size(), before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        QCOMPARE(again[1][i].get(), before[i].get()); // the same objects, not equal copies
}

void TestFolderShows::movingToAnotherFolderDropsTheOldEntries()
{
    listing(m_x);
    const QList<ShowerList> moved = listing(m_y);
    QCOMPARE(pathsOf(moved[0]), (QStringList{m_x + "/.hidden.png", m_x + "/A.jpg", m_x + "/b.mp3"}));
    QCOMPARE(pathsOf(moved[1]), (QStringList{m_y + "/b.mp3", m_y + "/c.mkv"}));
}

void TestFolderShows::stoppingAfterTheFirstStateChangesNothing()
{
    const ShowerList before = listing(m_y).last();
    const QList<ShowerList> first = listing(m_x, 1);
    QCOMPARE(first.size(), 1);
    QCOMPARE(currentStrip(), before);
}

void TestFolderShows::missingFolderGivesAnEmptyStrip()
{
    listing(m_x);
    const QList<ShowerList> states = listing(m_root.filePath(QStringLiteral("missing")));
    QCOMPARE(states.size(), 2);
    QVERIFY(states[1].isEmpty());
    QVERIFY(folderfiles(m_root.filePath(QStringLiteral("missing"))).isEmpty());
}

void TestFolderShows::pickerCancelledAndChosen()
{
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(640, 480);
    window.show();
    const auto openDialog = [&window]() -> QObject * {
        QObject *dialog = nullptr;
        for (int i = 0; i < 200 && !dialog; ++i) {
            dialog = window.findChild<QObject *>(QStringLiteral("PickFilesDialog"));
            if (!dialog)
                QTest::qWait(10);
        }
        return dialog;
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
