// The rules of the volume control, on the player's 0 to 100 scale.
#pragma once

#include <QString>

namespace volumerules {

// The volume a never-dragged control restores when it unmutes.
inline constexpr double initialDragVolume = 20.0;

// The glyph of the icon font "Customs" for a volume v:
//   v <= 0        U+E874 (speaker struck through)
//   0 < v < 20    U+E873
//   20 <= v < 50  U+E875
//   50 <= v < 90  U+E876
//   v >= 90       U+E877
QString glyph(double volume);

// The mute toggle: an audible volume goes to 0; a silent one comes back to
// the volume last chosen by dragging.
double toggled(double volume, double dragVolume);

// Where a volume sits on the 0 to 100 slider (W can raise it past 100).
double onSlider(double volume);

// The volume after the mouse wheel turned by `angleDelta` (eighths of a
// degree, 120 a notch; up is louder) over the control: a notch is
// wheelStep, a touchpad's smaller turns their share of it. The wheel stays
// within 0 to 100; a volume already past 100 only comes down.
inline constexpr double wheelStep = 5.0;
double wheeled(double volume, int angleDelta);

} // namespace volumerules
