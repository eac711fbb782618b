// Shows the player's one video surface inside a view: the surface's frame,
// stretched over this item's rectangle. Both renderers draw it: with OpenGL
// it shows the surface's texture (the framebuffer libmpv draws into), in
// software the surface's newest image. UI thread; the node is made on the
// render thread while the UI thread waits.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class VideoFrame : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The player's video surface (Media's), or null.
    Q_PROPERTY(QQuickItem *surface READ surface WRITE setSurface NOTIFY surfaceChanged)
public:
    explicit VideoFrame(QQuickItem *parent = nullptr);

    QQuickItem *surface() const { return m_surface; }
    void setSurface(QQuickItem *surface);

signals:
    void surfaceChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void releaseResources() override;

private:
    void followProvider();

    QPointer<QQuickItem> m_surface;
    QMetaObject::Connection m_frames;
    QMetaObject::Connection m_texture;
    quint64 m_shownFrame = 0; // the software frame the node holds
};
