// The LRC model: reading, writing, the current line for a position, the
// editable form and the line-time table.
#include "lyrics/linetimes.h"
#include "lyrics/lyriceditorstate.h"
#include "lyrics/lyric.h"

#include <QTest>

namespace {
// Line times and playback positions are counted in microseconds, so 12 * s + 340 * ms is
// 12,340,000.
constexpr qint64 ms = 1000;
constexpr qint64 s = 1000 * ms;

using Lines = QList<LyricLine>;

// Builds a lyric without the parser, so the writer and the line search are tested apart from
// fromLRC. lastTimed becomes the highest index whose time is not 0: times of 10 s, 0 and 20 s give
// 2. With no timed line it keeps its default.
Lyric lyricOf(const Lines &lines)
{
    Lyric lyric;
    lyric.lines = lines;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].time != 0)
            lyric.lastTimed = i;
    return lyric;
}
} // namespace

// Lets addColumn and QFETCH carry a list of lines as a test column. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Lines)

class TestLyric : public QObject
{
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void writes_data();
    void writes();
    void roundTrip();
    void headerTagsSurviveAnEdit_data();
    void headerTagsSurviveAnEdit();
    void lineAt_data();
    void lineAt();
    void removeLastNewline_data();
    void removeLastNewline();
    void editableForm();
    void fromListStaysInsideTheTable();
    void durationTextForm_data();
    void durationTextForm();
    void editorKeys_data();
    void editorKeys();
};

void TestLyric::reads_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<int>("lastTimed");

    QTest::newRow("one tag") << "[00:12.34]Hello" << Lines{{12 * s + 340 * ms, "Hello"}} << 0;
    QTest::newRow("two tags, blanks around the text")
        << "[00:01.00][00:05.50] Hey " << Lines{{1 * s, "Hey"}, {5 * s + 500 * ms, "Hey"}} << 1;
    QTest::newRow("header tag is text") << "[ar:Someone]" << Lines{{0, "[ar:Someone]"}} << 0;
    // A time tag needs exactly two digits in each of its three places. Anything else leaves the
    // whole line, brackets included, as text at time 0.
    QTest::newRow("three fraction digits") << "[00:01.000]x" << Lines{{0, "[00:01.000]x"}} << 0;
    QTest::newRow("one minute digit") << "[0:01.00]x" << Lines{{0, "[0:01.00]x"}} << 0;
    QTest::newRow("other scripts' digits are no tag") << QString::fromUtf8("[\xd9\xa0\xd9\xa1:01.00]x")
                                                      << Lines{{0, QString::fromUtf8("[\xd9\xa0\xd9\xa1:01.00]x")}} << 0;
    QTest::newRow("tag alone") << "[00:03.00]" << Lines{{3 * s, ""}} << 0;
    QTest::newRow("words before a tag are dropped") << "words [00:03.00]" << Lines{{3 * s, ""}} << 0;
    // The text starts behind the last closing bracket of the line, not behind the last valid tag,
    // so "a]" is lost here.
    QTest::newRow("text after the last bracket") << "[00:03.00]a]b" << Lines{{3 * s, "b"}} << 0;
    QTest::newRow("empty text") << "" << Lines{{0, ""}} << 0;
    QTest::newRow("trailing newline") << "[00:01.00]a\n" << Lines{{1 * s, "a"}, {0, ""}} << 0;
    QTest::newRow("carriage returns are trimmed")
        << "[00:01.00]a\r\n[00:02.00]b\r\n" << Lines{{1 * s, "a"}, {2 * s, "b"}, {0, ""}} << 1;
    // Lines are not sorted by time. lastTimed is the last timed line by place in the file, here
    // index 1 at 1 s, not the line with the latest time.
    QTest::newRow("lines keep the file's order")
        << "[00:09.00]late\n[00:01.00]early\nplain" << Lines{{9 * s, "late"}, {1 * s, "early"}, {0, "plain"}} << 1;
    QTest::newRow("a tag of 100 minutes is text") << "[100:00.00]x" << Lines{{0, "[100:00.00]x"}} << 0;
    QTest::newRow("a tag right after a stray bracket") << "[[00:01.00]x" << Lines{{1 * s, "x"}} << 0;
    // The failed tag must not use up the bracket that opens the next one. The broken start is then
    // dropped like any words before a tag.
    QTest::newRow("a broken tag, then a whole one")
        << "[00:0[00:02.00]x" << Lines{{2 * s, "x"}} << 0;
    QTest::newRow("a tag cut short at the line's end") << "[00:01.0" << Lines{{0, "[00:01.0"}} << 0;
}

