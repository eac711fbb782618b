// Where a video opened again starts: the rule of the places kept in the
// index, free of any player or screen. Times are in milliseconds.
#pragma once

#include <QtGlobal>

namespace resumerules {

// Videos shorter than this (clips, music videos) always start at 0, as songs
// and pictures do.
constexpr qint64 kShortestKept = 5 * 60 * 1000;
// A stop this close to the start keeps no place.
constexpr qint64 kLeastKept = 15 * 1000;
// A video stopped within its last few percent counts as watched: it starts
// at 0 next time.
constexpr int kWatchedPercent = 95;

// Whether a file keeps a place at all: a video of a known length of at
// least kShortestKept.
bool keepsPlace(bool video, qint64 length);

// The place kept for a video of `length` left at `position`: the position,
// or 0 (nothing kept, a kept one forgotten) near the start, near the end or
// past the length, and for a file that keeps no place.
qint64 placeToKeep(bool video, qint64 position, qint64 length);

// How far a video was watched, 0 to 1, for a place kept at `position` of
// `length`; 0 without a place.
double watchedPart(qint64 position, qint64 length);

} // namespace resumerules
