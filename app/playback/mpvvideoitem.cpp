#include "mpvvideoitem.h"

#include "mpvlibrary.h"
#include "mpvplayer.h"

#include <QMetaObject>
#include <QMutex>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickWindow>

#include <cstdio>

struct MpvVideoItem::Guard {
    QMutex lock;
    MpvVideoItem *item = nullptr;

    // Called by libmpv on one of its threads when a new frame is due.
    static void onUpdate(void *guard)
    {
        auto *self = static_cast<Guard *>(guard);
        QMutexLocker locker(&self->lock);
        if (self->item)
            QMetaObject::invokeMethod(self->item, &QQuickItem::update, Qt::QueuedConnection);
    }

    // Called on the render thread once the context exists.
    void ready()
    {
        QMutexLocker locker(&lock);
        if (item)
            QMetaObject::invokeMethod(item, &MpvVideoItem::renderContextReady, Qt::QueuedConnection);
    }

    void clear()
    {
        QMutexLocker locker(&lock);
        item = nullptr;
    }
};

namespace {

void *glProcAddress(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    MpvRenderer(const MpvLibrary &lib, std::shared_ptr<mpv_handle> handle,
                std::shared_ptr<MpvVideoItem::Guard> guard)
        : m_lib(lib), m_handle(std::move(handle)), m_guard(std::move(guard))
    {
    }

    ~MpvRenderer() override
    {
        // Render thread, context current; the handle is released after this.
        for (const QMetaObject::Connection &connection : m_windowConnections)
            QObject::disconnect(connection);
        if (m_context)
            m_lib.render_context_free(m_context);
    }

    // Render thread, the UI thread blocked.
    void synchronize(QQuickFramebufferObject *item) override
    {
        m_direct = static_cast<MpvVideoItem *>(item)->direct();
        QQuickWindow *window = item->window();
        if (window && window != m_window)
            follow(window);
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        if (!m_context && m_handle)
            createContext();
        return new QOpenGLFramebufferObject(size);
    }

    void render() override
    {
        if (!m_context || m_direct)
            return;
        QOpenGLFramebufferObject *target = framebufferObject();
        mpv_opengl_fbo fbo{int(target->handle()), target->width(), target->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_lib.render_context_render(m_context, params);
    }

private:
    // Draws into the window itself while direct: after its pass has begun
    // (and cleared the buffer), before the scene is recorded over it.
    void follow(QQuickWindow *window)
    {
        for (const QMetaObject::Connection &connection : m_windowConnections)
            QObject::disconnect(connection);
        m_window = window;
        m_windowConnections = {
            QObject::connect(window, &QQuickWindow::beforeSynchronizing, window,
                             [this, window] { m_windowPixels = window->size() * window->effectiveDevicePixelRatio(); },
                             Qt::DirectConnection),
            QObject::connect(window, &QQuickWindow::beforeRenderPassRecording, window,
                             [this, window] { renderIntoWindow(window); }, Qt::DirectConnection),
        };
        m_windowPixels = window->size() * window->effectiveDevicePixelRatio();
    }

    void renderIntoWindow(QQuickWindow *window)
    {
        QOpenGLContext *gl = QOpenGLContext::currentContext();
        if (!m_direct || !m_context || !gl || m_windowPixels.isEmpty())
            return;
        window->beginExternalCommands();
        // The pass has begun: its target is bound (the window's own buffer,
        // or an offscreen one when the window is being grabbed).
        GLint target = 0;
        gl->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
        mpv_opengl_fbo fbo{int(target), m_windowPixels.width(), m_windowPixels.height(), 0};
        int flipY = 1; // the window's buffer is bottom up
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        m_lib.render_context_render(m_context, params);
        window->endExternalCommands();
    }

    void createContext()
    {
        mpv_opengl_init_params gl{&glProcAddress, nullptr};
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (const int error = m_lib.render_context_create(&m_context, m_handle.get(), params); error < 0) {
            std::fprintf(stderr, "mpv: no video output: %s\n", m_lib.error_string(error));
            m_context = nullptr;
            return;
        }
        m_lib.render_context_set_update_callback(m_context, &MpvVideoItem::Guard::onUpdate, m_guard.get());
        m_guard->ready();
    }

    const MpvLibrary &m_lib;
    std::shared_ptr<mpv_handle> m_handle;
    // Kept alive as long as the update callback can be called with it.
    std::shared_ptr<MpvVideoItem::Guard> m_guard;
    mpv_render_context *m_context = nullptr;
    // Render thread only.
    bool m_direct = false;
    QQuickWindow *m_window = nullptr;
    QSize m_windowPixels;
    QList<QMetaObject::Connection> m_windowConnections;
};

} // namespace

MpvVideoItem::MpvVideoItem(MpvPlayer *player, QQuickItem *parent)
    : QQuickFramebufferObject(parent)
    , m_player(player)
    , m_guard(std::make_shared<Guard>())
{
    m_guard->item = this;
    if (player)
        connect(player, &MpvPlayer::playingChanged, this, [this] {
            if (m_directHost) {
                update();
                emit directChanged();
            }
        });
    // Drawn only through the views that use its texture.
    setOpacity(0);
    setZ(-1);
}

MpvVideoItem::~MpvVideoItem()
{
    m_guard->clear();
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    // Render thread, with the UI thread blocked: the player may be read.
    // The library is loaded: the player that made this item loaded it.
    return new MpvRenderer(MpvLibrary::get(), m_player ? m_player->handle() : nullptr, m_guard);
}

bool MpvVideoItem::direct() const
{
    return !m_directHost.isNull() && m_player && m_player->playing();
}

void MpvVideoItem::setDirectHost(QQuickItem *host)
{
    if (m_directHost == host)
        return;
    if (m_directHost)
        disconnect(m_directHost, &QObject::destroyed, this, nullptr);
    m_directHost = host;
    // By the time a host is destroyed the pointer reads null already.
    if (host)
        connect(host, &QObject::destroyed, this, [this] {
            update();
            emit directChanged();
        });
    update();
    emit directChanged();
}

void MpvVideoItem::renderContextReady()
{
    if (m_player)
        m_player->renderContextReady();
}
