#include "overlays.h"

#include "application.h"

#include <QJSEngine>

#include <QTimer>

Overlays *Overlays::create(QQmlEngine *, QJSEngine *)
{
    // Owned by the composition root, never by an engine.
    auto *object = Application::instance().overlays();
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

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
