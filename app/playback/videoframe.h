// Shows the software video surface (MpvSoftwareVideoItem) inside a view:
// its newest frame, stretched over this item's rectangle, as an image node,
// which the software renderer draws (OpenGL draws it too). The OpenGL
// surface is shown through its texture instead (VideoView.qml). UI thread;
// the node is made on the render thread while the UI thread waits.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class VideoFrame : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The player's video surface (Media's), or null; shows only a software one.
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
    QPointer<QQuickItem> m_surface;
    QMetaObject::Connection m_frames;
    quint64 m_shownFrame = 0; // the software frame the node holds
};
