// When an auto-hiding overlay is shown.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include "overlays.h"
#include "windoweventitem.h"

// The state of one Hoverlay. Placed over the Hoverlay's whole area, it
// watches its window's pointer events (movement with or without a button
// held, and the wheel) without taking any of them: every such event inside
// its area, while it is visible, calls redelay(). It draws nothing.
//
// redelay(): shown := true, and the hide timer starts again.
// When the hide timer fires:
//   - keepOverlay set: redelay(), and then (so that a hide timer and a
//     clearing delay falling due together run hide timer first) one delay
//     after which keepOverlay is cleared;
//   - otherwise: shown := false (the view fades out over fadeDuration).
// It starts hidden; the timer dies with the item. UI thread only.
class HoverlayState : public WindowEventItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(int hideAfter READ hideAfter WRITE setHideAfter NOTIFY hideAfterChanged)
    Q_PROPERTY(int fadeDuration READ fadeDuration CONSTANT)
    // The flag shared by every overlay; unset, nothing keeps this one shown.
    Q_PROPERTY(Overlays *overlays READ overlays WRITE setOverlays NOTIFY overlaysChanged)
public:
    explicit HoverlayState(QQuickItem *parent = nullptr);
    Overlays *overlays() const { return m_overlays; }
    void setOverlays(Overlays *overlays);

    bool shown() const { return m_shown; }
    int hideAfter() const { return m_hideAfter; }
    void setHideAfter(int ms);
    int fadeDuration() const { return 500; }

    Q_INVOKABLE void redelay();

signals:
    void shownChanged();
    void hideAfterChanged();
    void overlaysChanged();

protected:
    void windowEvent(QEvent *event) override;

private:
    void startTimer();
    void hideTimerFired();
    void setShown(bool shown);

    bool m_shown = false;
    int m_hideAfter;
    QTimer m_hideTimer;
    QPointer<Overlays> m_overlays;
};
