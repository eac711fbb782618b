#include "droptarget.h"

#include <QDropEvent>

namespace {
// "Link" is offered; a source that cannot link keeps the action it proposed,
// so its drop is still taken.
void offerLink(QDropEvent *event)
{
    event->setDropAction(event->possibleActions().testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                             : event->proposedAction());
    event->accept();
}
}

DropTarget::DropTarget(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemAcceptsDrops, true);
}

void DropTarget::setDrops(Drops *drops)
{
    if (m_drops == drops)
        return;
    m_drops = drops;
    emit dropsChanged();
}

void DropTarget::dragEnterEvent(QDragEnterEvent *event)
{
    offerLink(event);
    if (m_drops)
        m_drops->setDropping(true);
}

void DropTarget::dragMoveEvent(QDragMoveEvent *event)
{
    offerLink(event);
}

void DropTarget::dragLeaveEvent(QDragLeaveEvent *)
{
    if (m_drops)
        m_drops->setDropping(false);
}

void DropTarget::dropEvent(QDropEvent *event)
{
    offerLink(event);
    if (!m_drops)
        return;
    // The end of a drop clears the highlight as a leave would.
    m_drops->setDropping(false);
    if (const QMimeData *data = event->mimeData())
        m_drops->take(*data);
}
