// The text player and the lyric editor against the real index library and
// real playback of generated songs (null audio output): loading and saving
// lyric files, the fallbacks, the current line following the song, seeks
// from lines, and stamping times in the editor.
#include "approot.h"
#include "awaittask.h"
#include "library/folders.h"
#include "library/libraryindex.h"
#include "library/queries.h"
#include "lyrics/lyriceditorstate.h"
#include "lyrics/lyricfiles.h"
#include "lyrics/lyricplayer.h"
#include "lyrics/lyricsources.h"
#include "playback/media.h"
#include "playback/playersession.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using testsupport::awaitTask;

namespace {
constexpr qint64 ms = 1000;
constexpr qint64 s = 1000 * ms;
constexpr int playTimeout = 20000;

bool ffmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestLyricPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loading_data();
    void loading();
    void savingKeepsEveryReplacedVersion();
    void savingUnchangedWritesNoBackup();
    void fallbacks();
    void followsPlayback();
    void failedSaveKeepsTheLink();
    void editorStampsAndSeeks();
    void editorStaysInsideTheTable();

private:
    // Opens `path` and waits until the text player has settled on its lyric.
    void play(const QString &path);
    LibraryIndex &index() { return *m_root->libraryIndex(); }
    LyricPlayer &lyrics() { return *m_root->lyricPlayer(); }
    PlayerSession &session() { return m_root->media()->session(); }

    QTemporaryDir m_dir;
    Application *m_root = nullptr;
    QString m_song; // 8 s, with a sidecar lyric
};

void TestLyricPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    qputenv("XDG_DATA_HOME", m_dir.filePath("data").toUtf8());
    m_root = &appRoot();
    session().settings.audioOutput = "null";
    session().settings.videoOutput = "null";

    m_song = m_dir.filePath("song.mp3");
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=8", "-metadata", "title=Song", "-metadata",
                    "artist=Singer", m_song}));
    QVERIFY(writeFile(m_dir.filePath("song.lrc"),
                      "[00:00.50]one\n[00:01.50]two\n[00:02.50]three\n[00:03.50]four\n[01:05.67]late"));
}

void TestLyricPlayer::loading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines"); // -1: the load fails

    const QByteArray line = "[00:01.00]la\n";
    QByteArray atLimit = line.repeated(int(kLyricFileLimit / line.size()));
    atLimit += QByteArray(int(kLyricFileLimit - atLimit.size()), 'x');
    QTest::newRow("at the limit") << atLimit << int(kLyricFileLimit / line.size()) + 1;
    QTest::newRow("one byte over the limit is no lyric") << atLimit + "x" << 0;
    QTest::newRow("not UTF-8") << QByteArray("[00:01.00]\xff\xfe") << -1;
    QTest::newRow("missing") << QByteArray() << -1;
}

void TestLyricPlayer::loading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    const QString path = m_dir.filePath(QStringLiteral("load-%1.lrc").arg(QTest::currentDataTag()));
    if (!bytes.isEmpty())
        QVERIFY(writeFile(path, bytes));
    if (lines < 0) {
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(lrcfromfileName(path)));
        return;
    }
    QCOMPARE(awaitTask(lrcfromfileName(path)).lines.size(), lines);
}

void TestLyricPlayer::savingKeepsEveryReplacedVersion()
{
    const QString name = QStringLiteral("versions.txt");
    QStringList written;
    for (const char *text : {"[00:01.00]first", "[00:02.00]second", "[00:03.00]third"})
        written.append(awaitTask(saveToFile(index(), Lyric::fromLRC(QString::fromUtf8(text)), name)));
    QVERIFY(!written.first().isEmpty());
    QCOMPARE(written, QStringList(3, written.first()));
    QCOMPARE(readFile(written.first()), QByteArray("[00:03.00] third"));
    // The backup is written without waiting: it settles shortly after.
    const QString backup = QFileInfo(written.first()).dir().filePath(u'-' + name);
    QTRY_COMPARE_WITH_TIMEOUT(readFile(backup), QByteArray("\n\n\n\n\n\n[00:01.00] first\n\n\n[00:02.00] second"),
                              playTimeout);
}

