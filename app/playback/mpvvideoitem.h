// The one video surface of the player: a framebuffer item that libmpv draws
// into through its render API, on the scene graph's render thread.
//
// It renders once per video frame. It is never shown itself (opacity 0):
// every view that shows the video draws this item's texture (VideoView.qml
// uses it as the source of a ShaderEffect), so the player screen and the
// header preview share one picture and one render.
//
// While `direct` is set (the video fills the window and nothing opaque lies
// over it), libmpv draws straight into the window's back buffer instead,
// under the scene, after the buffer is cleared: one full-window pass less per
// frame, which on a software renderer is a large share of playing a video.
//
// Threads and lifetimes:
// - the render context is created in the renderer's createFramebufferObject
//   (render thread, OpenGL context current) and freed in the renderer's
//   destructor on that thread;
// - the renderer holds the mpv handle through a shared owner, so the handle
//   outlives the render context even if the player goes first;
// - libmpv's update callback (any thread) reaches the item only through a
//   guard that the item clears in its destructor.
#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>

#include <memory>

class MpvPlayer;

class MpvVideoItem : public QQuickFramebufferObject
{
    Q_OBJECT
    Q_PROPERTY(bool direct READ direct WRITE setDirect NOTIFY directChanged)
public:
    // Guards the item against callbacks from other threads.
    struct Guard;

    MpvVideoItem(MpvPlayer *player, QQuickItem *parent);
    ~MpvVideoItem() override;

    Renderer *createRenderer() const override;

    bool direct() const { return m_direct; }
    void setDirect(bool direct);

signals:
    void directChanged();

private:
    void renderContextReady();

    QPointer<MpvPlayer> m_player;
    std::shared_ptr<Guard> m_guard;
    bool m_direct = false;
};
