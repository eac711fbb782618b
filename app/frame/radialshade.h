// A rectangle filled with a radial gradient from its centre (the centre
// colour) to the circle that touches its nearer sides (the edge colour),
// the edge colour beyond. Drawn once into a picture for its size and shown
// as an image node, which both renderers draw whole wherever the window
// asks for it again: the software renderer repaints only the parts of the
// window that changed, and a Shape's gradient left stripes of what lay
// beneath in those parts. UI thread; the node is made on the render thread
// while the UI thread waits.
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class RadialShade : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor centerColor READ centerColor WRITE setCenterColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor edgeColor READ edgeColor WRITE setEdgeColor NOTIFY colorsChanged)
public:
    explicit RadialShade(QQuickItem *parent = nullptr);

    QColor centerColor() const { return m_center; }
    void setCenterColor(const QColor &color);
    QColor edgeColor() const { return m_edge; }
    void setEdgeColor(const QColor &color);

    // The picture for a size in device pixels.
    static QImage paint(QSize pixels, const QColor &center, const QColor &edge);

signals:
    void colorsChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QColor m_center = Qt::black;
    QColor m_edge = Qt::black;
    bool m_stale = true; // the node's picture no longer fits
};
