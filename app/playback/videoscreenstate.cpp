/*
 * Turns the opened path into the strip's list, and key presses into calls on the controller.
 * Completion starts onsearch(), which delivers the playlist at once or starts walkFolder(), a
 * coroutine that delivers the folder's lists as they arrive. Both ways end in deliver(), which
 * signals the changes. The shared search count tells a suspended walk that it is out of date.
 */
#include "videoscreenstate.h"

#include "media.h"
#include "playerkeys.h"
#include "frame/navigation.h"

#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace {

// Walks the folder strip's states, handing each to `deliver` while the
// search is still the current one.
QCoro::Task<void> walkFolder(FolderStrip *strip, QString directory, std::shared_ptr<quint64> searches,
                             quint64 search, std::function<void(const ShowerList &)> deliver)
{
    // A failure ends the walk with a line on stderr; lists delivered before it stay in the strip.
    try {
        auto states = strip->FolderShows(directory);
        for (auto it = co_await states.begin(); it != states.end(); co_await ++it) {
            // `deliver` calls into the state object, which may be gone after a wait. The count is
            // shared and outlives it, so it has to be checked before each call.
            if (*searches != search)
                co_return;
            deliver(*it);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vorlane: file strip of %s: %s\n", qUtf8Printable(directory), e.what());
    }
}

} // namespace

VideoScreenState::VideoScreenState(QObject *parent)
    : QObject(parent)
{
}

VideoScreenState::~VideoScreenState()
{
    // A walk still suspended then finds another number and stops without touching this object.
    ++*m_searches;
}

void VideoScreenState::componentComplete()
{
    if (m_media)
        onsearch(m_media->loadedPath());
}

void VideoScreenState::onsearch(const QString &path)
{
    // Raised before the early returns, so that an empty path also stops a running walk.
    const quint64 search = ++*m_searches;
    if (path.isEmpty() || !m_media)
        return;
    const QStringList playlist = m_media->playlist();
    if (playlist.contains(path)) {
        ShowerList showers;
        for (const QString &entry : playlist)
            showers.append(std::make_shared<const Shower>(Shower::fromPath(entry)));
        deliver(showers);
        return;
    }
    if (!m_strip)
        return;
    // The walk goes on after this function has returned, so it takes its parameters by value and
    // holds its own share of the count.
    walkFolder(m_strip, QFileInfo(path).absolutePath(), m_searches, search,
               [this](const ShowerList &showers) { deliver(showers); });
}

void VideoScreenState::deliver(const ShowerList &showers)
{
    if (showers != m_showers) {
        m_showers = showers;
        emit showersChanged();
    }
    // An empty first list sends no showersChanged but still counts as delivered. The entries are
    // set before this signal, so its receivers can read them.
    if (!m_delivered) {
        m_delivered = true;
        emit deliveredChanged();
    }
}

void VideoScreenState::choose(int index)
{
    if (index < 0 || index >= m_showers.size() || !m_media)
        return;
    m_media->loadShow(*m_showers.at(index));
}

bool VideoScreenState::takesKey(int key, int modifiers, bool autoRepeat)
{
    return playerkeys::action(key, Qt::KeyboardModifiers(modifiers), autoRepeat) != playerkeys::Action::None;
}

bool VideoScreenState::key(int key, int modifiers, bool autoRepeat)
{
    using playerkeys::Action;
    const Action action = playerkeys::action(key, Qt::KeyboardModifiers(modifiers), autoRepeat);
    // Without a controller the key is reported as unused, even where takesKey() returns true.
    if (action == Action::None || !m_media)
        return false;
    Media *media = m_media;
    // The jump runs from the event loop, after key() has returned. The controller is the context
    // object, so a jump still pending when it is destroyed is dropped.
    const auto queueJump = [media](qint64 milliseconds) {
        QMetaObject::invokeMethod(media, [media, milliseconds] { media->jump(milliseconds); }, Qt::QueuedConnection);
    };
    switch (action) {
    case Action::None:
        break;
    case Action::MuteEverything:
        media->MuteEverything();
        break;
    case Action::Back:
        // Back counts as used even when there is no navigation to act on.
        if (m_navigation)
            m_navigation->goback();
        break;
    case Action::Previous:
        media->StartPrevious();
        break;
    case Action::Next:
        media->StartNext();
        break;
    case Action::TogglePause:
        media->setPause(media->isplaying());
        break;
    case Action::VolumeUp:
        media->ChangeVolume(playerkeys::volumeStep);
        break;
    case Action::VolumeDown:
        media->ChangeVolume(-playerkeys::volumeStep);
        break;
    case Action::JumpForward:
        queueJump(playerkeys::jumpMilliseconds);
        break;
    case Action::JumpBack:
        queueJump(-playerkeys::jumpMilliseconds);
        break;
    }
    return true;
}
