// The controller's handling of the player's events.
#include "media.h"

#include "mpvcontroller.h"
#include "playlistrules.h"

#include <QTimer>

// Turns the player's signals into Media's own state. LinstenMPVStreams keeps each connection so
// that DiscardStreamSubscription can cut exactly those. Width and height arrive separately and
// meet in one aspect ratio. A stop at the end of the file goes from onPlaying to _OnEnd, which
// queues StartNext when list mode is on.
void Media::LinstenMPVStreams(MPVController *controller)
{
    m_lastWidth = 1;
    m_lastHeight = 1;
    MpvPlayer *p = controller->mediaPlayer();
    _subscriptions << connect(p, &MpvPlayer::bufferingChanged, this, &Media::onBuffering)
                   << connect(p, &MpvPlayer::positionChanged, this, &Media::onPosition)
                   << connect(p, &MpvPlayer::playingChanged, this, &Media::onPlaying)
                   << connect(p, &MpvPlayer::durationChanged, this, &Media::onDuration)
                   << connect(p, &MpvPlayer::volumeChanged, this, &Media::onVolume)
                   << connect(p, &MpvPlayer::videoWidthChanged, this, &Media::onVideoWidth)
                   << connect(p, &MpvPlayer::videoHeightChanged, this, &Media::onVideoHeight);
}

void Media::DiscardStreamSubscription()
{
    for (const QMetaObject::Connection &subscription : std::as_const(_subscriptions))
        disconnect(subscription);
    _subscriptions.clear();
}

void Media::_OnEnd()
{
    if (m_endPending)
        return;
    // Stays set until a second after the queued call has run, so further end reports in that span
    // cannot advance twice.
    m_endPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_listMode)
                StartNext();
            QTimer::singleShot(1000, this, [this] { m_endPending = false; });
        },
        Qt::QueuedConnection);
}

void Media::onBuffering(bool buffering)
{
    if (m_buffering == buffering)
        return;
    m_buffering = buffering;
    emit bufferingChanged();
}

void Media::onPosition(qint64 position)
{
    setindextext(position);
    // A position beyond the known length raises the length and leaves the
    // published position where it was.
    if (position > m_duration)
        setDuration(position);
    else
        setPosition(position);
}

void Media::onPlaying(bool playing)
{
    m_wakeLock.setEnabled(playing);
    // The player moves its position to the known length before it reports this stop. _OnEnd only
    // queues, so setIsplaying(false) still runs before StartNext.
    if (!playing && playlistrules::atEnd(m_position, m_duration))
        _OnEnd();
    setIsplaying(playing);
}

void Media::onDuration(qint64 duration)
{
    setDuration(duration);
}

void Media::onVolume(double volume)
{
    if (m_volume == volume)
        return;
    m_volume = volume;
    emit volumelistenerChanged();
}

void Media::onVideoWidth(int width)
{
    m_lastWidth = width > 0 ? width : 1;
    republishAspectRatio();
}

void Media::onVideoHeight(int height)
{
    // A height of 0 means no picture; 1 keeps the division valid.
    m_lastHeight = height > 0 ? height : 1;
    republishAspectRatio();
}

void Media::republishAspectRatio()
{
    // Starting from 1 by 1, a width of 1920 gives 1920.0 until the height of 1080 makes it about
    // 1.78.
    setVideoView({m_videoView.content, double(m_lastWidth) / m_lastHeight});
}
