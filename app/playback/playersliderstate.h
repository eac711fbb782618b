// The position bar: follows the playback position, and seeks only when the
// user lets go of it.
#pragma once

#include "media.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>


// One per position bar. Range: 0 to the length in whole milliseconds.
// Value: the drag value while dragging, otherwise the position, in whole
// milliseconds.
//
// press(x) starts a drag, move(x) only moves the drag value (playback is not
// touched), release(x) ends the drag and calls Seek once with the value
// under x. A plain click is a press and a release at one point. With no
// length known the range is empty: the bar is disabled and ignores the
// pointer.
//
// The views get the thumb's pixel column (thumbX) for a given track width.
// While playing it moves at most once per second of the position, with the
// time text, so that both change in one frame: every frame redraws the whole
// window (software OpenGL here), and a song on a wide bar would otherwise
// move it a pixel ten or twenty times a second. A drag, a seek, a new length
// or a new width move it at once.
// UI thread only.
class PlayerSliderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The playback controller it follows and acts on.
    Q_PROPERTY(Media *media READ media WRITE setMedia NOTIFY mediaChanged)
    Q_PROPERTY(qreal trackWidth READ trackWidth WRITE setTrackWidth NOTIFY trackWidthChanged)
    Q_PROPERTY(qreal thumbX READ thumbX NOTIFY thumbXChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(bool hasRange READ hasRange NOTIFY hasRangeChanged)
public:
    explicit PlayerSliderState(QObject *parent = nullptr);
    Media *media() const { return m_media; }
    void setMedia(Media *media);

    qreal trackWidth() const { return m_trackWidth; }
    void setTrackWidth(qreal width);
    qreal thumbX() const { return m_thumbX; }
    bool dragging() const { return m_dragging; }
    bool hasRange() const { return rangeEnd() > 0; }

    // Milliseconds.
    qint64 rangeEnd() const;
    qint64 value() const;
    qint64 dragValue() const { return m_dragValue; }

    Q_INVOKABLE void press(qreal x);
    Q_INVOKABLE void move(qreal x);
    Q_INVOKABLE void release(qreal x);

signals:
    void mediaChanged();
    void trackWidthChanged();
    void thumbXChanged();
    void draggingChanged();
    void hasRangeChanged();

private:
    qint64 valueAt(qreal x) const;
    // `now`: publish the column whatever the second.
    void refresh(bool now);

    QPointer<Media> m_media;
    qreal m_trackWidth = 0;
    qreal m_thumbX = 0;
    bool m_dragging = false;
    bool m_hadRange = false;
    qint64 m_dragValue = 0;
    // The second of the value last published.
    qint64 m_shownSecond = -1;
};
