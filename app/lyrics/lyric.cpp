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

const QRegularExpression &lyricTimeTag()
{
    static const QRegularExpression tag(QStringLiteral(R"(\[([0-9]{2}):([0-9]{2})\.([0-9]{2})\])"));
    return tag;
}

Lyric Lyric::fromLRC(const QString &text)
{
    Lyric lyric;
    const QList<QStringView> pieces = QStringView(text).split(u'\n');
    lyric.lines.reserve(pieces.size());
    for (QStringView raw : pieces) {
        const QStringView piece = raw.trimmed();
        // Most lines hold no tag: no pattern match for them.
        QRegularExpressionMatchIterator tags;
        if (piece.contains(u'['))
            tags = lyricTimeTag().globalMatch(piece);
        if (!tags.hasNext()) {
            lyric.lines.append({0, piece.toString()});
            continue;
        }
        const QString lineText = piece.sliced(piece.lastIndexOf(u']') + 1).trimmed().toString();
        while (tags.hasNext()) {
            const QRegularExpressionMatch m = tags.next();
            const qint64 time = m.capturedView(1).toLongLong() * kMinute + m.capturedView(2).toLongLong() * kSecond
                + m.capturedView(3).toLongLong() * 10 * kMillisecond;
            lyric.lines.append({time, lineText});
        }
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
    for (const LyricLine &line : lines)
        out += lrcTimeTag(line.time) + u' ' + line.text + u'\n';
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
