// The main screens look the same whichever renderer draws them. One
// executable, three runs:
//   --renderer=gpu, --renderer=software   drives the real main window over a
//       small generated library through each screen and saves what the
//       screen shows as <build>/samelook/<renderer>/<screen>.png;
//   without a renderer, compares the pairs (samelook.h) and writes, for
//       each, the differing pixels to <build>/samelook/difference/<screen>.png;
//       it first checks that the comparison tells real differences from
//       antialiasing.
// The pictures are taken from the screen, not from the scene: on OpenGL
// the player page draws the video beneath the scene, straight into the
// window. Each shots run also checks what a fresh draw of each screen
// cannot show: after the albums are scrolled and the tabs switched, the
// header's preview on screen is what the header drawn anew shows (the
// software renderer redraws only what changed).
#include "approot.h"
#include "awaittask.h"
#include "generatedhome.h"
#include "itemtree.h"
#include "samelook.h"

#include "frame/hoverlaystate.h"
#include "frame/navigation.h"
#include "images/imagerangestate.h"
#include "library/libraryindex.h"
#include "lyrics/lyricplayer.h"
#include "playback/media.h"
#include "playback/mpvcontroller.h"
#include "playback/player.h"
#include "playback/playersession.h"
#include "screens/groupviewstate.h"
#include "screens/itemlist.h"
#include "screens/librarytabs.h"
#include "screens/searchstate.h"
#include "screens/settingsstate.h"
#include "shell/drop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <clocale>

using testsupport::itemsUnder;

namespace {
// A guard on every wait, generous for a loaded machine.
constexpr int timeout = 60000;
// Small enough that the window manager's placement keeps it all on the
// virtual screen, whose contents are what is compared.
constexpr QSize windowSize(1200, 760);

QString shotsRoot()
{
    return qEnvironmentVariable("VORLANE_BUILD_DIR", QDir::tempPath()) + QStringLiteral("/samelook");
}

QString rendererName = QStringLiteral("gpu"); // of the shots run
} // namespace

// ---------------------------------------------------------------------------
// The shots of one renderer.

class TestSameLookShots : public QObject
{
    Q_OBJECT
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void homeTabs_data();
    void homeTabs();
    void previewAfterScrollingAndSwitching();
    void search();
    void settings();
    void drop();
    void textView();
    void playerVideo();
    void playerPicture();
    void cleanupTestCase();

private:
    bool software() const { return rendererName == QLatin1String("software"); }
    QQuickItem *shown(const QString &name) const;
    // The state object of a view shown in the window (its QObject parent is
    // an item of the window, wherever that item came from).
    template<typename T>
    T *shownState() const
    {
        for (QQuickItem *item : itemsUnder(m_window->contentItem())) {
            if (auto *state = item->findChild<T *>(QString(), Qt::FindDirectChildrenOnly))
                return state;
        }
        return nullptr;
    }
    QQuickItem *page() const { return m_root.navigation()->stackView()->property("currentItem").value<QQuickItem *>(); }
    bool stackSettled() const { return !m_root.navigation()->stackView()->property("busy").toBool(); }
    void click(QQuickItem *item);
    // Whether every picture shown under `root` has loaded (and some has,
    // when `some`).
    bool picturesReady(QQuickItem *root, bool some) const;
    // A frame drawn after now, and what the screen shows of the window.
    bool nextFrame();
    QImage onScreen() const { return m_window->screen()->grabWindow(m_window->winId()).toImage(); }
    // Saves the screen once three frames in a row show the same.
    void shoot(const QString &screen);
    void homeAgain();
    // Turns to a tab and waits until its page has slid into place.
    void showTab(int tab);
    void pauseAt(qint64 microseconds);
    void seekPaused(qint64 microseconds);
    void showControlArea();

    QTemporaryDir m_library;
    QString m_dir;
    QQuickWindow *m_window = nullptr;
    int m_frames = 0;
    QStringList m_saved;
};

