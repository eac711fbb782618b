#include "lyric.h"

#include "linetimes.h"

namespace {
constexpr qint64 kMillisecond = 1000;
constexpr qint64 kSecond = 1000 * kMillisecond;
constexpr qint64 kMinute = 60 * kSecond;

QString twoDigits(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int highestTimed(const QList<LyricLine> &lines)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i)
        if (lines[i].time != 0)
            return i;
    return 0;
}
} // namespace

namespace {
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int twoDigitsAt(QStringView text, qsizetype at)
{
    return (text[at].unicode() - u'0') * 10 + (text[at + 1].unicode() - u'0');
}

// The time of the tag "[mm:ss.hh]" at `at` in `text` (two digits each of
// minutes, seconds and hundredths, ASCII digits only), or -1 when none
// starts there.
qint64 timeTagAt(QStringView text, qsizetype at)
{
    constexpr qsizetype tagLength = 10;
    if (text.size() - at < tagLength || text[at] != u'[' || text[at + 3] != u':' || text[at + 6] != u'.'
        || text[at + 9] != u']')
        return -1;
    for (qsizetype digit : {1, 2, 4, 5, 7, 8})
        if (!isDigit(text[at + digit]))
            return -1;
    return twoDigitsAt(text, at + 1) * kMinute + twoDigitsAt(text, at + 4) * kSecond
        + twoDigitsAt(text, at + 7) * 10 * kMillisecond;
}

// Every time tag in `line`, left to right, the ones that do not overlap.
QList<qint64> timeTagsIn(QStringView line)
{
    QList<qint64> times;
    for (qsizetype at = line.indexOf(u'['); at >= 0; at = line.indexOf(u'[', at)) {
        const qint64 time = timeTagAt(line, at);
        if (time < 0) {
            ++at;
            continue;
        }
        times.append(time);
        at += 10;
    }
    return times;
}

// Whether `text` is a header tag such as "[ti:Title]" or "[offset:+200]":
// one bracketed name (letters) and value, with no time tag in it. Read, it
// is a line of its own text at time 0.
bool isHeaderTag(QStringView text)
{
    if (text.size() < 3 || text.front() != u'[' || text.back() != u']')
        return false;
    const qsizetype colon = text.indexOf(u':');
    if (colon < 2 || text.sliced(1, text.size() - 2).contains(u'[') || text.sliced(1, text.size() - 2).contains(u']'))
        return false;
    for (QChar c : text.sliced(1, colon - 1))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return timeTagsIn(text).isEmpty();
}
} // namespace

Lyric Lyric::fromLRC(const QString &text)
{
    Lyric lyric;
    const QList<QStringView> pieces = QStringView(text).split(u'\n');
    lyric.lines.reserve(pieces.size());
    for (QStringView raw : pieces) {
        const QStringView piece = raw.trimmed();
        const QList<qint64> times = timeTagsIn(piece);
        if (times.isEmpty()) {
            lyric.lines.append({0, piece.toString()});
            continue;
        }
        const QString lineText = piece.sliced(piece.lastIndexOf(u']') + 1).trimmed().toString();
        for (qint64 time : times)
            lyric.lines.append({time, lineText});
    }
    lyric.lastTimed = highestTimed(lyric.lines);
    return lyric;
}

Lyric Lyric::fromList(const QStringList &texts, const LineTimes &times)
{
    Lyric lyric;
    lyric.lines.reserve(texts.size());
    for (int i = 0; i < texts.size(); ++i)
        lyric.lines.append({times.at(i), texts[i]});
    return lyric;
}

QString lrcTimeTag(qint64 time)
{
    return u'[' + twoDigits(time / kMinute) + u':' + twoDigits(time / kSecond % 60) + u'.'
        + twoDigits(time / kMillisecond % 1000 / 10) + u']';
}

QString Lyric::toString() const
{
    QString out;
    for (const LyricLine &line : lines) {
        // A header tag without a time of its own is written as it was read:
        // behind a time tag it would read back as an empty line.
        if (line.time == 0 && isHeaderTag(line.text))
            out += line.text + u'\n';
        else
            out += lrcTimeTag(line.time) + u' ' + line.text + u'\n';
    }
    return removeLastNewline(out);
}

LyricLines Lyric::toEditable() const
{
    LyricLines editable;
    QString joined;
    for (const LyricLine &line : lines) {
        editable.times.append(line.time);
        editable.texts.append(line.text);
        joined += line.text + u'\n';
    }
    editable.joined = removeLastNewline(joined);
    return editable;
}

int Lyric::getLyricLineAt(qint64 position) const
{
    return getLyricLineAtlimit(position, lastIndex());
}

int Lyric::getLyricLineAtlimit(qint64 position, int start) const
{
    if (lines.isEmpty())
        return -1;
    for (int i = qBound(0, start, lastIndex()); i >= 0; --i)
        if (lines[i].time <= position)
            return i;
    return lastIndex();
}

QString removeLastNewline(const QString &text)
{
    if (text.size() > 1 && text.endsWith(u'\n'))
        return text.chopped(1);
    return text;
}

QString durationText(qint64 time)
{
    const qint64 whole = time < 0 ? -time : time;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(time < 0 ? QStringLiteral("-") : QString())
        .arg(whole / (60 * kMinute))
        .arg(twoDigits(whole / kMinute % 60), twoDigits(whole / kSecond % 60))
        .arg(whole % kSecond, 6, 10, QLatin1Char('0'));
}
