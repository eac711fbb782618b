// The player on the session bus, as a desktop's media keys and sound applet
// see it: a client on a bus of the test's own (a private dbus-daemon) reads
// the properties, is told of their changes, and plays, pauses, seeks, moves
// to the next song, sets the volume and raises the window, all acting on the
// real playback controller (null audio output).
#include "approot.h"
#include "images/coverfile.h"
#include "library/libraryindex.h"
#include "mediafixtures.h"
#include "playback/media.h"
#include "playback/playersession.h"
#include "shell/mpris.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// In milliseconds. Waits and bus calls share it as an upper bound and return as soon as their
// condition holds, so a passing run does not spend it.
constexpr int timeout = 30000;
constexpr const char *kPlayer = "org.mpris.MediaPlayer2.Player";

// What the client is told: each PropertiesChanged's values, each Seeked.
class Listener : public QObject
{
    Q_OBJECT
public:
    // In order of arrival, which lastTold relies on to find the newest value.
    QList<QVariantMap> changes;
    QList<qlonglong> seeks;
    // The last value told for `name`, invalid when never told.
    QVariant lastTold(const QString &name) const
    {
        // Newest first: a signal carries only some properties, so the last map may not hold the
        // name. After {PlaybackStatus: Playing} and then {Volume: 0.25}, asking for PlaybackStatus
        // skips the second map and gives Playing from the first.
        for (auto it = changes.crbegin(); it != changes.crend(); ++it)
            if (it->contains(name))
                return it->value(name);
        return {};
    }
public slots:
    // Keeps the values only. The interface name and the list of invalidated names are dropped, so
    // a property announced without its value does not show up in lastTold.
    void changed(const QString &, const QVariantMap &values, const QStringList &) { changes << values; }
    void seeked(qlonglong position) { seeks << position; }
};
} // namespace

// Both tests share one bus, one player and one published Mpris object, set up once in
// initTestCase. The cover test therefore starts with the songs and volume the first test left, and
// listens with a Listener of its own.
class TestMpris : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void statesAndActions();
    void coverIsAFileTheAppletReads();

private:
    // Gives the property's value, or the error text when the call fails, so that a failed
    // comparison of texts shows the bus error.
    QVariant get(const char *interface, const char *name);
    QDBusMessage call(const char *method, const QVariantList &arguments = {});

    QProcess m_bus;
    QString m_address;
    QTemporaryDir m_dir;
    Application *m_root = nullptr;
    // Must go before the bus does; cleanupTestCase resets it first.
    std::unique_ptr<Mpris> m_mpris;
    // How often the window's raise callback has run.
    int m_raised = 0;
};

// The types packaging/media-types.txt claims, in its order.
static QStringList claimedTypes()
{
    QFile list(QStringLiteral(VORLANE_SOURCE_DIR "/packaging/media-types.txt"));
    // The message takes the place of the list, so the comparison with SupportedMimeTypes fails and
    // shows which file was missing.
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("cannot read ") + list.fileName()};
    QStringList claimed;
    while (!list.atEnd()) {
        // Cuts a trailing # comment and squeezes blanks, so that single spaces separate the
        // fields: "audio/x   claim  # note" becomes "audio/x claim", with the type in field 0 and
        // the word in field 1.
        const QString line = QString::fromUtf8(list.readLine()).section(u'#', 0, 0).simplified();
        // Blank lines, comment lines and types marked with another word fall out here.
        if (line.section(u' ', 1, 1) == QLatin1String("claim"))
            claimed << line.section(u' ', 0, 0);
    }
    return claimed;
}

void TestMpris::initTestCase()
{
    // A session bus of the test's own, known before the first use of it.
    m_bus.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    QVERIFY(m_bus.waitForStarted(timeout));
    // The daemon prints its address on standard output once it is ready. Waiting for a whole line
    // keeps readLine from returning a partial or empty address.
    QVERIFY(QTest::qWaitFor([&] { return m_bus.canReadLine(); }, timeout));
    m_address = QString::fromUtf8(m_bus.readLine().trimmed());
    QVERIFY(!m_address.isEmpty());
    // Qt reads this variable when the session bus is first opened, so it must be set before
    // appRoot() and publish(); otherwise the player could land on the user's own bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    m_root = &appRoot();
    // Set before any song is loaded, so that playback needs neither a sound device nor a video
    // output.
    m_root->media()->session().settings.audioOutput = "null";
    m_root->media()->session().settings.videoOutput = "null";
    Mpris::Window window;
    window.raise = [this] { ++m_raised; };
    // Does nothing, so a Quit from the bus could not end the test process.
    window.quit = [] {};
    m_mpris = std::make_unique<Mpris>(*m_root->media(), window);
    QVERIFY(m_mpris->publish());
}

void TestMpris::cleanupTestCase()
{
    // The order matters: the published object goes while its bus still runs, then the client's
    // connection is dropped, and the daemon is stopped last.
    m_mpris.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    m_bus.terminate();
    m_bus.waitForFinished(timeout);
}

