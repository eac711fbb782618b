// The real window under a window manager (tests/with-display.sh: Xvfb and
// openbox), driven with the real pointer through xdotool: dragging the move
// area moves it, dragging an edge resizes it, a double click maximises it,
// the maximise-or-restore button restores it, minimise minimises and close
// calls the close action. Saves a screenshot of the home layout.
#include "mainwindow.h"
#include "shell/application.h"
#include "frame/windowframe.h"

#include "itemtree.h"

#include <QDir>
#include <QMouseEvent>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace {
// The bound of every wait on the window manager and the window: a guard only,
// generous for a loaded machine.
constexpr int timeout = 30000;

// What the window has seen of the real pointer: its presses, and where it
// last saw it move.
class PointerSeen : public QObject
{
public:
    int presses = 0;
    QPoint movedTo;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        else if (event->type() == QEvent::MouseMove)
            movedTo = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        return false;
    }
};
}

class TestWindowFrame : public QObject
{
    Q_OBJECT
    // The application, as the program builds it, kept to the end of the
    // process as the program keeps its own: after the window manager has
    // moved the window, ending the views at exit crashes inside Qt Quick
    // (a pointer handler's grab outlives its item), which the program never
    // does (it ends without tearing its views down).
    Application &m_root = *new Application;

private slots:
    void initTestCase();
    void init();
    void screenshotOfTheHomeLayout();
    void doubleClickMaximisesAndTheButtonFollows();
    void closeButtonCallsTheCloseAction();
    void edgeResizes();
    void minimiseButtonMinimises();
    void moveAreaMoves();

private:
    QQuickItem *item(const QString &name) const;
    QPoint globalCentre(const QString &name) const;
    static void xdotool(const QStringList &args);
    void waitForLayout() const;

    QQuickWindow *m_window = nullptr;
    PointerSeen m_seen;
};

void TestWindowFrame::initTestCase()
{
    m_window = qobject_cast<QQuickWindow *>(m_root.buildMainWindow());
    QVERIFY(m_window);
    // As the runner shows it: frameless, placed, titled.
    mainwindow::present(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->installEventFilter(&m_seen);
    QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->position(), mainwindow::geometry.topLeft(), timeout);
}

using testsupport::findItem;

// Each test starts from the window as the runner placed it.
void TestWindowFrame::init()
{
    if (m_window->windowStates() != Qt::WindowNoState) {
        m_window->showNormal();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->windowStates(), Qt::WindowNoState, timeout);
    }
    m_window->setGeometry(mainwindow::geometry);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), mainwindow::geometry, timeout);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window, timeout));
    waitForLayout();
}

// The window as the window manager left it, laid out: its content fills it
// and nothing waits to be polished, so an item's place read now is where the
// pointer will land.
void TestWindowFrame::waitForLayout() const
{
    QTRY_COMPARE_WITH_TIMEOUT(m_window->contentItem()->size(), m_window->size().toSizeF(), timeout);
    QVERIFY(QQuickTest::qWaitForPolish(m_window, timeout));
}

QQuickItem *TestWindowFrame::item(const QString &name) const
{
    QQuickItem *found = findItem(m_window->contentItem(), name);
    if (!found)
        qFatal("no item %s", qPrintable(name));
    return found;
}

QPoint TestWindowFrame::globalCentre(const QString &name) const
{
    QQuickItem *it = item(name);
    return it ? it->mapToGlobal(QPointF(it->width() / 2, it->height() / 2)).toPoint() : QPoint();
}

// The real pointer; each step is followed by a moment for the window and
// the window manager to see it. A time, not a state, for the window manager:
// it is another process, and nothing in this one tells when it has seen a
// step (a drag it took over reaches this process only as its end result).
// What the window itself must see of a gesture (the press that hands it to
// the window manager) is waited on; the tests wait on the window's state
// after the whole gesture.
void TestWindowFrame::xdotool(const QStringList &args)
{
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0);
    QTest::qWait(60);
}

void TestWindowFrame::screenshotOfTheHomeLayout()
{
    // Once the header band is drawn.
    QImage shot;
    QTRY_VERIFY_WITH_TIMEOUT((shot = m_window->grabWindow()).pixelColor(640, 140).lightness() > 20, timeout);
    QCOMPARE(shot.size(), QSize(1280, 720) * m_window->devicePixelRatio());
    const QString dir = qEnvironmentVariable("VORLANE_BUILD_DIR", QDir::tempPath()) + "/screenshots";
    QDir().mkpath(dir);
    QVERIFY(shot.save(dir + "/home-layout.png"));
    // The page surface is black; the header band is lighter than it.
    QCOMPARE(shot.pixelColor(640, 500), QColor(Qt::black));
}

