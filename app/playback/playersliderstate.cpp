/*
 * Maps the playback position to a thumb column, and pointer drags back to a seek. Media signals,
 * width changes and accepted pointer calls all end in refresh, which decides whether thumbX is
 * published. value() switches between the drag value and the media position by m_dragging. Media
 * times come in microseconds and are divided down to milliseconds here.
 */
#include "playersliderstate.h"

#include "media.h"
#include "slidergeometry.h"

PlayerSliderState::PlayerSliderState(QObject *parent)
    : QObject(parent)
{
    refresh(true);
}

void PlayerSliderState::setMedia(Media *media)
{
    if (m_media == media)
        return;
    if (m_media)
        disconnect(m_media, nullptr, this, nullptr);
    m_media = media;
    if (m_media) {
        connect(m_media, &Media::playerPoistionlistenerChanged, this, [this] { refresh(false); });
        connect(m_media, &Media::playerCurrentdurationChanged, this, [this] { refresh(true); });
    }
    refresh(true);
    emit mediaChanged();
}

void PlayerSliderState::setTrackWidth(qreal width)
{
    if (m_trackWidth == width)
        return;
    m_trackWidth = width;
    emit trackWidthChanged();
    refresh(true);
}

qint64 PlayerSliderState::rangeEnd() const
{
    return m_media ? m_media->PlayerCurrentduration() / 1000 : 0;
}

qint64 PlayerSliderState::value() const
{
    if (m_dragging)
        return m_dragValue;
    return m_media ? m_media->PlayerPoistionlistener() / 1000 : 0;
}

qint64 PlayerSliderState::valueAt(qreal x) const
{
    // The cast truncates to whole milliseconds: x 100 on a track 300 wide with a range of 200000
    // gives 66666.
    return qint64(slidergeometry::valueAt(x, m_trackWidth, 0, double(rangeEnd())));
}

void PlayerSliderState::press(qreal x)
{
    if (!hasRange())
        return;
    m_dragging = true;
    m_dragValue = valueAt(x);
    emit draggingChanged();
    refresh(true);
}

void PlayerSliderState::move(qreal x)
{
    if (!m_dragging)
        return;
    m_dragValue = valueAt(x);
    refresh(true);
}

void PlayerSliderState::release(qreal x)
{
    if (!m_dragging)
        return;
    const qint64 target = valueAt(x);
    m_dragValue = target;
    // Cleared before the seek, so value() already reads the media again if the seek reports a new
    // position.
    m_dragging = false;
    emit draggingChanged();
    if (m_media)
        m_media->seek(double(target));
    refresh(true);
}

void PlayerSliderState::refresh(bool now)
{
    const bool range = hasRange();
    if (range != m_hadRange) {
        m_hadRange = range;
        emit hasRangeChanged();
    }
    const qint64 second = value() / 1000;
    // For playback reports, 61900 and 61999 ms share second 61, so the later one stops here; 62000
    // goes on.
    if (!now && !m_dragging && second == m_shownSecond)
        return;
    m_shownSecond = second;
    const qreal column = slidergeometry::columnOf(double(value()), m_trackWidth, 0, double(rangeEnd()));
    if (column != m_thumbX) {
        m_thumbX = column;
        emit thumbXChanged();
    }
}
