// The playback controller: the one place that opens files for viewing or
// playing, and the face the views bind to. It opens each file in its
// playlist context, moves on at the end of a file, and publishes what the
// screens show. The list lives in Playlist, the player and its events in
// PlayerSession; this class joins them and keeps the names the views use.
//
// Screens act on playback only through the replaceable actions (the
// session's Stop, SetPause, SetVolume, Seek, SeekTime, Jump), which do
// nothing until a media file is opened. Everything here runs on the UI
// thread.
#pragma once

#include "library/mediarecords.h"
#include "nowshowing.h"
#include "playersession.h"
#include "playlist.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class MPVController;


class Media : public QObject
{
    Q_OBJECT
    // What the main picture shows, with its aspect ratio.
    Q_PROPERTY(NowShowing playerVideoView READ PlayerVideoView NOTIFY playerVideoViewChanged)
    // Whether the control panel shows under the picture: once a media file
    // is opened, until the next file starts to open.
    Q_PROPERTY(bool playerControlPanelV READ PlayerControlPanelV NOTIFY playerControlPanelVChanged)
    // The one video surface every video view draws; null until a player
    // that draws exists.
    Q_PROPERTY(QQuickItem *videoSurface READ videoSurface NOTIFY videoSurfaceChanged)
    // Durations are in microseconds.
    Q_PROPERTY(qint64 playerPoistionlistener READ PlayerPoistionlistener NOTIFY playerPoistionlistenerChanged)
    Q_PROPERTY(qint64 playerCurrentduration READ PlayerCurrentduration NOTIFY playerCurrentdurationChanged)
    Q_PROPERTY(IDItem nowPlayingMetad READ NowPlayingMetad NOTIFY nowPlayingMetadChanged)
    Q_PROPERTY(bool isplaying READ isplaying NOTIFY isplayingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(double volumelistener READ volumelistener NOTIFY volumelistenerChanged)
    Q_PROPERTY(QStringList playlist READ playlist NOTIFY playlistChanged)
    Q_PROPERTY(int playlistIndex READ playlistIndex NOTIFY playlistIndexChanged)
    Q_PROPERTY(QString loadedPath READ loadedPath NOTIFY loadedPathChanged)
    // Set when the file opened last cannot play (not there, its folder or
    // disk gone, empty, not a media file, not decodable): one line that
    // names the file and says why (playbackproblem.h), which the header and
    // the player page show in its place. Empty while nothing is wrong.
    Q_PROPERTY(QString playbackProblem READ playbackProblem NOTIFY playbackProblemChanged)
    // Set for a few seconds when a video opens where it was stopped before
    // ("Resumed at 20:00"); empty otherwise. startOver() plays it from 0.
    Q_PROPERTY(QString resumeNotice READ resumeNotice NOTIFY resumeNoticeChanged)
public:
    explicit Media(QObject *parent = nullptr);
    ~Media() override;

    PlayerSession &session() { return m_session; }
    Playlist &list() { return m_list; }
    // The window video is drawn into and that MuteEverything minimises.
    void setWindow(QQuickWindow *window);

    // Observable values.
    NowShowing PlayerVideoView() const { return m_nowShowing; }
    bool PlayerControlPanelV() const { return m_controlsShown; }
    QQuickItem *videoSurface() const { return m_session.videoSurface(); }
    qint64 PlayerPoistionlistener() const { return m_session.position(); }
    qint64 PlayerCurrentduration() const { return m_session.duration(); }
    IDItem NowPlayingMetad() const { return m_nowPlaying; }
    bool isplaying() const { return m_session.playing(); }
    bool buffering() const { return m_session.buffering(); }
    double volumelistener() const { return m_session.volume(); }
    QStringList playlist() const { return m_list.entries(); }
    int playlistIndex() const { return m_list.index(); }
    QString loadedPath() const { return m_loadedPath; }
    QString playbackProblem() const { return m_playbackProblem; }
    QString resumeNotice() const { return m_resumeNotice; }

    // Plain values.
    bool listMode() const { return m_list.listMode(); }
    bool endPending() const { return m_list.endPending(); }
    bool holdPaused() const { return m_holdPaused; }
    // The player, created by the first media file; null before.
    MPVController *currentPlayer() const { return m_session.controller(); }

    // Seams filled by the composition root. The item record of a path
    // (marks it opened; may fail). While unset, the now-playing item is
    // left as it is, as after a failure.
    std::function<QCoro::Task<IDItem>(QString)> RequestMetadata;
    // The text player: its line index, and a fresh load of the now-playing
    // item's lyric. Skipped while unset.
    std::function<void(int)> setTextTicker;
    std::function<QCoro::Task<void>()> NewTextPlayer;
    // Where a video was stopped before (milliseconds, 0 for none), and
    // keeping the place of item `id` (a place of 0 forgets it). Videos start
    // at 0 and keep nothing while unset.
    std::function<QCoro::Task<qint64>(QString)> ResumePlaceOf;
    std::function<QCoro::Task<>(qint64 id, qint64 position, qint64 length)> KeepResumePlace;

    // Keeps the place of the video playing (done when it pauses, stops, or
    // another file opens, and as the program ends); completes once kept.
    QCoro::Task<> keepPlace();

    // Entry points. loadMedia, loadMediaList and loadShow start their work
    // and return at once.
    Q_INVOKABLE void loadMedia(const QString &path);
    Q_INVOKABLE void loadMediaList(const QStringList &paths, int start = 0);
    Q_INVOKABLE void loadShow(const Shower &shower);
    // One step through the playlist. Without one (a file opened alone),
    // both start that file again once it has played to its end, and do
    // nothing before.
    Q_INVOKABLE void StartNext();
    Q_INVOKABLE void StartPrevious();
    Q_INVOKABLE void MuteEverything();
    Q_INVOKABLE void ChangeVolume(double step);
    Q_INVOKABLE static QString belowtext(const QString &title, const QString &first, const QString &second,
                                         const QString &third);

    // The actions, for the views.
    Q_INVOKABLE void stop() { m_session.Stop(); }
    Q_INVOKABLE void setPause(bool playing) { m_session.SetPause(playing); }
    Q_INVOKABLE void setVolume(double volume) { m_session.SetVolume(volume); }
    Q_INVOKABLE void seek(double milliseconds) { m_session.Seek(milliseconds); }
    Q_INVOKABLE void seekTime(qint64 microseconds) { m_session.SeekTime(microseconds); }
    Q_INVOKABLE void jump(qint64 milliseconds) { m_session.Jump(milliseconds); }
    // The video resumed plays from its beginning; its place is forgotten.
    Q_INVOKABLE void startOver();

    // Opens one file in the current playlist context.
    QCoro::Task<void> _loadMedia(QString path);

signals:
    void playerVideoViewChanged();
    void playerControlPanelVChanged();
    void videoSurfaceChanged();
    void playerPoistionlistenerChanged();
    void playerCurrentdurationChanged();
    void nowPlayingMetadChanged();
    void isplayingChanged();
    void bufferingChanged();
    void volumelistenerChanged();
    void playlistChanged();
    void playlistIndexChanged();
    void loadedPathChanged();
    void playbackProblemChanged();
    void resumeNoticeChanged();

private:
    void open(const QString &path);
    // Opens a playlist entry; the empty text opens nothing.
    void openEntry(const QString &entry);
    void setNowShowing(const NowShowing &showing);
    void setControlsShown(bool shown);
    void setNowPlaying(const IDItem &item);
    void setLoadedPath(const QString &path);
    void setPlaybackProblem(const QString &note);
    // Hands a media file to the player; says so when it fails to load while
    // it is still the file opened last (`opening` is its number in m_opens).
    QCoro::Task<void> play(MPVController *controller, QString path, bool playing, quint64 opening, qint64 startMs);
    void setResumeNotice(const QString &notice);
    void keepPlaceLater();

    Playlist m_list;
    PlayerSession m_session;
    NowShowing m_nowShowing;
    bool m_controlsShown = false;
    IDItem m_nowPlaying = blanko();
    bool m_holdPaused = false;
    QString m_loadedPath;
    QString m_playbackProblem;
    // Counts the media files opened: a record awaited for an older one is
    // dropped once a newer one has started.
    quint64 m_mediaLoads = 0;
    // Counts every file opened, pictures too.
    quint64 m_opens = 0;
    QPointer<QQuickWindow> m_window;
    QString m_resumeNotice;
    QTimer *m_resumeNoticeTimer = nullptr;
    // The video whose place is kept: its item, once its record has come,
    // and the place kept last (ms), so the same place is not written again.
    struct Placed {
        qint64 id = -1;
        qint64 kept = -1;
    } m_placed;
};
