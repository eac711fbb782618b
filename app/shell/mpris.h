// The desktop's media keys and sound applet: the player on the session bus
// as org.mpris.MediaPlayer2.vorlane, with the root interface (identity,
// raise, quit) and the player interface (status, what plays, position,
// volume; play, pause, next, previous, seeks, opening a URI).
//
// Every method acts through the playback controller's actions and every
// property reads its observable values; nothing of the player's state is
// kept here but what the bus must be told changed. UI thread only.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class Media;

class Mpris : public QObject
{
    Q_OBJECT
public:
    struct Window {
        std::function<void()> raise;
        std::function<void()> quit;
    };
    // The picture the header shows for the file at a path, written to a
    // file the desktop's applet can read; "" without one. Unset: the album
    // folder's picture beside the file, when there is one.
    std::function<QCoro::Task<QString>(QString path)> coverFile;

    Mpris(Media &media, Window window, QObject *parent = nullptr);
    ~Mpris() override;

    // Puts the player on the session bus; false (said once on standard
    // error) when there is none or the name is taken.
    bool publish();

    // The track's object path for the item `id` (NoTrack for none).
    static QString trackId(qint64 id);

    // The bus name and object path.
    static constexpr const char *serviceName = "org.mpris.MediaPlayer2.vorlane";
    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";

    Media &media() const { return m_media; }
    const Window &window() const { return m_window; }
    // The cover of the item playing as a file URL (mpris:artUrl); "" while
    // there is none or it is still being written.
    QString artUrl() const { return m_artUrl; }
    // Tells the bus that these properties of `interface` changed.
    void propertiesChanged(const char *interface, const QStringList &names) const;

signals:
    void seeked(qint64 position);

private:
    void followMedia();
    // Fetches the cover of the item playing, then tells the bus.
    QCoro::Task<> followCover();

    Media &m_media;
    Window m_window;
    bool m_published = false;
    qint64 m_lastPosition = 0;
    QString m_artUrl;
    QString m_artFor; // the path m_artUrl is the cover of
};
