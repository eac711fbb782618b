// Files dropped on the window: how a drop is counted and completed (with
// the real lyric reader and recorded actions), the highlight the window
// draws while a drag is over it, and drops on the real program's window
// that become the playlist, the playing song's lyric or a shown picture.
#include "approot.h"
#include "awaittask.h"
#include "library/folders.h"
#include "library/libraryindex.h"
#include "lyrics/lyricfiles.h"
#include "lyrics/lyricplayer.h"
#include "playback/media.h"
#include "playback/playersession.h"
#include "shell/drop.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using testsupport::awaitTask;

namespace {

constexpr int playTimeout = 20000;

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool tone(const QString &path, const QString &title)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=20",
                                            "-metadata", "title=" + title, path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// What a drop carries: URLs as texts ("@name" is a file of the test's
// folder), when not empty a text selection, and perhaps a file list that
// could not be read.
struct DropData {
    QStringList urls;
    QString text;
    bool emptyFileList = false; // offers a file list that holds nothing readable
};

// A drop's recorded completion.
struct Completion {
    QList<int> queue;
    QStringList lyrics;
    QStringList lyricItems; // the item each lyric was attached to
    QList<QStringList> lists;
    QString playing = QStringLiteral("/m/playing at the drop.mp3");
};

} // namespace

Q_DECLARE_METATYPE(DropData)

class TestDrops : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void completion_data();
    void completion();
    void repeatedDrops();
    void highlight();
    void dropsOnTheWindow();

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }
    std::unique_ptr<QMimeData> mimeData(const DropData &drop) const;
    // A fresh drop state whose completions are recorded in `seen`.
    void attach(Drops &drops, Completion &seen) const;
    void drag(QEvent::Type type, const QMimeData *data = nullptr);

    QTemporaryDir m_dir;
    QQuickWindow *m_window = nullptr;
};

void TestDrops::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"})
        QVERIFY(tone(file(name), QString::fromLatin1(name)));
    QVERIFY(writeFile(file("words.lrc"), "[00:00.50]first line\n[00:01.50]second line\n"));
    QVERIFY(writeFile(file("big.txt"), QByteArray("[00:01.00]la\n").repeated(8000)));
    QVERIFY(writeFile(file("latin1.txt"), "[00:01.00]caf\xe9\n"));
    QVERIFY(writeFile(file("pic.svg"),
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"48\">\n"
                      "<rect width=\"64\" height=\"48\" fill=\"red\"/>\n</svg>\n"));
}

std::unique_ptr<QMimeData> TestDrops::mimeData(const DropData &drop) const
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &url : drop.urls)
        urls << (url.startsWith('@') ? QUrl::fromLocalFile(file(url.mid(1))) : QUrl(url));
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!drop.text.isEmpty())
        data->setText(drop.text);
    if (drop.emptyFileList)
        data->setData(QStringLiteral("text/uri-list"), QByteArray());
    return data;
}

void TestDrops::attach(Drops &drops, Completion &seen) const
{
    connect(&drops, &Drops::dropqueueChanged, &drops, [&] { seen.queue << drops.dropqueue(); });
    DropActions actions;
    // The next song starts while the dropped file is read.
    actions.readLyric = [&](QString path) {
        auto reading = lrceditablefromfilename(std::move(path));
        seen.playing = QStringLiteral("/m/the next song.mp3");
        return reading;
    };
    actions.nowPlaying = [&] {
        IDItem item = blanko();
        item.ixd.path = seen.playing;
        return item;
    };
    actions.loadlrcFile = [&](QString path, IDItem item) {
        seen.lyrics << path;
        seen.lyricItems << item.ixd.path;
    };
    actions.loadMediaList = [&](QStringList paths, int start) {
        QCOMPARE(start, 0);
        seen.lists << paths;
    };
    listeners(drops, std::move(actions));
}

