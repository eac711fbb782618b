// The image source of every picture file (image://picture/<percent-encoded
// path>): the file decoded by the application at the size the view asks
// for (picturedecoding.h), so a photo of any size a camera makes opens, and
// a strip or a card never decodes one at full size.
#pragma once

#include <QQuickAsyncImageProvider>

class QThreadPool;

// A file that cannot be read or decoded ends its load with an error, so the
// view shows its broken-glass replacement. Decoding runs on a thread of the
// pool given (Qt's global pool unless told otherwise), so big pictures
// decode side by side and never hold up the image loader's thread. The pool
// must outlive every answer the provider started.
class PictureFileProvider : public QQuickAsyncImageProvider
{
public:
    explicit PictureFileProvider(QThreadPool *pool = nullptr);
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // How many answers exist that the engine has not yet deleted: a load
    // still decoding, or finished and not yet taken by the image loader.
    static int answersInFlight();

private:
    QThreadPool *m_pool;
};
