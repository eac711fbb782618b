// How the player shows times. Durations are in microseconds.
#pragma once

#include <QString>
#include <QtGlobal>

namespace playertime {

// Minutes modulo 60 and seconds modulo 60, two digits each: "07:05".
QString formatMMSS(qint64 duration);
// Whole hours without leading zeros, then minutes and seconds as above:
// "1:02:10", "10:05:03".
QString formatHHMMSS(qint64 duration);
// formatMMSS under one hour, formatHHMMSS from one hour on.
QString formatDuration(qint64 duration);

// "position / length", each formatted on its own, so one text can mix the
// two forms ("59:58 / 1:02:10").
QString timerText(qint64 position, qint64 length);

} // namespace playertime
