// The controller against real libmpv with null audio and video outputs, on
// short generated files.
#include "mediafixtures.h"
#include "playback/media.h"
#include "playback/mpvcontroller.h"
#include "playback/player.h"
#include "playback/playlistrules.h"

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {
constexpr int playTimeout = 20000;
}

class TestMediaPlayback : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openDeliversEvents();
    void endOfFileAdvancesOnce();
    void pauseInLastSecondAdvances();
    void pictureStopsTheAdvanceAndNextMediaOpensPaused();
    void loadMediaAfterListStopsAdvancing();
    void volumeBeyondRangePassedOn();
    void metadata();
    void unreachableFileSaysSo();
    void cannotPlaySaysWhy_data();
    void cannotPlaySaysWhy();
    void endedSongPlaysAgain();
    void videoResumesWhereItStopped();

private:
    // A controller that plays without devices.
    static std::unique_ptr<Media> makeMedia()
    {
        auto media = std::make_unique<Media>(nullptr);
        media->session().settings.audioOutput = "null";
        media->session().settings.videoOutput = "null";
        return media;
    }

    QTemporaryDir m_dir;
    QString m_a, m_b, m_long, m_other, m_photo, m_video;
};

void TestMediaPlayback::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_a = fixtures::tone(m_dir, "a.mp3", 1.5);
    m_b = fixtures::tone(m_dir, "b.mp3", 1.5);
    m_long = fixtures::tone(m_dir, "long.mp3", 3.9);
    m_other = fixtures::tone(m_dir, "other.mp3", 2.6);
    m_photo = fixtures::picture(m_dir, "photo.png");
    m_video = fixtures::video(m_dir, "video.mp4", 64, 48, 1.0);
    QVERIFY(!m_a.isEmpty() && !m_b.isEmpty() && !m_long.isEmpty() && !m_other.isEmpty() && !m_photo.isEmpty()
            && !m_video.isEmpty());
}

void TestMediaPlayback::openDeliversEvents()
{
    auto media = makeMedia();
    QSignalSpy positions(media.get(), &Media::playerPoistionlistenerChanged);
    // libmpv may publish a first estimate of an MP3's length (seen: 6 ms)
    // and then the length itself: what matters is that the length settles on
    // the file's, after at most that one refinement.
    QList<qint64> durations;
    connect(media.get(), &Media::playerCurrentdurationChanged, this,
            [&] { durations.append(media->PlayerCurrentduration()); });
    // Every change of the playing state, as it is told.
    QList<bool> playing;
    connect(media.get(), &Media::isplayingChanged, this, [&] { playing.append(media->isplaying()); });
    media->loadMedia(m_a);
    QVERIFY(media->currentPlayer());
    // The first file plays at once.
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(media->PlayerPoistionlistener() > 200000, playTimeout);
    QVERIFY(qAbs(media->PlayerCurrentduration() - 1500000) < 100000);
    QVERIFY(positions.count() >= 2);
    QVERIFY(!durations.isEmpty() && durations.size() <= 2);
    QVERIFY2(qAbs(durations.last() - 1500000) < 100000, qPrintable(QString::number(durations.last())));
    QCOMPARE(media->volumelistener(), 50.0);
    // Audio has no video size: the ratio stays 1.
    QCOMPARE(media->PlayerVideoView().aspectRatio, 1.0);
    // At the end a single file stays loaded, paused at its length.
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    QCOMPARE(playing, (QList<bool>{true, false})); // started once, stopped once
    QCOMPARE(media->loadedPath(), m_a);
}

void TestMediaPlayback::endOfFileAdvancesOnce()
{
    auto media = makeMedia();
    QSignalSpy opened(media.get(), &Media::loadedPathChanged);
    media->loadMediaList({m_a, m_other});
    QTRY_COMPARE_WITH_TIMEOUT(media->loadedPath(), m_other, playTimeout);
    QCOMPARE(media->playlistIndex(), 1);
    // The next file plays, since the one before was playing.
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(media->PlayerCurrentduration() - 2600000) < 100000, playTimeout);
    QCOMPARE(opened.count(), 2);
}

