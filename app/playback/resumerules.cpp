#include "resumerules.h"

namespace resumerules {

bool keepsPlace(bool video, qint64 length)
{
    return video && length >= kShortestKept;
}

qint64 placeToKeep(bool video, qint64 position, qint64 length)
{
    if (!keepsPlace(video, length) || position < kLeastKept)
        return 0;
    // Integer percent of the length, so the edge does not depend on rounding.
    if (position * 100 >= length * kWatchedPercent)
        return 0;
    return position;
}

double watchedPart(qint64 position, qint64 length)
{
    if (position <= 0 || length <= 0)
        return 0.0;
    return position >= length ? 1.0 : double(position) / double(length);
}

} // namespace resumerules
