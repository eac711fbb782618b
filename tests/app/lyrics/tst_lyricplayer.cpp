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
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <csignal>
#include <sys/resource.h>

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

// While it lives, no file of the process may grow past `bytes` (a disk that
// is full by then): a write past it fails with EFBIG instead of ending the
// process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_saved);
    }
    bool set() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
};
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
    void saveForAnItemGoneFromTheIndex();
    void failedSaveChangesNothing_data();
    void failedSaveChangesNothing();
    void editOpensTheStoredLyric();
    void sizeLimitShown_data();
    void sizeLimitShown();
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

namespace {
// A lyric of `bytes` bytes: timed lines, then one untimed line filling it.
QByteArray lyricOfSize(qint64 bytes)
{
    const QByteArray line = "[00:01.00]la\n";
    QByteArray text = line.repeated(int(bytes / line.size()));
    return text + QByteArray(int(bytes - text.size()), 'x');
}

// The lines lyricOfSize(bytes) reads as.
int linesOfSize(qint64 bytes)
{
    return int(bytes / 13) + (bytes % 13 ? 1 : 0);
}

// The rows at the size limit, each with its lines (-1: refused).
void sizeLimitRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines"); // -1: the load fails
    QTest::newRow("one byte under the limit") << lyricOfSize(kLyricFileLimit - 1) << linesOfSize(kLyricFileLimit - 1);
    QTest::newRow("at the limit") << lyricOfSize(kLyricFileLimit) << linesOfSize(kLyricFileLimit);
    QTest::newRow("one byte over the limit is refused") << lyricOfSize(kLyricFileLimit + 1) << -1;
}
} // namespace