void TestSameLookShots::initTestCase()
{
    QVERIFY(m_library.isValid());
    m_dir = shotsRoot() + QLatin1Char('/') + rendererName;
    QVERIFY(QDir(m_dir).removeRecursively());
    QVERIFY(QDir().mkpath(m_dir));

    const QString home = m_library.filePath(QStringLiteral("home"));
    QCOMPARE(testsupport::useGeneratedHome(
                 QStringLiteral(VORLANE_SOURCE_DIR "/tests/app/screens/make-samelook-library.sh"), m_library.path(), home),
             QString());

    // The folders indexed before the window, and a few items opened in a
    // fixed order so the history shows them.
    LibraryIndex &index = *m_root.libraryIndex();
    QCOMPARE(testsupport::indexUserFolders(index), 3);
    const QString dataDir = testsupport::awaitTask(index.dataDir());
    for (const char *opened : {"Music/Artist 1/Album 1/01 Song 1.mp3", "Pictures/Trip/2.png",
                               "Videos/Show 1/Episode 1.mp4", "Music/Artist 2/Album 3/01 Song 3.mp3",
                               "Videos/Film/Long Walk.mp4", "Pictures/Trip/5.png"})
        testsupport::awaitTask(index.client().marknget(dataDir, home + QLatin1Char('/') + QLatin1String(opened)));

    // A text cursor stays shown rather than blinking.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    m_root.media()->session().settings.audioOutput = QStringLiteral("null");
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    connect(m_window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::QueuedConnection);
    m_window->resize(windowSize);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY2(m_window->rendererInterface()->graphicsApi()
                 == (software() ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL),
             "the window renders with another renderer than the test asked for");
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), windowSize, timeout);
}

void TestSameLookShots::cleanupTestCase()
{
    // Every screen has its picture: the comparison run finds them all (a run
    // of some of the functions only fails here).
    QCOMPARE(m_saved, samelook::screens());
}

QQuickItem *TestSameLookShots::shown(const QString &name) const
{
    return testsupport::findItem(m_window->contentItem(), name);
}

void TestSameLookShots::click(QQuickItem *item)
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
}

bool TestSameLookShots::picturesReady(QQuickItem *root, bool some) const
{
    const QRectF window(QPointF(0, 0), m_window->size());
    int ready = 0;
    for (QQuickItem *item : itemsUnder(root)) {
        if (!item->inherits("QQuickImage") || !item->isVisible() || item->opacity() == 0
            || item->property("source").toUrl().isEmpty())
            continue;
        if (!item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(window))
            continue;
        const int status = item->property("status").toInt();
        if (status != 1 && status != 3) // neither Ready nor Error: still loading
            return false;
        ++ready;
    }
    return !some || ready > 0;
}

bool TestSameLookShots::nextFrame()
{
    const int before = m_frames;
    m_window->update();
    return QTest::qWaitFor([&] { return m_frames > before; }, timeout);
}

void TestSameLookShots::shoot(const QString &screen)
{
    // Settled: the same picture after each of three frames drawn one after
    // the other (something that still moves or fades changes between them).
    QImage last;
    int same = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            if (!nextFrame())
                return false;
            const QImage now = onScreen();
            same = !last.isNull() && now == last ? same + 1 : 0;
            last = now;
            return same >= 2;
        },
        timeout);
    QVERIFY2(settled, qPrintable(screen + ": the window did not come to rest"));
    QCOMPARE(last.size(), m_window->size() * m_window->devicePixelRatio());
    QVERIFY(last.save(m_dir + QLatin1Char('/') + screen + QStringLiteral(".png")));
    m_saved << screen;
}

void TestSameLookShots::homeAgain()
{
    while (m_root.navigation()->depth() > 1)
        QVERIFY(m_root.navigation()->goback());
    QTRY_VERIFY_WITH_TIMEOUT(stackSettled(), timeout);
}

void TestSameLookShots::homeTabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("screen");
    QTest::newRow("history") << 0 << "home-history";
    QTest::newRow("albums") << 1 << "home-albums";
    QTest::newRow("shows") << 2 << "home-shows";
    QTest::newRow("films") << 3 << "home-films";
}

