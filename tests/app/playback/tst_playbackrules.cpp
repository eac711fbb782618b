// The controller's rules that need no playback: playlists of pictures,
// wrap-around, the end-of-media guard, the position rule, the now-playing
// text, and what a picture does to the actions.
#include "playback/media.h"
#include "playback/playlistrules.h"
#include "playback/resumerules.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Drives a Media object by hand in place of a running player: the tests call the session's
// onDuration, onPosition and onPlaying as a player would, and put their own functions in Stop,
// SetPause and the like to see what is asked of it. Table tests come in pairs: Qt Test runs the
// _data method first, then the test once per row, so column names and types must match the QFETCH
// calls. A test that needs a Media builds its own, so no state passes between tests. An advance
// after an end of media is awaited with the QTRY macros, which keep the event loop running.
class TestPlaybackRules : public QObject
{
    Q_OBJECT
private slots:
    void playlistBuilding_data();
    void playlistBuilding();
    void nothingPlayableKeepsThePlaylist();
    void moving_data();
    void moving();
    void endGuardAdvancesOncePerSecond();
    void endAdvancesOnlyInListMode();
    void atEnd_data();
    void atEnd();
    void positionRule_data();
    void positionRule();
    void positionReachesTextHookFirst();
    void resumePlace_data();
    void resumePlace();
    void belowtext_data();
    void belowtext();
    void pictureLeavesActionsAndPausesNextMedia();
    void muteEverythingStops();
};

void TestPlaybackRules::playlistBuilding_data()
{
    QTest::addColumn<QStringList>("paths");
    // Needs at least one path in each row, because playlistBuilding() calls first() on it.
    QTest::addColumn<QStringList>("playlist");
    QTest::newRow("order kept") << QStringList{"/p/b.jpg", "/p/a.png"} << QStringList{"/p/b.jpg", "/p/a.png"};
    QTest::newRow("later duplicate dropped")
        << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/a.jpg"} << QStringList{"/p/a.jpg", "/p/b.jpg"};
    QTest::newRow("unknown first: the second opens")
        << QStringList{"/p/notes.txt", "/p/a.jpg", "/p/b.jpg"} << QStringList{"/p/a.jpg", "/p/b.jpg"};
    QTest::newRow("media and pictures mixed")
        << QStringList{"/m/a.mp3", "/p/b.jpg", "/v/c.mkv"} << QStringList{"/m/a.mp3", "/p/b.jpg", "/v/c.mkv"};
    // Duplicates are told by the text of the path alone: "/p//a.jpg" names the same file as
    // "/p/a.jpg" but is another string, so it stays.
    QTest::newRow("same file, different text: both kept")
        << QStringList{"/p/a.jpg", "/p//a.jpg"} << QStringList{"/p/a.jpg", "/p//a.jpg"};
}

void TestPlaybackRules::playlistBuilding()
{
    QFETCH(QStringList, paths);
    QFETCH(QStringList, playlist);
    QCOMPARE(playlistrules::playable(paths), playlist);

    // Pictures open without a player, so the controller can be run here.
    if (TypeFile::classify(playlist.first()) != FileType::Image)
        return;
    Media media(nullptr);
    media.loadMediaList(paths);
    QCOMPARE(media.playlist(), playlist);
    QCOMPARE(media.playlistIndex(), 0);
    QCOMPARE(media.loadedPath(), playlist.first());
    QVERIFY(media.listMode());
}

void TestPlaybackRules::nothingPlayableKeepsThePlaylist()
{
    Media media(nullptr);
    media.loadMediaList({"/p/a.jpg", "/p/b.jpg"});
    // Leaves index 0, so that the return to 0 below can be told from an index that was never
    // touched.
    media.StartNext();
    QCOMPARE(media.playlistIndex(), 1);

    media.loadMediaList({"/p/notes.txt", "/p/readme"});
    QCOMPARE(media.playlist(), (QStringList{"/p/a.jpg", "/p/b.jpg"}));
    // The index goes back to 0 although nothing new opens: the list stays, and the loaded path is
    // still that of the second entry.
    QCOMPARE(media.playlistIndex(), 0);
    QCOMPARE(media.loadedPath(), "/p/b.jpg");
}