void TestDrops::completion_data()
{
    QTest::addColumn<DropData>("drop");
    QTest::addColumn<QList<int>>("queue");
    QTest::addColumn<QStringList>("paths"); // the drop's list, "@name" for the test's files
    QTest::addColumn<bool>("lyric");        // the one file became the lyric

    QTest::newRow("three audio files") << DropData{{"@a.mp3", "@b.mp3", "@c.mp3"}, {}} << QList<int>{2, 1, 0, -1}
                                       << QStringList{"@a.mp3", "@b.mp3", "@c.mp3"} << false;
    QTest::newRow("a small lyric file") << DropData{{"@words.lrc"}, {}} << QList<int>{0, -1}
                                        << QStringList{"@words.lrc"} << true;
    QTest::newRow("a file over 100000 bytes is no lyric")
        << DropData{{"@big.txt"}, {}} << QList<int>{0, -1} << QStringList{"@big.txt"} << false;
    QTest::newRow("a file that is not UTF-8 is no lyric")
        << DropData{{"@latin1.txt"}, {}} << QList<int>{0, -1} << QStringList{"@latin1.txt"} << false;
    QTest::newRow("an SVG picture is never a lyric")
        << DropData{{"@pic.svg"}, {}} << QList<int>{0, -1} << QStringList{"@pic.svg"} << false;
    QTest::newRow("a text selection alone") << DropData{{}, "some words"} << QList<int>{0, -1} << QStringList{}
                                            << false;
    QTest::newRow("a file with a text selection")
        << DropData{{"@words.lrc"}, "some words"} << QList<int>{0, -1} << QStringList{"@words.lrc"} << true;
    QTest::newRow("a web address and an unreadable item add nothing")
        << DropData{{"https://example.org/x.mp3", "@a.mp3", "http://[::1"}, {}} << QList<int>{2, 1, 0, -1}
        << QStringList{"@a.mp3"} << false;
    QTest::newRow("a file list that cannot be read is one failed item")
        << DropData{{}, {}, true} << QList<int>{0, -1} << QStringList{} << false;
}

void TestDrops::completion()
{
    QFETCH(DropData, drop);
    QFETCH(QList<int>, queue);
    QFETCH(QStringList, paths);
    QFETCH(bool, lyric);
    for (QString &path : paths)
        path = file(path.mid(1));

    Drops drops;
    Completion seen;
    attach(drops, seen);
    QCOMPARE(drops.dropqueue(), -2);
    const auto data = mimeData(drop);
    drops.take(*data);
    // The items are read after the current event.
    if (!drop.urls.isEmpty())
        QCOMPARE(seen.queue, QList<int>{queue.first()});
    QTRY_COMPARE_WITH_TIMEOUT(seen.lists.size(), 1, playTimeout);
    QCOMPARE(seen.queue, queue);
    QCOMPARE(drops.dropitems(), QList<QStringList>{paths});
    QCOMPARE(seen.lists.first(), paths);
    QCOMPARE(seen.lyrics, lyric ? paths : QStringList{});
    QCOMPARE(seen.lyricItems, lyric ? QStringList{"/m/playing at the drop.mp3"} : QStringList{});
}

void TestDrops::repeatedDrops()
{
    Drops drops;
    Completion seen;
    attach(drops, seen);
    const auto lyric = mimeData({{"@words.lrc"}, {}});
    drops.take(*lyric);
    QTRY_COMPARE_WITH_TIMEOUT(seen.lists.size(), 1, playTimeout);
    // The second lyric drop of the run is taken like the first.
    drops.take(*lyric);
    QTRY_COMPARE_WITH_TIMEOUT(seen.lists.size(), 2, playTimeout);
    QCOMPARE(seen.lyrics, QStringList(2, file("words.lrc")));
    QCOMPARE(drops.dropitems().size(), 2);
    // A drop without items after a complete one leaves the count at -1:
    // nothing is told, nothing completes again.
    const QMimeData nothing;
    drops.take(nothing);
    QCoreApplication::processEvents(); // what the drop queued, if anything
    QCOMPARE(seen.lists.size(), 2);
    QCOMPARE(drops.dropitems().size(), 3);
}

