// The image source of every picture file (image://picture/<percent-encoded
// path>): the file decoded by the application at the size the view asks
// for (picturedecoding.h), so a photo of any size a camera makes opens, and
// a strip or a card never decodes one at full size.
#pragma once

#include <QQuickAsyncImageProvider>

// A file that cannot be read or decoded ends its load with an error, so the
// view shows its broken-glass replacement. Decoding runs on a thread of Qt's
// global pool, so big pictures decode side by side and never hold up the
// image loader's thread.
class PictureFileProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
