#include "wakelock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace {

#ifndef _WIN32
const QString service = QStringLiteral("org.freedesktop.ScreenSaver");
const QString path = QStringLiteral("/org/freedesktop/ScreenSaver");

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, service, method);
}
#endif

} // namespace

WakeLock::~WakeLock()
{
    setEnabled(false);
}

void WakeLock::setEnabled(bool enabled)
{
    if (m_wanted == enabled)
        return;
    m_wanted = enabled;
    if (enabled)
        inhibit();
    else
        release();
}

#ifdef _WIN32

void WakeLock::inhibit()
{
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void WakeLock::release()
{
    SetThreadExecutionState(ES_CONTINUOUS);
}

#else

void WakeLock::inhibit()
{
    // A cookie still held, or an answer still to come, covers this request.
    if (m_haveCookie || m_requestPending)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Vorlane") << QStringLiteral("Playing media");
    m_requestPending = true;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_requestPending = false;
        QDBusPendingReply<quint32> reply = *watcher;
        if (reply.isError())
            return; // no screen saver service: nothing to hold
        m_cookie = reply.value();
        m_haveCookie = true;
        // Playback may have stopped while the answer was on its way.
        if (!m_wanted)
            release();
    });
}

void WakeLock::release()
{
    if (!m_haveCookie)
        return; // a pending request releases itself when it is answered
    m_haveCookie = false;
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << m_cookie;
    QDBusConnection::sessionBus().asyncCall(call);
}

#endif
