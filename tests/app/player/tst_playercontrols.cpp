// The player controls' rules: time texts, the volume icon and mute toggle,
// the position bar's seek-on-release, the key table.
#include "playback/media.h"
#include "playback/player.h"
#include "playback/playerkeys.h"
#include "playback/playersliderstate.h"
#include "playback/playertime.h"
#include "playback/volumerules.h"
#include "playback/volumesliderstate.h"

#include <QSignalSpy>
#include <QTest>

namespace {
constexpr qint64 second = 1000000;
}

class TestPlayerControls : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void formatDuration_data();
    void formatDuration();
    void timerMixesForms();
    void timerShowsAsciiDigits();

    void volumeIcon_data();
    void volumeIcon();
    void muteRestoresDraggedVolume();
    void wheelOverVolume_data();
    void wheelOverVolume();
    void dragFollowsAndReleaseSets();

    void positionBarSeeksOnlyOnRelease();
    void positionBarEmptyRange();
    void positionBarMovesByWholePixels();

    void keyTable_data();
    void keyTable();

private:
    // A controller whose actions record what they are asked.
    std::unique_ptr<Media> m_media;
    QList<double> m_seeks;
    QList<double> m_volumes;
};

void TestPlayerControls::init()
{
    m_media = std::make_unique<Media>(nullptr);
    m_seeks.clear();
    m_volumes.clear();
    m_media->session().Seek = [this](double ms) { m_seeks << ms; };
    // The player answers a volume change with a volume event.
    m_media->session().SetVolume = [this](double v) {
        m_volumes << v;
        m_media->session().onVolume(v);
    };
}

void TestPlayerControls::formatDuration_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00";
    QTest::newRow("75 s") << 75 * second << "01:15";
    QTest::newRow("59:59.9 stays under the hour") << 3599 * second + 900000 << "59:59";
    QTest::newRow("one hour") << 3600 * second << "1:00:00";
    QTest::newRow("10:05:03") << (10 * 3600 + 5 * 60 + 3) * second << "10:05:03";
    QTest::newRow("2 h film") << 7200 * second << "2:00:00";
    QTest::newRow("100 h") << 360000 * second << "100:00:00";
}

void TestPlayerControls::formatDuration()
{
    QFETCH(qint64, duration);
    QFETCH(QString, text);
    QCOMPARE(playertime::formatDuration(duration), text);
}

void TestPlayerControls::timerMixesForms()
{
    QCOMPARE(playertime::timerText((59 * 60 + 58) * second, (3600 + 2 * 60 + 10) * second), "59:58 / 1:02:10");
    QCOMPARE(playertime::timerText(5 * 60 * second, 2 * 3600 * second), "05:00 / 2:00:00");
}

void TestPlayerControls::timerShowsAsciiDigits()
{
    // The view's tabular face gives the digits one width; the text itself
    // keeps the digits U+0030..U+0039, so it copies and reads as numbers.
    Player player(m_media.get(), nullptr, nullptr);
    m_media->session().onDuration(3600 * second);
    m_media->session().onPosition((9 * 60 + 15) * second);
    QCOMPARE(player.timerText(), "09:15 / 1:00:00");
}

void TestPlayerControls::volumeIcon_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<int>("codePoint");
    QTest::newRow("-1") << -1.0 << 0xE874;
    QTest::newRow("0") << 0.0 << 0xE874;
    QTest::newRow("19.9") << 19.9 << 0xE873;
    QTest::newRow("20") << 20.0 << 0xE875;
    QTest::newRow("49.9") << 49.9 << 0xE875;
    QTest::newRow("50") << 50.0 << 0xE876;
    QTest::newRow("89.9") << 89.9 << 0xE876;
    QTest::newRow("90") << 90.0 << 0xE877;
    QTest::newRow("120") << 120.0 << 0xE877;
}

void TestPlayerControls::volumeIcon()
{
    QFETCH(double, volume);
    QFETCH(int, codePoint);
    QCOMPARE(volumerules::glyph(volume), QString(QChar(codePoint)));
    // The control shows the player's volume as it is reported.
    VolumeSliderState control;
    control.setMedia(m_media.get());
    m_media->session().onVolume(volume);
    QCOMPARE(control.glyph(), QString(QChar(codePoint)));
}