void TestMediaPlayback::pauseInLastSecondAdvances()
{
    auto media = makeMedia();
    // Paused as the first position in the last second is told, whenever
    // that report is handled: the pause follows the position it was made at,
    // not the pace at which this test looks.
    qint64 pausedAt = -1;
    connect(media.get(), &Media::playerPoistionlistenerChanged, this, [&] {
        if (pausedAt < 0 && media->loadedPath() == m_long && media->PlayerCurrentduration() > 3000000
            && media->PlayerPoistionlistener() >= 3000000) {
            pausedAt = media->PlayerPoistionlistener();
            media->stop();
        }
    });
    media->loadMediaList({m_long, m_a});
    QTRY_COMPARE_WITH_TIMEOUT(media->loadedPath(), m_a, playTimeout);
    QVERIFY(pausedAt >= 0);
    QVERIFY2(pausedAt < 3800000, "paused too late to tell a pause from the end");
}

void TestMediaPlayback::pictureStopsTheAdvanceAndNextMediaOpensPaused()
{
    auto media = makeMedia();
    media->loadMediaList({m_a, m_photo, m_other});
    QTRY_COMPARE_WITH_TIMEOUT(media->loadedPath(), m_photo, playTimeout);
    QVERIFY(!media->isplaying());
    QVERIFY(media->holdPaused());
    // Pictures don't end. A time: nothing is to happen, and no state tells
    // when it would have; longer than the other files here last.
    QTest::qWait(2500);
    QCOMPARE(media->loadedPath(), m_photo);

    media->StartNext();
    QCOMPARE(media->loadedPath(), m_other);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(media->PlayerCurrentduration() - 2600000) < 100000, playTimeout);
    // A time: once the file is open (its length known), it is not to start,
    // and no state tells when it would have (a start is told moments after
    // the length; a file that stays paused tells nothing more).
    QTest::qWait(500);
    QVERIFY(!media->isplaying());
    QVERIFY(!media->currentPlayer()->mediaPlayer()->playing());
    QVERIFY(media->PlayerPoistionlistener() < 500000);

    // Once the user plays again, later files open playing.
    media->setPause(false);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    media->StartPrevious();
    QCOMPARE(media->loadedPath(), m_photo);
    media->StartPrevious();
    QCOMPARE(media->loadedPath(), m_a);
    // Once it is open (its length known), it is not to start: a time, as
    // above.
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(media->PlayerCurrentduration() - 1500000) < 100000, playTimeout);
    QTest::qWait(500);
    QVERIFY(!media->isplaying()); // the picture between paused it again
}

void TestMediaPlayback::loadMediaAfterListStopsAdvancing()
{
    auto media = makeMedia();
    media->loadMediaList({m_b, m_other});
    media->loadMedia(m_a);
    QVERIFY(media->playlist().isEmpty());
    // Whether the end was pending as playing stopped (it is for a second).
    bool endPendingAtStop = false;
    connect(media.get(), &Media::isplayingChanged, this, [&] {
        if (!media->isplaying())
            endPendingAtStop = media->endPending();
    });
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    QVERIFY(endPendingAtStop); // the end was seen...
    QTRY_VERIFY_WITH_TIMEOUT(!media->endPending(), playTimeout);
    QCOMPARE(media->loadedPath(), m_a); // ...and opened nothing
}

void TestMediaPlayback::volumeBeyondRangePassedOn()
{
    auto media = makeMedia();
    media->loadMedia(m_long);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    media->setVolume(100);
    QTRY_COMPARE_WITH_TIMEOUT(media->volumelistener(), 100.0, playTimeout);
    media->ChangeVolume(1.0);
    QTRY_COMPARE_WITH_TIMEOUT(media->volumelistener(), 101.0, playTimeout);

    // Below 0 the sum is handed on unchanged too; what happens then is the
    // player's own.
    QList<double> asked;
    media->session().SetVolume = [&](double volume) { asked << volume; };
    media->session().onVolume(0.0);
    media->ChangeVolume(-1.0);
    QTRY_COMPARE(asked, QList<double>{-1.0});
}