void TestLyricPlayer::savingUnchangedWritesNoBackup()
{
    const QString name = QStringLiteral("unchanged.txt");
    const Lyric lyric = Lyric::fromLRC(QStringLiteral("[00:01.00]same"));
    const QString path = awaitTask(saveToFile(index(), lyric, name));
    const QString backup = QFileInfo(path).dir().filePath(u'-' + name);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(backup), playTimeout);  // the first save replaced "nothing"
    QTRY_COMPARE_WITH_TIMEOUT(index().pendingCount(), 0, playTimeout); // its write is answered
    const QByteArray before = readFile(backup);
    QCOMPARE(awaitTask(saveToFile(index(), lyric, name)), path);
    // A backup write, had the save started one, is answered once the index
    // has no call left in flight.
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(index().pendingCount(), 0, playTimeout);
    QCOMPARE(readFile(backup), before);
}

void TestLyricPlayer::fallbacks()
{
    const QString embedded = m_dir.filePath("embedded.flac");
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-metadata", "LYRICS=first words\r\nsecond words",
                    embedded}));
    const QString plain = m_dir.filePath("plain.flac");
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", plain}));
    const QString linked = m_dir.filePath("linked.lrc");
    QVERIFY(writeFile(linked, "[00:02.00]from the link"));

    // A sidecar beside the song.
    QCOMPARE(sidecarLyricPath(m_song), m_dir.filePath("song.lrc"));
    QCOMPARE(awaitTask(lyricForItem(index(), -1, m_song)).lines.first().text, QStringLiteral("one"));
    // The tags' lyrics, untimed, one line each.
    const Lyric fromTags = awaitTask(lyricForItem(index(), -1, embedded));
    QCOMPARE(fromTags.lines, (QList<LyricLine>{{0, "first words"}, {0, "second words"}}));
    // Nothing at all.
    QVERIFY(awaitTask(lyricForItem(index(), -1, plain)).isEmpty());
    // A stored link wins over the sidecar.
    const qint64 id = awaitTask(RequestMetadata(index(), m_song)).ixd.id;
    QVERIFY(id >= 0);
    awaitTask(setlrcpath(index(), int(id), linked));
    QTRY_COMPARE_WITH_TIMEOUT(awaitTask(getlrcpath(index(), int(id))), linked, playTimeout);
    QCOMPARE(awaitTask(lyricForItem(index(), id, m_song)).lines.first().text, QStringLiteral("from the link"));
    awaitTask(setlrcpath(index(), int(id), QString()));
    QTRY_COMPARE_WITH_TIMEOUT(awaitTask(getlrcpath(index(), int(id))), QString(), playTimeout);
}

void TestLyricPlayer::play(const QString &path)
{
    QSignalSpy shown(&lyrics(), &LyricPlayer::lyricChanged);
    m_root->media()->loadMedia(path);
    QTRY_VERIFY_WITH_TIMEOUT(session().playing(), playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_root->media()->NowPlayingMetad().ixd.path, path, playTimeout);
    // Cleared, then the lyric itself (every song played here has one).
    QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!lyrics().isEmpty(), playTimeout);
}

