#include "media.h"

#include "mpvcontroller.h"
#include "playlistrules.h"
#include "shell/application.h"

#include <QQmlEngine>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Runs a task that nobody waits for; its failure is printed on stderr.
QCoro::Task<void> leave(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vorlane: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "vorlane: unknown failure\n");
    }
}

} // namespace

Media::Media(QObject *parent)
    : QObject(parent)
    , Stop([] {})
    , SetPause([](bool) {})
    , SetVolume([](double) {})
    , Seek([](double) {})
    , SeekTime([](qint64) {})
    , Jump([](qint64) {})
    , setindextext([](qint64) {})
{
}

Media::~Media()
{
    DiscardStreamSubscription();
}

Media *Media::create(QQmlEngine *, QJSEngine *)
{
    Media *media = Application::instance().media();
    QQmlEngine::setObjectOwnership(media, QQmlEngine::CppOwnership);
    return media;
}

void Media::setMainWindow(QWindow *window)
{
    m_mainWindow = window;
    if (QQmlEngine *engine = window ? qmlEngine(window) : nullptr)
        m_views.setEngine(engine);
}

void Media::loadMedia(const QString &path)
{
    setPlaylist({});
    leave(_loadMedia(path));
}

void Media::loadMediaList(const QStringList &paths, int)
{
    // Callers pass 0; the first kept entry is always the one opened.
    setPlaylistIndex(0);
    m_listMode = true;
    const QStringList kept = playlistrules::playable(paths);
    if (kept.isEmpty())
        return;
    setPlaylist(kept);
    leave(_loadMedia(kept.first()));
}

void Media::loadShow(const Shower &shower)
{
    setPlaylist({});
    // The shower's picture stands for the item until its record arrives.
    setNowPlaying({blanko().ixd, shower});
    setVideoView({pictureView(shower.provider, Fitted), 1.0});
    leave(_loadMedia(shower.path));
}

void Media::StartNext()
{
    setPlaylistIndex(playlistrules::next(m_playlistIndex, int(m_playlist.size())));
    if (!m_playlist.isEmpty())
        leave(_loadMedia(m_playlist.at(m_playlistIndex)));
}

void Media::StartPrevious()
{
    setPlaylistIndex(playlistrules::previous(m_playlistIndex, int(m_playlist.size())));
    if (!m_playlist.isEmpty())
        leave(_loadMedia(m_playlist.at(m_playlistIndex)));
}

void Media::MuteEverything()
{
    Stop();
    if (m_mainWindow)
        m_mainWindow->showMinimized();
}

void Media::ChangeVolume(double step)
{
    QMetaObject::invokeMethod(this, [this, step] { SetVolume(m_volume + step); }, Qt::QueuedConnection);
}

QString Media::belowtext(const QString &title, const QString &first, const QString &second, const QString &third)
{
    return playlistrules::belowtext(title, first, second, third);
}

QCoro::Task<void> Media::_loadMedia(QString path)
{
    // libmpv itself is loaded with the player, at the first media file.
    const quint64 load = ++m_loads;
    setLoadedPath(path);
    const FileType type = TypeFile::classify(path);
    setControlPanel({});
    setPosition(0);
    SetVolume = [](double) {};
    DiscardStreamSubscription();
    Seek = [](double) {};

    if (type == FileType::Image) {
        const ViewContent picture = pictureView(TypeFile(path).ReadImage(), Zoomable);
        // Pauses the media file opened before, if any; the other actions
        // stay on it, so Space and jumps still act on the paused player.
        Stop();
        setIsplaying(false);
        m_holdPaused = true;
        setVideoView({picture, 1.0});
        co_return;
    }

    const quint64 mediaLoad = ++m_mediaLoads;
    if (m_isplaying)
        m_holdPaused = false;
    MPVController *controller = player();
    leave(controller->open(path, !m_holdPaused));
    pointActionsAt(controller);
    setVideoView(controller->view());
    setControlPanel(controller->controlpanel());
    // Runs right after the current event, before the player's next events.
    controller->mediaPlayer()->postponeEvents();
    QMetaObject::invokeMethod(
        this,
        [this, load, controller] {
            if (load == m_loads)
                LinstenMPVStreams(controller);
        },
        Qt::QueuedConnection);

    if (!RequestMetadata)
        co_return;
    QPointer<Media> self(this);
    const IDItem item = co_await RequestMetadata(m_loadedPath);
    // A newer media file has its own record coming.
    if (!self || mediaLoad != m_mediaLoads)
        co_return;
    setNowPlaying(item);
    if (setTextTicker) {
        // Both changes are told, so every listener rebuilds.
        setTextTicker(1);
        setTextTicker(0);
    }
    if (NewTextPlayer)
        co_await NewTextPlayer();
}

MPVController *Media::player()
{
    if (!m_player)
        m_player = loadMPVVideoPlayer();
    return m_player.get();
}

std::unique_ptr<MPVController> Media::loadMPVVideoPlayer()
{
    // Subtitles start off through the player's options.
    auto controller = std::make_unique<MPVController>(playerSettings, qobject_cast<QQuickWindow *>(m_mainWindow.data()),
                                                      &m_views);
    controller->mediaPlayer()->setVolume(m_volume);
    return controller;
}

void Media::pointActionsAt(MPVController *controller)
{
    MpvPlayer *p = controller->mediaPlayer();
    SetPause = [p](bool) { p->togglePause(); };
    Stop = [p] { p->setPaused(true); };
    SetVolume = [p](double volume) { p->setVolume(volume); };
    Seek = [p](double milliseconds) { p->seekTo(qint64(milliseconds) * 1000); };
    SeekTime = [p](qint64 microseconds) { p->seekTo(microseconds); };
    Jump = [this, p](qint64 milliseconds) { p->seekTo((m_position / 1000 + milliseconds) * 1000); };
}

ViewContent Media::pictureView(const QUrl &source, PictureForm form)
{
    ViewContent view;
    view.component = m_views.get(form == Zoomable ? QStringLiteral("ImageView") : QStringLiteral("PictureView"));
    view.properties = {{QStringLiteral("source"), source}};
    return view;
}

void Media::setVideoView(const VideoView &view)
{
    if (m_videoView == view)
        return;
    m_videoView = view;
    emit playerVideoViewChanged();
}

void Media::setControlPanel(const ViewContent &panel)
{
    if (m_controlPanel == panel)
        return;
    m_controlPanel = panel;
    emit playerControlPanelVChanged();
}

void Media::setPosition(qint64 position)
{
    if (m_position == position)
        return;
    m_position = position;
    emit playerPoistionlistenerChanged();
}

void Media::setDuration(qint64 duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    emit playerCurrentdurationChanged();
}

void Media::setNowPlaying(const IDItem &item)
{
    if (m_nowPlaying == item)
        return;
    m_nowPlaying = item;
    emit nowPlayingMetadChanged();
}

void Media::setIsplaying(bool playing)
{
    if (m_isplaying == playing)
        return;
    m_isplaying = playing;
    emit isplayingChanged();
}

void Media::setPlaylist(const QStringList &playlist)
{
    if (m_playlist == playlist)
        return;
    m_playlist = playlist;
    emit playlistChanged();
}

void Media::setPlaylistIndex(int index)
{
    if (m_playlistIndex == index)
        return;
    m_playlistIndex = index;
    emit playlistIndexChanged();
}

void Media::setLoadedPath(const QString &path)
{
    if (m_loadedPath == path)
        return;
    m_loadedPath = path;
    emit loadedPathChanged();
}
