// What the library views ask of the rest of the application: the artist
// link of an album card, and where they learn that the index changed.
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
public:
    Library(LibraryIndex *index, LibraryChanges *changes, Navigation *navigation, QObject *parent = nullptr);

    LibraryIndex *index() const { return m_index; }
    LibraryChanges *changes() const { return m_changes; }
    QQmlComponent *artistRoute() const { return m_artistRoute; }
    void setArtistRoute(QQmlComponent *route);

    // The text of the artist link: the album artist, "#" when empty.
    Q_INVOKABLE static QString artistLabel(const QString &albumArtist);

    // Starts asking for the artist's albums (without waiting) and opens,
    // without transition, the main page holding the artist page of that
    // pending list and the item.
    Q_INVOKABLE void openArtist(const IDItem &item);

    // The query behind the link (tests swap it).
    std::function<QCoro::Task<QList<IDItem>>(QString)> groupsOfGroup;

signals:
    void artistRouteChanged();

private:
    LibraryIndex *m_index = nullptr;
    LibraryChanges *m_changes = nullptr;
    QPointer<Navigation> m_navigation;
    QPointer<QQmlComponent> m_artistRoute;
};