QVariant TestMpris::get(const char *interface, const char *name)
{
    // The name identifies the connection: the first call opens it, and later ones with "client"
    // get the same one back. It is separate from the player's connection, so requests really cross
    // the bus although both ends live in this process.
    QDBusConnection client = QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
    QDBusMessage get = QDBusMessage::createMethodCall(Mpris::serviceName, Mpris::objectPath,
                                                      "org.freedesktop.DBus.Properties", "Get");
    get << QString::fromLatin1(interface) << QString::fromLatin1(name);
    // Answered on this thread's event loop: the call waits while it runs.
    const QDBusMessage reply = client.call(get, QDBus::BlockWithGui, timeout);
    // Get wraps its result in a D-Bus variant, which is unpacked here to the plain value.
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).value<QDBusVariant>().variant()
                                                      : QVariant(reply.errorMessage());
}

QDBusMessage TestMpris::call(const char *method, const QVariantList &arguments)
{
    QDBusConnection client = QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
    QDBusMessage message = QDBusMessage::createMethodCall(Mpris::serviceName, Mpris::objectPath, kPlayer, method);
    message.setArguments(arguments);
    // An error reply is returned like any other; a caller that cares checks the message's type.
    return client.call(message, QDBus::BlockWithGui, timeout);
}

