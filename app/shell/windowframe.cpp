#include "windowframe.h"

#include "application.h"

#include <QJSEngine>


#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointingDevice>

#include <cstdio>
#include <cstdlib>

WindowFrame::WindowFrame(QObject *parent)
    : QObject(parent)
    , exitAction([] {
          std::fflush(nullptr);
          std::_Exit(0);
      })
{
}

WindowFrame *WindowFrame::create(QQmlEngine *, QJSEngine *)
{
    // Owned by the composition root, never by an engine.
    auto *object = Application::instance().windowFrame();
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

bool WindowFrame::isMaximized(QWindow *window)
{
    return window && (window->windowStates() & Qt::WindowMaximized);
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
    if (!window || !window->startSystemMove())
        return false;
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
    m_window = window;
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

void WindowButtonsState::close()
{
    Application::instance().windowFrame()->close();
}