void TestDrops::drag(QEvent::Type type, const QMimeData *data)
{
    const QPoint centre(m_window->width() / 2, m_window->height() / 2);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    static const QMimeData empty;
    const QMimeData *carried = data ? data : &empty;
    switch (type) {
    case QEvent::DragEnter: {
        // As the platform does: the enter, then a move whose answer it takes.
        QDragEnterEvent enter(centre, actions, carried, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(centre, actions, carried, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &move);
        QVERIFY(move.isAccepted());
        QCOMPARE(move.dropAction(), Qt::LinkAction);
        break;
    }
    case QEvent::DragLeave: {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(m_window, &event);
        break;
    }
    case QEvent::Drop: {
        QDropEvent event(centre, actions, carried, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window, &event);
        QVERIFY(event.isAccepted());
        break;
    }
    default:
        QFAIL("not a drag event");
    }
}

void TestDrops::highlight()
{
    Application &root = appRoot();
    m_window = qobject_cast<QQuickWindow *>(root.buildMainWindow());
    QVERIFY(m_window);
    root.media()->session().settings.audioOutput = "null";
    // What the program's start does first.
    root.attachDropListener();
    m_window->resize(1280, 720);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    Drops &drops = *root.drops();

    // The window's edge: 0xFF020202 until a drag comes, then grey, 1 pixel.
    const auto edge = [this] { return m_window->grabWindow().pixelColor(0, 360); };
    QVERIFY2(edge().red() < 16, qPrintable(edge().name()));
    const QMimeData any; // any drag is taken, whatever it carries
    drag(QEvent::DragEnter, &any);
    QVERIFY(drops.dropping());
    QTRY_COMPARE_WITH_TIMEOUT(edge(), QColor("grey"), playTimeout);
    QVERIFY(m_window->grabWindow().pixelColor(2, 360).red() < 16);
    drag(QEvent::DragLeave);
    QVERIFY(!drops.dropping());
    QTRY_VERIFY2_WITH_TIMEOUT(edge().red() < 16, qPrintable(edge().name()), playTimeout);

    // A drop ends the highlight as well.
    drag(QEvent::DragEnter, &any);
    QTRY_COMPARE_WITH_TIMEOUT(edge(), QColor("grey"), playTimeout);
    drag(QEvent::Drop, &any);
    QVERIFY(!drops.dropping());
    QTRY_VERIFY2_WITH_TIMEOUT(edge().red() < 16, qPrintable(edge().name()), playTimeout);
}

void TestDrops::dropsOnTheWindow()
{
    QVERIFY(m_window);
    Application &root = appRoot();
    Media &media = *root.media();
    const auto dropOnWindow = [this](const DropData &what) {
        const auto data = mimeData(what);
        drag(QEvent::DragEnter, data.get());
        drag(QEvent::Drop, data.get());
    };

    // Three songs become the playlist; the first plays.
    dropOnWindow({{"@a.mp3", "@b.mp3", "@c.mp3"}, {}});
    QTRY_COMPARE_WITH_TIMEOUT(media.playlist(), (QStringList{file("a.mp3"), file("b.mp3"), file("c.mp3")}),
                              playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(media.session().playing(), playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(media.NowPlayingMetad().ixd.path, file("a.mp3"), playTimeout);
    const qint64 song = media.NowPlayingMetad().ixd.id;
    QVERIFY(song >= 0);

    // A lyric file while it plays: the song's lyric; playback goes on.
    dropOnWindow({{"@words.lrc"}, {}});
    QTRY_COMPARE_WITH_TIMEOUT(root.lyricPlayer()->lineTexts().value(0), QStringLiteral("first line"), playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(awaitTask(getlrcpath(*root.libraryIndex(), int(song))), file("words.lrc"), playTimeout);
    QVERIFY(media.session().playing());
    QCOMPARE(media.NowPlayingMetad().ixd.path, file("a.mp3"));
    QCOMPARE(media.playlist().size(), 3);

    // A picture is shown; the song's lyric link stays.
    dropOnWindow({{"@pic.svg"}, {}});
    QTRY_VERIFY_WITH_TIMEOUT(media.PlayerVideoView().isPicture() || media.PlayerVideoView().isZoomable(),
                             playTimeout);
    QCOMPARE(media.playlist(), QStringList{file("pic.svg")});
    QCOMPARE(awaitTask(getlrcpath(*root.libraryIndex(), int(song))), file("words.lrc"));
}

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
