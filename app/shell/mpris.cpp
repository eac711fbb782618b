/*
 * Puts the player on the D-Bus session bus under the MPRIS interfaces, so that desktop media
 * controls can read its state and drive it. Two adaptors, children of one Mpris object, answer
 * property reads from Media and turn bus calls into Media or window calls. In the other direction,
 * publish() registers the object and the name, then followMedia() connects Media's change signals
 * to propertiesChanged(), which reads the named properties back through the adaptors and sends
 * them in one signal. The cover takes its own path: followCover() looks for it, possibly after a
 * wait, and announces Metadata again.
 */
#include "mpris.h"

#include "library/background.h"
#include "playback/media.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <cstdio>

namespace {

constexpr const char *kRoot = "org.mpris.MediaPlayer2";
// Must equal the "D-Bus Interface" class info of MprisPlayer: propertiesChanged() finds the
// adaptor by comparing the two.
constexpr const char *kPlayer = "org.mpris.MediaPlayer2.Player";
// A position report further than this from where the last one and the time
// between them lead is a seek.
constexpr qint64 kSeekSlack = 1500000; // microseconds

// The types the desktop entry claims too: the one list of them is
// packaging/media-types.txt, read when the build is configured.
QStringList mimeTypes()
{
    return QString::fromLatin1(VORLANE_CLAIMED_MIME_TYPES).split(u',');
}

// A picture of the album beside the song, as a file URL; "" without one.
QString folderArtUrl(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString folder = QFileInfo(path).absolutePath();
    // The first name that exists wins, so cover.jpg is preferred to folder.png. The capitalised
    // names matter on case-sensitive file systems.
    for (const char *name : {"cover.jpg", "cover.png", "folder.jpg", "folder.png", "Cover.jpg", "Folder.jpg"}) {
        const QFileInfo picture(folder + u'/' + QLatin1String(name));
        if (picture.isFile())
            return QUrl::fromLocalFile(picture.absoluteFilePath()).toString();
    }
    return {};
}

} // namespace

// org.mpris.MediaPlayer2
class MprisRoot : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ uriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRoot(Mpris *mpris) : QDBusAbstractAdaptor(mpris), m_mpris(mpris) {}
    bool canQuit() const { return true; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Vorlane"); }
    // The desktop entry's name without ".desktop".
    QString desktopEntry() const { return QStringLiteral(VORLANE_APP_ID); }
    QStringList uriSchemes() const { return {QStringLiteral("file")}; }
    QStringList supportedMimeTypes() const { return mimeTypes(); }

public slots:
    void Raise() { m_mpris->window().raise(); }
    void Quit() { m_mpris->window().quit(); }

private:
    Mpris *m_mpris;
};

// org.mpris.MediaPlayer2.Player
class MprisPlayer : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPlay)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    explicit MprisPlayer(Mpris *mpris) : QDBusAbstractAdaptor(mpris), m_mpris(mpris)
    {
        // QtDBus relays the signals of an exported adaptor, so passing Mpris::seeked on to Seeked
        // is what puts it on the bus.
        connect(mpris, &Mpris::seeked, this, &MprisPlayer::Seeked);
    }

    Media &media() const { return m_mpris->media(); }
    // Needs both a player and a path. The status, canPlay(), canSeek() and most control slots rest
    // on this test.
    bool loaded() const { return media().currentPlayer() && !media().loadedPath().isEmpty(); }

    QString playbackStatus() const
    {
        if (media().isplaying())
            return QStringLiteral("Playing");
        return loaded() ? QStringLiteral("Paused") : QStringLiteral("Stopped");
    }
    double rate() const { return 1.0; }
    // Current, minimum and maximum rate are all 1.0, so a rate written by a client is ignored.
    void setRate(double) {}
    QVariantMap metadata() const
    {
        const IDItem item = media().NowPlayingMetad();
        // Without a path there is no track to describe: the map then holds only the NoTrack id,
        // which trackId() gives for a negative number.
        if (item.ixd.path.isEmpty())
            return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(Mpris::trackId(-1)))}};
        // The value types matter on the bus: MPRIS expects an object path for the track id and a
        // 64-bit integer for the length. An untitled file goes by its name without the last
        // suffix, so "a.b.flac" is shown as "a.b".
        QVariantMap map{
            {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(Mpris::trackId(item.ixd.id)))},
            {QStringLiteral("mpris:length"), qlonglong(media().PlayerCurrentduration())},
            {QStringLiteral("xesam:title"), item.ixd.title.isEmpty() ? QFileInfo(item.ixd.path).completeBaseName()
                                                                      : item.ixd.title},
            {QStringLiteral("xesam:url"), QUrl::fromLocalFile(item.ixd.path).toString()},
        };
        // Empty fields are left out rather than sent blank. MPRIS types the artist fields as
        // lists, so the stored text goes out whole as a list of one.
        if (!item.ixd.artist.isEmpty())
            map.insert(QStringLiteral("xesam:artist"), QStringList{item.ixd.artist});
        if (!item.ixd.album.isEmpty())
            map.insert(QStringLiteral("xesam:album"), item.ixd.album);
        if (!item.ixd.albumArtist.isEmpty())
            map.insert(QStringLiteral("xesam:albumArtist"), QStringList{item.ixd.albumArtist});
        if (const QString art = m_mpris->artUrl(); !art.isEmpty())
            map.insert(QStringLiteral("mpris:artUrl"), art);
        return map;
    }
    // The bus's volume is 0 to 1, the player's 0 to 100.
    double volume() const { return media().volumelistener() / 100.0; }
    // Clamped before it is scaled: 0.35 sets 35, while 1.7 sets 100 and -0.2 sets 0.
    void setVolume(double volume) { media().setVolume(qBound(0.0, volume, 1.0) * 100.0); }
    qlonglong position() const { return media().PlayerPoistionlistener(); }
    // With three items, index 1 gives 2 < 3 and there is a next one; index 2 gives 3 < 3 and there
    // is none.
    bool canGoNext() const { return media().playlistIndex() + 1 < media().playlist().size(); }
    bool canGoPrevious() const { return media().playlistIndex() > 0; }
    bool canPlay() const { return loaded(); }
    // The positive duration also keeps the upper bound in Seek() above its lower bound of 0.
    bool canSeek() const { return loaded() && media().PlayerCurrentduration() > 0; }
    bool canControl() const { return true; }

