#include "windowmovearea.h"

#include "windowframe.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

namespace {

// Whether an item or a handler took the press of the event's point: an
// exclusive grab, or a handler's passive one (a TapHandler watches its
// press that way until it is tapped).
bool pressTaken(const QMouseEvent *event)
{
    if (event->pointCount() == 0)
        return false;
    const QEventPoint &point = event->points().first();
    return event->exclusiveGrabber(point) != nullptr || !event->passiveGrabbers(point).isEmpty();
}

}

WindowMoveArea::WindowMoveArea(QQuickItem *parent)
    : WindowEventItem(parent)
{
}

void WindowMoveArea::windowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Delivered after this filter: whether anything takes it is known
        // by the first movement.
        if (mouse->button() == Qt::LeftButton && takes(mouse->scenePosition()))
            m_pressedAt = mouse->scenePosition();
        else
            m_pressedAt.reset();
        break;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_pressedAt || !(mouse->buttons() & Qt::LeftButton) || pressTaken(mouse))
            break;
        if ((mouse->scenePosition() - *m_pressedAt).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
            break;
        m_pressedAt.reset();
        WindowFrame::startMove(watchedWindow(), const_cast<QPointingDevice *>(mouse->pointingDevice()));
        break;
    }
    case QEvent::MouseButtonRelease:
        m_pressedAt.reset();
        break;
    case QEvent::MouseButtonDblClick: {
        // Sent after the second press was delivered.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && takes(mouse->scenePosition()) && !pressTaken(mouse)) {
            m_pressedAt.reset();
            WindowFrame::maximizeOrRestore(watchedWindow());
        }
        break;
    }
    default:
        break;
    }
}