void TestSameLookShots::homeTabs()
{
    QFETCH(int, tab);
    QFETCH(QString, screen);
    showTab(tab);
    if (QTest::currentTestFailed())
        return;
    QQuickItem *tabPage = shown(QStringLiteral("page%1").arg(tab));
    QVERIFY(tabPage);
    auto *state = tabPage->findChild<GroupViewState *>();
    QVERIFY(state);
    // Every tab has cards, their pictures decoded.
    QTRY_COMPARE_WITH_TIMEOUT(state->status(), GroupViewState::Ready, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(picturesReady(tabPage, true), timeout);
    shoot(screen);
}

void TestSameLookShots::showTab(int tab)
{
    auto *tabs = m_window->findChild<LibraryTabs *>();
    QVERIFY(tabs);
    QQuickItem *button = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((button = shown(QStringLiteral("tab%1").arg(tab))), timeout);
    click(button);
    QTRY_COMPARE_WITH_TIMEOUT(tabs->currentIndex(), tab, timeout);
    QQuickItem *tabPage = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((tabPage = shown(QStringLiteral("page%1").arg(tab))), timeout);
    // The slide has ended: the page sits at the top of the page area.
    QQuickItem *pages = shown(QStringLiteral("pages"));
    QVERIFY(pages);
    QTRY_COMPARE_WITH_TIMEOUT(tabPage->mapToScene(QPointF(0, 0)), pages->mapToScene(QPointF(0, 0)), timeout);
}

// The screens above are each drawn fresh; the software renderer draws later
// frames in part, only where something changed. After the albums are
// scrolled and the tabs switched (the pages move beneath the header), the
// header's preview square on screen is what a fresh draw of the window
// shows there, pixel for pixel.
void TestSameLookShots::previewAfterScrollingAndSwitching()
{
    QQuickItem *preview = shown(QStringLiteral("preview"));
    QVERIFY(preview);
    ulong wheelTime = 0;
    for (int round = 0; round < 3; ++round) {
        showTab(1);
        QQuickItem *sections = testsupport::findItem(shown(QStringLiteral("page1")), u"sections");
        QVERIFY(sections);
        const QPointF at = sections->mapToScene(QPointF(sections->width() / 2, sections->height() / 2));
        // The pointer over the list; seven notches down in a quick turn of
        // the wheel, a frame apart, so the list flicks.
        QTest::mouseMove(m_window, at.toPoint());
        for (int notch = 0; notch < 7; ++notch) {
            QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            wheel.setTimestamp(wheelTime += 100);
            QCoreApplication::sendEvent(m_window, &wheel);
            QVERIFY(nextFrame());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!sections->property("moving").toBool(), timeout);
        // The tabs switched one after the other, each as the page before
        // still slides.
        for (int tab : {2, 0, 3}) {
            QQuickItem *button = shown(QStringLiteral("tab%1").arg(tab));
            QVERIFY(button);
            click(button);
            QVERIFY(nextFrame());
            QVERIFY(nextFrame());
        }
    }
    showTab(1);
    QVERIFY(nextFrame());
    QVERIFY(nextFrame());

    const qreal ratio = m_window->devicePixelRatio();
    const QRect square = QRectF(preview->mapToScene(QPointF(0, 0)) * ratio, preview->size() * ratio).toAlignedRect();
    const QImage shown = onScreen().copy(square).convertToFormat(QImage::Format_RGB32);
    // The fresh draw: the header alone, drawn anew into a picture of its
    // own (the window's own grab copies what it last drew).
    QQuickItem *header = preview->parentItem();
    QSharedPointer<QQuickItemGrabResult> grab = header->grabToImage();
    QVERIFY(grab);
    QSignalSpy grabbed(grab.data(), &QQuickItemGrabResult::ready);
    QVERIFY(grabbed.wait(timeout));
    const QRect inHeader =
        QRectF(preview->mapToItem(header, QPointF(0, 0)) * ratio, preview->size() * ratio).toAlignedRect();
    const QImage fresh = grab->image().copy(inHeader).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += samelook::channelDifference(shown.pixel(x, y), fresh.pixel(x, y)) > 2;
    if (differing > 0) {
        shown.save(m_dir + QStringLiteral("/preview-after-use.png"));
        fresh.save(m_dir + QStringLiteral("/preview-fresh.png"));
    }
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels of the preview differ from a fresh draw (saved in %2)")
                                            .arg(differing)
                                            .arg(m_dir)));
}