public slots:
    void Next() { media().StartNext(); }
    void Previous() { media().StartPrevious(); }
    void Pause()
    {
        // Pause(), PlayPause() and Play() end in the same setPause(true) call and differ only in
        // their guards: this one passes while playing, Play() while something is loaded but not
        // playing. A Pause that arrives when already paused thus does nothing.
        if (media().isplaying())
            media().setPause(true);
    }
    void PlayPause()
    {
        if (loaded())
            media().setPause(true);
    }
    void Stop()
    {
        if (loaded())
            media().stop();
    }
    void Play()
    {
        if (loaded() && !media().isplaying())
            media().setPause(true);
    }
    void Seek(qlonglong offset)
    {
        if (!canSeek())
            return;
        // The offset is relative and may be negative: from position 10000000, an offset of
        // -15000000 leads to 0, not to -5000000.
        const qint64 target = qBound<qint64>(0, media().PlayerPoistionlistener() + offset,
                                             media().PlayerCurrentduration());
        media().seekTime(target);
    }
    void SetPosition(const QDBusObjectPath &track, qlonglong position)
    {
        // The caller names the track it means. If another item has started since, the ids differ
        // and the request is dropped, so a stale position is not applied to the new item. A
        // position out of range is ignored, not clamped as in Seek().
        if (!canSeek() || track.path() != Mpris::trackId(media().NowPlayingMetad().ixd.id) || position < 0
            || position > media().PlayerCurrentduration())
            return;
        media().seekTime(position);
    }
    void OpenUri(const QString &uri)
    {
        // Only URLs with the file scheme pass, in line with uriSchemes(); a web address or a bare
        // path such as "/music/a.flac" is ignored.
        const QUrl url(uri);
        if (url.isLocalFile())
            media().loadMedia(url.toLocalFile());
    }

signals:
    void Seeked(qlonglong position);

private:
    Mpris *m_mpris;
};

Mpris::Mpris(Media &media, Window window, QObject *parent)
    : QObject(parent), m_media(media), m_window(std::move(window))
{
    // Adaptors must be direct children of the registered object: ExportAdaptors looks for them
    // there, propertiesChanged() searches children(), and the parent deletes them.
    new MprisRoot(this);
    new MprisPlayer(this);
}

Mpris::~Mpris()
{
    // A failed publish() has already withdrawn its object, so only a successful one leaves
    // something to undo.
    if (m_published) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QLatin1String(objectPath));
        bus.unregisterService(QLatin1String(serviceName));
    }
}

QString Mpris::trackId(qint64 id)
{
    // Id 42 becomes "/org/vorlane/track/42"; a negative id becomes the path MPRIS reserves for no
    // track.
    return id < 0 ? QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")
                  : QStringLiteral("/org/vorlane/track/%1").arg(id);
}

bool Mpris::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "vorlane: no session bus: media keys and the sound applet cannot reach the player\n");
        return false;
    }
    // The object goes up before the name, so a client that sees the name appear can query it at
    // once. If the name is refused, the object is withdrawn again below.
    if (!bus.registerObject(QLatin1String(objectPath), this, QDBusConnection::ExportAdaptors)
        || !bus.registerService(QLatin1String(serviceName))) {
        std::fprintf(stderr, "vorlane: the media keys' name is taken (%s): %s\n", serviceName,
                     qUtf8Printable(bus.lastError().message()));
        bus.unregisterObject(QLatin1String(objectPath));
        return false;
    }
    // Set before followMedia(), because the cover search started there may announce Metadata, and
    // propertiesChanged() sends nothing until this is true.
    m_published = true;
    followMedia();
    return true;
}

