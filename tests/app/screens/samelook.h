// Whether two screenshots of one screen, one drawn by OpenGL and one by the
// software scene graph, show the same thing. The renderers antialias text
// and curves each their own way, so a pixel may differ a little anywhere and
// a lot along the edges of letters; what must not differ is anything a user
// would call another picture: a card, a cover or the video missing, an area
// of another colour, the layout moved.
//
// Two bounds, on the pixels that differ by more than `channel` in a colour
// channel: their share of the whole picture, and their share of any one
// square of `tile` pixels. Antialiasing is thin and spread along edges, so
// it fills no square; a missing picture or a shifted row of text fills the
// squares it covers even where it is too small to count in the whole.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QString>

#include <algorithm>

namespace samelook {

struct Tolerance {
    int channel = 48; // of brightness
    int reach = 1;    // pixels
    int colour = 32;  // in a colour channel of a block's mean
    int block = 8;    // pixels
    double share = 0.004;
    int tile = 16;
    double tileShare = 0.3;
};

struct Comparison {
    bool same = false;
    QString why;        // what failed, when something did
    qint64 differing = 0;
    double share = 0;   // of all the pixels
    double worstTileShare = 0;
    QPoint worstTile;   // the top left corner of the square with the most
    QImage difference;  // the first picture dimmed, the differing pixels red
};

inline int channelDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

inline Comparison compare(const QImage &first, const QImage &second, const Tolerance &tolerance = {})
{
    Comparison result;
    if (first.isNull() || second.isNull()) {
        result.why = QStringLiteral("a picture is missing");
        return result;
    }
    if (first.size() != second.size()) {
        result.why = QStringLiteral("the sizes differ: %1x%2 and %3x%4")
                         .arg(first.width()).arg(first.height()).arg(second.width()).arg(second.height());
        return result;
    }
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    const int width = a.width(), height = a.height(), tile = tolerance.tile;
    const int columns = (width + tile - 1) / tile, rows = (height + tile - 1) / tile;
    QList<int> perTile(columns * rows, 0);

    // Brightness, pixel by pixel: one renderer antialiases letters in
    // colour (subpixel), the other in grey, and may place a letter's edge a
    // pixel apart. A pixel matches when one near it in the other picture has
    // its brightness.
    const int reach = tolerance.reach;
    const auto brightness = [](const QImage &in) {
        QImage grey(in.size(), QImage::Format_Grayscale8);
        for (int y = 0; y < in.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(in.constScanLine(y));
            uchar *out = grey.scanLine(y);
            for (int x = 0; x < in.width(); ++x)
                out[x] = uchar(qGray(line[x]));
        }
        return grey;
    };
    const QImage greyA = brightness(a), greyB = brightness(b);
    const auto matched = [&](const QImage &in, int x, int y, int value) {
        for (int dy = std::max(0, y - reach); dy <= std::min(height - 1, y + reach); ++dy) {
            const uchar *line = in.constScanLine(dy);
            for (int dx = std::max(0, x - reach); dx <= std::min(width - 1, x + reach); ++dx) {
                if (std::abs(line[dx] - value) <= tolerance.channel)
                    return true;
            }
        }
        return false;
    };
    // Colour, by blocks of `block` pixels: the subpixel fringes of a letter
    // even out within one; another colour does not.
    const int block = tolerance.block;
    const QSize blocks((width + block - 1) / block, (height + block - 1) / block);
    const QImage meanA = a.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage meanB = b.scaled(blocks, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    result.difference = QImage(a.size(), QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *lineA = greyA.constScanLine(y);
        const uchar *lineB = greyB.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(result.difference.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const bool sameLight = std::abs(lineA[x] - lineB[x]) <= tolerance.channel
                || (matched(greyB, x, y, lineA[x]) && matched(greyA, x, y, lineB[x]));
            const bool sameColour =
                channelDifference(meanA.pixel(x / block, y / block), meanB.pixel(x / block, y / block))
                <= tolerance.colour;
            if (!sameLight || !sameColour) {
                ++result.differing;
                ++perTile[(y / tile) * columns + x / tile];
                out[x] = qRgb(255, 0, 0);
            } else {
                const int grey = lineA[x] / 3;
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }

    result.share = double(result.differing) / (double(width) * height);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int area = (std::min(tile, width - column * tile)) * (std::min(tile, height - row * tile));
            const double share = double(perTile[row * columns + column]) / area;
            if (share > result.worstTileShare) {
                result.worstTileShare = share;
                result.worstTile = QPoint(column * tile, row * tile);
            }
        }
    }
    // The worst square framed in yellow, for whoever looks at the picture.
    if (result.worstTileShare > 0) {
        QPainter painter(&result.difference);
        painter.setPen(QColor(Qt::yellow));
        painter.drawRect(QRect(result.worstTile, QSize(tile, tile)).adjusted(-2, -2, 1, 1));
    }

    const QString numbers = QStringLiteral("%1 pixels (%2%) differ; the worst %3x%3 square at (%4, %5) has %6% of them")
                                .arg(result.differing)
                                .arg(result.share * 100, 0, 'f', 3)
                                .arg(tile)
                                .arg(result.worstTile.x())
                                .arg(result.worstTile.y())
                                .arg(result.worstTileShare * 100, 0, 'f', 1);
    if (result.share > tolerance.share)
        result.why = QStringLiteral("too many pixels differ (at most %1%): ").arg(tolerance.share * 100) + numbers;
    else if (result.worstTileShare > tolerance.tileShare)
        result.why = QStringLiteral("an area differs (at most %1% of a square): ").arg(tolerance.tileShare * 100) + numbers;
    else
        result.why = numbers;
    result.same = result.share <= tolerance.share && result.worstTileShare <= tolerance.tileShare;
    return result;
}

// The screens the shots run draws, in its order; each is saved as NAME.png
// in a folder named by the renderer.
inline const QStringList &screens()
{
    static const QStringList names{
        QStringLiteral("home-history"), QStringLiteral("home-albums"), QStringLiteral("home-shows"),
        QStringLiteral("home-films"),   QStringLiteral("search"),      QStringLiteral("settings"),
        QStringLiteral("drop"),         QStringLiteral("text-view"),   QStringLiteral("player-video"),
        QStringLiteral("player-picture"),
    };
    return names;
}

} // namespace samelook
