/*
 * Owns a single media player and turns its events into published playback state. beginMedia and
 * beginPicture each raise the load number, and the lambdas set up in subscribe drop events while
 * the newest load is a picture. Commands go the other way, through std::function members that
 * start as no-ops and are aimed at the player by beginMedia. The private setters emit only on a
 * real change.
 */
#include "playersession.h"

#include "mpvcontroller.h"
#include "playlistrules.h"

#include <QQuickWindow>

PlayerSession::PlayerSession(QObject *parent)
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

// Defined here because unique_ptr needs the complete MPVController to delete it, and the header
// only forward-declares that class.
PlayerSession::~PlayerSession() = default;

QQuickItem *PlayerSession::videoSurface() const
{
    return m_controller ? m_controller->videoController() : nullptr;
}

void PlayerSession::beginPicture()
{
    // Makes m_loads differ from m_mediaLoad, so applying() turns false without disconnecting
    // anything.
    ++m_loads;
    setPosition(0);
    SetVolume = [](double) {};
    Seek = [](double) {};
}

MPVController *PlayerSession::beginMedia()
{
    m_mediaLoad = ++m_loads;
    setPosition(0);
    m_lastWidth = 1;
    m_lastHeight = 1;
    if (!m_controller) {
        // Subtitles start off through the player's options.
        m_controller = std::make_unique<MPVController>(settings, m_window.data());
        // Set before subscribe, so a change signal raised by this call does not come back through
        // onVolume.
        m_controller->mediaPlayer()->setVolume(m_volume);
        subscribe(m_controller->mediaPlayer());
        if (m_controller->videoController())
            emit videoSurfaceChanged();
    }
    // Needed on each media load, not just the first: beginPicture may have emptied SetVolume and
    // Seek since.
    pointActionsAt(m_controller->mediaPlayer());
    return m_controller.get();
}

void PlayerSession::subscribe(MpvPlayer *p)
{
    connect(p, &MpvPlayer::bufferingChanged, this, [this](bool b) { if (applying()) onBuffering(b); });
    connect(p, &MpvPlayer::positionChanged, this, [this](qint64 t) { if (applying()) onPosition(t); });
    connect(p, &MpvPlayer::playingChanged, this, [this](bool b) { if (applying()) onPlaying(b); });
    connect(p, &MpvPlayer::durationChanged, this, [this](qint64 t) { if (applying()) onDuration(t); });
    connect(p, &MpvPlayer::volumeChanged, this, [this](double v) { if (applying()) onVolume(v); });
    connect(p, &MpvPlayer::videoWidthChanged, this, [this](int w) { if (applying()) onVideoWidth(w); });
    connect(p, &MpvPlayer::videoHeightChanged, this, [this](int h) { if (applying()) onVideoHeight(h); });
}

void PlayerSession::pointActionsAt(MpvPlayer *p)
{
    SetPause = [p](bool) { p->togglePause(); };
    Stop = [p] { p->setPaused(true); };
    SetVolume = [p](double volume) { p->setVolume(volume); };
    Seek = [p](double milliseconds) { p->seekTo(qint64(milliseconds) * 1000); };
    SeekTime = [p](qint64 microseconds) { p->seekTo(microseconds); };
    // Reads m_position at the time of the call: at 62345678 microseconds a jump of 3000 gives
    // 65345 ms, sent as 65345000.
    Jump = [this, p](qint64 milliseconds) { p->seekTo((m_position / 1000 + milliseconds) * 1000); };
}

void PlayerSession::onBuffering(bool buffering)
{
    if (m_buffering == buffering)
        return;
    m_buffering = buffering;
    emit bufferingChanged();
}

void PlayerSession::onPosition(qint64 position)
{
    setindextext(position);
    // A position beyond the known length raises the length and leaves the
    // published position where it was.
    if (position > m_duration)
        setDuration(position);
    else
        setPosition(position);
}

void PlayerSession::onPlaying(bool playing)
{
    m_wakeLock.setEnabled(playing);
    // Judged by the position and length published so far, not by anything in this event. ended()
    // goes out before setPlaying, so a directly connected listener still sees the old playing().
    if (!playing && playlistrules::atEnd(m_position, m_duration))
        emit ended();
    setPlaying(playing);
}

void PlayerSession::onDuration(qint64 duration)
{
    setDuration(duration);
}

void PlayerSession::onVolume(double volume)
{
    if (m_volume == volume)
        return;
    m_volume = volume;
    emit volumeChanged();
}

void PlayerSession::onVideoWidth(int width)
{
    m_lastWidth = width > 0 ? width : 1;
    emit aspectRatioChanged();
}

void PlayerSession::onVideoHeight(int height)
{
    // A height of 0 or less becomes 1, because aspectRatio() divides by it.
    m_lastHeight = height > 0 ? height : 1;
    emit aspectRatioChanged();
}

void PlayerSession::setPlaying(bool playing)
{
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void PlayerSession::setPosition(qint64 position)
{
    if (m_position == position)
        return;
    m_position = position;
    emit positionChanged();
}

void PlayerSession::setDuration(qint64 duration)
{
    if (m_duration == duration)
        return;
    m_duration = duration;
    emit durationChanged();
}
