/*
 * Passes each buffer through the states Free, Drawing, Waiting and Lent, and back to Free once
 * reclaim() finds its image unshared. The mutex covers the states and counts, while the pixels are
 * drawn outside it. Each startFrame() needs one finishFrame() or dropFrame() before the next,
 * since m_drawing can name only one buffer.
 */
#include "videoframeexchange.h"

#include <atomic>
#include <cstdlib>

QImage &VideoFrameExchange::startFrame(QSize size)
{
    std::lock_guard lock(m_mutex);
    Q_ASSERT(!m_drawing);
    reclaim();
    Buffer &buffer = pick();
    // A null image (first use) is not detached either, so it is allocated here too. For a lent
    // buffer the assignment drops only this set's reference.
    if (buffer.image.size() != size || !buffer.image.isDetached()) {
        buffer.image = alignedImage(size);
        ++m_allocations;
    }
    buffer.use = Use::Drawing;
    m_drawing = &buffer;
    return buffer.image;
}

bool VideoFrameExchange::finishFrame()
{
    std::lock_guard lock(m_mutex);
    Q_ASSERT(m_drawing);
    // Runs before the new frame is marked, or it would free that one as well.
    for (Buffer &buffer : m_buffers) {
        if (buffer.use == Use::Waiting)
            buffer.use = Use::Free;
    }
    m_drawing->use = Use::Waiting;
    m_drawing = nullptr;
    ++m_finished;
    // Two frames finished without a take() between them return true, then false; after a take()
    // the next one returns true again.
    const bool tell = !m_noticeSent;
    m_noticeSent = true;
    return tell;
}

void VideoFrameExchange::dropFrame()
{
    std::lock_guard lock(m_mutex);
    Q_ASSERT(m_drawing);
    m_drawing->use = Use::Free;
    m_drawing = nullptr;
}

QImage VideoFrameExchange::take()
{
    std::lock_guard lock(m_mutex);
    m_noticeSent = false;
    for (Buffer &buffer : m_buffers) {
        if (buffer.use == Use::Waiting) {
            // The returned copy is made before the lock is released, so reclaim() cannot find this
            // buffer unshared before the caller has its image.
            buffer.use = Use::Lent;
            return buffer.image;
        }
    }
    return {};
}

int VideoFrameExchange::waiting() const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const Buffer &buffer : m_buffers)
        count += buffer.use == Use::Waiting;
    return count;
}

qsizetype VideoFrameExchange::bytesHeld() const
{
    // An image replaced while lent is no longer counted, though its holders still keep it in
    // memory.
    std::lock_guard lock(m_mutex);
    qsizetype bytes = 0;
    for (const Buffer &buffer : m_buffers)
        bytes += buffer.image.sizeInBytes();
    return bytes;
}

quint64 VideoFrameExchange::allocations() const
{
    std::lock_guard lock(m_mutex);
    return m_allocations;
}

quint64 VideoFrameExchange::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void VideoFrameExchange::reclaim()
{
    for (Buffer &buffer : m_buffers) {
        // Only this set's copy is left: the last holder has let go (its
        // release, on whatever thread, comes before the pixels are drawn
        // again).
        if (buffer.use == Use::Lent && buffer.image.isDetached()) {
            std::atomic_thread_fence(std::memory_order_acquire);
            buffer.use = Use::Free;
        }
    }
}

VideoFrameExchange::Buffer &VideoFrameExchange::pick()
{
    // A waiting frame is given up only when no buffer is free: from then on it cannot be taken,
    // even if the new drawing is dropped.
    for (const Use use : {Use::Free, Use::Waiting}) {
        for (Buffer &buffer : m_buffers) {
            if (buffer.use == use)
                return buffer;
        }
    }
    // Every buffer is lent: the first one gets a new image (startFrame), its
    // holders keep the old.
    return m_buffers.front();
}

QImage VideoFrameExchange::alignedImage(QSize size)
{
    // Lines and start on 64-byte boundaries, as libmpv's fast paths want.
    const qsizetype stride = (qsizetype(size.width()) * 4 + 63) / 64 * 64;
    // A width of 100 needs 400 bytes a line, rounded up to 448, so the total is also a multiple of
    // the alignment.
    void *pixels = std::aligned_alloc(64, size_t(stride * size.height()));
    if (!pixels)
        return QImage(size, QImage::Format_RGB32);
    // QImage does not own memory passed to it; the cleanup function frees it when the last copy
    // goes.
    return QImage(static_cast<uchar *>(pixels), size.width(), size.height(), stride, QImage::Format_RGB32,
                  [](void *p) { std::free(p); }, pixels);
}
