// The auto-hiding overlay's timing, with short real timers: hidden at start,
// shown on movement (with or without a button held) and on the wheel, hidden
// after the last activity, kept while keepOverlay is set at a firing, hidden
// at a later firing once the flag is cleared.
#include "frame/hoverlaystate.h"
#include "frame/overlays.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace {
// Short stand-ins for the 2-second hide and keep delays; equal, like the
// real ones, so a hide timer and a clearing delay can fall due together.
constexpr int delay = 120;
}

class TestHoverlay : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void defaults();
    void hiddenAtStart();
    void pointerActivityShows_data();
    void pointerActivityShows();
    void hiddenAfterTheLastActivity();
    void activityPostponesHiding();
    void keptWhileTheFlagIsSet();
    void flagSharedByAllOverlays();
    void invisibleOverlayIgnoresThePointer();

private:
    void wheel(const QPointF &at);

    QQuickWindow *m_window = nullptr;
    Overlays *m_overlays = nullptr;
    HoverlayState *m_state = nullptr;
};

void TestHoverlay::init()
{
    m_window = new QQuickWindow;
    m_window->resize(400, 300);
    m_overlays = new Overlays(nullptr);
    m_overlays->setKeepFor(delay);
    m_state = new HoverlayState(m_window->contentItem());
    m_state->setOverlays(m_overlays);
    m_state->setHideAfter(delay);
    // Over the upper half of the window only.
    m_state->setSize(QSizeF(400, 150));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestHoverlay::cleanup()
{
    delete m_window;
    delete m_overlays;
}

void TestHoverlay::wheel(const QPointF &at)
{
    QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window, &event);
}

void TestHoverlay::defaults()
{
    HoverlayState fresh;
    QCOMPARE(fresh.hideAfter(), 2000);
    QCOMPARE(fresh.fadeDuration(), 500);
    QCOMPARE(Overlays(nullptr).keepFor(), 2000);
    QVERIFY(!Overlays(nullptr).keepOverlay());
}

void TestHoverlay::hiddenAtStart()
{
    QVERIFY(!m_state->shown());
    // A time: nothing is to happen, and no state tells when it would have.
    // Past a whole delay, so a timer started by mistake would have fired.
    QTest::qWait(2 * delay);
    QVERIFY(!m_state->shown());
}

void TestHoverlay::pointerActivityShows_data()
{
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("shows");
    QTest::newRow("hover") << "move" << QPoint(100, 50) << true;
    QTest::newRow("movement with a button held") << "drag" << QPoint(100, 50) << true;
    QTest::newRow("wheel") << "wheel" << QPoint(100, 50) << true;
    QTest::newRow("hover outside the area") << "move" << QPoint(100, 250) << false;
    QTest::newRow("wheel outside the area") << "wheel" << QPoint(100, 250) << false;
}

void TestHoverlay::pointerActivityShows()
{
    QFETCH(QString, activity);
    QFETCH(QPoint, at);
    QFETCH(bool, shows);
    QSignalSpy shown(m_state, &HoverlayState::shownChanged);
    if (activity == "move") {
        QTest::mouseMove(m_window, at);
    } else if (activity == "drag") {
        QTest::mousePress(m_window, Qt::LeftButton, {}, at - QPoint(0, 20));
        QTest::mouseMove(m_window, at);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, at);
    } else {
        wheel(at);
    }
    QCOMPARE(m_state->shown(), shows);
    QCOMPARE(shown.count(), shows ? 1 : 0);
}

void TestHoverlay::hiddenAfterTheLastActivity()
{
    QSignalSpy shown(m_state, &HoverlayState::shownChanged);
    m_state->redelay();
    QVERIFY(m_state->shown());
    QTRY_VERIFY(!m_state->shown());
    QCOMPARE(shown.count(), 2);
}

void TestHoverlay::activityPostponesHiding()
{
    QSignalSpy shown(m_state, &HoverlayState::shownChanged);
    // Activity more often than the delay keeps it shown throughout. Each
    // movement after the first is made by a precise timer a third of a delay
    // after the one before, started after the hide timer that movement
    // restarted. Timers fire in the order they fall due, so each movement
    // comes before that hide timer, however slow the machine; a hide timer
    // that a movement failed to restart falls due first by the third.
    int moves = 1;
    bool shownAtEveryMove = true;
    QTimer mover;
    mover.setSingleShot(true);
    mover.setTimerType(Qt::PreciseTimer);
    mover.setInterval(delay / 3);
    connect(&mover, &QTimer::timeout, this, [&] {
        shownAtEveryMove = shownAtEveryMove && m_state->shown();
        QTest::mouseMove(m_window, QPoint(50 + moves, 50));
        if (++moves < 6)
            mover.start();
    });
    QTest::mouseMove(m_window, QPoint(50, 50));
    mover.start();
    QTRY_COMPARE(moves, 6);
    QVERIFY(shownAtEveryMove);
    QCOMPARE(shown.count(), 1);
    QTRY_VERIFY(!m_state->shown());
}

void TestHoverlay::keptWhileTheFlagIsSet()
{
    QSignalSpy shown(m_state, &HoverlayState::shownChanged);
    QSignalSpy flag(m_overlays, &Overlays::keepOverlayChanged);
    m_state->redelay();
    m_overlays->setKeepOverlay(true);
    // The firing that finds the flag set keeps the overlay and asks for the
    // flag to be cleared a delay later; it is cleared, and only a firing
    // after that hides. Seen when the flag is cleared, whatever the machine's
    // pace.
    int shownWhenCleared = -1;
    qsizetype changesWhenCleared = -1;
    QObject watch;
    connect(m_overlays, &Overlays::keepOverlayChanged, &watch, [&] {
        if (!m_overlays->keepOverlay()) {
            shownWhenCleared = m_state->shown();
            changesWhenCleared = shown.count();
        }
    });
    QTRY_VERIFY(!m_overlays->keepOverlay());
    QCOMPARE(shownWhenCleared, 1);
    QCOMPARE(changesWhenCleared, 1);
    QTRY_VERIFY(!m_state->shown());
    QCOMPARE(flag.count(), 2);
    QCOMPARE(shown.count(), 2);
}

void TestHoverlay::flagSharedByAllOverlays()
{
    HoverlayState other(m_window->contentItem());
    other.setOverlays(m_overlays);
    other.setHideAfter(delay);
    other.setSize(QSizeF(400, 300));
    const int longer = 400;
    m_overlays->setKeepFor(longer);
    m_state->setHideAfter(longer);
    other.setHideAfter(longer);
    m_state->redelay();
    other.redelay();
    m_overlays->setKeepOverlay(true);
    // Both hide timers fire while the flag is set: both overlays are still
    // shown when the flag is cleared (seen at that moment, whatever the
    // machine's pace), and hide after.
    int bothShownWhenCleared = -1;
    QObject watch;
    connect(m_overlays, &Overlays::keepOverlayChanged, &watch, [&] {
        if (!m_overlays->keepOverlay())
            bothShownWhenCleared = m_state->shown() && other.shown();
    });
    QTRY_VERIFY(!m_overlays->keepOverlay());
    QCOMPARE(bothShownWhenCleared, 1);
    QTRY_VERIFY(!m_state->shown() && !other.shown());
}

void TestHoverlay::invisibleOverlayIgnoresThePointer()
{
    m_state->setVisible(false);
    QTest::mouseMove(m_window, QPoint(100, 50));
    wheel(QPointF(100, 50));
    QVERIFY(!m_state->shown());
}

QTEST_MAIN(TestHoverlay)
#include "tst_hoverlay.moc"
