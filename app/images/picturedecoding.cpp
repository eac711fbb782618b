#include "picturedecoding.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QMutex>

#include <algorithm>
#include <cmath>

namespace picturedecoding {

namespace {

QSize scaledToHeight(QSize own, int height)
{
    return {std::max(1, int(std::lround(double(own.width()) * height / own.height()))), height};
}

QSize scaledToWidth(QSize own, int width)
{
    return {width, std::max(1, int(std::lround(double(own.height()) * width / own.width())))};
}

// `size` shrunk, keeping its proportions, to fit in `box`; never enlarged.
QSize fittedInto(QSize size, QSize box)
{
    if (size.width() <= box.width() && size.height() <= box.height())
        return size;
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    const QSize scaled(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)));
    return scaled.expandedTo({1, 1}).boundedTo(box);
}

qint64 pixels(QSize size)
{
    return qint64(size.width()) * size.height();
}

// Bytes a decoder allocates for a picture of `size`: at least 4 per pixel
// (the 32-bit formats pictures are decoded into), more for deep formats.
qint64 bytesFor(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return pixels(size) * std::max(4, bits / 8);
}

// Raises Qt's allocation limit to at least `bytes`; never lowers it. The
// limit is process-wide, so it only grows, and only as far as a picture
// needs.
void allowAllocation(qint64 bytes)
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    const qint64 megabytes = bytes / (1024 * 1024) + 1;
    const int current = QImageReader::allocationLimit();
    if (current > 0 && current < megabytes)
        QImageReader::setAllocationLimit(int(megabytes));
}

}

QSize decodedSize(QSize own, QSize requested)
{
    if (own.isEmpty())
        return own;
    const int width = requested.width();
    const int height = requested.height();
    QSize size = own;
    if (width > 0 && height > 0)
        size = fittedInto(own, requested);
    else if (height > 0)
        size = scaledToHeight(own, height);
    else if (width > 0)
        size = scaledToWidth(own, width);
    return fittedInto(size, {maxDecodedSide, maxDecodedSide});
}

QImage decode(QImageReader &reader, QSize requested)
{
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (stored.isEmpty())
        return reader.read();
    // Sizes are asked and answered as the picture is shown; the decoder
    // scales the picture as stored, before turning it.
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    const QSize shown = turned ? stored.transposed() : stored;
    const QSize target = decodedSize(shown, requested);
    const QSize storedTarget = turned ? target.transposed() : target;

    // A decoder that scales decodes at less than twice the target in each
    // direction, but at no less than an eighth of the picture (JPEG halves
    // up to three times while the result stays at least the target); the
    // others decode the whole picture first.
    const bool scales = reader.supportsOption(QImageIOHandler::ScaledSize);
    const QSize eighth((stored.width() + 7) / 8, (stored.height() + 7) / 8);
    const QSize decoded = scales ? stored.boundedTo(storedTarget * 2).expandedTo(eighth) : stored;
    if (pixels(decoded) > maxPictureSize)
        return {};
    allowAllocation(std::max(bytesFor(decoded, reader.imageFormat()), bytesFor(target, QImage::Format_ARGB32)));
    if (storedTarget != stored)
        reader.setScaledSize(storedTarget);
    return reader.read();
}

QImage decodeFile(const QString &path, QSize requested)
{
    QImageReader reader(path);
    return decode(reader, requested);
}

}
