#include "player.h"

#include "media.h"
#include "playertime.h"
#include "playlistrules.h"
#include "screens/library.h"
#include "shell/application.h"
#include "shell/navigation.h"

#include <QQmlEngine>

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
        connect(m_media, &Media::bufferingChanged, this, &Player::refreshCue);
    }
    refreshTimer();
    refreshNowPlaying();
}

Player *Player::create(QQmlEngine *, QJSEngine *)
{
    Player *player = Application::instance().player();
    QQmlEngine::setObjectOwnership(player, QQmlEngine::CppOwnership);
    return player;
}

QString Player::formatDuration(qint64 microseconds)
{
    return playertime::formatDuration(microseconds);
}

void Player::refreshTimer()
{
    const qint64 position = m_media ? m_media->PlayerPoistionlistener() : 0;
    const qint64 length = m_media ? m_media->PlayerCurrentduration() : 0;
    const QString text = playertime::tabularDigits(playertime::timerText(position, length));
    if (text == m_timerText)
        return;
    m_timerText = text;
    emit timerTextChanged();
}

void Player::refreshNowPlaying()
{
    const IXD ixd = m_media ? m_media->NowPlayingMetad().ixd : IXD{};
    const QString below = playlistrules::belowtext(ixd.title, ixd.artist, ixd.album, ixd.albumArtist);
    if (ixd.title == m_nowTitle && below == m_nowBelow)
        return;
    m_nowTitle = ixd.title;
    m_nowBelow = below;
    emit nowPlayingChanged();
}

void Player::refreshCue()
{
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

void Player::lyricTapped(bool fullTop)
{
    previewTapped(fullTop, QJSValue(QStringLiteral("qrc:/qt/qml/Vorlane/qml/TextViewPage.qml")));
}

void Player::openArtist()
{
    if (!m_navigation || !m_media)
        return;
    // The library makes its pages with the views' engine; it learns the
    // engine when the views first use it, which a player page may precede.
    if (QQmlEngine *engine = m_navigation->stackView() ? qmlEngine(m_navigation->stackView()) : nullptr)
        Library::create(engine, engine);
    m_navigation->goback();
    const IDItem item = m_media->NowPlayingMetad();
    QMetaObject::invokeMethod(
        this, [item] { Library::instance().openArtist(item); }, Qt::QueuedConnection);
}