void TestPlayerControls::wheelOverVolume_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<QList<int>>("turns"); // angle deltas, one event each
    QTest::addColumn<double>("after");
    QTest::addColumn<double>("unmuted"); // what unmuting then gives
    QTest::newRow("a notch up") << 50.0 << QList<int>{120} << 55.0 << 55.0;
    QTest::newRow("a notch down") << 50.0 << QList<int>{-120} << 45.0 << 45.0;
    QTest::newRow("three notches up") << 50.0 << QList<int>{120, 120, 120} << 65.0 << 65.0;
    QTest::newRow("a touchpad's small turns add up") << 50.0 << QList<int>{30, 30, 30, 30} << 55.0 << 55.0;
    QTest::newRow("stops at 100") << 98.0 << QList<int>{120, 120} << 100.0 << 100.0;
    QTest::newRow("stops at 0; unmuting still has a volume") << 3.0 << QList<int>{-120, -120} << 0.0 << 20.0;
    QTest::newRow("past 100 (raised by keys) it does not go higher") << 130.0 << QList<int>{120} << 130.0 << 130.0;
    QTest::newRow("past 100 it comes down") << 130.0 << QList<int>{-120} << 125.0 << 125.0;
    QTest::newRow("a sideways turn changes nothing") << 50.0 << QList<int>{0} << 50.0 << 20.0;
}

void TestPlayerControls::wheelOverVolume()
{
    QFETCH(double, volume);
    QFETCH(QList<int>, turns);
    VolumeSliderState control;
    control.setMedia(m_media.get());
    control.setTrackWidth(100);
    m_media->session().onVolume(volume);
    for (int turn : turns)
        control.wheel(turn);
    QTEST(m_media->volumelistener(), "after");
    // The volume the wheel left is the one unmuting comes back to.
    control.toggleMute();
    if (m_media->volumelistener() != 0.0)
        control.toggleMute();
    control.toggleMute();
    QTEST(m_media->volumelistener(), "unmuted");
}

void TestPlayerControls::muteRestoresDraggedVolume()
{
    VolumeSliderState control;
    control.setMedia(m_media.get());
    control.setTrackWidth(100);
    m_media->session().onVolume(35);

    // Never dragged: unmuting gives 20, not the 35 before.
    control.toggleMute();
    QCOMPARE(m_media->volumelistener(), 0.0);
    control.toggleMute();
    QCOMPARE(m_media->volumelistener(), 20.0);

    // Dragged to 70: mute, then unmute gives 70.
    control.press(70);
    control.release(70);
    QCOMPARE(m_media->volumelistener(), 70.0);
    control.toggleMute();
    QCOMPARE(m_media->volumelistener(), 0.0);
    control.toggleMute();
    QCOMPARE(m_media->volumelistener(), 70.0);

    // The keys change the volume, not what unmuting restores.
    m_media->ChangeVolume(5);
    QTRY_COMPARE(m_media->volumelistener(), 75.0);
    control.toggleMute();
    control.toggleMute();
    QCOMPARE(m_media->volumelistener(), 70.0);
}

void TestPlayerControls::dragFollowsAndReleaseSets()
{
    VolumeSliderState control;
    control.setMedia(m_media.get());
    control.setTrackWidth(200);
    m_media->session().onVolume(50);

    control.press(20);
    control.move(60);
    // The slider shows the drag at once; the volume follows after the
    // current event.
    QCOMPARE(control.value(), 30.0);
    QCOMPARE(control.thumbX(), 60.0);
    QVERIFY(m_volumes.isEmpty());
    QTRY_COMPARE(m_volumes, (QList<double>{10, 30}));
    control.release(300); // beyond the end: 100
    QCOMPARE(m_volumes.last(), 100.0);
    QCOMPARE(control.dragVolume(), 100.0);
    QVERIFY(!control.dragging());

    // A volume above 100 (the W key) sits at the right end.
    m_media->session().onVolume(130);
    QCOMPARE(control.value(), 100.0);
    QCOMPARE(control.thumbX(), 200.0);
}

void TestPlayerControls::positionBarSeeksOnlyOnRelease()
{
    PlayerSliderState bar;
    bar.setMedia(m_media.get());
    bar.setTrackWidth(1000);
    m_media->session().onDuration(200 * second);
    m_media->session().onPosition(50 * second);
    QCOMPARE(bar.rangeEnd(), 200000);
    QCOMPARE(bar.value(), 50000);

    QSignalSpy dragging(&bar, &PlayerSliderState::draggingChanged);
    bar.press(100);
    bar.move(400);
    bar.move(750);
    // Dragging shows the drag value and does not seek, even while the
    // position moves on.
    m_media->session().onPosition(51 * second);
    QCOMPARE(bar.value(), 150000);
    QCOMPARE(bar.thumbX(), 750.0);
    QVERIFY(m_seeks.isEmpty());

    bar.release(600);
    QCOMPARE(m_seeks, (QList<double>{120000}));
    QCOMPARE(dragging.count(), 2);
    // Back to following the position.
    QCOMPARE(bar.value(), 51000);

    // A plain click is a drag that starts and ends at once: one seek.
    bar.press(250);
    bar.release(250);
    QCOMPARE(m_seeks, (QList<double>{120000, 50000}));
}

