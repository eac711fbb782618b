// The player screen's keys in the real root view against the real
// controller and libmpv (audio to a null output): the playlist, pause,
// jumps once per press, the volume once per repeat, going back.
#include "itemtree.h"
#include "mediafixtures.h"
#include "playback/media.h"
#include "approot.h"
#include "frame/navigation.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <clocale>
#include <functional>

namespace {
constexpr int timeout = 20000;
constexpr qint64 second = 1000000;
} // namespace

class TestPlayerKeys : public QObject
{
    Q_OBJECT
    // The application, as the program builds it.
    Application &m_root = appRoot();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageKeysMoveThroughThePlaylist();
    void spaceToggles();
    void jumpsOncePerPress();
    void volumeOncePerRepeat();
    void modifiersAreIgnored();
    void arrowsPageTheStrip();
    void farJumps();
    void fullScreen();
    void backspaceLeaves();

private:
    void key(int key, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = {});
    // Pauses near `position` and returns where the player settled, or -1.
    qint64 pauseNear(qint64 position);
    // The position of a paused player once it has stayed the same for a
    // quarter of a second. With the null audio output, a paused player
    // reports a position a fifth of a second before the one it sought to
    // (its simulated buffer), so tests compare moves with that margin.
    qint64 settled();
    // How far the keys moved a paused player.
    qint64 moveBy(const std::function<void()> &keys);

    QTemporaryDir m_dir;
    QStringList m_songs;
    QQuickWindow *m_window = nullptr;
    Media *m_media = nullptr;
    Navigation *m_navigation = nullptr;
};

void TestPlayerKeys::initTestCase()
{
    for (const char *name : {"a.mp3", "b.mp3", "c.mp3"}) {
        m_songs << fixtures::tone(m_dir, name, 30);
        QVERIFY(!m_songs.last().isEmpty());
    }
    m_media = m_root.media();
    m_media->session().settings.audioOutput = "null";
    m_navigation = m_root.navigation();
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    m_window->resize(1280, 720);
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    m_media->loadMediaList(m_songs);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
    // The strip marks the now-playing item as it is when the page opens:
    // wait for its record, as a user sees the title before tapping.
    QTRY_COMPARE_WITH_TIMEOUT(m_media->NowPlayingMetad().shower.path, m_songs.first(), timeout);

    // Open the player page as a user does: tap the header's preview.
    auto *home = m_navigation->stackView()->property("currentItem").value<QQuickItem *>();
    QVERIFY(home);
    auto *preview = home->findChild<QQuickItem *>("preview");
    QVERIFY(preview);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, preview->mapToScene({75, 75}).toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(m_navigation->depth(), 2, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!m_navigation->stackView()->property("busy").toBool(), timeout);
    auto *screen = m_navigation->stackView()->property("currentItem").value<QQuickItem *>()
                       ->findChild<QQuickItem *>("videoScreen");
    QVERIFY(screen);
    QTRY_VERIFY_WITH_TIMEOUT(screen->hasActiveFocus(), timeout);
}

void TestPlayerKeys::key(int key, bool autoRepeat, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QGuiApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QGuiApplication::sendEvent(m_window, &release);
}

qint64 TestPlayerKeys::pauseNear(qint64 position)
{
    if (m_media->isplaying()) {
        m_media->setPause(true);
        if (!QTest::qWaitFor([&] { return !m_media->isplaying(); }, timeout))
            return -1;
    }
    m_media->seekTime(position);
    // Once the seek has landed, where it settles.
    if (!QTest::qWaitFor([&] { return qAbs(m_media->PlayerPoistionlistener() - position) < second / 2; }, timeout))
        return -1;
    const qint64 seen = settled();
    return qAbs(seen - position) < second / 2 ? seen : -1;
}

qint64 TestPlayerKeys::settled()
{
    qint64 seen = -1;
    QDeadlineTimer deadline(timeout);
    // A position is settled when it has not moved for five looks in a row;
    // the step between looks is a time by nature.
    for (int still = 0; still < 5 && !deadline.hasExpired();) {
        QTest::qWait(50);
        const qint64 now = m_media->PlayerPoistionlistener();
        still = now == seen ? still + 1 : 0;
        seen = now;
    }
    return seen;
}

qint64 TestPlayerKeys::moveBy(const std::function<void()> &keys)
{
    const qint64 before = settled();
    keys();
    // Once the player has moved (however long the jump takes to land),
    // where it settles.
    if (!QTest::qWaitFor([&] { return m_media->PlayerPoistionlistener() != before; }, timeout))
        return 0;
    return settled() - before;
}

