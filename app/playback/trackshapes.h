// The theme's slider painters: the track and the thumb of every slider of
// the application (the position bar and the volume control).
#pragma once

#include <QColor>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// The toolkit's enable animation: 0 while the item is disabled, 1 while
// enabled, moving between the two over 75 ms when the item's enabled state
// changes. Not running otherwise. Calls `changed` at every step.
class EnableProgress
{
public:
    EnableProgress(QQuickItem *item, std::function<void()> changed);
    qreal value() const { return m_value; }
    // Call from the item's itemChange.
    void enabledChanged(bool enabled);
    // Takes the state without animating (when the item is complete).
    void settle(bool enabled);

private:
    QVariantAnimation m_animation;
    qreal m_value = 1;
};

// The track: the played part from the left end to the thumb's centre,
// 1 pixel taller than the track above and below; the rest from the thumb's
// centre to the right end at the track height. Square corners, across the
// whole width, centred vertically. Draws nothing when the track height is
// not above 0. Colours move between the disabled and enabled ones with the
// enable animation.
class CustomTrackShape : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal trackHeight READ trackHeight WRITE setTrackHeight NOTIFY changed)
    Q_PROPERTY(qreal thumbX READ thumbX WRITE setThumbX NOTIFY changed)
    Q_PROPERTY(QColor activeColor MEMBER m_activeColor WRITE setActiveColor NOTIFY changed)
    Q_PROPERTY(QColor inactiveColor MEMBER m_inactiveColor WRITE setInactiveColor NOTIFY changed)
    Q_PROPERTY(QColor disabledActiveColor MEMBER m_disabledActiveColor WRITE setDisabledActiveColor NOTIFY changed)
    Q_PROPERTY(QColor disabledInactiveColor MEMBER m_disabledInactiveColor WRITE setDisabledInactiveColor NOTIFY changed)
public:
    explicit CustomTrackShape(QQuickItem *parent = nullptr);

    qreal trackHeight() const { return m_trackHeight; }
    void setTrackHeight(qreal height);
    qreal thumbX() const { return m_thumbX; }
    void setThumbX(qreal x);
    void setActiveColor(const QColor &c) { setColor(m_activeColor, c); }
    void setInactiveColor(const QColor &c) { setColor(m_inactiveColor, c); }
    void setDisabledActiveColor(const QColor &c) { setColor(m_disabledActiveColor, c); }
    void setDisabledInactiveColor(const QColor &c) { setColor(m_disabledInactiveColor, c); }

    // The rectangles drawn, in item coordinates (empty when not drawn).
    QRectF playedRect() const;
    QRectF restRect() const;
    QColor shownActiveColor() const;
    QColor shownInactiveColor() const;

signals:
    void changed();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setColor(QColor &member, const QColor &c);

    qreal m_trackHeight = 4;
    qreal m_thumbX = 0;
    QColor m_activeColor;
    QColor m_inactiveColor;
    QColor m_disabledActiveColor;
    QColor m_disabledInactiveColor;
    EnableProgress m_enable;
};

// The thumb: a square of side 2r centred in the item, corner radius 4,
// where r moves from 1 (disabled) to 10 (enabled) with the enable
// animation, and the colour from the disabled thumb colour to the thumb
// colour. The item is the 20 by 20 box of the enabled thumb; the square
// shrinks inside it when disabled.
class CustomTrackThumbShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor disabledColor MEMBER m_disabledColor WRITE setDisabledColor NOTIFY changed)
    Q_PROPERTY(qreal radius READ radius NOTIFY changed)
public:
    explicit CustomTrackThumbShape(QQuickItem *parent = nullptr);

    void setColor(const QColor &c);
    void setDisabledColor(const QColor &c);
    qreal radius() const;
    QColor shownColor() const;

    void paint(QPainter *painter) override;

signals:
    void changed();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void componentComplete() override;

private:
    void progressed();

    QColor m_color;
    QColor m_disabledColor;
    EnableProgress m_enable;
};
