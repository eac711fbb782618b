// The one video surface of the player: a framebuffer item that libmpv draws
// into through its render API, on the scene graph's render thread.
//
// It renders once per video frame. It is never shown itself (opacity 0):
// every view that shows the video draws this item's texture (VideoView.qml
// uses it as the source of a ShaderEffect), so the player screen and the
// header preview share one picture and one render.
//
// While a view that fills the window (with nothing opaque over it) is its
// `directHost`, libmpv draws straight into the window's back buffer instead,
// under the scene, after the buffer is cleared: one full-window pass less per
// frame, which on a software renderer is a large share of playing a video.
// Only while the video plays: paused or ended no new frame comes, and
// libmpv's redraw into the window's buffer does not always bring the last
// one back (it showed black on a seek while paused, at the end, and on a
// page opened paused), so the views show the texture then.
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
    // The view the video is drawn straight into the window for; null for
    // none. A host that goes away gives the surface back to the other views.
    Q_PROPERTY(QQuickItem *directHost READ directHost WRITE setDirectHost NOTIFY directChanged)
    Q_PROPERTY(bool direct READ direct NOTIFY directChanged)
public:
    // Guards the item against callbacks from other threads.
    struct Guard;

    MpvVideoItem(MpvPlayer *player, QQuickItem *parent);
    ~MpvVideoItem() override;

    Renderer *createRenderer() const override;

    QQuickItem *directHost() const { return m_directHost; }
    void setDirectHost(QQuickItem *host);
    // Drawn straight into the window now: a host, and the video playing.
    bool direct() const;

signals:
    void directChanged();

private:
    void renderContextReady();

    QPointer<MpvPlayer> m_player;
    std::shared_ptr<Guard> m_guard;
    QPointer<QQuickItem> m_directHost;
};