void Mpris::followMedia()
{
    connect(&m_media, &Media::isplayingChanged, this, [this] {
        propertiesChanged(kPlayer, {"PlaybackStatus", "CanPlay", "CanPause", "CanSeek"});
    });
    connect(&m_media, &Media::loadedPathChanged, this, [this] {
        propertiesChanged(kPlayer, {"PlaybackStatus", "CanPlay", "CanPause", "CanSeek"});
    });
    // A new item's cover is forgotten at once (followCover), and told when
    // it is written.
    connect(&m_media, &Media::nowPlayingMetadChanged, this, [this] {
        // Started before the announcement below, so that the Metadata sent there no longer carries
        // the previous item's cover.
        leave(QStringLiteral("writing the cover for the media keys"), followCover());
        propertiesChanged(kPlayer, {"Metadata"});
    });
    // An item loaded before the connection above was made sent its change signal unheard, so its
    // cover is asked for here.
    leave(QStringLiteral("writing the cover for the media keys"), followCover());
    // Metadata carries the length, and CanSeek turns on whether it is above 0.
    connect(&m_media, &Media::playerCurrentdurationChanged, this,
            [this] { propertiesChanged(kPlayer, {"Metadata", "CanSeek"}); });
    connect(&m_media, &Media::volumelistenerChanged, this, [this] { propertiesChanged(kPlayer, {"Volume"}); });
    connect(&m_media, &Media::playlistChanged, this,
            [this] { propertiesChanged(kPlayer, {"CanGoNext", "CanGoPrevious"}); });
    connect(&m_media, &Media::playlistIndexChanged, this,
            [this] { propertiesChanged(kPlayer, {"CanGoNext", "CanGoPrevious"}); });
    // Position is not announced as it runs; a jump is (Seeked).
    m_lastPosition = m_media.PlayerPoistionlistener();
    connect(&m_media, &Media::playerPoistionlistenerChanged, this, [this] {
        const qint64 now = m_media.PlayerPoistionlistener();
        // Measured from the previous report: 5000000 to 5250000 is a step of 250000 and ordinary
        // running, 5000000 to 9000000 is a step of 4000000 and announced as a seek. Any step back
        // is announced too, such as the return to 0 when another item starts.
        const qint64 step = now - m_lastPosition;
        m_lastPosition = now;
        if (step < 0 || step > kSeekSlack)
            emit seeked(now);
    });
}

QCoro::Task<> Mpris::followCover()
{
    const QString path = m_media.NowPlayingMetad().ixd.path;
    // Metadata can change while the file stays the same; the cover already found, or still being
    // looked for, is then kept.
    if (path == m_artFor)
        co_return;
    // Also marks the search in progress: a later call for another path overwrites it, and the
    // earlier one sees the difference after its wait and gives up.
    m_artFor = path;
    m_artUrl.clear();
    if (path.isEmpty())
        co_return;
    // The object may be destroyed during the wait. The guard is then null and has to be tested
    // before any member is touched.
    QPointer<Mpris> self(this);
    QString url;
    // When coverFile is set its answer is final, and an empty one means no cover; the song's
    // folder is searched only when it is not set.
    if (coverFile) {
        const QString file = co_await coverFile(path);
        if (!file.isEmpty())
            url = QUrl::fromLocalFile(file).toString();
    } else {
        url = folderArtUrl(path);
    }
    // Another item may have started meanwhile: it has its own cover coming.
    if (!self || m_artFor != path || url.isEmpty())
        co_return;
    m_artUrl = url;
    // The item was first announced without a cover, so Metadata is sent once more now that it has
    // one.
    propertiesChanged(kPlayer, {"Metadata"});
}

void Mpris::propertiesChanged(const char *interface, const QStringList &names) const
{
    if (!m_published)
        return;
    QVariantMap changed;
    for (const QObject *child : children()) {
        const auto *adaptor = qobject_cast<const QDBusAbstractAdaptor *>(child);
        if (!adaptor)
            continue;
        const int info = adaptor->metaObject()->indexOfClassInfo("D-Bus Interface");
        if (info < 0 || qstrcmp(adaptor->metaObject()->classInfo(info).value(), interface) != 0)
            continue;
        // Values are read by property name through the adaptor, so the names passed in must be
        // spelled as in its Q_PROPERTY lines.
        for (const QString &name : names)
            changed.insert(name, adaptor->property(name.toLatin1().constData()));
    }
    // QtDBus does not send PropertiesChanged for adaptor properties by itself, so the signal is
    // built by hand.
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties that changed without their value being given; it stays
    // empty because the new values are sent along.
    signal << QString::fromLatin1(interface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

#include "mpris.moc"