void TestPlaybackRules::moving_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("steps"); // positive: StartNext, negative: StartPrevious
    QTest::addColumn<int>("index");
    // A list starts at index 0. Three steps forward in three entries go 1, 2, 0; two steps back go
    // 2, 1.
    QTest::newRow("next") << 3 << 1 << 1;
    QTest::newRow("next from the last opens the first") << 3 << 3 << 0;
    QTest::newRow("previous from the first opens the last") << 3 << -1 << 2;
    QTest::newRow("previous twice") << 3 << -2 << 1;
    QTest::newRow("one entry, next") << 1 << 1 << 0;
    QTest::newRow("one entry, previous") << 1 << -1 << 0;
}

void TestPlaybackRules::moving()
{
    QFETCH(int, length);
    QFETCH(int, steps);
    QFETCH(int, index);
    QStringList paths;
    for (int i = 0; i < length; ++i)
        paths << QStringLiteral("/p/%1.jpg").arg(i);
    Media media(nullptr);
    // Loading the list opens its first entry. The counting Stop is set only afterwards, so that
    // this open isn't counted and the total equals the number of steps.
    media.loadMediaList(paths);
    // Opening a picture stops the player once: it counts the opens.
    int opens = 0;
    media.session().Stop = [&] { ++opens; };
    for (int i = 0; i < std::abs(steps); ++i)
        steps > 0 ? media.StartNext() : media.StartPrevious();
    QCOMPARE(media.playlistIndex(), index);
    QCOMPARE(media.loadedPath(), paths.at(index));
    // Every step opens its entry, even the same one again.
    QCOMPARE(opens, std::abs(steps));
}

// Three entries give a surplus advance somewhere to show: were the repeated end counted, the index
// would go on from 1 to 2.
void TestPlaybackRules::endGuardAdvancesOncePerSecond()
{
    Media media(nullptr);
    media.loadMediaList({"/p/0.jpg", "/p/1.jpg", "/p/2.jpg"});
    media.list().noteEnd();
    media.list().noteEnd();
    QTRY_COMPARE(media.playlistIndex(), 1);
    // Noted just after the advance, while the guard is still up, so it must be lost and not kept
    // for later: the index is still 1 once the guard has cleared.
    media.list().noteEnd();
    QVERIFY(media.endPending());
    // The guard clears 1 s after the advance; until then ends are ignored.
    QTRY_VERIFY_WITH_TIMEOUT(!media.endPending(), 30000);
    QCOMPARE(media.playlistIndex(), 1);
    media.list().noteEnd();
    QTRY_COMPARE(media.playlistIndex(), 2);
}

void TestPlaybackRules::endAdvancesOnlyInListMode()
{
    Media media(nullptr);
    media.loadMedia("/p/0.jpg");
    media.list().noteEnd();
    // Waiting until the end is no longer pending gives a wrong advance the time to happen before
    // the path is checked.
    QTRY_VERIFY_WITH_TIMEOUT(!media.endPending(), 30000);
    QCOMPARE(media.loadedPath(), "/p/0.jpg");

    // After a list, loadMedia empties the playlist: an end opens nothing.
    media.loadMediaList({"/p/1.jpg", "/p/2.jpg"});
    media.loadMedia("/p/3.jpg");
    QVERIFY(media.playlist().isEmpty());
    media.list().noteEnd();
    QTRY_VERIFY_WITH_TIMEOUT(!media.endPending(), 30000);
    QCOMPARE(media.loadedPath(), "/p/3.jpg");
}

// Positions and lengths are in microseconds. The end begins at the length rounded down to a whole
// second: for 205.7 s that is 205000000, so 204999999 is not yet the end. A length under 1000 is
// never at its end, or position 0 of a file whose length is unknown would count as finished.
void TestPlaybackRules::atEnd_data()
{
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("end");
    QTest::newRow("at the length") << qint64(205700000) << qint64(205700000) << true;
    QTest::newRow("start of the last whole second") << qint64(205000000) << qint64(205700000) << true;
    QTest::newRow("just before it") << qint64(204999999) << qint64(205700000) << false;
    QTest::newRow("length never reported") << qint64(0) << qint64(0) << false;
    QTest::newRow("length below 1 ms") << qint64(0) << qint64(999) << false;
    QTest::newRow("length of exactly 1 ms") << qint64(0) << qint64(1000) << true;
}

