// Where values sit on a horizontal slider track and back. The track spans
// the slider's whole width (no side margins); its left end is `from`.
#pragma once

#include <QtGlobal>

namespace slidergeometry {

// The value under x, x clamped to the track. An empty track or range gives
// `from`.
double valueAt(qreal x, qreal width, double from, double to);

// The pixel column of a value, rounded to whole pixels, so that a value
// that moves less than a pixel gives the same column.
qreal columnOf(double value, qreal width, double from, double to);

} // namespace slidergeometry
