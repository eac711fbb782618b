#include "thumbnails.h"

#include "library/embeddedimages.h"

#include <algorithm>

QUrl Thumbnails::brokenGlass()
{
    return EmptyMemoryImage();
}

QString Thumbnails::fileUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

double Thumbnails::fitScale(double viewWidth, double viewHeight, double pictureWidth, double pictureHeight)
{
    if (!(pictureWidth > 0) || !(pictureHeight > 0) || !(viewWidth > 0) || !(viewHeight > 0))
        return 1.0;
    return std::min({1.0, viewWidth / pictureWidth, viewHeight / pictureHeight});
}

double Thumbnails::clampZoom(double zoom)
{
    return std::clamp(zoom, 1.0, 8.0);
}