void TestLyric::reads()
{
    QFETCH(QString, text);
    QFETCH(Lines, lines);
    QFETCH(int, lastTimed);
    const Lyric lyric = Lyric::fromLRC(text);
    QCOMPARE(lyric.lines, lines);
    QCOMPARE(lyric.lastTimed, lastTimed);
}

void TestLyric::writes_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<QString>("text");

    QTest::newRow("one line") << Lines{{12 * s + 340 * ms, "Hello"}} << "[00:12.34] Hello";
    // 65.678 s is 1 minute, 5 seconds and 67 hundredths; the remaining 8 ms are cut off, not
    // rounded to 68.
    QTest::newRow("hundredths rounded down") << Lines{{65 * s + 678 * ms, "x"}} << "[01:05.67] x";
    QTest::newRow("minutes not reduced") << Lines{{75 * 60 * s, "x"}} << "[75:00.00] x";
    QTest::newRow("three minute digits") << Lines{{100 * 60 * s + 1 * s, "x"}} << "[100:01.00] x";
    // One hundredth is 10,000 microseconds, so 9999 still writes as zero.
    QTest::newRow("microseconds dropped") << Lines{{9999, "x"}} << "[00:00.00] x";
    QTest::newRow("lines joined, last newline removed")
        << Lines{{1 * s, "a"}, {0, ""}} << "[00:01.00] a\n[00:00.00] ";
    // Only an untimed line can be written bare. The same kind of text with a time keeps its time
    // tag, as the next row shows.
    QTest::newRow("a header tag without a time: the bare tag")
        << Lines{{0, "[ti:Salt Road]"}, {1 * s, "a"}} << "[ti:Salt Road]\n[00:01.00] a";
    QTest::newRow("a header tag with a time: behind it") << Lines{{2 * s, "[ti:x]"}} << "[00:02.00] [ti:x]";
    // Each text misses the header form in its own way: no colon, words behind the closing bracket,
    // a name that starts with a digit. Such untimed lines get a zero time tag.
    QTest::newRow("bracketed text that is no header tag: behind a time")
        << Lines{{0, "[chorus]"}, {0, "[ar:a] and more"}, {0, "[1x:y]"}}
        << "[00:00.00] [chorus]\n[00:00.00] [ar:a] and more\n[00:00.00] [1x:y]";
}

void TestLyric::writes()
{
    QFETCH(Lines, lines);
    QFETCH(QString, text);
    QCOMPARE(lyricOf(lines).toString(), text);
}

void TestLyric::roundTrip()
{
    // The text is already in the writer's form, with one blank behind each tag. Reading trims that
    // blank and writing puts it back, so "[00:01.00]a" would not come back unchanged.
    const QString text = QStringLiteral("[00:01.00] a\n[00:02.50] b\n[01:00.99] c");
    QCOMPARE(Lyric::fromLRC(text).toString(), text);
    // Three minute digits are written, but read back as text.
    const Lyric long_ = lyricOf({{100 * 60 * s, "x"}});
    QCOMPARE(Lyric::fromLRC(long_.toString()).lines, (Lines{{0, "[100:00.00] x"}}));
}