void TestPlayerControls::positionBarEmptyRange()
{
    PlayerSliderState bar;
    bar.setMedia(m_media.get());
    bar.setTrackWidth(500);
    m_media->session().onPosition(0);
    QCOMPARE(bar.rangeEnd(), 0);
    QCOMPARE(bar.value(), 0);
    QVERIFY(!bar.hasRange());
    bar.press(200);
    bar.release(200);
    QVERIFY(m_seeks.isEmpty());
    QCOMPARE(bar.thumbX(), 0.0);

    QSignalSpy range(&bar, &PlayerSliderState::hasRangeChanged);
    m_media->session().onDuration(10 * second);
    QVERIFY(bar.hasRange());
    QCOMPARE(range.count(), 1);
}

void TestPlayerControls::positionBarMovesByWholePixels()
{
    // 10 s over 1000 pixels: 100 pixels a second. Reports 13 times a second
    // move the thumb once per second of the position, to whole pixels.
    PlayerSliderState bar;
    bar.setMedia(m_media.get());
    bar.setTrackWidth(1000);
    m_media->session().onDuration(10 * second);
    QSignalSpy moved(&bar, &PlayerSliderState::thumbXChanged);
    for (qint64 t = second; t < 4 * second; t += second / 13)
        m_media->session().onPosition(t);
    QCOMPARE(moved.count(), 3); // at 1, 2 and 3 s
    // The first report of the third second was 3.077 s.
    QCOMPARE(bar.thumbX(), 308.0);
    // A report within the second shown moves nothing; one in another
    // second moves the thumb there.
    m_media->session().onPosition(3 * second + second / 2);
    QCOMPARE(bar.thumbX(), 308.0);
    m_media->session().onPosition(7 * second + second / 4);
    QCOMPARE(bar.thumbX(), 725.0);
    // A new width is drawn at once.
    bar.setTrackWidth(500);
    QCOMPARE(bar.thumbX(), 363.0);
}

void TestPlayerControls::keyTable_data()
{
    using playerkeys::Action;
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("autoRepeat");
    QTest::addColumn<int>("action");
    const auto row = [](const char *name, int key, int mods, bool repeat, Action action) {
        QTest::newRow(name) << key << mods << repeat << int(action);
    };
    row("Escape", Qt::Key_Escape, 0, false, Action::MuteEverything);
    row("Escape held", Qt::Key_Escape, 0, true, Action::MuteEverything);
    row("Backspace held", Qt::Key_Backspace, 0, true, Action::Back);
    row("Page Up held", Qt::Key_PageUp, 0, true, Action::Previous);
    row("Page Down from the keypad", Qt::Key_PageDown, Qt::KeypadModifier, false, Action::Next);
    row("Space held", Qt::Key_Space, 0, true, Action::TogglePause);
    row("W held", Qt::Key_W, 0, true, Action::VolumeUp);
    row("S held", Qt::Key_S, 0, true, Action::VolumeDown);
    row("D", Qt::Key_D, 0, false, Action::JumpForward);
    row("D held: once per press", Qt::Key_D, 0, true, Action::None);
    row("A", Qt::Key_A, 0, false, Action::JumpBack);
    row("A held: once per press", Qt::Key_A, 0, true, Action::None);
    row("Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, false, Action::None);
    row("Shift+W", Qt::Key_W, Qt::ShiftModifier, false, Action::None);
    row("Alt+D", Qt::Key_D, Qt::AltModifier, false, Action::None);
    row("Meta+Page Down", Qt::Key_PageDown, Qt::MetaModifier, false, Action::None);
    row("other key", Qt::Key_Q, 0, false, Action::None);
}

void TestPlayerControls::keyTable()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, autoRepeat);
    QFETCH(int, action);
    QCOMPARE(int(playerkeys::action(key, Qt::KeyboardModifiers(modifiers), autoRepeat)), action);
}

QTEST_MAIN(TestPlayerControls)
#include "tst_playercontrols.moc"
