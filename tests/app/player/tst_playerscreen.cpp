// What a user sees while a video plays, in the real main window: the
// header's live preview, then the player page with its control area shown.
// Screenshots go to <build>/screenshots. Runs in the renderer named by
// --software (Qt Quick's software scene graph, libmpv's software video) or
// else OpenGL (Xvfb with Mesa); the pictures must be the same.
#include "itemtree.h"
#include "mediafixtures.h"
#include "playback/media.h"
#include "playback/mpvcontroller.h"
#include "approot.h"
#include "frame/hoverlaystate.h"
#include "frame/navigation.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <clocale>

namespace {
constexpr int timeout = 60000;
bool drawsInSoftware = false; // the renderer the test was asked for
using fixtures::near;
} // namespace

class TestPlayerScreen : public QObject
{
    Q_OBJECT
    // The application, as the program builds it.
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void headerShowsTheVideo();
    void playerPageShowsVideoAndControls();
    void headerTakesTheVideoBack();
    void openedPictureZoomsOnThePlayerPage();
    void soundShowsItsCover_data();
    void soundShowsItsCover();

private:
    // What the window shows on the screen: the player page may draw video
    // straight into the window, which a scene grab would not contain.
    QImage shown() { return m_window->screen()->grabWindow(m_window->winId()).toImage(); }
    QColor pixel(QPointF at) { return shown().pixelColor(at.toPoint()); }
    // Whether the window comes to show a colour near `color` at `at` (with
    // `unlike`, one not near it), taken from the first look that shows it:
    // as the video starts to be drawn straight into the window, or stops,
    // the window may show a frame or two without it, which a look again
    // right after could meet.
    bool comesToShow(QPointF at, QColor color, bool unlike = false)
    {
        return QTest::qWaitFor([&] { return near(pixel(at), color) != unlike; }, timeout);
    }
    QQuickItem *find(const char *name, QQuickItem *in = nullptr);
    void saveShot(const QString &name);
    static bool software() { return drawsInSoftware; }
    static QString shotName(const QString &name) { return software() ? "software-" + name : name; }

    QTemporaryDir m_dir;
    QQuickWindow *m_window = nullptr;
    Media *m_media = nullptr;
    Navigation *m_navigation = nullptr;
};

void TestPlayerScreen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_media = m_root.media();
    m_media->session().settings.audioOutput = "null";
    m_navigation = m_root.navigation();
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY2(m_window->rendererInterface()->graphicsApi()
                 == (software() ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL),
             "the window renders with another renderer than the test asked for");
}

QQuickItem *TestPlayerScreen::find(const char *name, QQuickItem *in)
{
    QQuickItem *root = in ? in : m_navigation->stackView()->property("currentItem").value<QQuickItem *>();
    return testsupport::findItem(root, QString::fromLatin1(name));
}

void TestPlayerScreen::saveShot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VORLANE_BUILD_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(dir);
    QVERIFY(shown().save(dir + "/" + name));
}

void TestPlayerScreen::headerShowsTheVideo()
{
    const QString clip = fixtures::video(m_dir, "clip.mp4", 320, 240, 20);
    QVERIFY(!clip.isEmpty());
    m_media->loadMedia(clip);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);

    // The preview is 150 high and as wide as the video's 4:3 makes it.
    QQuickItem *preview = find("preview");
    QVERIFY(preview);
    QTRY_COMPARE_WITH_TIMEOUT(preview->width(), 200.0, timeout);
    const QPointF top = preview->mapToScene({100, 30}), bottom = preview->mapToScene({100, 120});
    QVERIFY(comesToShow(top, Qt::red));
    QVERIFY(comesToShow(bottom, Qt::blue));

    // The timer counts: the header shows a running time.
    // The header's playing part is made once the file's record has come
    // from the index, which a busy machine may make later than the picture.
    QTRY_VERIFY_WITH_TIMEOUT(find("playerSlider"), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->PlayerPoistionlistener() > 1000000, timeout);
    saveShot(shotName("player-header-video.png"));
}

void TestPlayerScreen::playerPageShowsVideoAndControls()
{
    QQuickItem *preview = find("preview");
    QVERIFY(preview);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, preview->mapToScene({100, 75}).toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_navigation->depth(), 2, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_navigation->stackView()->property("busy").toBool(), timeout);
    auto *page = m_navigation->stackView()->property("currentItem").value<QQuickItem *>();
    QVERIFY(page);
    // The control area is looked at until the end of this test, after waits
    // a busy machine may make longer than the two seconds it stays after the
    // pointer rests: it stays for the test.
    for (QQuickItem *item : testsupport::itemsUnder(page)) {
        if (auto *hoverlay = qobject_cast<HoverlayState *>(item))
            hoverlay->setHideAfter(10 * 60 * 1000);
    }

    // The pointer moves: the control area fades in.
    QQuickItem *controls = find("controlArea", page);
    QVERIFY(controls);
    for (int x = 600; x < 700; x += 20)
        QTest::mouseMove(m_window, QPoint(x, 300));
    QTRY_COMPARE_WITH_TIMEOUT(controls->parentItem()->parentItem()->opacity(), 1.0, timeout);
    QVERIFY(find("playerSlider", page));
    QVERIFY(find("controlPanel", page));

    // 1280 x 800 letterboxed 4:3: the video is 1067 wide, red above the
    // middle; the area above the controls shows it.
    QVERIFY(comesToShow({640, 150}, Qt::red));
    QVERIFY(comesToShow({640, 150}, Qt::black, true));
    // The settled page has the video drawn straight into the window, where
    // that can be done (OpenGL).
    QCOMPARE(m_media->currentPlayer()->videoController()->property("direct").toBool(), !software());
    saveShot(shotName("player-page-overlay.png"));

    // Paused, the button draws the play symbol: its centre is white.
    m_media->stop();
    QTRY_VERIFY_WITH_TIMEOUT(!m_media->isplaying(), timeout);
    QQuickItem *button = find("playPause", page);
    QVERIFY(button);
    const QPointF centre = button->mapToScene({button->width() / 2, button->height() / 2});
    QVERIFY(comesToShow(centre, Qt::white));
}

