#include "windowframe.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointingDevice>

#include <cstdio>
#include <cstdlib>

namespace {

// Counts the presses a window receives, so that a move starts at most once
// per press: the drag handler that starts it loses its grab to the window
// manager and, seeing the button still down, would start it again, which
// leaves the window manager moving the window after the button is up.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWindow *window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    quint64 presses = 0;
    // The press the last move started from (none yet).
    quint64 movedAt = ~quint64(0);

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)
            ++presses;
        return false;
    }
};

PressCounter *pressCounter(QWindow *window)
{
    if (auto *counter = window->findChild<PressCounter *>(QString(), Qt::FindDirectChildrenOnly))
        return counter;
    return new PressCounter(window);
}

} // namespace

void endProcess()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

WindowFrame::WindowFrame(QObject *parent) : QObject(parent), exitAction(&endProcess)
{
}

bool WindowFrame::isMaximized(QWindow *window)
{
    return window && (window->windowStates() & Qt::WindowMaximized);
}

bool WindowFrame::isFullScreen(QWindow *window)
{
    return window && (window->windowStates() & Qt::WindowFullScreen);
}

void WindowFrame::setFullScreen(QWindow *window, bool fullScreen)
{
    if (!window || isFullScreen(window) == fullScreen)
        return;
    // The maximised flag stays in the states beside full screen, so taking
    // full screen away gives back the window as it was.
    window->setWindowStates(fullScreen ? window->windowStates() | Qt::WindowFullScreen
                                       : window->windowStates() & ~Qt::WindowFullScreen);
}

void WindowFrame::minimize(QWindow *window)
{
    if (window)
        window->showMinimized();
}

bool WindowFrame::maximizeOrRestore(QWindow *window)
{
    if (!window)
        return false;
    if (isMaximized(window)) {
        window->showNormal();
        return false;
    }
    window->showMaximized();
    return true;
}

bool WindowFrame::startMove(QWindow *window, QObject *device)
{
    if (!window)
        return false;
    PressCounter *counter = pressCounter(window);
    if (counter->movedAt == counter->presses)
        return false;
    if (!window->startSystemMove())
        return false;
    counter->movedAt = counter->presses;
    // The window manager now holds the pointer and takes the release of the
    // button, so the window would never hear of it: the handler that started
    // the move would keep its grab and swallow the next clicks. The window
    // is told of the release instead, after the current event.
    // It must come from the device that pressed, or the grab on that
    // device's point stays.
    const auto *pointer = qobject_cast<const QPointingDevice *>(device);
    if (!pointer)
        pointer = QPointingDevice::primaryPointingDevice();
    const QPointF global = QCursor::pos(window->screen());
    const QPointF local = window->mapFromGlobal(global);
    QCoreApplication::postEvent(window, new QMouseEvent(QEvent::MouseButtonRelease, local, local, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier, pointer));
    return true;
}

bool WindowFrame::startResize(QWindow *window, int edges)
{
    // Nothing to resize from while maximised.
    if (!window || isMaximized(window) || edges == 0)
        return false;
    return window->startSystemResize(Qt::Edges(edges));
}

void WindowFrame::close()
{
    if (exitAction)
        exitAction();
}

void WindowButtonsState::setWindow(QWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_followState);
    m_window = window;
    if (window)
        m_followState = connect(window, &QWindow::windowStateChanged, this, &WindowButtonsState::build);
    emit windowChanged();
    build();
}

void WindowButtonsState::componentComplete()
{
    m_complete = true;
    build();
}

void WindowButtonsState::build()
{
    if (m_complete)
        setMaximized(WindowFrame::isMaximized(m_window));
}

void WindowButtonsState::setMaximized(bool maximized)
{
    if (m_maximized == maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}

void WindowButtonsState::minimize()
{
    WindowFrame::minimize(m_window);
}

void WindowButtonsState::maximizeOrRestore()
{
    // The window manager changes the state later; the icon shows the state
    // asked for.
    if (m_window)
        setMaximized(WindowFrame::maximizeOrRestore(m_window));
}