void TestSameLookShots::search()
{
    QQuickItem *button = shown(QStringLiteral("searchButton"));
    QVERIFY(button);
    click(button);
    QQuickItem *field = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((field = shown(QStringLiteral("searchField"))) && field->hasActiveFocus(), timeout);
    for (const char letter : QByteArrayLiteral("song"))
        QTest::keyClick(m_window, letter);
    SearchState *state = shownState<SearchState>();
    QVERIFY(state);
    // The six songs, listed with their pictures.
    QTRY_COMPARE_WITH_TIMEOUT(state->results()->count(), 6, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!state->hidden(), timeout);
    QQuickItem *results = shown(QStringLiteral("searchResults"));
    QVERIFY(results);
    QTRY_COMPARE_WITH_TIMEOUT(results->opacity(), 1.0, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(picturesReady(results, true), timeout);
    shoot(QStringLiteral("search"));
    QTest::keyClick(m_window, Qt::Key_Escape);
    // Closed: the dialog has left the window (until then its modal shade
    // takes the clicks).
    QTRY_VERIFY_WITH_TIMEOUT(!shownState<SearchState>(), timeout);
}

void TestSameLookShots::settings()
{
    QQuickItem *button = shown(QStringLiteral("settingsButton"));
    QVERIFY(button);
    click(button);
    SettingsState *state = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((state = shownState<SettingsState>()), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(state->ready(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(stackSettled(), timeout);
    shoot(QStringLiteral("settings"));
    homeAgain();
}

void TestSameLookShots::drop()
{
    // A drag over the window, held: the grey frame round the content.
    const QPoint centre(m_window->width() / 2, m_window->height() / 2);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const QMimeData carried;
    QDragEnterEvent enter(centre, actions, &carried, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(centre, actions, &carried, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &move);
    QVERIFY(m_root.drops()->dropping());
    QQuickItem *region = nullptr;
    for (QQuickItem *item : itemsUnder(m_window->contentItem())) {
        if (item->inherits("DropTarget")) {
            region = item;
            break;
        }
    }
    QVERIFY(region);
    QTRY_COMPARE_WITH_TIMEOUT(region->property("inset").toReal(), 1.0, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen().pixelColor(0, m_window->height() / 2), QColor("grey"), timeout);
    shoot(QStringLiteral("drop"));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_window, &leave);
    QVERIFY(!m_root.drops()->dropping());
    QTRY_COMPARE_WITH_TIMEOUT(region->property("inset").toReal(), 0.0, timeout);
}

// Paused at a moment away from any change of second or lyric line.
void TestSameLookShots::pauseAt(qint64 microseconds)
{
    Media *media = m_root.media();
    QTRY_VERIFY_WITH_TIMEOUT(media->session().playing(), timeout);
    media->setPause(true); // toggles: pauses
    QTRY_VERIFY_WITH_TIMEOUT(!media->session().playing(), timeout);
    seekPaused(microseconds);
}

// A seek while paused: now and then no position comes back from one; it is
// asked again until one does.
void TestSameLookShots::seekPaused(qint64 microseconds)
{
    Media *media = m_root.media();
    const QDeadlineTimer deadline(timeout);
    bool there = false;
    while (!there && !deadline.hasExpired()) {
        media->seekTime(microseconds);
        there = QTest::qWaitFor([&] { return qAbs(media->session().position() - microseconds) < 50000; }, 5000);
    }
    QVERIFY2(there, qPrintable(QStringLiteral("the position stays at %1 us").arg(media->session().position())));
    QVERIFY(!media->session().playing());
}

void TestSameLookShots::textView()
{
    const QString song = m_library.filePath(QStringLiteral("outside/morning.mp3"));
    m_root.media()->loadMedia(song);
    LyricPlayer *lyrics = m_root.lyricPlayer();
    QTRY_COMPARE_WITH_TIMEOUT(lyrics->lineTexts().size(), 61, timeout);
    pauseAt(5000000);

    m_root.player()->lyricTapped(true, QJSValue(QStringLiteral("qrc:/qt/qml/Vorlane/qml/lyrics/TextViewPage.qml")));
    QQuickItem *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = testsupport::findItem(page(), u"lyricLines")), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(list->property("count").toInt(), 61, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(stackSettled(), timeout);
    // Moved on while paused (line 20 starts at 10.2 s, line 21 at 10.7 s):
    // the list scrolls to the new line.
    seekPaused(10450000);
    QTRY_COMPARE_WITH_TIMEOUT(lyrics->TEXTTicker(), 20, timeout);
    const auto scrolledTo = [&] {
        return list->property("contentY").toReal() - list->property("originY").toReal();
    };
    QTRY_COMPARE_WITH_TIMEOUT(
        scrolledTo(), LyricPlayer::scrollTarget(20, list->height(), list->property("contentHeight").toReal()), timeout);
    QVERIFY(scrolledTo() > 0);
    QQuickItem *header = testsupport::findItem(page(), u"lineText");
    QVERIFY(header);
    QTRY_COMPARE_WITH_TIMEOUT(header->property("text").toString(), QStringLiteral("line 20"), timeout);
    QQuickItem *nowPlaying = testsupport::findItem(page(), u"nowPlaying");
    QVERIFY(nowPlaying);
    QTRY_COMPARE_WITH_TIMEOUT(nowPlaying->opacity(), 1.0, timeout);
    shoot(QStringLiteral("text-view"));
}

// The control area fades in with the pointer's move over the page, and stays
// while the test looks at it.
void TestSameLookShots::showControlArea()
{
    QQuickItem *playerPage = page();
    QVERIFY(playerPage);
    for (QQuickItem *item : itemsUnder(playerPage)) {
        if (auto *hoverlay = qobject_cast<HoverlayState *>(item))
            hoverlay->setHideAfter(10 * 60 * 1000);
    }
    QQuickItem *controls = testsupport::findItem(playerPage, u"controlArea");
    QVERIFY(controls);
    for (int x = 500; x < 600; x += 20)
        QTest::mouseMove(m_window, QPoint(x, 200));
    QTRY_COMPARE_WITH_TIMEOUT(controls->parentItem()->parentItem()->opacity(), 1.0, timeout);
}

void TestSameLookShots::playerVideo()
{
    homeAgain();
    Media *media = m_root.media();
    media->loadMedia(m_library.filePath(QStringLiteral("outside/clip.mp4")));
    QTRY_VERIFY_WITH_TIMEOUT(media->session().playing(), timeout);
    QQuickItem *preview = shown(QStringLiteral("preview"));
    QVERIFY(preview);
    QTRY_COMPARE_WITH_TIMEOUT(preview->width(), 200.0, timeout); // 4:3
    click(preview);
    QTRY_COMPARE_WITH_TIMEOUT(m_root.navigation()->depth(), 2, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(stackSettled(), timeout);
    showControlArea();
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::findItem(page(), u"controlPanel"), timeout);
    // Settled, the OpenGL page draws the video straight into the window.
    QTRY_COMPARE_WITH_TIMEOUT(media->currentPlayer()->videoController()->property("direct").toBool(), !software(),
                              timeout);
    // The video shows (red above the middle), then stands still at a known
    // moment: every frame of the clip is the same, the time shown is not.
    QTRY_VERIFY_WITH_TIMEOUT(onScreen().pixelColor(m_window->width() / 2, m_window->height() / 5).red() > 200, timeout);
    pauseAt(5000000);
    QTRY_VERIFY_WITH_TIMEOUT(!media->buffering(), timeout);
    QQuickItem *cue = testsupport::findItem(page(), u"bufferingCue", testsupport::Among::All);
    QVERIFY(cue);
    QTRY_COMPARE_WITH_TIMEOUT(cue->opacity(), 0.0, timeout);
    shoot(QStringLiteral("player-video"));
}

void TestSameLookShots::playerPicture()
{
    homeAgain();
    Media *media = m_root.media();
    const QString picture = m_library.filePath(QStringLiteral("home/Pictures/Trip/3.png"));
    media->loadMedia(picture);
    QQuickItem *preview = shown(QStringLiteral("preview"));
    QVERIFY(preview);
    QTRY_VERIFY_WITH_TIMEOUT(media->PlayerVideoView().isZoomable(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::findItem(preview, u"imageView"), timeout);
    click(preview);
    QTRY_COMPARE_WITH_TIMEOUT(m_root.navigation()->depth(), 2, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(stackSettled(), timeout);
    showControlArea();

    // The strip of the folder's pictures. (The picture, opened by its path
    // alone, is not the item now playing: no cell is marked.)
    QQuickItem *strip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((strip = testsupport::findItem(page(), u"fileStrip")), timeout);
    auto *cells = strip->findChild<ImageRangeState *>();
    QVERIFY(cells);
    QTRY_COMPARE_WITH_TIMEOUT(cells->count(), 6, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(picturesReady(page(), true), timeout);
    QQuickItem *zoomable = testsupport::findItem(page(), u"zoomablePicture");
    QVERIFY(zoomable);
    QTRY_COMPARE_WITH_TIMEOUT(zoomable->property("status").toInt(), 1, timeout);
    shoot(QStringLiteral("player-picture"));
}

// ---------------------------------------------------------------------------
// The comparison of the two runs' pictures.

class TestSameLookCompare : public QObject
{
    Q_OBJECT
private slots:
    void tellsDifferencesFromAntialiasing_data();
    void tellsDifferencesFromAntialiasing();
    void otherScreensDiffer();
    void screens_data();
    void screens();

private:
    static QImage shot(const QString &renderer, const QString &screen)
    {
        return QImage(shotsRoot() + QLatin1Char('/') + renderer + QLatin1Char('/') + screen + QStringLiteral(".png"));
    }
};

namespace {
// A made-up screen: a dark page with a header, a row of coloured cards and
// lines of text.
QImage madeUpScreen(bool softwareText = false)
{
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x20, 0x20));
    QPainter painter(&image);
    painter.fillRect(0, 0, 600, 80, QColor(0x38, 0x38, 0x38));
    const QColor cards[] = {Qt::red, Qt::green, Qt::blue, QColor(0xff, 0xa5, 0)};
    for (int i = 0; i < 4; ++i)
        painter.fillRect(20 + i * 140, 120, 120, 120, cards[i]);
    // Text drawn with and without antialiasing stands for the two
    // renderers' letters.
    painter.setRenderHint(QPainter::TextAntialiasing, !softwareText);
    painter.setRenderHint(QPainter::Antialiasing, !softwareText);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(16);
    painter.setFont(font);
    for (int i = 0; i < 4; ++i)
        painter.drawText(20 + i * 140, 260, 120, 20, Qt::AlignLeft, QStringLiteral("Album %1").arg(i + 1));
    // An icon in the header.
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(540, 40), 10, 10);
    return image;
}
} // namespace

void TestSameLookCompare::tellsDifferencesFromAntialiasing_data()
{
    QTest::addColumn<QImage>("first");
    QTest::addColumn<QImage>("second");
    QTest::addColumn<bool>("same");
    const QImage screen = madeUpScreen();
    QTest::newRow("the same picture") << screen << screen << true;
    QTest::newRow("text and curves antialiased differently") << screen << madeUpScreen(true) << true;
    QImage noisy = screen;
    for (int y = 0; y < noisy.height(); y += 3) {
        for (int x = y % 7; x < noisy.width(); x += 7) {
            const QColor c = noisy.pixelColor(x, y);
            noisy.setPixelColor(x, y, QColor(qMin(c.red() + 30, 255), c.green(), qMax(c.blue() - 30, 0)));
        }
    }
    QTest::newRow("colours a little off everywhere") << screen << noisy << true;

    QImage missingCard = screen;
    QPainter(&missingCard).fillRect(300, 120, 120, 120, QColor(0x20, 0x20, 0x20));
    QTest::newRow("a card missing") << screen << missingCard << false;
    QImage smallIcon = screen;
    QPainter(&smallIcon).fillRect(528, 28, 24, 24, QColor(0x38, 0x38, 0x38));
    QTest::newRow("a small icon missing") << screen << smallIcon << false;
    QImage blackVideo = screen;
    QPainter(&blackVideo).fillRect(0, 80, 600, 320, Qt::black);
    QTest::newRow("the video area black") << screen << blackVideo << false;
    QImage otherColour = screen;
    QPainter(&otherColour).fillRect(0, 0, 600, 80, QColor(0x38, 0x38, 0x80));
    QTest::newRow("the header in another colour") << screen << otherColour << false;
    QTest::newRow("the layout moved down 2 pixels")
        << screen << screen.copy(0, -2, screen.width(), screen.height()) << false;
    QTest::newRow("the layout moved right 3 pixels")
        << screen << screen.copy(-3, 0, screen.width(), screen.height()) << false;
    QTest::newRow("another size") << screen << screen.copy(0, 0, 600, 390) << false;
    QTest::newRow("no picture") << screen << QImage() << false;
}

void TestSameLookCompare::tellsDifferencesFromAntialiasing()
{
    QFETCH(QImage, first);
    QFETCH(QImage, second);
    QFETCH(bool, same);
    const samelook::Comparison result = samelook::compare(first, second);
    QVERIFY2(result.same == same, qPrintable(result.why));
    QVERIFY(!result.why.isEmpty());
}

// Each real screen, compared with the one taken after it by the same
// renderer, is told apart: the bounds are tight enough for these pictures.
void TestSameLookCompare::otherScreensDiffer()
{
    const QStringList names = samelook::screens();
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        const samelook::Comparison result = samelook::compare(shot("gpu", names[i]), shot("gpu", names[i + 1]));
        QVERIFY2(!result.same, qPrintable(names[i] + " and " + names[i + 1] + " pass for the same: " + result.why));
    }
}

void TestSameLookCompare::screens_data()
{
    QTest::addColumn<QString>("screen");
    for (const QString &name : samelook::screens())
        QTest::newRow(qPrintable(name)) << name;
}

void TestSameLookCompare::screens()
{
    QFETCH(QString, screen);
    const QImage gpu = shot("gpu", screen), software = shot("software", screen);
    QVERIFY2(!gpu.isNull(), qPrintable("no OpenGL picture of " + screen));
    QVERIFY2(!software.isNull(), qPrintable("no software picture of " + screen));
    const samelook::Comparison result = samelook::compare(gpu, software);
    const QString differences = shotsRoot() + QStringLiteral("/difference");
    QVERIFY(QDir().mkpath(differences));
    const QString differencePath = differences + QLatin1Char('/') + screen + QStringLiteral(".png");
    QFile::remove(differencePath);
    if (!result.difference.isNull())
        QVERIFY(result.difference.save(differencePath));
    qInfo("%s: %s", qPrintable(screen), qPrintable(result.why));
    QVERIFY2(result.same, qPrintable(QStringLiteral("%1 looks different in the two renderers: %2 (see %3)")
                                         .arg(screen, result.why, differencePath)));
}

int main(int argc, char *argv[])
{
    // The options are the test's, not QtTest's: taken out before it reads
    // the rest. The renderer is chosen before the application object.
    bool shots = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--renderer=")) {
            shots = true;
            rendererName = QString::fromLatin1(argument.mid(int(qstrlen("--renderer="))));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    if (!shots) {
        QGuiApplication app(argc, argv);
        TestSameLookCompare test;
        return QTest::qExec(&test, argc, argv);
    }
    if (rendererName != QLatin1String("gpu") && rendererName != QLatin1String("software")) {
        fprintf(stderr, "--renderer= takes gpu or software\n");
        return 2;
    }
    QQuickWindow::setGraphicsApi(rendererName == QLatin1String("software") ? QSGRendererInterface::Software
                                                                          : QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestSameLookShots test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_samelook.moc"
