/*
 * Converts linearly between a pixel offset and a value, clamping the fraction of the track to 0 to
 * 1 in both directions.
 */
#include "slidergeometry.h"

#include <algorithm>
#include <cmath>

namespace slidergeometry {

double valueAt(qreal x, qreal width, double from, double to)
{
    // Written as negated comparisons so that NaN also takes this exit.
    if (!(width > 0) || !(to > from))
        return from;
    return from + std::clamp(x / width, 0.0, 1.0) * (to - from);
}

qreal columnOf(double value, qreal width, double from, double to)
{
    if (!(width > 0) || !(to > from))
        return 0;
    return std::round(std::clamp((value - from) / (to - from), 0.0, 1.0) * width);
}

} // namespace slidergeometry
