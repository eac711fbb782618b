/*
 * Keeps an event filter on the window the item belongs to, moves it when the scene changes, and
 * hands that window's events to windowEvent().
 */
#include "windoweventitem.h"

#include <QQuickWindow>

WindowEventItem::WindowEventItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // A parent given here already placed the item in its scene, before this
    // class's itemChange could see it.
    m_window = window();
    if (m_window)
        m_window->installEventFilter(this);
}

bool WindowEventItem::covers(const QPointF &scenePosition) const
{
    return isVisible() && contains(mapFromScene(scenePosition));
}

bool WindowEventItem::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window)
        windowEvent(event);
    return QQuickItem::eventFilter(watched, event);
}

void WindowEventItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        if (m_window)
            m_window->removeEventFilter(this);
        // This is null when the item leaves its scene; no filter is installed then.
        m_window = value.window;
        if (m_window)
            m_window->installEventFilter(this);
        // Runs after m_window is updated, so watchedWindow() already gives the new window.
        windowReplaced();
    }
    QQuickItem::itemChange(change, value);
}
