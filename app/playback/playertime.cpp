/*
 * Builds time texts by integer division of microseconds, so fractions of a second are cut, not
 * rounded; the long form puts the hours before the short one.
 */
#include "playertime.h"

namespace playertime {

namespace {

constexpr qint64 second = 1000000;
constexpr qint64 minute = 60 * second;
constexpr qint64 hour = 60 * minute;

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatMMSS(qint64 duration)
{
    // For 3723000000 the minutes are 62 % 60 = 2 and the seconds 3723 % 60 = 3, giving "02:03".
    return twoDigits(duration / minute % 60) + QLatin1Char(':') + twoDigits(duration / second % 60);
}

QString formatHHMMSS(qint64 duration)
{
    return QString::number(duration / hour) + QLatin1Char(':') + formatMMSS(duration);
}

QString formatDuration(qint64 duration)
{
    return duration / hour < 1 ? formatMMSS(duration) : formatHHMMSS(duration);
}

QString timerText(qint64 position, qint64 length)
{
    return formatDuration(position) + QStringLiteral(" / ") + formatDuration(length);
}

} // namespace playertime
