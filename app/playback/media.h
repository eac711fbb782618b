// The playback controller: the one place that opens files for viewing or
// playing. It keeps the playlist, listens to the player's events, moves on
// at the end of a file, and publishes what the screens show.
//
// Screens act on playback only through the replaceable actions (Stop,
// SetPause, SetVolume, Seek, SeekTime, Jump), which do nothing until a
// media file is opened. Everything here runs on the UI thread.
#pragma once

#include "library/mediarecords.h"
#include "mpvplayer.h"
#include "videoview.h"
#include "viewcomponents.h"
#include "wakelock.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class MPVController;
class QQmlEngine;
class QJSEngine;

class Media : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Durations are in microseconds.
    Q_PROPERTY(VideoView playerVideoView READ PlayerVideoView NOTIFY playerVideoViewChanged)
    Q_PROPERTY(ViewContent playerControlPanelV READ PlayerControlPanelV NOTIFY playerControlPanelVChanged)
    Q_PROPERTY(qint64 playerPoistionlistener READ PlayerPoistionlistener NOTIFY playerPoistionlistenerChanged)
    Q_PROPERTY(qint64 playerCurrentduration READ PlayerCurrentduration NOTIFY playerCurrentdurationChanged)
    Q_PROPERTY(IDItem nowPlayingMetad READ NowPlayingMetad NOTIFY nowPlayingMetadChanged)
    Q_PROPERTY(bool isplaying READ isplaying NOTIFY isplayingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(double volumelistener READ volumelistener NOTIFY volumelistenerChanged)
    Q_PROPERTY(QStringList playlist READ playlist NOTIFY playlistChanged)
    Q_PROPERTY(int playlistIndex READ playlistIndex NOTIFY playlistIndexChanged)
    Q_PROPERTY(QString loadedPath READ loadedPath NOTIFY loadedPathChanged)
public:
    // Not default-constructible: Qt 6.4 would build the singleton with a
    // default constructor and ignore create().
    explicit Media(QObject *parent);
    ~Media() override;
    static Media *create(QQmlEngine *, QJSEngine *);

    // The window that video is drawn into and that MuteEverything
    // minimises; its engine makes the published views.
    void setMainWindow(QWindow *window);
    void setViewEngine(QQmlEngine *engine) { m_views.setEngine(engine); }

    // Observable values.
    VideoView PlayerVideoView() const { return m_videoView; }
    ViewContent PlayerControlPanelV() const { return m_controlPanel; }
    qint64 PlayerPoistionlistener() const { return m_position; }
    qint64 PlayerCurrentduration() const { return m_duration; }
    IDItem NowPlayingMetad() const { return m_nowPlaying; }
    bool isplaying() const { return m_isplaying; }
    bool buffering() const { return m_buffering; }
    double volumelistener() const { return m_volume; }
    QStringList playlist() const { return m_playlist; }
    int playlistIndex() const { return m_playlistIndex; }
    QString loadedPath() const { return m_loadedPath; }

    // Plain values.
    bool listMode() const { return m_listMode; }
    bool endPending() const { return m_endPending; }
    bool holdPaused() const { return m_holdPaused; }
    // The player, created by the first media file; null before.
    MPVController *currentPlayer() const { return m_player.get(); }

    // The replaceable actions; each does nothing until a media file opens.
    std::function<void()> Stop;
    std::function<void(bool)> SetPause;        // the flag is ignored: toggles
    std::function<void(double)> SetVolume;     // 0 to 100 scale, passed on unclamped
    std::function<void(double)> Seek;          // milliseconds, truncated
    std::function<void(qint64)> SeekTime;      // microseconds
    std::function<void(qint64)> Jump;          // milliseconds from the position

    // Called with every position report before the position is published;
    // the text player replaces it.
    std::function<void(qint64)> setindextext;

    // Seams filled by the composition root. The item record of a path
    // (marks it opened; may fail). While unset, the now-playing item is
    // left as it is, as after a failure.
    std::function<QCoro::Task<IDItem>(QString)> RequestMetadata;
    // The text player: its line index, and a fresh load of the now-playing
    // item's lyric. Skipped while unset.
    std::function<void(int)> setTextTicker;
    std::function<QCoro::Task<void>()> NewTextPlayer;

    // Settings the player is created with (tests choose null outputs).
    MpvPlayerSettings playerSettings;

    // Entry points. loadMedia, loadMediaList and loadShow start their work
    // and return at once.
    Q_INVOKABLE void loadMedia(const QString &path);
    Q_INVOKABLE void loadMediaList(const QStringList &paths, int start = 0);
    Q_INVOKABLE void loadShow(const Shower &shower);
    Q_INVOKABLE void StartNext();
    Q_INVOKABLE void StartPrevious();
    Q_INVOKABLE void MuteEverything();
    Q_INVOKABLE void ChangeVolume(double step);
    Q_INVOKABLE static QString belowtext(const QString &title, const QString &first, const QString &second,
                                         const QString &third);

    // The actions, for the views.
    Q_INVOKABLE void stop() { Stop(); }
    Q_INVOKABLE void setPause(bool playing) { SetPause(playing); }
    Q_INVOKABLE void setVolume(double volume) { SetVolume(volume); }
    Q_INVOKABLE void seek(double milliseconds) { Seek(milliseconds); }
    Q_INVOKABLE void seekTime(qint64 microseconds) { SeekTime(microseconds); }
    Q_INVOKABLE void jump(qint64 milliseconds) { Jump(milliseconds); }

    // Opens one file in the current playlist context.
    QCoro::Task<void> _loadMedia(QString path);
    // Subscribes to the seven events of the controller's player.
    void LinstenMPVStreams(MPVController *controller);
    void DiscardStreamSubscription();
    // An end of media: advances once in list mode, then ignores further
    // ends for 1 second.
    void _OnEnd();

    // What the subscriptions do with each event.
    void onBuffering(bool buffering);
    void onPosition(qint64 position);
    void onPlaying(bool playing);
    void onDuration(qint64 duration);
    void onVolume(double volume);
    void onVideoWidth(int width);
    void onVideoHeight(int height);

signals:
    void playerVideoViewChanged();
    void playerControlPanelVChanged();
    void playerPoistionlistenerChanged();
    void playerCurrentdurationChanged();
    void nowPlayingMetadChanged();
    void isplayingChanged();
    void bufferingChanged();
    void volumelistenerChanged();
    void playlistChanged();
    void playlistIndexChanged();
    void loadedPathChanged();

private:
    MPVController *player();
    std::unique_ptr<MPVController> loadMPVVideoPlayer();
    void pointActionsAt(MPVController *controller);
    void republishAspectRatio();
    // Fitted: the picture alone, standing for an item until it opens.
    // Zoomable: an opened picture, which the user can pan and zoom.
    enum PictureForm { Fitted, Zoomable };
    ViewContent pictureView(const QUrl &source, PictureForm form);

    void setVideoView(const VideoView &view);
    void setControlPanel(const ViewContent &panel);
    void setPosition(qint64 position);
    void setDuration(qint64 duration);
    void setNowPlaying(const IDItem &item);
    void setIsplaying(bool playing);
    void setPlaylist(const QStringList &playlist);
    void setPlaylistIndex(int index);
    void setLoadedPath(const QString &path);

    VideoView m_videoView;
    ViewContent m_controlPanel;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    IDItem m_nowPlaying = blanko();
    bool m_isplaying = false;
    bool m_buffering = false;
    double m_volume = 50.0;

    QStringList m_playlist;
    int m_playlistIndex = 0;
    bool m_listMode = false;
    bool m_endPending = false;
    bool m_holdPaused = false;
    QString m_loadedPath;
    // Count _loadMedia runs (all, and those of media files): work queued
    // or awaited by an older run is dropped once a newer one has started.
    quint64 m_loads = 0;
    quint64 m_mediaLoads = 0;

    std::unique_ptr<MPVController> m_player;
    QList<QMetaObject::Connection> _subscriptions;
    int m_lastWidth = 1, m_lastHeight = 1;

    QPointer<QWindow> m_mainWindow;
    ViewComponents m_views;
    WakeLock m_wakeLock;
};
