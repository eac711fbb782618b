// The flag that keeps every auto-hiding overlay shown.
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// keepOverlay is shared by all Hoverlays: the image strip sets it at each
// step, and whichever hide timer fires while it is set keeps its overlay and
// asks for the flag to be cleared after keepFor. Those clearing delays belong
// to this object, so they still run after the overlay that started them is
// gone. UI thread only.
class Overlays : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool keepOverlay READ keepOverlay WRITE setKeepOverlay NOTIFY keepOverlayChanged)
public:
    explicit Overlays(QObject *parent) : QObject(parent) {}

    // How long an overlay stays after the last pointer activity.
    static constexpr int defaultHideAfter = 2000;
    // How long a kept overlay keeps the flag before it is cleared.
    static constexpr int defaultKeepFor = 2000;

    bool keepOverlay() const { return m_keepOverlay; }
    void setKeepOverlay(bool keep);

    int keepFor() const { return m_keepFor; }
    void setKeepFor(int ms) { m_keepFor = ms; }

    // Starts one delay of keepFor after which the flag is cleared. Called by
    // a hide timer that found the flag set, after it started its next timer.
    void clearLater();

signals:
    void keepOverlayChanged();

private:
    bool m_keepOverlay = false;
    int m_keepFor = defaultKeepFor;
};
