/*
 * Pointer events inside the item restart a single-shot timer, whose expiry hides the overlay
 * unless the shared keep flag is set. windowEvent() and hideTimerFired() both extend the display
 * through redelay().
 */
#include "hoverlaystate.h"

#include "overlays.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QWheelEvent>

HoverlayState::HoverlayState(QQuickItem *parent)
    : WindowEventItem(parent)
    , m_hideAfter(Overlays::defaultHideAfter)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_hideTimer, &QTimer::timeout, this, &HoverlayState::hideTimerFired);
}

void HoverlayState::setOverlays(Overlays *overlays)
{
    if (m_overlays == overlays)
        return;
    m_overlays = overlays;
    emit overlaysChanged();
}

void HoverlayState::setHideAfter(int ms)
{
    if (m_hideAfter == ms)
        return;
    // A timer already running keeps its old interval; the new one applies from the next redelay().
    m_hideAfter = ms;
    emit hideAfterChanged();
}

void HoverlayState::redelay()
{
    setShown(true);
    m_hideTimer.stop();
    startTimer();
}

void HoverlayState::startTimer()
{
    m_hideTimer.start(m_hideAfter);
}

void HoverlayState::hideTimerFired()
{
    if (m_overlays && m_overlays->keepOverlay()) {
        // The order matters: with both delays at 2000 ms, the hide timer started here fires before
        // the clearing delay started next, so it still finds the flag set.
        redelay();
        m_overlays->clearLater();
        return;
    }
    setShown(false);
}

void HoverlayState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

void HoverlayState::windowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        if (covers(static_cast<QMouseEvent *>(event)->scenePosition()))
            redelay();
        break;
    case QEvent::Wheel:
        if (covers(static_cast<QWheelEvent *>(event)->scenePosition()))
            redelay();
        break;
    default:
        break;
    }
}
