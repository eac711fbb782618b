/*
 * Stands between the pointer and the controller's volume. During a drag value() follows
 * m_dragVolume, otherwise the controller. Pointer and wheel input goes to the controller through
 * setVolume(), and its change signal comes back to refresh(), which works out the glyph and the
 * thumb's column again.
 */
#include "volumesliderstate.h"

#include "media.h"
#include "slidergeometry.h"
#include "volumerules.h"

VolumeSliderState::VolumeSliderState(QObject *parent)
    : QObject(parent)
    , m_dragVolume(volumerules::initialDragVolume)
{
    refresh();
}

void VolumeSliderState::setMedia(Media *media)
{
    if (m_media == media)
        return;
    // A former controller that lives on would otherwise keep calling refresh().
    if (m_media)
        disconnect(m_media, nullptr, this, nullptr);
    m_media = media;
    if (m_media)
        connect(m_media, &Media::volumelistenerChanged, this, &VolumeSliderState::refresh);
    refresh();
    emit mediaChanged();
}

void VolumeSliderState::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    emit hoveringChanged();
}

void VolumeSliderState::setTrackWidth(qreal width)
{
    if (m_trackWidth == width)
        return;
    m_trackWidth = width;
    emit trackWidthChanged();
    refresh();
}

double VolumeSliderState::volume() const
{
    return m_media ? m_media->volumelistener() : 0.0;
}

double VolumeSliderState::value() const
{
    // move() queues the controller's change, so during a drag the thumb must not wait for it.
    return volumerules::onSlider(m_dragging ? m_dragVolume : volume());
}

double VolumeSliderState::valueAt(qreal x) const
{
    return slidergeometry::valueAt(x, m_trackWidth, 0, 100);
}

void VolumeSliderState::toggleMute()
{
    // With a drag volume of 35 and a volume of 60, the first toggle gives 0 and the second 35, not
    // 60.
    if (m_media)
        m_media->setVolume(volumerules::toggled(volume(), m_dragVolume));
}

void VolumeSliderState::wheel(int angleDelta)
{
    if (!m_media || angleDelta == 0)
        return;
    const double target = volumerules::wheeled(volume(), angleDelta);
    // Wheeling from 5 down to 0 leaves the drag volume as it was, so unmuting does not restore
    // silence.
    if (target > 0)
        setDragVolume(target);
    m_media->setVolume(target);
}

void VolumeSliderState::press(qreal x)
{
    // Set before move(), which ignores positions outside a drag.
    m_dragging = true;
    emit draggingChanged();
    move(x);
}

void VolumeSliderState::move(qreal x)
{
    if (!m_dragging)
        return;
    const double target = valueAt(x);
    setDragVolume(target);
    // The controller may be gone when the queued call runs, so the lambda holds a guarded pointer.
    // The call is dropped if this object goes first.
    QPointer<Media> media = m_media;
    QMetaObject::invokeMethod(
        this,
        [media, target] {
            if (media)
                media->setVolume(target);
        },
        Qt::QueuedConnection);
}

void VolumeSliderState::release(qreal x)
{
    if (!m_dragging)
        return;
    const double target = valueAt(x);
    setDragVolume(target);
    m_dragging = false;
    emit draggingChanged();
    if (m_media)
        m_media->setVolume(target);
    // value() reads the controller again from here, so the thumb is placed anew even if
    // setVolume() brought no change signal.
    refresh();
}

void VolumeSliderState::setDragVolume(double volume)
{
    if (m_dragVolume == volume)
        return;
    m_dragVolume = volume;
    emit dragVolumeChanged();
    refresh();
}

void VolumeSliderState::refresh()
{
    // Uses volume(), not value(): during a drag the icon changes once the controller reports the
    // new volume.
    const QString glyph = volumerules::glyph(volume());
    if (glyph != m_glyph) {
        m_glyph = glyph;
        emit glyphChanged();
    }
    const qreal column = slidergeometry::columnOf(value(), m_trackWidth, 0, 100);
    if (column != m_thumbX) {
        m_thumbX = column;
        emit thumbXChanged();
    }
}
