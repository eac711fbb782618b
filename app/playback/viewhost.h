// Shows a ViewContent: creates its component with its properties and keeps
// the created item filling the host. A new content replaces the item; the
// same content keeps it.
#pragma once

#include "videoview.h"

#include <QPointer>
#include <QQuickItem>

class ViewHost : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewContent content READ content WRITE setContent NOTIFY contentChanged)
    // The item made from the content, or null for the empty placeholder.
    Q_PROPERTY(QQuickItem *item READ item NOTIFY itemChanged)
public:
    explicit ViewHost(QQuickItem *parent = nullptr);
    ~ViewHost() override;

    ViewContent content() const { return m_content; }
    void setContent(const ViewContent &content);
    QQuickItem *item() const { return m_item; }

signals:
    void contentChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void rebuild();

    ViewContent m_content;
    QPointer<QQuickItem> m_item;
};
