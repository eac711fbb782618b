#include "overlays.h"

#include <QTimer>

void Overlays::setKeepOverlay(bool keep)
{
    if (m_keepOverlay == keep)
        return;
    m_keepOverlay = keep;
    emit keepOverlayChanged();
}

void Overlays::clearLater()
{
    // Precise, like the hide timers: a clearing delay and a hide timer that
    // fall due together fire in the order they were started.
    QTimer::singleShot(m_keepFor, Qt::PreciseTimer, this, [this] { setKeepOverlay(false); });
}
