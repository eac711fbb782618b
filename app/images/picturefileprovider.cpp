#include "picturefileprovider.h"

#include "imageanswer.h"
#include "picturedecoding.h"

#include "library/indeximagesource.h"

#include <QThreadPool>

#include <atomic>

namespace {

std::atomic<int> liveAnswers{0};

// One answer: made on the image loader's thread, filled on a pool thread and
// finished once, also after cancel(); the engine deletes the response after
// it, so the pool job touches it no more then.
class PictureFileResponse : public ImageAnswer
{
public:
    PictureFileResponse() { ++liveAnswers; }
    ~PictureFileResponse() override { --liveAnswers; }

    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(m_image);
    }
    QString errorString() const override { return m_error; }

    void decode(const QString &path, QSize requested)
    {
        m_image = picturedecoding::decodeFile(path, requested);
        if (m_image.isNull())
            m_error = QStringLiteral("cannot decode %1").arg(path);
        finishOnOwnThread();
    }

private:
    QImage m_image;
    QString m_error;
};

}

PictureFileProvider::PictureFileProvider(QThreadPool *pool)
    : m_pool(pool ? pool : QThreadPool::globalInstance())
{
}

int PictureFileProvider::answersInFlight()
{
    return liveAnswers.load();
}

QQuickImageResponse *PictureFileProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new PictureFileResponse;
    m_pool->start(
        [response, path = pathOfImageId(id), requestedSize] { response->decode(path, requestedSize); });
    return response;
}