void TestPlayerKeys::pageKeysMoveThroughThePlaylist()
{
    QCOMPARE(m_media->loadedPath(), m_songs[0]);
    key(Qt::Key_PageDown);
    QCOMPARE(m_media->loadedPath(), m_songs[1]);
    key(Qt::Key_PageDown, true); // repeats while held
    QCOMPARE(m_media->loadedPath(), m_songs[2]);
    key(Qt::Key_PageDown);
    QCOMPARE(m_media->loadedPath(), m_songs[0]);
    key(Qt::Key_PageUp);
    QCOMPARE(m_media->loadedPath(), m_songs[2]);
    key(Qt::Key_PageUp, true);
    QCOMPARE(m_media->loadedPath(), m_songs[1]);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->PlayerCurrentduration() > 29 * second, timeout);
}

void TestPlayerKeys::spaceToggles()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
    key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!m_media->isplaying(), timeout);
    key(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);
}

void TestPlayerKeys::jumpsOncePerPress()
{
    QVERIFY(pauseNear(10 * second) > 0);
    const auto aboutSeconds = [](qint64 moved, int seconds) {
        return qAbs(moved - seconds * second) < second * 3 / 10;
    };
    // One press and three repeats of D: 3 s forward, once.
    QVERIFY(aboutSeconds(moveBy([this] {
                             key(Qt::Key_D);
                             key(Qt::Key_D, true);
                             key(Qt::Key_D, true);
                             key(Qt::Key_D, true);
                         }),
                         3));
    QVERIFY(aboutSeconds(moveBy([this] {
                             key(Qt::Key_A);
                             key(Qt::Key_A, true);
                         }),
                         -3));
    // A second press jumps again.
    QVERIFY(aboutSeconds(moveBy([this] { key(Qt::Key_A); }), -3));
}

void TestPlayerKeys::volumeOncePerRepeat()
{
    m_media->setVolume(50);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->volumelistener(), 50.0, timeout);
    key(Qt::Key_W);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->volumelistener(), 51.0, timeout);
    key(Qt::Key_W, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->volumelistener(), 52.0, timeout);
    key(Qt::Key_W, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->volumelistener(), 53.0, timeout);
    key(Qt::Key_S);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->volumelistener(), 52.0, timeout);
    key(Qt::Key_S, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->volumelistener(), 51.0, timeout);
}

void TestPlayerKeys::modifiersAreIgnored()
{
    QVERIFY(pauseNear(10 * second) > 0);
    const qint64 start = m_media->PlayerPoistionlistener();
    const QString path = m_media->loadedPath();
    const double volume = m_media->volumelistener();
    // What the keys ask of the player, recorded as it is asked (and passed on).
    PlayerSession &session = m_media->session();
    QStringList asked;
    const auto stop = session.Stop;
    const auto pause = session.SetPause;
    const auto setVolume = session.SetVolume;
    const auto seek = session.Seek;
    const auto seekTime = session.SeekTime;
    const auto jump = session.Jump;
    const auto recorded = [&asked](const char *name, auto action) {
        return [&asked, name, action](auto... arguments) {
            asked << QLatin1String(name);
            action(arguments...);
        };
    };
    session.Stop = recorded("stop", stop);
    session.SetPause = recorded("pause", pause);
    session.SetVolume = recorded("volume", setVolume);
    session.Seek = recorded("seek", seek);
    session.SeekTime = recorded("seek", seekTime);
    session.Jump = recorded("jump", jump);
    key(Qt::Key_PageDown, false, Qt::ControlModifier);
    key(Qt::Key_Space, false, Qt::ShiftModifier);
    key(Qt::Key_D, false, Qt::AltModifier);
    key(Qt::Key_W, false, Qt::MetaModifier);
    // A key acts as it is taken or after the current event (jumps and the
    // volume are queued): by now the player would have been asked.
    QCoreApplication::processEvents();
    session.Stop = stop;
    session.SetPause = pause;
    session.SetVolume = setVolume;
    session.Seek = seek;
    session.SeekTime = seekTime;
    session.Jump = jump;
    QCOMPARE(asked, QStringList());
    QCOMPARE(m_media->loadedPath(), path);
    QVERIFY(!m_media->isplaying());
    QCOMPARE(m_media->PlayerPoistionlistener(), start);
    QCOMPARE(m_media->volumelistener(), volume);
}

