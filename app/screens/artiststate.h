// The artist page's state: the album strip (its entries, width, the cover
// marked at start and its scroll offset) and the album shown below it with
// its two detail queries, one behind the cover that plays the album and one
// for the track list. UI thread only.
#pragma once

#include "library/mediarecords.h"
#include "pendingitems.h"

#include "library.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>


// A scroll position kept by the owner of a strip.
class ScrollOffset : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen states")
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
public:
    using QObject::QObject;
    double offset() const { return m_offset; }
    void setOffset(double offset);

signals:
    void offsetChanged();

private:
    double m_offset = 0;
};

class ArtistState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Set once by the view before the state completes.
    Q_PROPERTY(Library *library READ library WRITE setLibrary NOTIFY libraryChanged)
    // The artist's albums, once their query completed.
    Q_PROPERTY(PendingItems *albums READ albums WRITE setAlbums NOTIFY albumsChanged)
    // The album to show first.
    Q_PROPERTY(IDItem item READ item WRITE setItem NOTIFY itemChanged)
    // The album shown below the strip: the blank item until the state
    // starts, then item, then each album picked.
    Q_PROPERTY(IDItem current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY currentChanged)
    // Its tracks: behind the cover (what a click plays) and for the list.
    Q_PROPERTY(PendingItems *playList READ playList NOTIFY currentChanged)
    Q_PROPERTY(PendingItems *tracks READ tracks NOTIFY currentChanged)
    // The strip: one entry per album, its width, the album marked at start
    // (-1: none) and its offset, which starts where the last pick left it.
    Q_PROPERTY(QVariantList showers READ showers NOTIFY albumsChanged)
    Q_PROPERTY(double stripWidth READ stripWidth NOTIFY albumsChanged)
    Q_PROPERTY(int startIndex READ startIndex NOTIFY startIndexChanged)
    Q_PROPERTY(ScrollOffset *controller READ controller CONSTANT)
public:
    explicit ArtistState(QObject *parent = nullptr);

    // The strip's box: 120 per album and 10 more up to six albums; from
    // seven on the width of six albums without the 10.
    static double stripWidthFor(qsizetype albums);
    // The caption shown under the cover: "None" means none.
    static QString captionText(const QString &caption);

    Library *library() const { return m_library; }
    void setLibrary(Library *library);
    PendingItems *albums() const { return m_albums; }
    void setAlbums(PendingItems *albums);
    const QList<IDItem> &albumList() const;
    IDItem item() const { return m_item; }
    void setItem(const IDItem &item);
    IDItem current() const { return m_current; }
    QString caption() const { return captionText(m_current.ixd.caption); }
    PendingItems *playList() const { return m_playList; }
    PendingItems *tracks() const { return m_tracks; }
    QVariantList showers() const;
    double stripWidth() const { return stripWidthFor(albumList().size()); }
    // Known as soon as albums and item are: the strip reads it when it is
    // built, which may be before this state starts.
    int startIndex() const;
    ScrollOffset *controller() const { return m_controller; }

    // Shows item: the strip's offset and marked album are taken, and the
    // detail queries start. The view's state does it once it completes.
    void start();
    // An album picked in the strip: its offset is kept for the next artist
    // page, then, after the current event, album i is shown.
    Q_INVOKABLE void select(int i);
    // The cover's click: asks to play the album from its first track once
    // the play list has arrived; before that (or when it failed) nothing.
    Q_INVOKABLE void play();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void libraryChanged();
    void albumsChanged();
    void itemChanged();
    void currentChanged();
    void startIndexChanged();
    // The paths to play and the entry to start with.
    void playRequested(const QStringList &paths, int start);

private:
    void show(const IDItem &album);
    PendingItems *detailOf(const IDItem &album);

    QPointer<Library> m_library;
    QPointer<PendingItems> m_albums;
    IDItem m_item = blanko();
    IDItem m_current = blanko();
    ScrollOffset *m_controller;
    PendingItems *m_playList = nullptr;
    PendingItems *m_tracks = nullptr;
};
