#include "mpvsoftwarevideo.h"

#include "mpvlibrary.h"
#include "mpvplayer.h"

#include <QMetaObject>
#include <QQuickWindow>

#include <cstdio>

// Owns the software render context; every call on its own thread, which is
// the frames' drawing thread.
class SoftwareVideoRenderer : public QObject
{
    Q_OBJECT
public:
    SoftwareVideoRenderer(const MpvLibrary &lib, std::shared_ptr<mpv_handle> handle,
                          std::shared_ptr<VideoFrameExchange> frames)
        : m_lib(lib), m_handle(std::move(handle)), m_frames(std::move(frames))
    {
    }

    // Creates the context; says whether it exists.
    bool start()
    {
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (const int error = m_lib.render_context_create(&m_context, m_handle.get(), params); error < 0) {
            std::fprintf(stderr, "mpv: no software video output: %s\n", m_lib.error_string(error));
            m_context = nullptr;
            return false;
        }
        m_lib.render_context_set_update_callback(m_context, &SoftwareVideoRenderer::onUpdate, this);
        return true;
    }

    void stop()
    {
        if (m_context)
            m_lib.render_context_free(m_context); // no update callback after this returns
        m_context = nullptr;
    }

    // The size frames are drawn at, in pixels; a new size draws the current
    // frame again.
    void setSize(QSize size)
    {
        if (size == m_size)
            return;
        m_size = size;
        render(true);
    }

signals:
    // A frame waits in the exchange; not sent again until the UI thread has
    // taken one.
    void frameWaiting();

private:
    // libmpv's thread: the render itself runs on this object's thread.
    static void onUpdate(void *self)
    {
        QMetaObject::invokeMethod(static_cast<SoftwareVideoRenderer *>(self), [self] {
            static_cast<SoftwareVideoRenderer *>(self)->render(false);
        }, Qt::QueuedConnection);
    }

    void render(bool always)
    {
        if (!m_context)
            return;
        const uint64_t flags = m_lib.render_context_update(m_context);
        if (!(flags & MPV_RENDER_UPDATE_FRAME) && !always)
            return;
        if (m_size.isEmpty())
            return;
        QImage &target = m_frames->startFrame(m_size);
        int size[2] = {target.width(), target.height()};
        size_t stride = size_t(target.bytesPerLine());
        // QImage's RGB32 is B, G, R, X in memory on a little-endian machine.
        char format[] = "bgr0";
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},
            {MPV_RENDER_PARAM_SW_FORMAT, format},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride},
            {MPV_RENDER_PARAM_SW_POINTER, target.bits()},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (m_lib.render_context_render(m_context, params) < 0) {
            m_frames->dropFrame();
            return;
        }
        if (m_frames->finishFrame())
            emit frameWaiting();
    }

    const MpvLibrary &m_lib;
    std::shared_ptr<mpv_handle> m_handle;
    std::shared_ptr<VideoFrameExchange> m_frames;
    mpv_render_context *m_context = nullptr;
    QSize m_size;
};

MpvSoftwareVideoItem::MpvSoftwareVideoItem(MpvPlayer *player, QQuickItem *parent)
    : QQuickItem(parent)
    , m_player(player)
{
    // Drawn only through the views that show its frames.
    setOpacity(0);
    setZ(-1);
    m_thread.setObjectName(QStringLiteral("video frames"));
    m_renderer = new SoftwareVideoRenderer(MpvLibrary::get(), player ? player->handle() : nullptr, m_frames);
    m_renderer->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_renderer, &QObject::deleteLater);
    connect(m_renderer, &SoftwareVideoRenderer::frameWaiting, this, &MpvSoftwareVideoItem::takeFrame,
            Qt::QueuedConnection);
    m_thread.start();
    bool started = false;
    QMetaObject::invokeMethod(m_renderer, &SoftwareVideoRenderer::start, Qt::BlockingQueuedConnection, &started);
    // Opens of files with pictures wait for the context: they may go on now.
    if (started && m_player)
        QMetaObject::invokeMethod(m_player, &MpvPlayer::renderContextReady, Qt::QueuedConnection);
}

MpvSoftwareVideoItem::~MpvSoftwareVideoItem()
{
    QMetaObject::invokeMethod(m_renderer, &SoftwareVideoRenderer::stop, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void MpvSoftwareVideoItem::setDirectHost(QQuickItem *host)
{
    if (m_directHost == host)
        return;
    m_directHost = host;
    emit directChanged();
}

void MpvSoftwareVideoItem::takeFrame()
{
    QImage frame = m_frames->take();
    if (frame.isNull())
        return;
    // The frame shown before goes back to the exchange once the views'
    // textures let it go too.
    m_frame = std::move(frame);
    ++m_frameNumber;
    emit frameChanged();
}

void MpvSoftwareVideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    renderSizeChanged();
}

void MpvSoftwareVideoItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        renderSizeChanged();
}

void MpvSoftwareVideoItem::renderSizeChanged()
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    QMetaObject::invokeMethod(m_renderer, [renderer = m_renderer, pixels] { renderer->setSize(pixels); },
                              Qt::QueuedConnection);
}

#include "mpvsoftwarevideo.moc"