void TestPlayerScreen::headerTakesTheVideoBack()
{
    m_navigation->goback();
    QTRY_COMPARE_WITH_TIMEOUT(m_navigation->depth(), 1, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_navigation->stackView()->property("busy").toBool(), timeout);
    // Off the player page the surface renders for the views again: the
    // header's preview shows the video, not black.
    QVERIFY(!m_media->currentPlayer()->videoController()->property("direct").toBool());
    QQuickItem *preview = find("preview");
    QVERIFY(preview);
    QVERIFY(comesToShow(preview->mapToScene({100, 30}), Qt::red));
    QVERIFY(comesToShow(preview->mapToScene({100, 120}), Qt::blue));
}

void TestPlayerScreen::openedPictureZoomsOnThePlayerPage()
{
    const QString photo = fixtures::picture(m_dir, "photo.png", "lime");
    QVERIFY(!photo.isEmpty());
    m_media->loadMedia(photo);

    // The header shows the picture and a tap on it still opens the page.
    QQuickItem *preview = find("preview");
    QVERIFY(preview);
    QTRY_VERIFY_WITH_TIMEOUT(find("imageView", preview), timeout);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, preview->mapToScene({75, 75}).toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_navigation->depth(), 2, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_navigation->stackView()->property("busy").toBool(), timeout);
    auto *page = m_navigation->stackView()->property("currentItem").value<QQuickItem *>();
    QQuickItem *view = find("imageView", page);
    QVERIFY(view);
    QCOMPARE(view->property("zoom").toReal(), 1.0);

    // The wheel zooms in.
    const QPointF centre = view->mapToScene({view->width() / 2, view->height() / 2});
    QTest::mouseMove(m_window, centre.toPoint());
    QWheelEvent event(centre, m_window->mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &event);
    QTRY_VERIFY_WITH_TIMEOUT(view->property("zoom").toReal() > 1.0, timeout);
    saveShot("player-page-picture.png");
}

void TestPlayerScreen::soundShowsItsCover_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<QColor>("cover");
    QVERIFY(QDir(m_dir.path()).mkpath("album"));
    QTest::newRow("a cover in the tags")
        << fixtures::toneWithCover(m_dir, "tagged.mp3", 20, "lime") << QColor(Qt::green);
    // Most libraries keep the cover beside the songs rather than in them.
    const QString folderPicture = fixtures::picture(m_dir, "album/cover.jpg", "yellow");
    QVERIFY(!folderPicture.isEmpty());
    QTest::newRow("a cover beside it") << fixtures::tone(m_dir, "album/plain.mp3", 20) << QColor(Qt::yellow);
}

// A song has no picture to play: the header's preview and the player page
// show its cover, the picture its card shows.
void TestPlayerScreen::soundShowsItsCover()
{
    QFETCH(QString, song);
    QFETCH(QColor, cover);
    QVERIFY(!song.isEmpty());
    while (m_navigation->depth() > 1)
        m_navigation->goback();
    QTRY_VERIFY_WITH_TIMEOUT(!m_navigation->stackView()->property("busy").toBool(), timeout);
    // Opened after a picture, it stays paused: what shows is the same.
    m_media->loadMedia(song);

    QQuickItem *preview = find("preview");
    QVERIFY(preview);
    QTRY_COMPARE_WITH_TIMEOUT(preview->width(), 150.0, timeout);
    QVERIFY(comesToShow(preview->mapToScene({75, 75}), cover));

    QTest::mouseClick(m_window, Qt::LeftButton, {}, preview->mapToScene({75, 100}).toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_navigation->depth(), 2, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_navigation->stackView()->property("busy").toBool(), timeout);
    QVERIFY(comesToShow({640, 300}, cover));
    saveShot(QStringLiteral("player-page-cover-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
}

int main(int argc, char *argv[])
{
    // The renderer is chosen before the application object: the option is
    // the test's, not QtTest's.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--software") == 0) {
            drawsInSoftware = true;
            for (int j = i; j < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    QQuickWindow::setGraphicsApi(drawsInSoftware ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestPlayerScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerscreen.moc"