// Read, edited in the editor (its texts and time table), saved, read
// again: the header tags come back as the same lines.
void TestLyric::headerTagsSurviveAnEdit_data()
{
    QTest::addColumn<QString>("file");
    // An index equal to the number of lines stands for a line added at the end, as in the last
    // row.
    QTest::addColumn<int>("edited");        // the line whose text changes
    QTest::addColumn<qint64>("stampedTime"); // stamped on that line
    QTest::newRow("tags above the lines, a line retimed")
        << "[ti:Salt Road]\n[ar:Mira Solberg]\n[al:Tidewater]\n[00:01.00] a\n[00:02.00] b" << 4 << 3 * s;
    QTest::newRow("tags below and between the lines")
        << "[00:01.00] a\n[by:someone]\n[00:02.00] b\n[offset:+200]\n[re:tool]" << 0 << 5 * s;
    QTest::newRow("untimed text, no tags changes nothing") << "a\n[00:02.00] b" << 0 << 1 * s;
    QTest::newRow("tags only, a new line stamped") << "[ti:x]\n[ar:y]" << 2 << 1 * s;
}

void TestLyric::headerTagsSurviveAnEdit()
{
    QFETCH(QString, file);
    QFETCH(int, edited);
    QFETCH(qint64, stampedTime);
    const Lyric read = Lyric::fromLRC(file);
    const LyricLines editable = read.toEditable();
    LineTimes times;
    // The table is filled from the file first and stamped afterwards; in the other order this loop
    // would overwrite the stamp on an existing line.
    for (int i = 0; i < editable.times.size(); ++i)
        times.set(i, editable.times[i]);
    QStringList texts = editable.texts;
    if (edited >= texts.size())
        texts.append(QStringLiteral("new"));
    else
        texts[edited] += QStringLiteral(" edited");
    times.set(edited, stampedTime);

    // Goes through the written text, so a header tag that gained a time tag or lost its brackets
    // on saving shows up in the comparisons below.
    const Lyric saved = Lyric::fromLRC(Lyric::fromList(texts, times).toString());
    QCOMPARE(saved.lines.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(saved.lines[i].text, texts[i]);
        // Exact equality holds because the times in these rows are whole hundredths, which is all
        // that the text form keeps.
        QCOMPARE(saved.lines[i].time, times.at(i));
        // Every line read as a header tag reads back as itself.
        if (i < read.lines.size() && i != edited && read.lines[i].text.startsWith(u'['))
            QCOMPARE(saved.lines[i], read.lines[i]);
    }
}

void TestLyric::lineAt_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<int>("start"); // -1: from the last line
    QTest::addColumn<int>("line");

    const Lines gap{{10 * s, "A"}, {0, ""}, {20 * s, "B"}};
    QTest::newRow("untimed line after a timed one wins") << gap << 15 * s << -1 << 1;
    QTest::newRow("equal time qualifies") << gap << 20 * s << -1 << 2;
    QTest::newRow("microsecond before") << Lines{{10 * s, "A"}, {20 * s, "B"}} << 20 * s - 1 << -1 << 0;
    QTest::newRow("nothing qualifies: last index") << Lines{{10 * s, "A"}, {20 * s, "B"}} << 5 * s << -1 << 1;
    QTest::newRow("limit: searches down from start") << gap << 25 * s << 0 << 0;
    // B at 20 s and A at 10 s both lie after 5 s. The fallback is the last index of the whole
    // lyric, 2, not the start index.
    QTest::newRow("limit: nothing from start down: last index") << Lines{{10 * s, "A"}, {20 * s, "B"}, {0, ""}}
                                                                << 5 * s << 1 << 2;
    // The last index of an empty list is -1, so callers must expect it.
    QTest::newRow("empty lyric") << Lines{} << 5 * s << -1 << -1;
}

void TestLyric::lineAt()
{
    QFETCH(Lines, lines);
    QFETCH(qint64, position);
    QFETCH(int, start);
    QFETCH(int, line);
    const Lyric lyric = lyricOf(lines);
    QCOMPARE(start < 0 ? lyric.getLyricLineAt(position) : lyric.getLyricLineAtlimit(position, start), line);
}

void TestLyric::removeLastNewline_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("a single newline stays") << "\n" << "\n";
    QTest::newRow("one letter and a newline") << "a\n" << "a";
    QTest::newRow("only the last of two") << "a\n\n" << "a\n";
    QTest::newRow("no newline") << "ab" << "ab";
}

