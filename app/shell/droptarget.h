// The drop target over the whole window: takes any drag, offers to link,
// tells `drops` while a drag is over it, and hands it the performed drop.
#pragma once

#include "drop.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class DropTarget : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Drops *drops READ drops WRITE setDrops NOTIFY dropsChanged)
public:
    explicit DropTarget(QQuickItem *parent = nullptr);

    Drops *drops() const { return m_drops; }
    void setDrops(Drops *drops);

signals:
    void dropsChanged();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointer<Drops> m_drops;
};
