/*
 * Works out scale, zoom and decode sizes by plain arithmetic on the numbers passed in, and takes
 * its two fixed picture sources from the embedded images; nothing here keeps state between calls.
 */
#include "thumbnails.h"

#include "library/embeddedimages.h"

#include <algorithm>
#include <cmath>

QUrl Thumbnails::brokenGlass()
{
    return EmptyMemoryImage();
}

QUrl Thumbnails::vorlaneIcon()
{
    return vorlaneIconSource();
}

QString Thumbnails::fileUri(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

double Thumbnails::fitScale(double viewWidth, double viewHeight, double pictureWidth, double pictureHeight)
{
    // The negated comparisons also catch NaN. A 4000 x 3000 picture in an 800 x 800 view gives
    // min(1, 0.2, 0.267) = 0.2.
    if (!(pictureWidth > 0) || !(pictureHeight > 0) || !(viewWidth > 0) || !(viewHeight > 0))
        return 1.0;
    return std::min({1.0, viewWidth / pictureWidth, viewHeight / pictureHeight});
}

double Thumbnails::clampZoom(double zoom)
{
    return std::clamp(zoom, 1.0, maxZoom);
}

namespace {
int pixelsOf(double side, double pixelRatio, double factor, int most)
{
    const double ratio = pixelRatio > 0 ? pixelRatio : 1.0;
    // A side that is not positive takes the cap itself; 1000 at ratio 1.5 and factor 8 gives
    // 12000, cut to 4096.
    const double pixels = side > 0 ? side * ratio * factor : most;
    return int(std::clamp(std::ceil(pixels), 1.0, double(most)));
}
}

QSize Thumbnails::screenDecodeSize(double screenWidth, double screenHeight, double pixelRatio)
{
    return {pixelsOf(screenWidth, pixelRatio, 1.0, zoomDecodeSide),
            pixelsOf(screenHeight, pixelRatio, 1.0, zoomDecodeSide)};
}

QSize Thumbnails::zoomDecodeSize(double screenWidth, double screenHeight, double pixelRatio)
{
    return {pixelsOf(screenWidth, pixelRatio, maxZoom, zoomDecodeSide),
            pixelsOf(screenHeight, pixelRatio, maxZoom, zoomDecodeSide)};
}
