// The player's video surface when Qt Quick draws in software (no OpenGL):
// libmpv's software renderer draws each new video frame into an image, on a
// thread of its own, at the surface's pixel size; the views show that image
// (VideoFrame). Like the OpenGL surface it is never shown itself, so the
// player page and the header preview share one render.
//
// It has the OpenGL surface's `directHost` so that the views need not know
// which one runs; drawing straight into the window needs OpenGL, so
// `direct` stays false here.
//
// Threads and lifetimes:
// - the render context is created, used and freed on the surface's render
//   thread (SoftwareVideoRenderer); the renderer holds the mpv handle
//   through a shared owner, so the handle outlives the context;
// - libmpv's update callback (any thread) only queues a render to that
//   thread; each rendered frame comes back to the UI thread queued, and is
//   dropped when the surface is gone;
// - the destructor stops the thread after the context is freed.
#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QThread>

#include <memory>

class MpvPlayer;
class SoftwareVideoRenderer;

class MpvSoftwareVideoItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *directHost READ directHost WRITE setDirectHost NOTIFY directChanged)
    Q_PROPERTY(bool direct READ direct NOTIFY directChanged)
    // Its frames are images (VideoFrame shows them), not a texture.
    Q_PROPERTY(bool software READ software CONSTANT)
public:
    MpvSoftwareVideoItem(MpvPlayer *player, QQuickItem *parent);
    ~MpvSoftwareVideoItem() override;

    QQuickItem *directHost() const { return m_directHost; }
    void setDirectHost(QQuickItem *host);
    bool direct() const { return false; }
    bool software() const { return true; }

    // The newest frame (null before the first) and its number, which moves
    // with every new frame. UI thread, or the render thread while the UI
    // thread is blocked (a view's updatePaintNode).
    const QImage &frame() const { return m_frame; }
    quint64 frameNumber() const { return m_frameNumber; }

signals:
    void directChanged();
    void frameChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void takeFrame(const QImage &frame);
    void renderSizeChanged();

    QPointer<MpvPlayer> m_player;
    QPointer<QQuickItem> m_directHost;
    QThread m_thread;
    SoftwareVideoRenderer *m_renderer = nullptr; // lives on m_thread
    QImage m_frame;
    quint64 m_frameNumber = 0;
};