void TestPlaybackRules::atEnd()
{
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    QFETCH(bool, end);
    QCOMPARE(playlistrules::atEnd(position, length), end);

    // The playing event applies the rule to the published values.
    Media media(nullptr);
    media.loadMediaList({"/p/0.jpg", "/p/1.jpg"});
    // The length must come before the position. A position beyond the known length isn't
    // published, so in the other order it would stay 0 and the rows that expect an end would fail.
    media.session().onDuration(length);
    media.session().onPosition(position);
    // Comes last, because the rule is applied at this event, to the values published by then.
    media.session().onPlaying(false);
    QCOMPARE(media.endPending(), end);
}

void TestPlaybackRules::positionRule_data()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("position");
    // The test first brings the position to 1000000, so that value in this column means the new
    // position was not taken over.
    QTest::addColumn<qint64>("published");
    QTest::addColumn<qint64>("newLength");
    QTest::newRow("inside") << qint64(3000000) << qint64(1500000) << qint64(1500000) << qint64(3000000);
    QTest::newRow("at the length") << qint64(3000000) << qint64(3000000) << qint64(3000000) << qint64(3000000);
    QTest::newRow("beyond: length raised, position kept")
        << qint64(3000000) << qint64(3000001) << qint64(1000000) << qint64(3000001);
    QTest::newRow("no length yet") << qint64(0) << qint64(200000) << qint64(1000000) << qint64(200000);
}

void TestPlaybackRules::positionRule()
{
    QFETCH(qint64, length);
    QFETCH(qint64, position);
    QFETCH(qint64, published);
    QFETCH(qint64, newLength);
    Media media(nullptr);
    // The length is made at least 1000000 for a moment, so that the starting position is accepted
    // even in the row whose length is 0. The row's own length is set after it.
    media.session().onDuration(qMax(length, qint64(1000000)));
    media.session().onPosition(1000000);
    media.session().onDuration(length);
    QSignalSpy positionSpy(&media, &Media::playerPoistionlistenerChanged);
    media.session().onPosition(position);
    QCOMPARE(media.PlayerPoistionlistener(), published);
    QCOMPARE(media.PlayerCurrentduration(), newLength);
    // Exactly one signal for a position taken over and none for one held back; the spy is made
    // after the setup, so the starting position isn't counted.
    QCOMPARE(positionSpy.count(), published == 1000000 ? 0 : 1);
}

void TestPlaybackRules::positionReachesTextHookFirst()
{
    Media media(nullptr);
    media.session().onDuration(10000000);
    QList<QPair<qint64, qint64>> seen; // (given, published at that moment)
    // Reads the published position from inside the hook. The first call sees 0 and not 2000000,
    // which shows that the hook runs before the new position is published.
    media.session().setindextext = [&](qint64 position) { seen << qMakePair(position, media.PlayerPoistionlistener()); };
    media.session().onPosition(2000000);
    media.session().onPosition(20000000); // beyond the length: still handed on
    QCOMPARE(seen, (QList<QPair<qint64, qint64>>{{2000000, 0}, {20000000, 2000000}}));
}

// Where a video opened again starts: the place kept when it was left.
void TestPlaybackRules::resumePlace_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<qint64>("position"); // milliseconds
    QTest::addColumn<qint64>("length");
    QTest::addColumn<qint64>("kept");
    // Two hours, 7200000 ms. The last 5 % begin at 6840000 (1:54:00): 6839999 is still kept,
    // 6840000 gives 0.
    const qint64 film = 2 * 3600 * 1000;
    QTest::newRow("a film stopped at 20:00") << true << qint64(1200000) << film << qint64(1200000);
    QTest::newRow("an episode stopped halfway") << true << qint64(660000) << qint64(1320000) << qint64(660000);
    QTest::newRow("a video of exactly five minutes") << true << qint64(120000) << qint64(300000) << qint64(120000);
    QTest::newRow("a clip just under five minutes") << true << qint64(120000) << qint64(299999) << qint64(0);
    // An hour is long enough and 20:00 is well inside it, so only the false in the first column
    // can make this 0.
    QTest::newRow("a song of an hour") << false << qint64(1200000) << film / 2 << qint64(0);
    QTest::newRow("length not known") << true << qint64(1200000) << qint64(0) << qint64(0);
    QTest::newRow("stopped in the first seconds") << true << qint64(14999) << film << qint64(0);
    QTest::newRow("stopped at 0:15") << true << qint64(15000) << film << qint64(15000);
    QTest::newRow("just before the last 5 %") << true << film * 95 / 100 - 1 << film << film * 95 / 100 - 1;
    QTest::newRow("at the last 5 %: watched") << true << film * 95 / 100 << film << qint64(0);
    QTest::newRow("at the end") << true << film << film << qint64(0);
    QTest::newRow("past the length") << true << film + 5000 << film << qint64(0);
}

