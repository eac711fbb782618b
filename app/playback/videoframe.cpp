/*
 * Keeps an image node in step with the newest frame of a software surface. The surface's
 * frameChanged signal only schedules an update; the texture is made in updatePaintNode().
 * m_shownFrame links the two: it is the number of the frame in the node, and goes back to 0 when
 * the node is dropped or the surface changes.
 */
#include "videoframe.h"

#include "mpvsoftwarevideo.h"

#include <QQuickWindow>
#include <QSGImageNode>

VideoFrame::VideoFrame(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void VideoFrame::setSurface(QQuickItem *surface)
{
    if (m_surface == surface)
        return;
    // Otherwise frames of the former surface would go on scheduling updates here.
    disconnect(m_frames);
    m_surface = surface;
    m_shownFrame = 0;
    if (auto *software = qobject_cast<MpvSoftwareVideoItem *>(surface))
        m_frames = connect(software, &MpvSoftwareVideoItem::frameChanged, this, &QQuickItem::update);
    update();
    emit surfaceChanged();
}

QSGNode *VideoFrame::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const QRectF rect = boundingRect();
    if (!m_surface || rect.isEmpty() || !window()) {
        delete node;
        m_shownFrame = 0;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setFiltering(QSGTexture::Linear);
        m_shownFrame = 0;
    }
    if (auto *software = qobject_cast<MpvSoftwareVideoItem *>(m_surface.data())) {
        if (software->frame().isNull()) {
            delete node;
            m_shownFrame = 0;
            return nullptr;
        }
        // An update for a resize finds the same number, keeps the texture and only sets the
        // rectangle.
        if (m_shownFrame != software->frameNumber()) {
            node->setTexture(window()->createTextureFromImage(software->frame()));
            // The node then deletes its texture when the next frame replaces it or the node itself
            // goes.
            node->setOwnsTexture(true);
            m_shownFrame = software->frameNumber();
        }
    } else {
        delete node;
        m_shownFrame = 0;
        return nullptr;
    }
    node->setRect(rect);
    return node;
}

void VideoFrame::releaseResources()
{
    m_shownFrame = 0;
}
