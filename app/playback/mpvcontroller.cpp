#include "mpvcontroller.h"

#include "mpvsoftwarevideo.h"
#include "mpvvideoitem.h"
#include "library/filetype.h"

#include <QFileInfo>

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdio>

namespace {

// How the window draws, and so which surface libmpv draws the video into.
enum class Drawing { OpenGL, Software, Other };

Drawing drawing(QQuickWindow *window)
{
    if (!window)
        return Drawing::Other;
    // The window's own answer: the static one does not know of the
    // software scene graph chosen through setGraphicsApi.
    switch (window->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::OpenGL:
        return Drawing::OpenGL;
    case QSGRendererInterface::Software:
        return Drawing::Software;
    default:
        return Drawing::Other;
    }
}

} // namespace

MPVController::MPVController(MpvPlayerSettings settings, QQuickWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
    const bool wantsVideo = settings.videoOutput == QLatin1String("libmpv");
    const Drawing drawn = drawing(window);
    if (wantsVideo && drawn == Drawing::Other) {
        if (window)
            std::fprintf(stderr, "vorlane: video needs OpenGL or the software renderer; playing without pictures\n");
        settings.videoOutput = QStringLiteral("null");
    }
    m_player = new MpvPlayer(settings, this);
    if (m_player->needsRenderContext()) {
        if (drawn == Drawing::Software)
            m_video = new MpvSoftwareVideoItem(m_player, window->contentItem());
        else
            m_video = new MpvVideoItem(m_player, window->contentItem());
    }
    connect(m_player, &MpvPlayer::videoWidthChanged, this, &MPVController::videoSizeChanged);
    connect(m_player, &MpvPlayer::videoHeightChanged, this, &MPVController::videoSizeChanged);
    videoSizeChanged();
}

MPVController::~MPVController()
{
    // The surface goes first: its renderer holds the handle, not the player.
    delete m_video;
}

void MPVController::videoSizeChanged()
{
    const int width = m_player->videoWidth(), height = m_player->videoHeight();
    if (width > 0 && height > 0)
        m_aspectRatio = double(width) / height;
    if (!m_video)
        return;
    // The surface is drawn at the video's own size, scaled down to fit the
    // window when it is larger.
    QSizeF size(width, height);
    if (size.isEmpty())
        size = QSizeF(64, 64);
    const QSizeF bounds = m_window ? QSizeF(m_window->size()) : QSizeF();
    if (!bounds.isEmpty() && (size.width() > bounds.width() || size.height() > bounds.height()))
        size.scale(bounds, Qt::KeepAspectRatio);
    m_video->setSize(size);
}

QCoro::Task<MpvPlayer::OpenOutcome> MPVController::open(QString path, bool play, qint64 startMs)
{
    QPointer<MPVController> self(this);
    // Covers are not drawn by the player, so audio needs no video output.
    const bool audioOnly = audioExtensions().contains(QFileInfo(path).suffix().toLower());
    const MpvPlayer::OpenOutcome outcome = co_await m_player->open(path, play, audioOnly, startMs);
    if (self && outcome.loaded())
        self->videoSizeChanged();
    co_return outcome;
}
