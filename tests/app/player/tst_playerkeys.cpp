// The player screen's keys in the real root view against the real
// controller and libmpv (audio to a null output): the playlist, pause,
// jumps once per press, the volume once per repeat, going back.
#include "mediafixtures.h"
#include "playback/media.h"
#include "shell/application.h"
#include "shell/navigation.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <clocale>

namespace {
constexpr int timeout = 20000;
constexpr qint64 second = 1000000;
} // namespace

class TestPlayerKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageKeysMoveThroughThePlaylist();
    void spaceToggles();
    void jumpsOncePerPress();
    void volumeOncePerRepeat();
    void modifiersAreIgnored();
    void backspaceLeaves();

private:
    void key(int key, bool autoRepeat = false, Qt::KeyboardModifiers modifiers = {});
    void pauseAt(qint64 position);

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
    m_media = Application::instance().media();
    m_media->playerSettings.audioOutput = "null";
    m_navigation = Application::instance().navigation();
    m_window = qobject_cast<QQuickWindow *>(Application::instance().buildRoot());
    QVERIFY(m_window);
    m_window->resize(1280, 720);
    m_window->show();
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    m_media->loadMediaList(m_songs);
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isplaying(), timeout);

    // Open the player page as a user does: tap the header's preview.
    auto *home = m_navigation->stackView()->property("currentItem").value<QQuickItem *>();
    QVERIFY(home);
    auto *preview = home->findChild<QQuickItem *>("preview");
    QVERIFY(preview);
    QTest::mouseClick(m_window, Qt::LeftButton, {}, preview->mapToScene({75, 75}).toPoint());
    QTRY_COMPARE(m_navigation->depth(), 2);
    QTRY_VERIFY(!m_navigation->stackView()->property("busy").toBool());
    auto *screen = m_navigation->stackView()->property("currentItem").value<QQuickItem *>()
                       ->findChild<QQuickItem *>("videoScreen");
    QVERIFY(screen);
    QTRY_VERIFY(screen->hasActiveFocus());
}

void TestPlayerKeys::key(int key, bool autoRepeat, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QGuiApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    QGuiApplication::sendEvent(m_window, &release);
}

void TestPlayerKeys::pauseAt(qint64 position)
{
    if (m_media->isplaying()) {
        m_media->setPause(true);
        QTRY_VERIFY_WITH_TIMEOUT(!m_media->isplaying(), timeout);
    }
    m_media->seekTime(position);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->PlayerPoistionlistener() / second, position / second, timeout);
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
    pauseAt(10 * second);
    // One press and three repeats of D: 3 s forward, once.
    key(Qt::Key_D);
    key(Qt::Key_D, true);
    key(Qt::Key_D, true);
    key(Qt::Key_D, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->PlayerPoistionlistener() / second, 13, timeout);
    QTest::qWait(300);
    QCOMPARE(m_media->PlayerPoistionlistener() / second, 13);

    key(Qt::Key_A);
    key(Qt::Key_A, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->PlayerPoistionlistener() / second, 10, timeout);
    // A second press jumps again.
    key(Qt::Key_A);
    QTRY_COMPARE_WITH_TIMEOUT(m_media->PlayerPoistionlistener() / second, 7, timeout);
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
    pauseAt(10 * second);
    const QString path = m_media->loadedPath();
    const double volume = m_media->volumelistener();
    key(Qt::Key_PageDown, false, Qt::ControlModifier);
    key(Qt::Key_Space, false, Qt::ShiftModifier);
    key(Qt::Key_D, false, Qt::AltModifier);
    key(Qt::Key_W, false, Qt::MetaModifier);
    QTest::qWait(300);
    QCOMPARE(m_media->loadedPath(), path);
    QVERIFY(!m_media->isplaying());
    QCOMPARE(m_media->PlayerPoistionlistener() / second, 10);
    QCOMPARE(m_media->volumelistener(), volume);
}

void TestPlayerKeys::backspaceLeaves()
{
    key(Qt::Key_Backspace);
    QTRY_COMPARE(m_navigation->depth(), 1);
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestPlayerKeys test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerkeys.moc"
