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
//   thread; it draws each frame into a buffer of the VideoFrameExchange
//   (three, reused), where at most one frame waits and a newer one replaces
//   it; the UI thread is told once, queued, and takes the newest frame
//   then (nothing when the surface is gone); a stalled UI thread therefore
//   holds no more frames than a quick one;
// - the destructor stops the thread after the context is freed.
#pragma once

#include "videoframeexchange.h"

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
    // The buffers the frames go through (their counts for tests).
    const VideoFrameExchange &frames() const { return *m_frames; }

signals:
    void directChanged();
    void frameChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void takeFrame();
    void renderSizeChanged();

    QPointer<MpvPlayer> m_player;
    QPointer<QQuickItem> m_directHost;
    QThread m_thread;
    // Shared with the renderer, which may outlive this until its thread's end.
    std::shared_ptr<VideoFrameExchange> m_frames = std::make_shared<VideoFrameExchange>();
    SoftwareVideoRenderer *m_renderer = nullptr; // lives on m_thread
    QImage m_frame;
    quint64 m_frameNumber = 0;
};
