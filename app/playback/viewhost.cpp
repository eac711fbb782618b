/*
 * Keeps at most one created item, replaced through rebuild(). Content set before completion is
 * only stored, and componentComplete() then builds it once.
 */
#include "viewhost.h"

#include <QQmlContext>
#include <QQmlEngine>

ViewHost::ViewHost(QQuickItem *parent)
    : QQuickItem(parent)
{
}

ViewHost::~ViewHost()
{
    // The pointer is null if the item was destroyed first, and the delete then does nothing.
    delete m_item;
}

void ViewHost::setContent(const ViewContent &content)
{
    if (m_content == content)
        return;
    m_content = content;
    if (isComponentComplete())
        rebuild();
    emit contentChanged();
}

void ViewHost::componentComplete()
{
    QQuickItem::componentComplete();
    rebuild();
}

void ViewHost::rebuild()
{
    delete m_item;
    m_item = nullptr;
    if (QQmlComponent *component = m_content.component) {
        QObject *made = component->createWithInitialProperties(m_content.properties, qmlContext(this));
        m_item = qobject_cast<QQuickItem *>(made);
        if (!m_item) {
            qWarning().noquote() << "ViewHost: cannot show" << component->url().toString() << component->errorString();
            // A root that is not a QQuickItem leaves an object to destroy; a failed creation
            // leaves null.
            delete made;
        } else {
            // Keeps the QML garbage collector from deleting an item that scripts reach through
            // `item`; the host deletes it.
            QQmlEngine::setObjectOwnership(m_item, QQmlEngine::CppOwnership);
            m_item->setParentItem(this);
            m_item->setSize(size());
        }
    }
    emit itemChanged();
}

void ViewHost::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_item)
        m_item->setSize(newGeometry.size());
}
