/*
 * Answers Qt Quick's picture requests for indexed files. A request returns an empty response at
 * once and queues answer() to the application's thread, which looks for the picture in the file's
 * tags and, when that is empty, for a video frame. Decoding runs in a pool thread, and finish()
 * then hands over the image or an error text.
 */
#include "indeximageprovider.h"

#include "picturedecoding.h"

#include "library/indeximagesource.h"
#include "library/embeddedimages.h"
#include "library/libraryindex.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {
// The path is taken by value so that the coroutine keeps it across the await; the index is only
// referenced and must outlive the lookup.
QCoro::Task<QByteArray> tagPicture(LibraryIndex &index, QString path)
{
    co_return co_await index.client().tagimage(path);
}

QCoro::Task<QByteArray> videoFrame(LibraryIndex &index, QString path)
{
    const QString dataDir = co_await index.dataDir();
    co_return co_await index.client().frameimageascache(dataDir, path);
}
}

IndexPictureSource IndexPictureSource::fromIndex(LibraryIndex &index)
{
    // The lambdas are no coroutines themselves, so nothing suspended depends on their captures.
    return {
        [index = &index](QString path) { return tagPicture(*index, std::move(path)); },
        [index = &index](QString path) { return videoFrame(*index, std::move(path)); },
    };
}

namespace {

QImage decodeBytes(const QByteArray &bytes, const QSize &requested)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return picturedecoding::decode(reader, requested);
}
}

QImage decodePicture(const QByteArray &bytes, const QSize &requested)
{
    QImage image = decodeBytes(bytes, requested);
    // Covers both empty bytes and bytes that cannot be decoded.
    if (image.isNull())
        image = decodeBytes(brokenglass(), requested);
    return image;
}

// The source is held by reference, so the caller must keep it alive until the task ends; answer()
// does so with its own copy.
QCoro::Task<QImage> loadIndexPicture(const IndexPictureSource &source, QString path, QSize requested)
{
    QByteArray bytes = co_await source.tagimage(path);
    if (bytes.isEmpty())
        bytes = co_await source.frameimageascache(path);
    co_return co_await QtConcurrent::run(decodePicture, bytes, requested);
}

QQuickTextureFactory *IndexImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

void IndexImageResponse::finish(QImage image, QString error)
{
    m_image = std::move(image);
    m_error = std::move(error);
    // Comes last, so that image and error are in place when finished() arrives.
    finishOnOwnThread();
}

IndexImageProvider::IndexImageProvider(IndexPictureSource source)
    : m_source(std::move(source))
    , m_uiThread(new QObject)
{
    // A plain object, not a thread: calls queued to it run on the application's thread.
    m_uiThread->moveToThread(QCoreApplication::instance()->thread());
}

IndexImageProvider::~IndexImageProvider()
{
    // Left to the event loop of the thread it lives on, which may differ from this one.
    m_uiThread->deleteLater();
}

namespace {

QCoro::Task<> answer(IndexPictureSource source, IndexImageResponse *response, QString path, QSize requested)
{
    // The engine keeps the response until finished(): it is safe to use
    // until then, cancelled or not.
    if (response->cancelled()) {
        response->finish({}, QStringLiteral("cancelled"));
        co_return;
    }
    QImage image;
    QString error;
    // Nothing awaits this task, so an exception that escaped would leave the response unfinished.
    try {
        image = co_await loadIndexPicture(source, path, requested);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("the index library failed");
    }
    // Reached without an error only when the brokenglass() picture failed to decode as well.
    if (error.isEmpty() && image.isNull())
        error = QStringLiteral("no picture");
    response->finish(std::move(image), std::move(error));
}

}

QQuickImageResponse *IndexImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new IndexImageResponse;
    const QString path = pathOfImageId(id);
    // The source is copied into the call, so a running load does not need the provider.
    QMetaObject::invokeMethod(
        m_uiThread, [source = m_source, response, path, requestedSize] { answer(source, response, path, requestedSize); },
        Qt::QueuedConnection);
    return response;
}
