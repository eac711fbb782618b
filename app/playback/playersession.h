// The player as the controller drives it: made at the first media file and
// kept for the life of the program, subscribed to once when it is made, and
// the replaceable actions pointed at it. What its events tell becomes the
// published playback state.
//
// Loads are numbered. Events are applied while the newest load is the media
// file opened last; after a picture opens (a newer load) the player stands
// paused behind it and its events are left out, as are the actions that
// would change it (volume, seeks), until the next media file.
// UI thread only.
#pragma once

#include "mpvplayer.h"
#include "wakelock.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <memory>

class MPVController;
class QQuickItem;


class PlayerSession : public QObject
{
    Q_OBJECT
public:
    explicit PlayerSession(QObject *parent = nullptr);
    ~PlayerSession() override;

    // Settings the player is created with (tests choose null outputs).
    MpvPlayerSettings settings;
    // The window the video is drawn into; without one the player plays
    // without pictures. Set before the first media file.
    void setWindow(QQuickWindow *window) { m_window = window; }

    // The player, null before the first media file.
    MPVController *controller() const { return m_controller.get(); }
    // The one video surface, null until a player that draws exists.
    QQuickItem *videoSurface() const;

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

    // A picture opens: the volume and seek actions stop acting and events
    // are left out until the next media file. The position starts at 0.
    void beginPicture();
    // A media file opens: the player is made at the first (libmpv loaded
    // then), the actions point at it and its events apply from now on.
    // Returns the player.
    MPVController *beginMedia();

    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    double volume() const { return m_volume; }
    // The video's width over its height; 1 without a video size.
    double aspectRatio() const { return double(m_lastWidth) / m_lastHeight; }
    // Published without an event (a picture shows: nothing plays).
    void setPlaying(bool playing);

    // What each event does (tests call them directly).
    void onBuffering(bool buffering);
    void onPosition(qint64 position);
    void onPlaying(bool playing);
    void onDuration(qint64 duration);
    void onVolume(double volume);
    void onVideoWidth(int width);
    void onVideoHeight(int height);

signals:
    void positionChanged();
    void durationChanged();
    void playingChanged();
    void bufferingChanged();
    void volumeChanged();
    void aspectRatioChanged();
    // Playing stopped at the end of the medium.
    void ended();
    void videoSurfaceChanged();

private:
    void subscribe(MpvPlayer *player);
    void pointActionsAt(MpvPlayer *player);
    void setPosition(qint64 position);
    void setDuration(qint64 duration);
    // Whether the newest load is the media file opened last.
    bool applying() const { return m_loads == m_mediaLoad; }

    std::unique_ptr<MPVController> m_controller;
    QPointer<QQuickWindow> m_window;
    quint64 m_loads = 0;
    quint64 m_mediaLoad = 0;

    qint64 m_position = 0;
    qint64 m_duration = 0;
    bool m_playing = false;
    bool m_buffering = false;
    double m_volume = 50.0;
    int m_lastWidth = 1, m_lastHeight = 1;
    WakeLock m_wakeLock;
};
