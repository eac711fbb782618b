// The image source of every audio and video file: the picture stored in the
// file's tags, or else a frame of the video, both asked of the index library
// and decoded at the height the view asks for.
#pragma once

#include "imageanswer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QQuickAsyncImageProvider>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>

class LibraryIndex;

// How one picture is fetched: the two index operations, swappable so tests
// can count them.
struct IndexPictureSource {
    std::function<QCoro::Task<QByteArray>(QString path)> tagimage;
    std::function<QCoro::Task<QByteArray>(QString path)> frameimageascache;

    // The index's own (frameimageascache in its data directory); the index
    // must outlive the source.
    static IndexPictureSource fromIndex(LibraryIndex &index);
};

// Decodes picture bytes at the requested size, as picturedecoding.h says.
// Bytes that are empty or no picture give the broken-glass picture decoded
// the same way. Any thread.
QImage decodePicture(const QByteArray &bytes, const QSize &requested);

// The tag picture, or the video frame when the tags hold none, decoded off
// the UI thread. Fails (throws) only when an index call fails. UI thread.
QCoro::Task<QImage> loadIndexPicture(const IndexPictureSource &source, QString path, QSize requested);

// One answer of the provider. Made on the image loader's thread; the work
// runs on the UI thread (the index client lives there) and finished() is
// emitted exactly once, also after cancel(), so the engine can delete it.
class IndexImageResponse : public ImageAnswer
{
public:
    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    void cancel() override { m_cancelled = true; }

    bool cancelled() const { return m_cancelled; }
    void finish(QImage image, QString error);
    const QImage &image() const { return m_image; }

private:
    QImage m_image;
    QString m_error;
    std::atomic_bool m_cancelled = false;
};

// Registered under the id "index" (image://index/<percent-encoded path>).
// The id arrives percent-encoded; sourceSize.height arrives as QSize(0, h).
// A failing index call ends the load with an error, so the view shows its
// error replacement.
class IndexImageProvider : public QQuickAsyncImageProvider
{
public:
    explicit IndexImageProvider(IndexPictureSource source);
    ~IndexImageProvider() override;

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    IndexPictureSource m_source;
    // Lives on the UI thread: requests are handed over to it.
    QObject *m_uiThread;
};
