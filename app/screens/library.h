// What the library views ask of the rest of the application: the artist
// link of an album card, and where they learn that the index changed.
#pragma once

#include "library/mediarecords.h"
#include "pendingitems.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

class LibraryChanges;
class LibraryIndex;
class QQmlEngine;
class QJSEngine;

class Library : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(LibraryChanges *changes READ changes CONSTANT)
    // The index the library views ask.
    Q_PROPERTY(LibraryIndex *index READ index CONSTANT)
public:
    explicit Library(QObject *parent) : QObject(parent) {}
    static Library *create(QQmlEngine *engine, QJSEngine *);
    static Library &instance();

    // The text of the artist link: the album artist, "#" when empty.
    LibraryChanges *changes() const;
    LibraryIndex *index() const;

    Q_INVOKABLE static QString artistLabel(const QString &albumArtist);

    // Starts asking for the artist's albums (without waiting) and opens,
    // without transition, the main page holding the artist page of that
    // pending list and the item.
    Q_INVOKABLE void openArtist(const IDItem &item);

    // The query behind the link (tests swap it).
    std::function<QCoro::Task<QList<IDItem>>(QString)> groupsOfGroup;

private:
    QQmlEngine *m_engine = nullptr;
};
