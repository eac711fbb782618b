// Timed text in the LRC format: lines preceded by time tags
// "[mm:ss.hh]". A lyric keeps its lines in the order of the file (never
// sorted); the current line for a playback position is the last line, from
// a starting index downwards, whose time is not after the position.
// Times are microseconds, as the player reports positions.
#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class LineTimes;

struct LyricLine
{
    qint64 time = 0; // microseconds from the start
    QString text;    // without tags, trimmed
    bool operator==(const LyricLine &) const = default;
};

// The editable form: one time and one text per line, and the texts joined.
struct LyricLines
{
    QList<qint64> times;
    QString joined;
    QStringList texts;
};

class Lyric
{
public:
    QList<LyricLine> lines;
    int lastTimed = 0; // highest index whose time is not zero; 0 if none

    bool isEmpty() const { return lines.isEmpty(); }
    int lastIndex() const { return int(lines.size()) - 1; }

    static Lyric fromLRC(const QString &text);
    // Line i is text i with entry i of the time table (zero past its end).
    static Lyric fromList(const QStringList &texts, const LineTimes &times);

    // Each line behind its time tag; a header tag at time 0 ("[ti:…]",
    // which reading keeps as a line of text) as the bare tag, so that it
    // reads back as it was.
    QString toString() const;
    LyricLines toEditable() const;

    // The index of the last line not after `position`, searching down from
    // the last line (or from `start`); the last index when none qualifies,
    // -1 only for an empty lyric.
    int getLyricLineAt(qint64 position) const;
    int getLyricLineAtlimit(qint64 position, int start) const;

    bool operator==(const Lyric &) const = default;
};
Q_DECLARE_METATYPE(Lyric)

// A text of two or more characters loses one trailing "\n"; shorter texts
// are returned as they are.
QString removeLastNewline(const QString &text);

// The tag text of a time: minutes (not reduced), seconds and hundredths
// rounded down, each at least two digits: "[01:05.67]".
QString lrcTimeTag(qint64 time);

// A duration as hours, minutes and seconds of two digits, and six digits of
// microseconds: "0:01:05.670000".
QString durationText(qint64 time);
