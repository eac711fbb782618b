#include "videoframe.h"

#include "mpvsoftwarevideo.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTextureProvider>

VideoFrame::VideoFrame(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void VideoFrame::setSurface(QQuickItem *surface)
{
    if (m_surface == surface)
        return;
    disconnect(m_frames);
    disconnect(m_texture);
    m_surface = surface;
    m_shownFrame = 0;
    if (auto *software = qobject_cast<MpvSoftwareVideoItem *>(surface))
        m_frames = connect(software, &MpvSoftwareVideoItem::frameChanged, this, &QQuickItem::update);
    update();
    emit surfaceChanged();
}

// Render thread: a new texture of the OpenGL surface (a new framebuffer
// after a resize, or a new frame in it) asks for a new frame here too.
void VideoFrame::followProvider()
{
    if (m_texture || !m_surface || !m_surface->isTextureProvider() || !m_surface->textureProvider())
        return;
    m_texture = connect(m_surface->textureProvider(), &QSGTextureProvider::textureChanged, this, &QQuickItem::update,
                        Qt::QueuedConnection);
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
        if (m_shownFrame != software->frameNumber()) {
            node->setTexture(window()->createTextureFromImage(software->frame()));
            node->setOwnsTexture(true);
            m_shownFrame = software->frameNumber();
        }
    } else if (m_surface->isTextureProvider() && m_surface->textureProvider()) {
        followProvider();
        QSGTexture *texture = m_surface->textureProvider()->texture();
        if (!texture) {
            delete node;
            return nullptr;
        }
        node->setOwnsTexture(false);
        node->setTexture(texture);
        node->markDirty(QSGNode::DirtyMaterial); // the same texture holds a new frame
    }
    node->setRect(rect);
    return node;
}

void VideoFrame::releaseResources()
{
    disconnect(m_texture);
    m_texture = {};
    m_shownFrame = 0;
}
