// What the library views ask of the rest of the application: the artist
// link of an album card, where they learn that the index changed, the
// queries the screens send, and what they keep for the whole run (the
// search text, the artist strip's offset).
#pragma once

#include "library/mediarecords.h"
#include "pendingitems.h"

#include <QObject>
#include <QPointer>
#include <QQmlComponent>

#include <functional>

class LibraryChanges;
class LibraryIndex;
class Navigation;

// Built by the composition root with what it hands on; the views reach it
// by name. UI thread only.
class Library : public QObject
{
    Q_OBJECT
    Q_PROPERTY(LibraryChanges *changes READ changes CONSTANT)
    // The page the artist link opens (the main page holding the artist
    // page); the views hand it over once, before the first link is used.
    Q_PROPERTY(QQmlComponent *artistRoute READ artistRoute WRITE setArtistRoute NOTIFY artistRouteChanged)
    // The index the library views ask.
    Q_PROPERTY(LibraryIndex *index READ index CONSTANT)
    // The search text, kept for the whole run whichever page searches.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The artist strip's offset when an album was last picked in it: where
    // the next artist page's strip starts. Kept for the whole run.
    Q_PROPERTY(double stripOffset READ stripOffset WRITE setStripOffset NOTIFY stripOffsetChanged)
public:
    Library(LibraryIndex *index, LibraryChanges *changes, Navigation *navigation, QObject *parent = nullptr);

    LibraryIndex *index() const { return m_index; }
    LibraryChanges *changes() const { return m_changes; }
    QQmlComponent *artistRoute() const { return m_artistRoute; }
    void setArtistRoute(QQmlComponent *route);
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    double stripOffset() const { return m_stripOffset; }
    void setStripOffset(double offset);

    // The text of the artist link: the album artist, "#" when empty.
    Q_INVOKABLE static QString artistLabel(const QString &albumArtist);

    // Starts asking for the artist's albums (without waiting) and opens,
    // without transition, the main page holding the artist page of that
    // pending list and the item.
    Q_INVOKABLE void openArtist(const IDItem &item);

    // The queries the screens send (tests swap them): the albums of an
    // album artist, the tracks of an album, a page of the search (text,
    // offset, limit), the index status.
    std::function<QCoro::Task<QList<IDItem>>(QString)> groupsOfGroup;
    std::function<QCoro::Task<QList<IDItem>>(QString, QString)> groupDetail;
    std::function<QCoro::Task<QList<IDItem>>(QString, qsizetype, qsizetype)> searchPage;
    std::function<QCoro::Task<astatus>()> status;

signals:
    void artistRouteChanged();
    void searchTextChanged();
    void stripOffsetChanged();

private:
    LibraryIndex *m_index = nullptr;
    LibraryChanges *m_changes = nullptr;
    QPointer<Navigation> m_navigation;
    QPointer<QQmlComponent> m_artistRoute;
    QString m_searchText;
    double m_stripOffset = 0;
};
