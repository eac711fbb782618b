// The state of the player screen: its file strip and its keys.
#pragma once

#include "frame/navigation.h"
#include "library/folders.h"
#include "library/folderstrip.h"
#include "media.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>


// One per player screen, made with it.
//
// The strip is filled once, when the screen is complete, for the path then
// opened (onsearch): the playlist's entries when that path is one of them,
// otherwise the pictures and media of the folder that holds it. Files
// opened later leave the strip as it is. `delivered` stays false until the
// source has sent a first list (the screen shows a placeholder until then).
//
// key() takes the screen's key presses (see playerkeys.h) and acts on the
// controller. UI thread only.
class VideoScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The strip's entries, in order, as one value (see ShowerEntries).
    Q_PROPERTY(ShowerEntries entries READ entries NOTIFY showersChanged)
    Q_PROPERTY(bool delivered READ delivered NOTIFY deliveredChanged)
    // The controller the keys and the strip act on, and the stack that Back
    // leaves the screen by; set before the screen completes.
    Q_PROPERTY(Media *media READ media WRITE setMedia)
    Q_PROPERTY(Navigation *navigation READ navigation WRITE setNavigation)
    // The strip that lists the folder of the opened file.
    Q_PROPERTY(FolderStrip *folderStrip READ folderStrip WRITE setFolderStrip)
public:
    explicit VideoScreenState(QObject *parent = nullptr);
    ~VideoScreenState() override;
    Media *media() const { return m_media; }
    void setMedia(Media *media) { m_media = media; }
    Navigation *navigation() const { return m_navigation; }
    void setNavigation(Navigation *navigation) { m_navigation = navigation; }
    FolderStrip *folderStrip() const { return m_strip; }
    void setFolderStrip(FolderStrip *strip) { m_strip = strip; }

    ShowerEntries entries() const { return {m_showers}; }
    const ShowerList &showerList() const { return m_showers; }
    bool delivered() const { return m_delivered; }

    // Fills the strip for `path` (nothing for the empty path).
    void onsearch(const QString &path);

    // Returns whether the key was used.
    Q_INVOKABLE bool key(int key, int modifiers, bool autoRepeat);
    // Whether key() acts on the key: the screen claims it before any
    // shortcut of the pages around it (Space pauses here, once).
    Q_INVOKABLE static bool takesKey(int key, int modifiers, bool autoRepeat);
    // The strip's entry `index` was chosen: open it.
    Q_INVOKABLE void choose(int index);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void showersChanged();
    void deliveredChanged();

private:
    void deliver(const ShowerList &showers);

    QPointer<Media> m_media;
    QPointer<Navigation> m_navigation;
    QPointer<FolderStrip> m_strip;
    ShowerList m_showers;
    bool m_delivered = false;
    // Raised by each search and at destruction: an older search stops.
    std::shared_ptr<quint64> m_searches = std::make_shared<quint64>(0);
};