void TestMediaPlayback::metadata()
{
    auto media = makeMedia();
    QStringList calls;
    media->RequestMetadata = [&](QString path) -> QCoro::Task<IDItem> {
        calls << "request:" + path;
        if (path.endsWith("b.mp3"))
            throw std::runtime_error("no record");
        IXD ixd;
        ixd.id = 7;
        ixd.title = "A";
        ixd.path = path;
        co_return IDItem::fromIXD(ixd);
    };
    media->setTextTicker = [&](int index) { calls << "ticker:" + QString::number(index); };
    media->NewTextPlayer = [&]() -> QCoro::Task<void> {
        calls << "text:" + media->NowPlayingMetad().ixd.title;
        co_return;
    };
    media->loadMedia(m_a);
    QTRY_COMPARE(calls, (QStringList{"request:" + m_a, "ticker:1", "ticker:0", "text:A"}));

    // A failed record leaves the now-playing item and the lyric alone; the
    // file plays all the same.
    calls.clear();
    media->loadMedia(m_b);
    QTRY_COMPARE(calls, QStringList{"request:" + m_b});
    QCOMPARE(media->NowPlayingMetad().ixd.title, "A");
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
}

// A file whose disk or folder cannot be reached (a card of a disk not
// mounted) is said so, stops what played and asks for no record; the next
// file that can be reached takes the note away.
void TestMediaPlayback::unreachableFileSaysSo()
{
    auto media = makeMedia();
    QStringList requested;
    media->RequestMetadata = [&](QString path) -> QCoro::Task<IDItem> {
        requested << path;
        IXD ixd;
        ixd.path = path;
        co_return IDItem::fromIXD(ixd);
    };
    media->loadMedia(m_a);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);

    QSignalSpy notes(media.get(), &Media::playbackProblemChanged);
    const QString away = m_dir.filePath("unmounted/gone.mp3");
    media->loadMedia(away);
    QCOMPARE(notes.count(), 1);
    QVERIFY2(media->playbackProblem().contains("gone.mp3"), qPrintable(media->playbackProblem()));
    QVERIFY(media->PlayerVideoView().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    QVERIFY(!requested.contains(away));

    media->loadMedia(m_b);
    QCOMPARE(notes.count(), 2);
    QVERIFY(media->playbackProblem().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
}

void TestMediaPlayback::cannotPlaySaysWhy_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // written unless it is null: the file is not there
    QTest::addColumn<QString>("why");        // a part of the note
    QTest::newRow("not found") << "missing.mp3" << QByteArray() << "not there";
    QTest::newRow("zero bytes") << "empty.mp3" << QByteArray("") << "empty";
    QTest::newRow("text named .mp3") << "notes.mp3" << QByteArray("Shopping list\nmilk\nbread\n").repeated(40)
                                     << "not a media file";
    QTest::newRow("text named .mkv") << "notes.mkv" << QByteArray("just words, no pictures\n").repeated(40)
                                     << "not a media file";
    // Its start only: libmpv says of it what it says of text.
    QFile video(m_video);
    QVERIFY(video.open(QIODevice::ReadOnly));
    QTest::newRow("cut-off video") << "cut.mp4" << video.read(300) << "damaged";
}

// A file that cannot play, opened while a song plays (a card, the path at
// start or handed over): the song stops, the window says which file and
// why (the header shows the note, so it is shown even with no song before),
// and no picture or controls stand for it; the next file that plays takes
// the note away.
void TestMediaPlayback::cannotPlaySaysWhy()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }

    auto media = makeMedia();
    Player player(media.get(), nullptr, nullptr);
    media->loadMedia(m_long);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);

    media->loadMedia(path);
    QTRY_VERIFY_WITH_TIMEOUT(media->playbackProblem().contains(why), playTimeout);
    QVERIFY2(media->playbackProblem().contains(name), qPrintable(media->playbackProblem()));
    QVERIFY(player.nowShown());
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    QVERIFY(media->PlayerVideoView().isEmpty());
    QVERIFY(!media->PlayerControlPanelV());
    QCOMPARE(media->loadedPath(), path);

    media->loadMedia(m_a);
    QVERIFY(media->playbackProblem().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QVERIFY(media->playbackProblem().isEmpty());
}

// One song opened alone (a card), played to its end: the player stays
// paused at the end, and Play (the button, Space and the media keys all
// toggle the pause) starts it again from its beginning, and it plays
// through to the end again.
void TestMediaPlayback::endedSongPlaysAgain()
{
    auto media = makeMedia();
    media->loadMedia(m_a);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    QVERIFY(playlistrules::atEnd(media->PlayerPoistionlistener(), media->PlayerCurrentduration()));

    // The lowest position told once playing again.
    qint64 lowest = -1;
    connect(media.get(), &Media::playerPoistionlistenerChanged, this, [&] {
        if (lowest < 0 || media->PlayerPoistionlistener() < lowest)
            lowest = media->PlayerPoistionlistener();
    });
    media->setPause(media->isplaying());
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(lowest >= 0 && lowest < 500000, playTimeout);
    QCOMPARE(media->loadedPath(), m_a);
    // ...and it ends again.
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    QVERIFY(playlistrules::atEnd(media->PlayerPoistionlistener(), media->PlayerCurrentduration()));
}