void TestLyricPlayer::loading_data()
{
    sizeLimitRows();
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
    // Each backup was written before its save replaced the file.
    const QString backup = QFileInfo(written.first()).dir().filePath(u'-' + name);
    QCOMPARE(readFile(backup), QByteArray("\n\n\n\n\n\n[00:01.00] first\n\n\n[00:02.00] second"));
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

// An item that has left the index gets no lyric: the save says so and
// writes nothing.
void TestLyricPlayer::saveForAnItemGoneFromTheIndex()
{
    play(m_song);
    LyricPlayer::Target gone = lyrics().playingTarget();
    gone.item.ixd.id = 1 << 30;
    gone.item.ixd.title = QStringLiteral("Gone");
    QCOMPARE(awaitTask(lyrics().saveReload(Lyric::fromLRC("[00:02.00]words"), gone)), QString());
    QVERIFY2(lyrics().problem().contains(QStringLiteral("no longer in the library")), qPrintable(lyrics().problem()));
    const QString dataDir = awaitTask(index().dataDir());
    const QString name = QStringLiteral("Gone - %1 [%2].txt").arg(gone.item.ixd.artist, durationText(gone.duration));
    QVERIFY(!QFileInfo::exists(awaitTask(index().client().getFile(dataDir, name)).path));
}

// A save that cannot keep the replaced version replaces nothing: the stored
// lyric and its backup stay as they were, and the user is told.
void TestLyricPlayer::failedSaveChangesNothing_data()
{
    QTest::addColumn<QString>("happening");
    QTest::newRow("the backup's name is taken by a folder") << "backup folder";
    QTest::newRow("no room for the backup") << "disk full";
}

void TestLyricPlayer::failedSaveChangesNothing()
{
    QFETCH(QString, happening);
    const QString name = QStringLiteral("kept %1.txt").arg(QTest::currentDataTag());
    const QString path = awaitTask(saveToFile(index(), Lyric::fromLRC("[00:01.00]first"), name));
    QVERIFY(!path.isEmpty());
    const QString backup = QFileInfo(path).dir().filePath(u'-' + name);
    const QByteArray stored = readFile(path);
    QByteArray backedUp;
    if (happening == "backup folder") {
        QVERIFY(QFile::remove(backup));
        QVERIFY(QDir().mkpath(backup));
    } else {
        backedUp = readFile(backup);
    }

    QString failure;
    {
        // Room for the new lyric, not for the backup with the old one added.
        std::optional<FileSizeLimit> full;
        if (happening == "disk full") {
            full.emplace(backedUp.size() + 8);
            QVERIFY(full->set());
        }
        try {
            awaitTask(saveToFile(index(), Lyric::fromLRC("[00:02.00]second"), name));
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    QVERIFY2(!failure.isEmpty(), "the save was reported as done");
    QCOMPARE(readFile(path), stored);
    if (happening == "backup folder")
        QVERIFY(QFileInfo(backup).isDir());
    else
        QCOMPARE(readFile(backup), backedUp);

    // Through the text player the user is told.
    play(m_song);
    const QString songName = QStringLiteral("Song - Singer [%1].txt").arg(durationText(session().duration()));
    const QString dataDir = awaitTask(index().dataDir());
    const QString songBackup = awaitTask(index().client().getFile(dataDir, u'-' + songName)).path;
    QFile::remove(songBackup); // kept by the saves before
    QVERIFY(QDir().mkpath(songBackup));
    QCOMPARE(awaitTask(lyrics().saveReload(Lyric::fromLRC("[00:02.00]second"))), QString());
    QVERIFY2(lyrics().problem().contains("not saved"), qPrintable(lyrics().problem()));
    QVERIFY(QDir(songBackup).removeRecursively());
}

// The edit button opens the linked lyric as it is stored, whatever is shown
// (still loading, or nothing because it could not be read), and writes
// nothing; the editor saves nothing before its file has loaded.
void TestLyricPlayer::editOpensTheStoredLyric()
{
    play(m_song);
    // The song's row is found once it plays: the link goes to it.
    QTRY_VERIFY_WITH_TIMEOUT(m_root->media()->NowPlayingMetad().ixd.id >= 0, playTimeout);
    const int id = int(m_root->media()->NowPlayingMetad().ixd.id);
    const QString dataDir = awaitTask(index().dataDir());
    const StringFile stored = awaitTask(index().client().getFile(dataDir, QStringLiteral("stored for edit.txt")));
    QVERIFY(writeFile(stored.path, "[00:01.00]stored words"));
    awaitTask(setlrcpath(index(), id, stored.path));
    const QStringList before = QDir(QFileInfo(stored.path).path()).entryList(QDir::Files, QDir::Name);

    QSignalSpy requested(&lyrics(), &LyricPlayer::editorRequested);
    lyrics().NewTextPlayer(); // loading again: nothing shown yet
    lyrics().edit();
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, playTimeout);
    QCOMPARE(requested.first().first().toString(), stored.path);

    LyricEditorState editor;
    editor.setPlayer(&lyrics());
    editor.setFileName(stored.path);
    editor.asyncload();
    editor.save(); // before the file has loaded
    QVERIFY2(editor.note().contains("still loading"), qPrintable(editor.note()));
    QSignalSpy loaded(&editor, &LyricEditorState::loaded);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, playTimeout);
    QCOMPARE(editor.loadedText(), QStringLiteral("stored words"));
    QCoreApplication::processEvents();
    QTRY_COMPARE_WITH_TIMEOUT(index().pendingCount(), 0, playTimeout);
    QCOMPARE(readFile(stored.path), QByteArray("[00:01.00]stored words"));
    QCOMPARE(QDir(QFileInfo(stored.path).path()).entryList(QDir::Files, QDir::Name), before);

    // A file that cannot be read: the editor says so and saves nothing.
    LyricEditorState broken;
    broken.setPlayer(&lyrics());
    broken.setFileName(m_dir.filePath("not a lyric"));
    QVERIFY(QDir().mkpath(broken.fileName()));
    broken.asyncload();
    QTRY_VERIFY_WITH_TIMEOUT(broken.note().contains("could not be read"), playTimeout);
    broken.save();
    QVERIFY(broken.note().contains("could not be read"));
    awaitTask(setlrcpath(index(), id, QString()));
}

// A lyric linked to the playing song: up to the limit the text view and the
// editor show its lines; over it both say it is too large, and show none.
void TestLyricPlayer::sizeLimitShown_data()
{
    sizeLimitRows();
}

void TestLyricPlayer::sizeLimitShown()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    const QString path = m_dir.filePath(QStringLiteral("size-%1.lrc").arg(QTest::currentDataTag()));
    QVERIFY(writeFile(path, bytes));
    play(m_song);
    QTRY_VERIFY_WITH_TIMEOUT(m_root->media()->NowPlayingMetad().ixd.id >= 0, playTimeout);
    const int id = int(m_root->media()->NowPlayingMetad().ixd.id);
    awaitTask(setlrcpath(index(), id, path));
    const auto unlink = qScopeGuard([&] { awaitTask(setlrcpath(index(), id, QString())); });
    QTRY_COMPARE_WITH_TIMEOUT(awaitTask(getlrcpath(index(), id)), path, playTimeout);

    lyrics().NewTextPlayer();
    LyricEditorState editor;
    editor.setPlayer(&lyrics());
    editor.setFileName(path);
    QSignalSpy loaded(&editor, &LyricEditorState::loaded);
    editor.asyncload();
    if (lines < 0) {
        QTRY_VERIFY2_WITH_TIMEOUT(lyrics().problem().contains(QStringLiteral("larger than")),
                                  qPrintable(lyrics().problem()), playTimeout);
        QVERIFY(lyrics().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(editor.note().contains(QStringLiteral("larger than")), playTimeout);
        QCOMPARE(editor.lineCount(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(lyrics().lineTexts().size(), lines, playTimeout);
    QCOMPARE(lyrics().problem(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, playTimeout);
    QCOMPARE(editor.lineCount(), lines);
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
