// The base of the answers the image providers give the views' image loader.
#pragma once

#include <QMetaObject>
#include <QQuickImageResponse>

// An answer finished from another thread (a decoding pool thread, the UI
// thread). Qt's image loader listens to finished() only once
// requestImageResponse() has returned, and learns of a finish emitted
// before that only through a note queued to its own thread: a finish from
// another thread can fall between the two and be missed, leaving the
// picture loading for ever and the answer never deleted. So the finish is
// emitted on the answer's own thread (the loader's, which made it), queued
// behind the request that made it: the loader is listening by then.
class ImageAnswer : public QQuickImageResponse
{
protected:
    // Any thread; at most once an answer.
    void finishOnOwnThread()
    {
        QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
    }
};