void TestMpris::statesAndActions()
{
    QDBusConnection client = QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
    QVERIFY(client.isConnected());
    Listener told;
    // Subscribed before anything is loaded, so that the first change to Playing is not missed. The
    // signature in SLOT must match the signal's arguments, or connect returns false.
    QVERIFY(client.connect(Mpris::serviceName, Mpris::objectPath, "org.freedesktop.DBus.Properties",
                           "PropertiesChanged", &told, SLOT(changed(QString, QVariantMap, QStringList))));
    QVERIFY(client.connect(Mpris::serviceName, Mpris::objectPath, kPlayer, "Seeked", &told, SLOT(seeked(qlonglong))));

    QCOMPARE(get("org.mpris.MediaPlayer2", "Identity").toString(), QStringLiteral("Vorlane"));
    QCOMPARE(get("org.mpris.MediaPlayer2", "DesktopEntry").toString(), QStringLiteral("org.vorlane.Vorlane"));
    // Compared as lists, so the order has to agree as well as the types.
    QCOMPARE(get("org.mpris.MediaPlayer2", "SupportedMimeTypes").toStringList(), claimedTypes());
    QCOMPARE(get(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Stopped"));

    // The songs must outlast the seek to 20 seconds below, or the position checks could not hold.
    const QString first = fixtures::tone(m_dir, "first song.mp3", 60);
    const QString second = fixtures::tone(m_dir, "second song.mp3", 60);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    Media &media = *m_root->media();
    media.loadMediaList({first, second});
    // The state is checked on both paths: asked for with Get here, and announced by the signal in
    // the next line.
    QTRY_COMPARE_WITH_TIMEOUT(get(kPlayer, "PlaybackStatus").toString(), QStringLiteral("Playing"), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(told.lastTold("PlaybackStatus").toString(), QStringLiteral("Playing"), timeout);
    // The id and the duration may come later than the Playing state. Both are waited for, since
    // the metadata read next is compared with them.
    QTRY_VERIFY_WITH_TIMEOUT(media.NowPlayingMetad().ixd.id >= 0, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(media.PlayerCurrentduration() > 0, timeout);
    // A map nested in a variant arrives still marshalled; qdbus_cast turns it into a QVariantMap.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(get(kPlayer, "Metadata"));
    QCOMPARE(metadata.value("xesam:title").toString(), QStringLiteral("first song"));
    QCOMPARE(qdbus_cast<QDBusObjectPath>(metadata.value("mpris:trackid")).path(),
             Mpris::trackId(media.NowPlayingMetad().ixd.id));
    // Both sides count in microseconds, so no conversion is needed.
    QCOMPARE(metadata.value("mpris:length").toLongLong(), media.PlayerCurrentduration());
    // The first of two songs is playing: there is one after it and none before it.
    QCOMPARE(get(kPlayer, "CanGoNext").toBool(), true);
    QCOMPARE(get(kPlayer, "CanGoPrevious").toBool(), false);

    // Pause from outside: the player pauses, and the client is told.
    QCOMPARE(call("PlayPause").type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(!media.isplaying(), timeout);
    QTRY_COMPARE_WITH_TIMEOUT(told.lastTold("PlaybackStatus").toString(), QStringLiteral("Paused"), timeout);
    call("Play");
    QTRY_VERIFY_WITH_TIMEOUT(media.isplaying(), timeout);

    // A seek moves the position and is announced.
    call("Seek", {qlonglong(20'000'000)});
    // Seek takes an offset from the current position, in microseconds. The song keeps playing
    // meanwhile, so the position is at least 20 seconds and cannot be compared for equality.
    QTRY_VERIFY_WITH_TIMEOUT(media.PlayerPoistionlistener() >= 20'000'000, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!told.seeks.isEmpty() && told.seeks.last() >= 20'000'000, timeout);
    QVERIFY(get(kPlayer, "Position").toLongLong() >= 20'000'000);
    // A position for another track is ignored.
    call("SetPosition", {QVariant::fromValue(QDBusObjectPath(Mpris::trackId(-1))), qlonglong(1'000'000)});
    // Had the call been obeyed, the position would be back near 1'000'000. It is read after the
    // call has been answered, so no wait is needed.
    QVERIFY(get(kPlayer, "Position").toLongLong() >= 20'000'000);

    // The volume, 0 to 1 on the bus.
    QDBusMessage set = QDBusMessage::createMethodCall(Mpris::serviceName, Mpris::objectPath,
                                                      "org.freedesktop.DBus.Properties", "Set");
    // Set expects the value as a D-Bus variant, hence the QDBusVariant inside the QVariant.
    set << QString::fromLatin1(kPlayer) << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(0.25));
    QCOMPARE(client.call(set, QDBus::BlockWithGui, timeout).type(), QDBusMessage::ReplyMessage);
    // The player counts volume from 0 to 100: 0.25 on the bus is 25 here, and is told to the
    // client as 0.25 again.
    QTRY_COMPARE_WITH_TIMEOUT(media.volumelistener(), 25.0, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(told.lastTold("Volume").toDouble(), 0.25, timeout);

    // The next song, and what plays is told.
    call("Next");
    QTRY_COMPARE_WITH_TIMEOUT(media.NowPlayingMetad().ixd.path, second, timeout);
    QTRY_COMPARE_WITH_TIMEOUT(qdbus_cast<QVariantMap>(told.lastTold("Metadata")).value("xesam:title").toString(),
                              QStringLiteral("second song"), timeout);
    QCOMPARE(get(kPlayer, "CanGoPrevious").toBool(), true);

    QDBusMessage raise = QDBusMessage::createMethodCall(Mpris::serviceName, Mpris::objectPath,
                                                        "org.mpris.MediaPlayer2", "Raise");
    QCOMPARE(client.call(raise, QDBus::BlockWithGui, timeout).type(), QDBusMessage::ReplyMessage);
    // Compared without a wait: the callback has run by the time the call is answered. Exactly one
    // proves that nothing earlier raised the window.
    QCOMPARE(m_raised, 1);
}

// The applet shows what the header shows: the picture in the song's tags,
// written to a file it can read; a song without one has no artUrl, and the
// earlier file is gone.
void TestMpris::coverIsAFileTheAppletReads()
{
    // A directory of its own, so that the listing at the end sees cover files and not the songs.
    const QString covers = m_dir.filePath(QStringLiteral("covers"));
    m_mpris->coverFile = [this, covers](QString path) {
        return writeCoverFile(IndexPictureSource::fromIndex(*m_root->libraryIndex()), std::move(path), covers);
    };
    QDBusConnection client = QDBusConnection::connectToBus(m_address, QStringLiteral("client"));
    Listener told;
    QVERIFY(client.connect(Mpris::serviceName, Mpris::objectPath, "org.freedesktop.DBus.Properties",
                           "PropertiesChanged", &told, SLOT(changed(QString, QVariantMap, QStringList))));

    const QString covered = fixtures::toneWithCover(m_dir, "covered.mp3", 30, "red");
    const QString plain = fixtures::tone(m_dir, "plain.mp3", 30);
    QVERIFY(!covered.isEmpty() && !plain.isEmpty());
    Media &media = *m_root->media();
    media.loadMedia(covered);
    // Empty both when no metadata has been told yet and when the last told has no cover. That is
    // why the test waits for a cover first and only then for its absence.
    const auto art = [&] {
        return qdbus_cast<QVariantMap>(told.lastTold("Metadata")).value("mpris:artUrl").toString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!art().isEmpty(), timeout);
    QCOMPARE(qdbus_cast<QVariantMap>(get(kPlayer, "Metadata")).value("mpris:artUrl").toString(), art());
    const QUrl url(art());
    QVERIFY2(url.isLocalFile(), qPrintable(art()));
    // Loading the picture from the told path shows that the file is complete and readable when the
    // client hears of it.
    const QImage picture(url.toLocalFile());
    QVERIFY2(!picture.isNull(), qPrintable(url.toLocalFile()));
    QVERIFY(fixtures::near(picture.pixelColor(picture.width() / 2, picture.height() / 2), Qt::red));

    media.loadMedia(plain);
    QTRY_COMPARE_WITH_TIMEOUT(media.NowPlayingMetad().ixd.path, plain, timeout);
    QTRY_VERIFY_WITH_TIMEOUT(art().isEmpty(), timeout);
    QVERIFY(!qdbus_cast<QVariantMap>(get(kPlayer, "Metadata")).contains("mpris:artUrl"));
    // Waited for, since the old file may be removed a little after the change is told.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(covers).entryList(QDir::Files), QStringList(), timeout);
    // m_mpris outlives this test, so it is left without the callback made for it.
    m_mpris->coverFile = nullptr;
}

QTEST_MAIN(TestMpris)
#include "tst_mpris.moc"
