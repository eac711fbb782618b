// The hand-off of software video frames from the thread that draws them to
// the UI thread that shows them, through a fixed set of image buffers:
// one being drawn, one waiting, one shown. At most one frame waits; a newer
// frame replaces a waiting one the UI thread has not taken, so a UI thread
// that stalls holds no more memory than when it keeps up.
//
// Buffers and who may touch them:
// - startFrame() gives the drawing thread a buffer that nothing else holds
//   (a free one, else the frame still waiting, which the new one replaces);
//   only that thread writes its pixels, until finishFrame() or
//   dropFrame();
// - take() lends the waiting frame to the UI thread as a QImage sharing the
//   buffer; the buffer is free again once every copy of that image is gone
//   (the shown frame, the views' textures), whichever thread drops the last;
// - when every buffer is still lent (views holding older frames), the
//   drawing thread gets a new buffer in place of a lent one, which its
//   holders keep until they let it go: the set stays at `buffers`.
//
// Threads: startFrame(), finishFrame() and dropFrame() on the one drawing
// thread; take() on the UI thread; the counts on any thread.
#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <mutex>

class VideoFrameExchange
{
public:
    static constexpr int buffers = 3;

    // Drawing thread. A buffer of `size` pixels to draw the next frame into;
    // valid until finishFrame() or dropFrame().
    QImage &startFrame(QSize size);
    // The frame drawn makes the waiting one, replacing one not yet taken.
    // True when the UI thread has to be told (it has not been since it last
    // took a frame): at most one notice is ever on its way.
    bool finishFrame();
    // The drawing failed: the buffer is free again.
    void dropFrame();

    // UI thread. The waiting frame, now lent (a null image when none waits).
    QImage take();

    // Any thread. Frames waiting for the UI thread (0 or 1).
    int waiting() const;
    // The bytes of the buffers in the set.
    qsizetype bytesHeld() const;
    // Buffers allocated so far, and frames finished so far.
    quint64 allocations() const;
    quint64 finished() const;

private:
    enum class Use { Free, Drawing, Waiting, Lent };
    struct Buffer {
        QImage image;
        Use use = Use::Free;
    };

    // Frees the lent buffers no one holds any more.
    void reclaim();
    // A buffer the drawing thread may have: free, else waiting, else a lent
    // one given a new image.
    Buffer &pick();
    static QImage alignedImage(QSize size);

    mutable std::mutex m_mutex;
    std::array<Buffer, buffers> m_buffers;
    Buffer *m_drawing = nullptr;
    bool m_noticeSent = false;
    quint64 m_allocations = 0;
    quint64 m_finished = 0;
};
