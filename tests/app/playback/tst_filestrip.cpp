// The player screen's file strip on a folder of thousands of files, as the
// page fills it: opened twice, the strip holds every file in order with the
// opened one marked; a listing that is no longer wanted never reaches it.
#include "images/imagerangestate.h"
#include "library/folderstrip.h"
#include "playback/media.h"
#include "playback/videoscreenstate.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

namespace {

// Empty files "picture NNNNN.png" in `folder`, their paths in order.
QStringList fillFolder(const QString &folder, int count)
{
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path = folder + QStringLiteral("/picture %1.png").arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        paths << path;
    }
    return paths;
}

QStringList pathsOf(const ShowerList &list)
{
    QStringList paths;
    for (const ShowerPtr &entry : list)
        paths << entry->path;
    return paths;
}

// A player screen's state and its strip, wired as VideoScreen.qml wires
// them: the strip is made at the first list and follows the later ones.
struct Screen {
    VideoScreenState state;
    std::unique_ptr<ImageRangeState> strip;

    Screen(Media &media, FolderStrip &folders, FileRange &range, const QString &opened)
    {
        state.setMedia(&media);
        state.setFolderStrip(&folders);
        QObject::connect(&state, &VideoScreenState::showersChanged, [this] {
            if (strip)
                strip->setEntries(state.entries());
        });
        QObject::connect(&state, &VideoScreenState::deliveredChanged, [this, &range, opened] {
            strip = std::make_unique<ImageRangeState>();
            strip->setFileRange(&range);
            strip->setNowPlayingPath(opened);
            strip->setEntries(state.entries());
            strip->begin();
        });
        state.onsearch(opened);
    }
};

}

class TestFileStrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void bigFolderOpenedTwice();
    void aListingNoLongerWantedIsDropped();

private:
    QTemporaryDir m_dir;
    QString m_big;
    QString m_small;
    QStringList m_bigFiles;
    QStringList m_smallFiles;
    int m_listings = 0;
    Media m_media;
    FolderStrip m_folders{[this](QStringList, QString) { ++m_listings; }};
    FileRange m_range;
};

void TestFileStrip::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_big = m_dir.filePath(QStringLiteral("big"));
    m_small = m_dir.filePath(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(m_big));
    QVERIFY(QDir().mkpath(m_small));
    m_bigFiles = fillFolder(m_big, 3000);
    m_smallFiles = fillFolder(m_small, 3);
    QCOMPARE(m_bigFiles.size(), 3000);
}

void TestFileStrip::bigFolderOpenedTwice()
{
    const QString opened = m_bigFiles[1234];
    {
        // The strip shown before is of another folder.
        Screen before(m_media, m_folders, m_range, m_smallFiles[0]);
        QTRY_COMPARE_WITH_TIMEOUT(pathsOf(before.state.showerList()), m_smallFiles, 20000);
    }
    for (int time = 0; time < 2; ++time) {
        const int listings = m_listings;
        Screen screen(m_media, m_folders, m_range, opened);
        QTRY_COMPARE_WITH_TIMEOUT(m_listings, listings + 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(screen.state.showerList().size(), m_bigFiles.size(), 20000);
        QCOMPARE(pathsOf(screen.state.showerList()), m_bigFiles);
        QVERIFY(screen.strip);
        QCOMPARE(pathsOf(screen.strip->showerList()), m_bigFiles);
        QCOMPARE(screen.strip->marked(), 1234);
    }
}

void TestFileStrip::aListingNoLongerWantedIsDropped()
{
    // The big folder's listing is asked first and the small one's right
    // after it, before either completes: whichever completes last, the
    // screen shows the small folder.
    Screen screen(m_media, m_folders, m_range, m_bigFiles[7]);
    screen.state.onsearch(m_smallFiles[1]);
    QTRY_COMPARE_WITH_TIMEOUT(pathsOf(screen.state.showerList()), m_smallFiles, 20000);
    // Both listings done and delivered (a listing that finds the strip
    // replaced is matched once more). A job done on the pool has posted its
    // result to this thread before the pool is idle; delivered, a result
    // either ends its listing or starts the one more match.
    for (int round = 0; round < 3; ++round) {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
        QCoreApplication::processEvents();
    }
    QCOMPARE(pathsOf(screen.state.showerList()), m_smallFiles);
    QVERIFY(screen.strip);
    QCOMPARE(pathsOf(screen.strip->showerList()), m_smallFiles);
}

QTEST_MAIN(TestFileStrip)
#include "tst_filestrip.moc"
