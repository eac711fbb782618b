#include "media.h"

#include "library/background.h"
#include "mpvcontroller.h"
#include "playbackproblem.h"
#include "playertime.h"
#include "playlistrules.h"
#include "resumerules.h"

#include <QQuickWindow>

namespace {
// How long the resume notice shows, and how far a video plays between two
// keepings of its place (so a crash loses little).
constexpr int kResumeNoticeMs = 6000;
constexpr qint64 kKeepEveryMs = 30 * 1000;
}


Media::Media(QObject *parent)
    : QObject(parent)
{
    connect(&m_list, &Playlist::entriesChanged, this, &Media::playlistChanged);
    connect(&m_list, &Playlist::indexChanged, this, &Media::playlistIndexChanged);
    // The end of a file moves through a list only: a file opened alone stays
    // at its end.
    connect(&m_list, &Playlist::advanceRequested, this, [this] { openEntry(m_list.next()); });
    connect(&m_session, &PlayerSession::positionChanged, this, &Media::playerPoistionlistenerChanged);
    connect(&m_session, &PlayerSession::durationChanged, this, &Media::playerCurrentdurationChanged);
    connect(&m_session, &PlayerSession::playingChanged, this, &Media::isplayingChanged);
    connect(&m_session, &PlayerSession::bufferingChanged, this, &Media::bufferingChanged);
    connect(&m_session, &PlayerSession::volumeChanged, this, &Media::volumelistenerChanged);
    connect(&m_session, &PlayerSession::videoSurfaceChanged, this, &Media::videoSurfaceChanged);
    connect(&m_session, &PlayerSession::ended, &m_list, &Playlist::noteEnd);
    // A video keeps its place when it pauses or stops, and now and then
    // while it plays.
    connect(&m_session, &PlayerSession::playingChanged, this, [this] {
        if (!m_session.playing())
            keepPlaceLater();
    });
    connect(&m_session, &PlayerSession::positionChanged, this, [this] {
        if (m_placed.id >= 0 && qAbs(m_session.position() / 1000 - qMax<qint64>(m_placed.kept, 0)) >= kKeepEveryMs)
            keepPlaceLater();
    });
    connect(&m_session, &PlayerSession::aspectRatioChanged, this, [this] {
        // A sound file's cover keeps its square; the size reported last is
        // that of a video opened before.
        if (m_nowShowing.hasCover())
            return;
        NowShowing showing = m_nowShowing;
        showing.aspectRatio = m_session.aspectRatio();
        setNowShowing(showing);
    });
}

Media::~Media() = default;

QCoro::Task<> Media::keepPlace()
{
    if (m_placed.id < 0 || !KeepResumePlace)
        co_return;
    const qint64 length = m_session.duration() / 1000;
    const qint64 place = resumerules::placeToKeep(true, m_session.position() / 1000, length);
    if (place == m_placed.kept)
        co_return;
    m_placed.kept = place;
    co_await KeepResumePlace(m_placed.id, place, length);
}

void Media::keepPlaceLater()
{
    leave(QStringLiteral("keeping the place of a video"), keepPlace());
}

void Media::startOver()
{
    setResumeNotice({});
    m_session.SeekTime(0);
    if (m_placed.id >= 0 && KeepResumePlace) {
        m_placed.kept = 0;
        leave(QStringLiteral("forgetting the place of a video"), KeepResumePlace(m_placed.id, 0, 0));
    }
}

void Media::setResumeNotice(const QString &notice)
{
    if (!m_resumeNoticeTimer) {
        m_resumeNoticeTimer = new QTimer(this);
        m_resumeNoticeTimer->setSingleShot(true);
        m_resumeNoticeTimer->setInterval(kResumeNoticeMs);
        connect(m_resumeNoticeTimer, &QTimer::timeout, this, [this] { setResumeNotice({}); });
    }
    if (notice.isEmpty())
        m_resumeNoticeTimer->stop();
    else
        m_resumeNoticeTimer->start();
    if (m_resumeNotice == notice)
        return;
    m_resumeNotice = notice;
    emit resumeNoticeChanged();
}

void Media::setWindow(QQuickWindow *window)
{
    m_window = window;
    m_session.setWindow(window);
}

void Media::loadMedia(const QString &path)
{
    m_list.clear();
    open(path);
}

void Media::loadMediaList(const QStringList &paths, int)
{
    const QString first = m_list.openList(paths);
    if (!first.isEmpty())
        open(first);
}

void Media::loadShow(const Shower &shower)
{
    m_list.clear();
    // The shower's picture stands for the item until its record arrives.
    setNowPlaying({blanko().ixd, shower});
    setNowShowing({NowShowing::Kind::Picture, shower.provider, 1.0, {}});
    open(shower.path);
}

// With no playlist (a file opened alone) these open nothing; Play starts an
// ended file again.
void Media::StartNext()
{
    openEntry(m_list.next());
}

void Media::StartPrevious()
{
    openEntry(m_list.previous());
}