void TestLyricPlayer::followsPlayback()
{
    // Each new line is told once, in order, and never before its time.
    // Every change is kept from before the song opens, so none is missed
    // however long the opening takes; the lines are those told after the
    // load cleared the ticker (-1). (Before the first line's time nothing
    // qualifies, and the search gives the last line: that one is left out
    // here.)
    QList<int> seen;
    QList<qint64> at;
    connect(&lyrics(), &LyricPlayer::tickerChanged, this, [&] {
        seen.append(lyrics().TEXTTicker());
        at.append(session().position());
    });
    play(m_song);
    QCOMPARE(lyrics().lineTexts(), (QStringList{"one", "two", "three", "four", "late"}));
    const qsizetype cleared = seen.lastIndexOf(-1);
    QVERIFY(cleared >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(seen.mid(cleared).contains(3), playTimeout);
    disconnect(&lyrics(), &LyricPlayer::tickerChanged, this, nullptr);
    seen.remove(0, cleared + 1);
    at.remove(0, cleared + 1);
    for (int i = int(seen.size()) - 1; i >= 0; --i) {
        if (seen[i] == 4) {
            seen.remove(i);
            at.remove(i);
        }
    }
    const QList<qint64> starts{500 * ms, 1500 * ms, 2500 * ms, 3500 * ms};
    for (int i = 0; i < seen.size(); ++i) {
        if (i > 0)
            QVERIFY2(seen[i] == seen[i - 1] + 1, "lines are told in order, once each");
        QVERIFY(at[i] >= starts[seen[i]]);
    }
    QCOMPARE(lyrics().currentText(), QStringLiteral("four"));

    // The same value again tells nobody.
    QSignalSpy ticks(&lyrics(), &LyricPlayer::tickerChanged);
    lyrics().setTEXTTicker(lyrics().TEXTTicker());
    QCOMPARE(ticks.count(), 0);

    // A click on a line seeks to exactly its time. The song plays on from
    // there, so where it lands and the line that brings are kept as they are
    // told (a check of the present value could come after both have passed).
    QList<qint64> positions;
    connect(&session(), &PlayerSession::positionChanged, this, [&] { positions.append(session().position()); });
    QList<int> lines;
    connect(&lyrics(), &LyricPlayer::tickerChanged, this, [&] { lines.append(lyrics().TEXTTicker()); });
    QList<qint64> seeks;
    const auto seek = session().SeekTime;
    session().SeekTime = [&](qint64 time) {
        seeks.append(time);
        seek(time);
    };
    lyrics().seekToLine(1);
    session().SeekTime = seek;
    QCOMPARE(seeks, QList<qint64>{1500 * ms});
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(positions.cbegin(), positions.cend(),
                                         [](qint64 p) { return p >= 1500 * ms && p < 2500 * ms; }),
                             playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(lines.contains(1), playTimeout);
    disconnect(&session(), &PlayerSession::positionChanged, this, nullptr);
    disconnect(&lyrics(), &LyricPlayer::tickerChanged, this, nullptr);
}

void TestLyricPlayer::failedSaveKeepsTheLink()
{
    play(m_song);
    const int id = int(m_root->media()->NowPlayingMetad().ixd.id);
    const QString linked = m_dir.filePath("kept.lrc");
    QVERIFY(writeFile(linked, "[00:01.00]kept"));
    awaitTask(lyrics().loadlrcFile(linked));
    QTRY_COMPARE_WITH_TIMEOUT(awaitTask(getlrcpath(index(), id)), linked, playTimeout);

    // A directory where the save would go: the write fails, for any user.
    const QString name = QStringLiteral("Song - Singer [%1].txt").arg(durationText(session().duration()));
    const QString dataDir = awaitTask(index().dataDir());
    const QString target = awaitTask(index().client().getFile(dataDir, name)).path;
    QVERIFY(QDir().mkpath(target));
    QVERIFY(writeFile(target + "/inside", "x"));

    QCOMPARE(awaitTask(lyrics().saveReload(Lyric::fromLRC("[00:02.00]new"))), QString());
    // A link, had the failed save made one, is answered once the index has
    // no call left in flight.
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(index().pendingCount(), 0, playTimeout);
    QCOMPARE(awaitTask(getlrcpath(index(), id)), linked);
    QVERIFY(QDir(target).removeRecursively());

    // The same save into a writable place links the saved file.
    const QString saved = awaitTask(lyrics().saveReload(Lyric::fromLRC("[00:02.00]new")));
    QCOMPARE(saved, target);
    QTRY_COMPARE_WITH_TIMEOUT(awaitTask(getlrcpath(index(), id)), saved, playTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(lyrics().lineTexts(), QStringList{"new"}, playTimeout);
    awaitTask(setlrcpath(index(), id, QString()));
}

void TestLyricPlayer::editorStampsAndSeeks()
{
    play(m_song);
    LyricEditorState editor;
    editor.setPlayer(&lyrics());
    editor.textEdited(QStringLiteral("zero\none\ntwo"));
    QTRY_COMPARE(editor.lineCount(), 3);
    lyrics().linetimes().set(0, 42 * ms);
    lyrics().linetimes().set(1, 0);
    lyrics().linetimes().set(2, 0);

    // Ctrl+Down twice: lines 1 and 2 take the positions, line 0 keeps its.
    editor.stampNext();
    const qint64 first = session().position();
    QTRY_VERIFY_WITH_TIMEOUT(session().position() > first, playTimeout);
    editor.stampNext();
    const qint64 second = session().position();
    QCOMPARE(editor.selectedLine(), 2);
    QCOMPARE(lyrics().linetimes().at(0), 42 * ms);
    QCOMPARE(lyrics().linetimes().at(1), first);
    QCOMPARE(lyrics().linetimes().at(2), second);
    QVERIFY(second > first);
    QCOMPARE(editor.timeText(0), QStringLiteral("0:00:00.042000"));

    // Down on the last line and Up on the first seek to that line again.
    QList<qint64> seeks;
    const auto seek = session().SeekTime;
    session().SeekTime = [&](qint64 time) {
        seeks.append(time);
        seek(time);
    };
    editor.next();
    QTRY_COMPARE(seeks.size(), 1);
    QCOMPARE(editor.selectedLine(), 2);
    editor.previous();
    editor.previous();
    editor.previous();
    QTRY_COMPARE(seeks.size(), 4);
    QCOMPARE(editor.selectedLine(), 0);
    session().SeekTime = seek;
    QCOMPARE(seeks, (QList<qint64>{second, first, 42 * ms, 42 * ms}));

    // A new line typed gets the table's present entry.
    lyrics().linetimes().set(3, 7 * s);
    editor.textEdited(QStringLiteral("zero\none\ntwo\nthree"));
    QTRY_COMPARE(editor.lineCount(), 4);
    QCOMPARE(editor.timeText(3), QStringLiteral("0:00:07.000000"));
}

void TestLyricPlayer::editorStaysInsideTheTable()
{
    LyricEditorState editor;
    editor.setPlayer(&lyrics());
    QStringList texts;
    for (int i = 0; i < LineTimes::kSlots + 200; ++i)
        texts.append(QString::number(i));
    editor.textEdited(texts.join(u'\n'));
    QTRY_COMPARE(editor.lineCount(), texts.size());
    for (int i = 0; i < LineTimes::kSlots + 100; ++i)
        editor.stampNext();
    QCOMPARE(editor.selectedLine(), LineTimes::kSlots - 1);
    editor.selectLine(LineTimes::kSlots + 50); // past the table: ignored
    QCOMPARE(editor.selectedLine(), LineTimes::kSlots - 1);
    QCOMPARE(editor.timeText(LineTimes::kSlots + 50), QStringLiteral("0:00:00.000000"));
    // Every line is saved; those past the table untimed.
    const Lyric lyric = Lyric::fromList(editor.lineTexts(), lyrics().linetimes());
    QCOMPARE(lyric.lines.size(), texts.size());
    QCOMPARE(lyric.lines.last(), (LyricLine{0, texts.last()}));
}

QTEST_MAIN(TestLyricPlayer)
#include "tst_lyricplayer.moc"