void TestPlaybackRules::resumePlace()
{
    QFETCH(bool, video);
    QFETCH(qint64, position);
    QFETCH(qint64, length);
    // QTEST fetches the "kept" column itself, which is why it has no QFETCH above.
    QTEST(resumerules::placeToKeep(video, position, length), "kept");
}

void TestPlaybackRules::belowtext_data()
{
    QTest::addColumn<QStringList>("texts"); // title, first, second, third
    QTest::addColumn<QString>("line");
    QTest::newRow("all three") << QStringList{"T", "A", "B", "C"} << "A - B - C";
    // The first text goes because it equals the third, the second because it equals the title;
    // what is left is a single "C" with no separator.
    QTest::newRow("first repeats third, second repeats title") << QStringList{"T", "C", "T", "C"} << "C";
    QTest::newRow("all empty") << QStringList{"T", "", "", ""} << "";
    QTest::newRow("only second") << QStringList{"T", "", "B", ""} << "B";
    QTest::newRow("first and third") << QStringList{"T", "A", "", "C"} << "A - C";
    QTest::newRow("second equal to the title dropped") << QStringList{"B", "A", "B", ""} << "A";
}

void TestPlaybackRules::belowtext()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, line);
    // Indexes 0 to 3 are read unchecked, so each row must hold four texts, empty ones included.
    QCOMPARE(Media::belowtext(texts[0], texts[1], texts[2], texts[3]), line);
}

void TestPlaybackRules::pictureLeavesActionsAndPausesNextMedia()
{
    Media media(nullptr);
    QStringList calls;
    media.session().Stop = [&] { calls << "stop"; };
    media.session().SetPause = [&](bool) { calls << "pause"; };
    // Volume and seek are recorded too, so that a call which should not come would show in the
    // list.
    media.session().SetVolume = [&](double) { calls << "volume"; };
    media.session().Seek = [&](double) { calls << "seek"; };
    media.session().Jump = [&](qint64) { calls << "jump"; };
    media.session().onPosition(4000000);
    QSignalSpy playingSpy(&media, &Media::isplayingChanged);

    // A picture that is there (one that is not is said so, and opens nothing).
    QTemporaryDir dir;
    const QString picture = dir.filePath("a.jpg");
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("picture") == 7);
    // Writes out what QFile still buffers. Without it the picture could be found with zero bytes,
    // which counts as a file that cannot be opened.
    file.close();
    media.loadMedia(picture);
    QCOMPARE(calls, QStringList{"stop"});
    QCOMPARE(media.PlayerPoistionlistener(), 0);
    QVERIFY(media.holdPaused());
    QVERIFY(!media.isplaying());
    QCOMPARE(media.PlayerVideoView().aspectRatio, 1.0);

    calls.clear();
    media.setPause(true);
    media.jump(3000);
    media.setVolume(80);
    media.seek(1000);
    // With a picture loaded, pause and jump still reach the session, while setVolume and seek ask
    // nothing of it.
    QCOMPARE(calls, (QStringList{"pause", "jump"}));
    QCOMPARE(playingSpy.count(), 0); // it was false already: no change told
}

void TestPlaybackRules::muteEverythingStops()
{
    Media media(nullptr);
    int stops = 0;
    // A count and not a flag, so that a second stop would fail as well as none.
    media.session().Stop = [&] { ++stops; };
    media.MuteEverything();
    QCOMPARE(stops, 1);
}

// Runs with a QCoreApplication: there is an event loop for the QTRY waits, but no display is
// needed.
QTEST_GUILESS_MAIN(TestPlaybackRules)
#include "tst_playbackrules.moc"
