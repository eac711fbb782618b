// The volume control: a mute toggle and a slider that widens on hover.
#pragma once

#include "media.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>


// One per volume control. The slider's range is 0 to 100; it shows the drag
// volume while dragging and the player's volume otherwise (a volume above
// 100, reachable with the W key, sits at the right end).
//
// - toggleMute(): an audible volume goes to 0, a silent one back to
//   dragVolume: the volume last chosen by dragging this control, 20 when it
//   was never dragged. The keys never change dragVolume.
// - press(x)/move(x): dragVolume := the value under x, and SetVolume with it
//   is queued, so the volume follows the drag; release(x): SetVolume once
//   more with the released value.
// - hovering widens the control (shownWidth) and shows the slider.
// UI thread only.
class VolumeSliderState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The playback controller it follows and acts on.
    Q_PROPERTY(Media *media READ media WRITE setMedia NOTIFY mediaChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(double dragVolume READ dragVolume NOTIFY dragVolumeChanged)
    Q_PROPERTY(QString glyph READ glyph NOTIFY glyphChanged)
    Q_PROPERTY(int shownWidth READ shownWidth NOTIFY hoveringChanged)
    Q_PROPERTY(qreal trackWidth READ trackWidth WRITE setTrackWidth NOTIFY trackWidthChanged)
    Q_PROPERTY(qreal thumbX READ thumbX NOTIFY thumbXChanged)
public:
    static constexpr int narrowWidth = 50;
    static constexpr int wideWidth = 140;

    explicit VolumeSliderState(QObject *parent = nullptr);
    Media *media() const { return m_media; }
    void setMedia(Media *media);

    bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    bool dragging() const { return m_dragging; }
    double dragVolume() const { return m_dragVolume; }
    QString glyph() const { return m_glyph; }
    int shownWidth() const { return m_hovering ? wideWidth : narrowWidth; }
    qreal trackWidth() const { return m_trackWidth; }
    void setTrackWidth(qreal width);
    qreal thumbX() const { return m_thumbX; }

    // The slider's value, 0 to 100.
    double value() const;

    Q_INVOKABLE void toggleMute();
    // The mouse wheel over the control (volumerules::wheeled); the volume
    // it leaves is the one unmuting comes back to.
    Q_INVOKABLE void wheel(int angleDelta);
    Q_INVOKABLE void press(qreal x);
    Q_INVOKABLE void move(qreal x);
    Q_INVOKABLE void release(qreal x);

signals:
    void mediaChanged();
    void hoveringChanged();
    void draggingChanged();
    void dragVolumeChanged();
    void glyphChanged();
    void trackWidthChanged();
    void thumbXChanged();

private:
    double volume() const;
    double valueAt(qreal x) const;
    void setDragVolume(double volume);
    void refresh();

    QPointer<Media> m_media;
    bool m_hovering = false;
    bool m_dragging = false;
    double m_dragVolume;
    QString m_glyph;
    qreal m_trackWidth = 0;
    qreal m_thumbX = 0;
};