void TestLyric::removeLastNewline()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside the class.
    QCOMPARE(::removeLastNewline(text), result);
}

void TestLyric::editableForm()
{
    const LyricLines editable = Lyric::fromLRC(QStringLiteral("[00:01.00]a\n\n[00:03.00]c")).toEditable();
    QCOMPARE(editable.times, (QList<qint64>{1 * s, 0, 3 * s}));
    QCOMPARE(editable.texts, (QStringList{"a", "", "c"}));
    QCOMPARE(editable.joined, QStringLiteral("a\n\nc"));
}

void TestLyric::fromListStaysInsideTheTable()
{
    LineTimes times;
    times.set(0, 1 * s);
    times.set(LineTimes::kSlots - 1, 7 * s);
    times.set(LineTimes::kSlots, 9 * s); // dropped
    times.set(-1, 9 * s);                // dropped
    // Reading outside the table gives 0, the same value as an untimed line, so callers can't tell
    // the two apart.
    QCOMPARE(times.at(LineTimes::kSlots), 0);
    QCOMPARE(times.at(-1), 0);

    QStringList texts;
    // Five more lines than the table has slots, so the last one has index and text kSlots + 4.
    for (int i = 0; i < LineTimes::kSlots + 5; ++i)
        texts.append(QString::number(i));
    const Lyric lyric = Lyric::fromList(texts, times);
    QCOMPARE(lyric.lines.size(), texts.size());
    QCOMPARE(lyric.lines[0].time, 1 * s);
    QCOMPARE(lyric.lines[LineTimes::kSlots - 1].time, 7 * s);
    // Lines past the table keep their text, untimed.
    QCOMPARE(lyric.lines.last(), (LyricLine{0, QString::number(LineTimes::kSlots + 4)}));
    // fromList leaves lastTimed at 0 although line kSlots - 1 is timed. Unlike after fromLRC, it
    // can't be used here to find the last timed line.
    QCOMPARE(lyric.lastTimed, 0);
}

void TestLyric::durationTextForm_data()
{
    QTest::addColumn<qint64>("time");
    QTest::addColumn<QString>("text");
    // The cast matters: a value's type must match its column's exactly, and a plain 0 is an int.
    QTest::newRow("zero") << qint64(0) << "0:00:00.000000";
    QTest::newRow("seconds and hundredths") << 65 * s + 670 * ms << "0:01:05.670000";
    QTest::newRow("a song's length") << 225 * s + 120 * ms << "0:03:45.120000";
    // 7261 s is 2 hours, 1 minute and 1 second. Hours are not padded, and the fraction has six
    // digits, so the 5 microseconds stay visible.
    QTest::newRow("hours") << (2 * 3600 + 61) * s + 5 << "2:01:01.000005";
}

void TestLyric::durationTextForm()
{
    QFETCH(qint64, time);
    QFETCH(QString, text);
    QCOMPARE(durationText(time), text);
}

void TestLyric::editorKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Ctrl+Down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << true;
    // The keypad flag must be ignored when modifiers are compared; Ctrl and Shift, as the rows
    // below show, do decide.
    QTest::newRow("Ctrl+Down on the keypad") << int(Qt::Key_Down) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                             << true;
    QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << int(Qt::NoModifier) << true;
    QTest::newRow("Ctrl+Up is the text field's") << int(Qt::Key_Up) << int(Qt::ControlModifier) << false;
    QTest::newRow("Shift+Down is the text field's") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << false;
    QTest::newRow("letters are the text field's") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
}

void TestLyric::editorKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, taken);
    LyricEditorState editor; // no player: the keys are taken and do nothing
    QCOMPARE(editor.key(key, modifiers), taken);
    QCOMPARE(editor.selectedLine(), 0);
}

// No application object is created, so tests added here can't rely on an event loop, timers or
// queued signals.
QTEST_APPLESS_MAIN(TestLyric)
#include "tst_lyric.moc"