void TestPlayerKeys::arrowsPageTheStrip()
{
    // The strip shows the playlist; the arrows step its mark and open the
    // entry they reach, whether the control area is shown or not.
    // The strip is made by a loader in an overlay, shown or not.
    QQuickItem *fileStrip = testsupport::findItem(m_window->contentItem(), u"fileStrip", testsupport::Among::All);
    QVERIFY(fileStrip);
    QObject *strip = fileStrip->findChild<QObject *>("imageRangeState");
    QVERIFY(strip);
    // The mark follows the list's delivery, which may still be on its way.
    QTRY_VERIFY_WITH_TIMEOUT(strip->property("marked").toInt() >= 0, timeout);
    const int marked = strip->property("marked").toInt();
    const int step = marked + 1 < m_songs.size() ? 1 : -1;
    const int forward = step > 0 ? Qt::Key_Right : Qt::Key_Left, back = step > 0 ? Qt::Key_Left : Qt::Key_Right;
    key(forward);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->loadedPath(), m_songs[marked + step], timeout);
    QCOMPARE(strip->property("marked").toInt(), marked + step);
    key(back);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->loadedPath(), m_songs[marked], timeout);
    key(forward, false, Qt::ShiftModifier);
    // An arrow steps as it is taken: nothing is to open, now or after the
    // current event.
    QCoreApplication::processEvents();
    QCOMPARE(m_media->loadedPath(), m_songs[marked]);
}

// Shift+D and Shift+A jump a minute, once per press; the songs here are
// half a minute long, so a minute back from 25 s lands at the start and a
// minute forward at the end.
void TestPlayerKeys::farJumps()
{
    QVERIFY(pauseNear(25 * second) > 0);
    key(Qt::Key_A, false, Qt::ShiftModifier);
    key(Qt::Key_A, true, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->PlayerPoistionlistener() < 2 * second, timeout);
    QVERIFY(pauseNear(5 * second) > 0);
    const QString song = m_media->loadedPath();
    key(Qt::Key_D, false, Qt::ShiftModifier);
    // At the end, or past it (the list then moves on).
    QTRY_VERIFY_WITH_TIMEOUT(m_media->PlayerPoistionlistener() > 28 * second || m_media->loadedPath() != song,
                             timeout);
}

// F, F11, a double click on the picture and the controls' button fill the
// screen and leave it; Escape leaves it (and, in full screen, neither pauses
// nor minimises). Ends in full screen, for backspaceLeaves.
void TestPlayerKeys::fullScreen()
{
    const auto full = [this] { return bool(m_window->windowStates() & Qt::WindowFullScreen); };
    auto *page = m_navigation->stackView()->property("currentItem").value<QQuickItem *>();
    QVERIFY(page);
    QVERIFY(!full());
    key(Qt::Key_F);
    QTRY_VERIFY_WITH_TIMEOUT(full(), timeout);
    key(Qt::Key_F, true); // held: once per press
    QVERIFY(full());
    const bool playing = m_media->isplaying();
    key(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!full(), timeout);
    QCOMPARE(m_media->isplaying(), playing);
    QVERIFY(!(m_window->windowStates() & Qt::WindowMinimized));

    key(Qt::Key_F11);
    QTRY_VERIFY_WITH_TIMEOUT(full(), timeout);
    key(Qt::Key_F11);
    QTRY_VERIFY_WITH_TIMEOUT(!full(), timeout);

    auto *view = page->findChild<QQuickItem *>("playview");
    QVERIFY(view);
    const QPoint centre = view->mapToScene(QPointF(view->width() / 2, view->height() / 3)).toPoint();
    QTest::mouseDClick(m_window, Qt::LeftButton, {}, centre);
    QTRY_VERIFY_WITH_TIMEOUT(full(), timeout);
    QTest::mouseDClick(m_window, Qt::LeftButton, {}, centre);
    QTRY_VERIFY_WITH_TIMEOUT(!full(), timeout);

    auto *button = page->findChild<QQuickItem *>("fullScreenButton");
    QVERIFY(button);
    QTest::mouseMove(m_window, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(button->opacity() > 0 && button->parentItem()->isVisible(), timeout);
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(full(), timeout);
}

// Backspace leaves the player page, and full screen with it.
void TestPlayerKeys::backspaceLeaves()
{
    QVERIFY(m_window->windowStates() & Qt::WindowFullScreen);
    key(Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(m_navigation->depth(), 1, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!(m_window->windowStates() & Qt::WindowFullScreen), timeout);
}

// The songs' covers load through the index and Qt's pool; the test ends once
// the last one has come, so none is left on its way when the root goes.
void TestPlayerKeys::cleanupTestCase()
{
    const auto coversLoading = [this] {
        for (QQuickItem *item : testsupport::itemsUnder(m_window->contentItem())) {
            // Image.Loading is 2.
            if (item->objectName() == QLatin1String("soundCover") && item->property("status").toInt() == 2)
                return true;
        }
        return false;
    };
    QVERIFY(QTest::qWaitFor([&] { return !coversLoading(); }, 60000));
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestPlayerKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerkeys.moc"