void TestWindowFrame::edgeResizes()
{
    const QRect before = m_window->geometry();
    const QPoint bottom = m_window->mapToGlobal(QPoint(before.width() / 2, before.height() - 2));
    xdotool({"mousemove", QString::number(bottom.x()), QString::number(bottom.y())});
    const int presses = m_seen.presses;
    xdotool({"mousedown", "1"});
    // The edge hands the resize to the window manager as it takes the press,
    // from where the pointer is then.
    QTRY_VERIFY_WITH_TIMEOUT(m_seen.presses > presses, timeout);
    for (int dy : {5, 15, 30, 40})
        xdotool({"mousemove", QString::number(bottom.x()), QString::number(bottom.y() + dy)});
    xdotool({"mouseup", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(m_window->height() > before.height() + 20, timeout);
    QCOMPARE(m_window->width(), before.width());
}

void TestWindowFrame::moveAreaMoves()
{
    const QPoint before = m_window->position();
    const QPoint start = m_window->mapToGlobal(QPoint(400, 25));
    QVERIFY(item("moveArea")->contains(item("moveArea")->mapFromGlobal(start)));
    xdotool({"mousemove", QString::number(start.x()), QString::number(start.y())});
    const int presses = m_seen.presses;
    xdotool({"mousedown", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(m_seen.presses > presses, timeout);
    // At a hand's pace: the window manager takes over the pointer a moment
    // after the drag starts, and must see the button still down. The drag
    // starts, and the move is handed to the window manager, as the window
    // sees the first step.
    for (int step = 1; step <= 6; ++step) {
        QTest::qWait(40);
        const QPoint to(start.x() + 20 * step, start.y() + 10 * step);
        xdotool({"mousemove", QString::number(to.x()), QString::number(to.y())});
        if (step == 1)
            QTRY_COMPARE_WITH_TIMEOUT(m_seen.movedTo, to, timeout);
    }
    // The window follows the pointer; the window manager tells its place
    // when the button is released. The button is held a moment first: a
    // time, for the window manager, like the steps above.
    QTest::qWait(200);
    xdotool({"mouseup", "1"});
    QTRY_VERIFY2_WITH_TIMEOUT(m_window->position() != before, "the window did not move", timeout);
    const QPoint moved = m_window->position() - before;
    QVERIFY2(moved.x() > 40 && moved.y() > 20,
             qPrintable(QStringLiteral("moved by %1,%2").arg(moved.x()).arg(moved.y())));

    // The move ended with the button: the window stays where it is when the
    // pointer goes on, and a double click right away maximises it.
    const QPoint inMoveArea = m_window->mapToGlobal(QPoint(500, 20));
    xdotool({"mousemove", QString::number(inMoveArea.x()), QString::number(inMoveArea.y())});
    // A time: what is checked is that the window does not follow the
    // pointer, and no state tells when it would have.
    QTest::qWait(300);
    QCOMPARE(m_window->position(), before + moved);
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowStates() & Qt::WindowMaximized, timeout);
    m_window->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(!(m_window->windowStates() & Qt::WindowMaximized), timeout);
}

void TestWindowFrame::doubleClickMaximisesAndTheButtonFollows()
{
    QVERIFY(!(m_window->windowStates() & Qt::WindowMaximized));
    QQuickItem *maximize = item("maximizeButton");
    QCOMPARE(maximize->property("glyph").toString(), QStringLiteral("maximize"));

    const QPoint inMoveArea = m_window->mapToGlobal(QPoint(500, 20));
    xdotool({"mousemove", QString::number(inMoveArea.x()), QString::number(inMoveArea.y())});
    xdotool({"click", "--repeat", "2", "--delay", "80", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowStates() & Qt::WindowMaximized, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->width(), m_window->screen()->availableGeometry().width(), timeout);
    // The button follows the state changed outside it.
    QTRY_COMPARE_WITH_TIMEOUT(maximize->property("glyph").toString(), QStringLiteral("restore"), timeout);

    // Pressing it restores the window.
    waitForLayout();
    const QPoint button = globalCentre("maximizeButton");
    xdotool({"mousemove", QString::number(button.x()), QString::number(button.y())});
    xdotool({"click", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(!(m_window->windowStates() & Qt::WindowMaximized), timeout);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->height() < m_window->screen()->availableGeometry().height(), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(maximize->property("glyph").toString(), QStringLiteral("maximize"), timeout);

    // And pressed again it maximises, and its icon follows.
    waitForLayout();
    const QPoint again = globalCentre("maximizeButton");
    xdotool({"mousemove", QString::number(again.x()), QString::number(again.y())});
    xdotool({"click", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowStates() & Qt::WindowMaximized, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(maximize->property("glyph").toString(), QStringLiteral("restore"), timeout);
}

void TestWindowFrame::closeButtonCallsTheCloseAction()
{
    int closed = 0;
    WindowFrame *frame = m_root.windowFrame();
    const auto exitProcess = frame->exitAction;
    frame->exitAction = [&] { ++closed; };
    const QPoint button = globalCentre("closeButton");
    xdotool({"mousemove", QString::number(button.x()), QString::number(button.y())});
    xdotool({"click", "1"});
    QTRY_COMPARE_WITH_TIMEOUT(closed, 1, timeout);
    frame->exitAction = exitProcess;
}

void TestWindowFrame::minimiseButtonMinimises()
{
    const QPoint button = globalCentre("minimizeButton");
    xdotool({"mousemove", QString::number(button.x()), QString::number(button.y())});
    xdotool({"click", "1"});
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowStates() & Qt::WindowMinimized, timeout);
}

QTEST_MAIN(TestWindowFrame)
#include "tst_windowframe.moc"
