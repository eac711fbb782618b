/*
 * Keeps display values derived from Media and turns taps into navigation. Each refresh recomputes
 * its values, compares them with the stored ones and signals only a difference. The constructor
 * connects the refreshes to Media's signals, then fills in the timer and title once. Without Media
 * the refreshes use defaults; without Navigation the taps do nothing.
 */
#include "player.h"

#include "media.h"
#include "playertime.h"
#include "playlistrules.h"
#include "frame/navigation.h"

namespace {
constexpr qint64 cueCoverUntil = 1000000; // microseconds
}

Player::Player(Media *media, Navigation *navigation, QObject *parent)
    : QObject(parent)
    , m_media(media)
    , m_navigation(navigation)
{
    if (m_media) {
        connect(m_media, &Media::playerPoistionlistenerChanged, this, &Player::refreshTimer);
        connect(m_media, &Media::playerCurrentdurationChanged, this, &Player::refreshTimer);
        connect(m_media, &Media::nowPlayingMetadChanged, this, &Player::refreshNowPlaying);
        connect(m_media, &Media::playbackProblemChanged, this, &Player::refreshNowPlaying);
        // Tied to buffering, not to position, so playback moving past the limit does not by itself
        // switch the cue.
        connect(m_media, &Media::bufferingChanged, this, &Player::refreshCue);
    }
    refreshTimer();
    refreshNowPlaying();
}

QString Player::formatDuration(qint64 microseconds)
{
    return playertime::formatDuration(microseconds);
}

void Player::refreshTimer()
{
    const qint64 position = m_media ? m_media->PlayerPoistionlistener() : 0;
    const qint64 length = m_media ? m_media->PlayerCurrentduration() : 0;
    const QString text = playertime::timerText(position, length);
    if (text == m_timerText)
        return;
    m_timerText = text;
    emit timerTextChanged();
}

void Player::refreshNowPlaying()
{
    const IXD ixd = m_media ? m_media->NowPlayingMetad().ixd : IXD{};
    const QString below = playlistrules::belowtext(ixd.title, ixd.artist, ixd.album, ixd.albumArtist);
    // Only the presence of a problem is compared: one problem text replacing another sends no
    // signal from here.
    const bool problem = m_media && !m_media->playbackProblem().isEmpty();
    if (ixd.title == m_nowTitle && below == m_nowBelow && problem == m_problemShown)
        return;
    m_nowTitle = ixd.title;
    m_nowBelow = below;
    m_problemShown = problem;
    emit nowPlayingChanged();
}

void Player::refreshCue()
{
    // At 999999 the cover is chosen, at 1000000 no longer; no Media counts as the start.
    const bool cover = !m_media || m_media->PlayerPoistionlistener() < cueCoverUntil;
    if (cover == m_cueShowsCover)
        return;
    m_cueShowsCover = cover;
    emit cueShowsCoverChanged();
}

void Player::previewTapped(bool fullTop, const QJSValue &page)
{
    if (!m_navigation)
        return;
    if (fullTop)
        m_navigation->gotoPage(page);
    else
        m_navigation->goback();
}

void Player::lyricTapped(bool fullTop, const QJSValue &page)
{
    previewTapped(fullTop, page);
}

void Player::openArtist()
{
    if (!m_navigation || !m_media)
        return;
    m_navigation->goback();
    const IDItem item = m_media->NowPlayingMetad();
    // Queued, so listeners run from the event loop after goback() has returned. The item is
    // captured by value, so a track change in between does not alter the request, and the call is
    // dropped if this object is destroyed first.
    QMetaObject::invokeMethod(this, [this, item] { emit artistRequested(item); }, Qt::QueuedConnection);
}
