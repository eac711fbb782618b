// The one rule for how big a picture is decoded, whatever shows it: the file
// pictures of the strip, the cards and the picture views, and the pictures
// the index library hands over (covers, video frames).
//
// A requested height alone (or a width alone) is the size the picture is
// shown at: it is decoded at exactly that height, the width following its
// proportions. Both given are a box the picture is fitted into, keeping its
// proportions and never enlarged (the picture views ask so). Nothing asked
// (a size of 0 or less, or an invalid size) is the picture's own size. In
// every case the result fits in maxDecodedSide by maxDecodedSide.
//
// Decoders that can decode scaled down (JPEG) are asked to, so a big photo
// costs a fraction of its full size; others decode at full size and are
// scaled after. Qt refuses to allocate more than QImageReader's allocation
// limit (128 MB by default, a 8000 x 6000 photo); the limit is raised as far
// as a picture's decoding needs, up to what a picture of maxPictureSize
// pixels needs. A picture that needs more is not decoded.
//
// Any thread.
#pragma once

#include <QImage>
#include <QSize>

class QIODevice;
class QImageReader;
class QString;

namespace picturedecoding {

// Pixels of the largest picture decoded in full: more than any camera makes
// (200 megapixels), with room for panoramas (16384 x 16384).
inline constexpr qint64 maxPictureSize = 16384LL * 16384;
// No side of a decoded picture is longer.
inline constexpr int maxDecodedSide = 8192;

// The size a picture of size `own` is decoded at for `requested` (see above).
QSize decodedSize(QSize own, QSize requested);

// The picture `reader` reads, decoded at decodedSize(); the null image when it
// cannot be read. Applies the picture's orientation (Exif): the sizes are
// those of the picture as shown.
QImage decode(QImageReader &reader, QSize requested);
QImage decodeFile(const QString &path, QSize requested);

}
