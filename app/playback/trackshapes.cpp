/*
 * Draws the two visible parts of a slider: a track made of two scene graph rectangles and a thumb
 * painted with QPainter. Each owns an EnableProgress, a number from 0 (disabled) to 1 (enabled)
 * that blends its colours and, for the thumb, its radius. A change of the enabled state starts the
 * animation, and each step calls back into the item to schedule a repaint; componentComplete first
 * settles the number without animating. The setters signal and repaint only on a real change.
 */
#include "trackshapes.h"

#include "frame/styles.h"

#include <QPainter>
#include <QSGSimpleRectNode>

namespace {

constexpr int enableDuration = 75;
constexpr qreal thumbRadiusEnabled = 10;
constexpr qreal thumbRadiusDisabled = 1;
constexpr qreal thumbCornerRadius = 4;

qreal lerp(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

QColor lerp(const QColor &a, const QColor &b, qreal t)
{
    return QColor::fromRgbF(float(lerp(a.redF(), b.redF(), t)), float(lerp(a.greenF(), b.greenF(), t)),
                            float(lerp(a.blueF(), b.blueF(), t)), float(lerp(a.alphaF(), b.alphaF(), t)));
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

EnableProgress::EnableProgress(QQuickItem *item, std::function<void()> changed)
{
    m_animation.setDuration(enableDuration);
    // The item is the connection's context, so the connection ends with it. The lambda also holds
    // this, so an EnableProgress must stay at its address as long as the animation can run.
    QObject::connect(&m_animation, &QVariantAnimation::valueChanged, item, [this, changed](const QVariant &v) {
        m_value = v.toReal();
        changed();
    });
}

void EnableProgress::settle(bool enabled)
{
    m_animation.stop();
    m_value = enabled ? 1.0 : 0.0;
}

void EnableProgress::enabledChanged(bool enabled)
{
    m_animation.stop();
    // Starts from the value now shown, so a reversal halfway does not jump: disabling at 0.4 runs
    // from 0.4 to 0.
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(enabled ? 1.0 : 0.0);
    m_animation.start();
}

CustomTrackShape::CustomTrackShape(QQuickItem *parent)
    : QQuickItem(parent)
    , m_enable(this, [this] { update(); })
{
    // The theme's slider colours; a slider may choose its own.
    const Theme theme = Styles::darktheme();
    m_activeColor = theme.sliderActiveTrack;
    m_inactiveColor = withAlpha(theme.primary, 0.24);
    m_disabledActiveColor = withAlpha(theme.onSurface, 0.32);
    m_disabledInactiveColor = withAlpha(theme.onSurface, 0.12);
    // Without this flag the scene graph does not call updatePaintNode.
    setFlag(ItemHasContents);
}

void CustomTrackShape::setTrackHeight(qreal height)
{
    if (m_trackHeight == height)
        return;
    m_trackHeight = height;
    emit changed();
    update();
}

void CustomTrackShape::setThumbX(qreal x)
{
    if (m_thumbX == x)
        return;
    m_thumbX = x;
    emit changed();
    update();
}

void CustomTrackShape::setColor(QColor &member, const QColor &c)
{
    if (member == c)
        return;
    member = c;
    emit changed();
    update();
}

QRectF CustomTrackShape::playedRect() const
{
    if (!(m_trackHeight > 0))
        return {};
    const qreal top = (height() - m_trackHeight) / 2;
    // A layout in progress may give the track a width below 0 for a frame.
    const qreal x = qBound<qreal>(0, m_thumbX, qMax<qreal>(0, width()));
    // One pixel taller than the rest at the top and the bottom: item height 20 and track height 4
    // give top 8, so this part covers 7 to 13 and the rest 8 to 12.
    return QRectF(0, top - 1, x, m_trackHeight + 2);
}

QRectF CustomTrackShape::restRect() const
{
    if (!(m_trackHeight > 0))
        return {};
    const qreal top = (height() - m_trackHeight) / 2;
    const qreal right = qMax<qreal>(0, width());
    // The same bound as in playedRect, so the two parts meet at one x without a gap or an overlap.
    const qreal x = qBound<qreal>(0, m_thumbX, right);
    return QRectF(x, top, right - x, m_trackHeight);
}

QColor CustomTrackShape::shownActiveColor() const
{
    return lerp(m_disabledActiveColor, m_activeColor, m_enable.value());
}

QColor CustomTrackShape::shownInactiveColor() const
{
    return lerp(m_disabledInactiveColor, m_inactiveColor, m_enable.value());
}

QSGNode *CustomTrackShape::updatePaintNode(QSGNode *node, UpdatePaintNodeData *)
{
    // Both children are made once and then reused. Their order matters: the first is the played
    // part and the last is the rest, as the casts below assume.
    if (!node) {
        node = new QSGNode;
        node->appendChildNode(new QSGSimpleRectNode);
        node->appendChildNode(new QSGSimpleRectNode);
    }
    auto *played = static_cast<QSGSimpleRectNode *>(node->firstChild());
    auto *rest = static_cast<QSGSimpleRectNode *>(node->lastChild());
    played->setRect(playedRect());
    played->setColor(shownActiveColor());
    rest->setRect(restRect());
    rest->setColor(shownInactiveColor());
    return node;
}

void CustomTrackShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    // Changes before completion start no animation, since componentComplete settles the value.
    if (change == ItemEnabledHasChanged && isComponentComplete())
        m_enable.enabledChanged(value.boolValue);
    QQuickItem::itemChange(change, value);
}

void CustomTrackShape::componentComplete()
{
    QQuickItem::componentComplete();
    m_enable.settle(isEnabled());
}

void CustomTrackShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

CustomTrackThumbShape::CustomTrackThumbShape(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_enable(this, [this] { progressed(); })
{
    const Theme theme = Styles::darktheme();
    m_color = theme.sliderThumb;
    // A blend of 62% surface and 38% opaque onSurface, unlike the track's disabled colours, which
    // only set the alpha.
    m_disabledColor = lerp(theme.surface, withAlpha(theme.onSurface, 1.0), 0.38);
    setAntialiasing(true);
    setImplicitSize(2 * thumbRadiusEnabled, 2 * thumbRadiusEnabled);
}

void CustomTrackThumbShape::setColor(const QColor &c)
{
    if (m_color == c)
        return;
    m_color = c;
    emit changed();
    update();
}

void CustomTrackThumbShape::setDisabledColor(const QColor &c)
{
    if (m_disabledColor == c)
        return;
    m_disabledColor = c;
    emit changed();
    update();
}

qreal CustomTrackThumbShape::radius() const
{
    return lerp(thumbRadiusDisabled, thumbRadiusEnabled, m_enable.value());
}

QColor CustomTrackThumbShape::shownColor() const
{
    return lerp(m_disabledColor, m_color, m_enable.value());
}

void CustomTrackThumbShape::progressed()
{
    // Unlike the track, which only repaints, the thumb also signals at each step, since radius()
    // and shownColor() change with the progress.
    emit changed();
    update();
}

void CustomTrackThumbShape::paint(QPainter *painter)
{
    const qreal r = radius();
    const QColor colour = shownColor();
    if (colour.alpha() == 0)
        return;
    const QRectF square(width() / 2 - r, height() / 2 - r, 2 * r, 2 * r);
    // Capped at r because a corner of 4 would exceed the disabled radius of 1. The disabled thumb
    // is thus a circle 2 across, the enabled one a square of 20 with corners of 4.
    const qreal corner = qMin(thumbCornerRadius, r);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(square, corner, corner);
}

void CustomTrackThumbShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemEnabledHasChanged && isComponentComplete())
        m_enable.enabledChanged(value.boolValue);
    QQuickPaintedItem::itemChange(change, value);
}

void CustomTrackThumbShape::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_enable.settle(isEnabled());
}
