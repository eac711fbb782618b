/*
 * Paints the gradient into an image and shows it as the texture of a single scene graph node.
 * Colour and size changes only mark the picture stale and request an update, so several changes
 * before a frame cost one repaint in updatePaintNode().
 */
#include "radialshade.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>

RadialShade::RadialShade(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RadialShade::setCenterColor(const QColor &color)
{
    if (m_center == color)
        return;
    m_center = color;
    m_stale = true;
    update();
    emit colorsChanged();
}

void RadialShade::setEdgeColor(const QColor &color)
{
    if (m_edge == color)
        return;
    m_edge = color;
    m_stale = true;
    update();
    emit colorsChanged();
}

void RadialShade::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_stale = true;
        update();
    }
}

QImage RadialShade::paint(QSize pixels, const QColor &center, const QColor &edge)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    const QPointF middle(pixels.width() / 2.0, pixels.height() / 2.0);
    // For 200 by 100 pixels the middle is (100, 50) and the radius 50.
    QRadialGradient gradient(middle, qMin(pixels.width(), pixels.height()) / 2.0);
    gradient.setColorAt(0, center);
    gradient.setColorAt(1, edge);
    QPainter painter(&image);
    // The new image's memory is uninitialised, so the fill must overwrite it; blending a
    // translucent colour would mix in what was there.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(image.rect(), gradient);
    return image;
}

QSGNode *RadialShade::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const QRectF rect = boundingRect();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // An item of 100 by 50 at ratio 1.5 gets a picture of 150 by 75.
    const QSize pixels = (rect.size() * ratio).toSize();
    if (pixels.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setFiltering(QSGTexture::Linear);
        node->setOwnsTexture(true);
        m_stale = true;
    }
    // A new node has no texture yet; m_stale, set above for that case, is tested first and keeps
    // textureSize() from being called through null.
    if (m_stale || node->texture()->textureSize() != pixels) {
        node->setTexture(window()->createTextureFromImage(paint(pixels, m_center, m_edge)));
        m_stale = false;
    }
    node->setRect(rect);
    return node;
}
