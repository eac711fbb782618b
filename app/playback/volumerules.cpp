/*
 * Computes the volume control's results from plain numbers and keeps no state, so the caller
 * passes in the drag volume.
 */
#include "volumerules.h"

#include <algorithm>

namespace volumerules {

QString glyph(double volume)
{
    char16_t code;
    // Written as a negation so that NaN takes this branch too.
    if (!(volume > 0))
        code = 0xE874;
    else if (volume < 20)
        code = 0xE873;
    else if (volume < 50)
        code = 0xE875;
    else if (volume < 90)
        code = 0xE876;
    else
        code = 0xE877;
    return QString(QChar(code));
}

double toggled(double volume, double dragVolume)
{
    return volume > 0 ? 0.0 : dragVolume;
}

double onSlider(double volume)
{
    return std::clamp(volume, 0.0, 100.0);
}

double wheeled(double volume, int angleDelta)
{
    // Half a notch up (60) from 99 gives 101.5, capped at 100; a notch down from 130 gives 125,
    // and from 3 gives 0.
    const double target = volume + wheelStep * angleDelta / 120.0;
    if (angleDelta > 0)
        return volume >= 100.0 ? volume : qMin(target, 100.0);
    return qMax(qMin(target, volume), 0.0);
}

} // namespace volumerules
