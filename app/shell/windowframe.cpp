#include "windowframe.h"

#include "application.h"

#include <QJSEngine>

#include <cstdio>
#include <cstdlib>

WindowFrame::WindowFrame()
    : exitAction([] {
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

bool WindowFrame::startMove(QWindow *window)
{
    return window && window->startSystemMove();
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
