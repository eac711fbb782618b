// Keeps the display awake while something plays. On Linux it asks the
// desktop's screen saver service over the session bus (asynchronously,
// doing nothing where there is no bus or no such service); on Windows it
// sets the thread's execution state.
#pragma once

#include <QObject>

class WakeLock : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~WakeLock() override;

    // Asks for the lock (true) or gives it back (false); repeating the
    // current state does nothing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_wanted; }

private:
    void inhibit();
    void release();

    bool m_wanted = false;
    bool m_requestPending = false;
    quint32 m_cookie = 0;
    bool m_haveCookie = false;
};