void Media::openEntry(const QString &entry)
{
    if (!entry.isEmpty())
        open(entry);
}

void Media::MuteEverything()
{
    m_session.Stop();
    if (m_window)
        m_window->showMinimized();
}

void Media::ChangeVolume(double step)
{
    QMetaObject::invokeMethod(
        this, [this, step] { m_session.SetVolume(m_session.volume() + step); }, Qt::QueuedConnection);
}

QString Media::belowtext(const QString &title, const QString &first, const QString &second, const QString &third)
{
    return playlistrules::belowtext(title, first, second, third);
}

void Media::open(const QString &path)
{
    leave(QStringLiteral("opening %1").arg(path), _loadMedia(path));
}

QCoro::Task<void> Media::_loadMedia(QString path)
{
    const quint64 opening = ++m_opens;
    // The video left keeps its place before anything of the new file starts.
    keepPlaceLater();
    m_placed = {};
    setResumeNotice({});
    setLoadedPath(path);
    setControlsShown(false);
    // A file that cannot even be tried (not there, empty) is said so, and
    // what played before stops.
    setPlaybackProblem(playbackproblem::describe(playbackproblem::beforeOpening(path), path));
    if (!m_playbackProblem.isEmpty()) {
        m_session.Stop();
        setNowShowing({});
        co_return;
    }

    if (TypeFile::classify(path) == FileType::Image) {
        m_session.beginPicture();
        const QUrl picture = TypeFile(path).ReadImage();
        // Pauses the media file opened before, if any; the other actions
        // stay on it, so Space and jumps still act on the paused player.
        m_session.Stop();
        m_session.setPlaying(false);
        m_holdPaused = true;
        setNowShowing({NowShowing::Kind::ZoomablePicture, picture, 1.0, {}});
        co_return;
    }

    // A video starts where it was stopped before.
    const bool video = !TypeFile::isSound(path);
    qint64 startMs = 0;
    if (video && ResumePlaceOf) {
        QPointer<Media> self(this);
        startMs = co_await ResumePlaceOf(path);
        if (!self || opening != m_opens)
            co_return;
    }

    // libmpv itself is loaded with the player, at the first media file.
    const quint64 mediaLoad = ++m_mediaLoads;
    if (m_session.playing())
        m_holdPaused = false;
    MPVController *controller = m_session.beginMedia();
    leave(QStringLiteral("playing %1").arg(path), play(controller, path, !m_holdPaused, opening, startMs));
    if (startMs > 0)
        setResumeNotice(tr("Resumed at %1").arg(playertime::formatDuration(startMs * 1000)));
    // A sound file shows its cover, in a square, where a video would play.
    if (TypeFile::isSound(path))
        setNowShowing({NowShowing::Kind::Video, {}, 1.0, TypeFile(path).ReadImage()});
    else
        setNowShowing({NowShowing::Kind::Video, {}, controller->aspectRatio(), {}});
    setControlsShown(true);

    if (!RequestMetadata)
        co_return;
    QPointer<Media> self(this);
    const IDItem item = co_await RequestMetadata(m_loadedPath);
    // A newer media file has its own record coming.
    if (!self || mediaLoad != m_mediaLoads)
        co_return;
    setNowPlaying(item);
    if (video && item.ixd.id >= 0)
        m_placed = {item.ixd.id, startMs};
    if (setTextTicker) {
        // Both changes are told, so every listener rebuilds.
        setTextTicker(1);
        setTextTicker(0);
    }
    if (NewTextPlayer)
        co_await NewTextPlayer();
}

QCoro::Task<void> Media::play(MPVController *controller, QString path, bool playing, quint64 opening,
                              qint64 startMs)
{
    QPointer<Media> self(this);
    const MpvPlayer::OpenOutcome outcome = co_await controller->open(path, playing, startMs);
    if (!self || !outcome.failed() || opening != m_opens)
        co_return;
    setPlaybackProblem(playbackproblem::describe(playbackproblem::fromPlayerError(outcome.error, path), path));
    setNowShowing({});
    setControlsShown(false);
}

void Media::setNowShowing(const NowShowing &showing)
{
    if (m_nowShowing == showing)
        return;
    m_nowShowing = showing;
    emit playerVideoViewChanged();
}

void Media::setControlsShown(bool shown)
{
    if (m_controlsShown == shown)
        return;
    m_controlsShown = shown;
    emit playerControlPanelVChanged();
}

void Media::setNowPlaying(const IDItem &item)
{
    if (m_nowPlaying == item)
        return;
    m_nowPlaying = item;
    emit nowPlayingMetadChanged();
}

void Media::setPlaybackProblem(const QString &note)
{
    if (m_playbackProblem == note)
        return;
    m_playbackProblem = note;
    emit playbackProblemChanged();
}

void Media::setLoadedPath(const QString &path)
{
    if (m_loadedPath == path)
        return;
    m_loadedPath = path;
    emit loadedPathChanged();
}