// A film left at a place (paused, or by opening another file) starts there
// when it is opened again, and says so; start over plays it from 0 and
// forgets the place; a film left in its last minutes starts at 0; a short
// video keeps no place. The places live behind the seams, as in the index.
void TestMediaPlayback::videoResumesWhereItStopped()
{
    const QString film = fixtures::video(m_dir, "film.mp4", 32, 24, 400.0, 1);
    QVERIFY(!film.isEmpty());
    auto media = makeMedia();
    QHash<QString, qint64> ids{{film, 9}, {m_video, 10}, {m_a, 11}};
    QHash<qint64, qint64> places;
    QList<qint64> keptFor;
    media->RequestMetadata = [&](QString path) -> QCoro::Task<IDItem> {
        IXD ixd;
        ixd.id = ids.value(path, -1);
        ixd.path = path;
        co_return IDItem::fromIXD(ixd);
    };
    media->ResumePlaceOf = [&](QString path) -> QCoro::Task<qint64> { co_return places.value(ids.value(path)); };
    media->KeepResumePlace = [&](qint64 id, qint64 position, qint64 length) -> QCoro::Task<> {
        keptFor << id;
        if (position > 0 && qAbs(length - 400000) >= 1000)
            places[id] = -length; // a wrong length fails the checks below
        else
            places[id] = position;
        co_return;
    };
    const auto seekAndPause = [&](qint64 seconds) {
        QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(media->NowPlayingMetad().ixd.id == 9, playTimeout);
        media->seekTime(seconds * 1000000);
        QTRY_VERIFY_WITH_TIMEOUT(media->PlayerPoistionlistener() >= seconds * 1000000, playTimeout);
        media->setPause(false);
        QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    };

    media->loadMedia(film);
    seekAndPause(120);
    QTRY_VERIFY(places.value(9) >= 120000 && places.value(9) < 125000);
    const qint64 place = places.value(9);
    QCOMPARE(media->resumeNotice(), QString());

    media->loadMedia(m_a);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    media->loadMedia(film);
    QTRY_COMPARE(media->resumeNotice(), QStringLiteral("Resumed at 02:0%1").arg((place / 1000) % 60));
    // It plays from there: from 0 it would take two minutes to get there.
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(media->PlayerPoistionlistener() >= place * 1000 - 1000000, playTimeout);

    // Start over: from 0, the place forgotten, the notice gone.
    media->startOver();
    QCOMPARE(media->resumeNotice(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(media->PlayerPoistionlistener() < 10000000, playTimeout);
    QTRY_COMPARE(places.value(9), 0);

    // Left in its last minutes: watched, it starts at 0 next time.
    seekAndPause(390);
    QTRY_COMPARE(places.value(9), 0);
    media->loadMedia(m_a);
    media->loadMedia(film);
    QTRY_VERIFY_WITH_TIMEOUT(media->isplaying(), playTimeout);
    QCOMPARE(media->resumeNotice(), QString());
    QVERIFY(media->PlayerPoistionlistener() < 10000000);

    // A short video and a song keep no place.
    keptFor.clear();
    media->loadMedia(m_video);
    QTRY_VERIFY_WITH_TIMEOUT(media->NowPlayingMetad().ixd.id == 10, playTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout); // played to its end
    media->loadMedia(m_a);
    QTRY_VERIFY_WITH_TIMEOUT(media->NowPlayingMetad().ixd.id == 11, playTimeout);
    media->setPause(false);
    QTRY_VERIFY_WITH_TIMEOUT(!media->isplaying(), playTimeout);
    QVERIFY2(!keptFor.contains(10) && !keptFor.contains(11), qPrintable(QString::number(keptFor.size())));
}

QTEST_GUILESS_MAIN(TestMediaPlayback)
#include "tst_mediaplayback.moc"
