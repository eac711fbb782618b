/*
 * Binds the screens' queries to one index, keeps values that outlast a page, and opens the artist
 * page. The setters signal only real changes. openArtist() starts the albums query first and then
 * creates the page around the pending list, so the page opens without waiting for the answer.
 */
#include "library.h"

#include "frame/navigation.h"
#include "library/folders.h"
#include "library/queries.h"

#include <QQmlEngine>

Library::Library(LibraryIndex *index, LibraryChanges *changes, Navigation *navigation, QObject *parent)
    : QObject(parent)
    , groupsOfGroup([index](QString name) { return RequestGroupsOfGroup(*index, std::move(name)); })
    , groupDetail([index](QString name, QString album) {
        return RequestGroupDetail(*index, std::move(name), std::move(album));
    })
    , searchPage([index](QString text, qsizetype offset, qsizetype limit) {
        return SearchPage(*index, std::move(text), offset, limit);
    })
    , status([index] { return getstatus(*index); })
    , m_index(index)
    , m_changes(changes)
    , m_navigation(navigation)
{
}

void Library::setArtistRoute(QQmlComponent *route)
{
    if (m_artistRoute == route)
        return;
    m_artistRoute = route;
    emit artistRouteChanged();
}

void Library::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
}

void Library::setStripOffset(double offset)
{
    if (m_stripOffset == offset)
        return;
    m_stripOffset = offset;
    emit stripOffsetChanged();
}

QString Library::artistLabel(const QString &albumArtist)
{
    // Only the label is replaced: openArtist() still asks with the empty name, not with "#".
    return albumArtist.isEmpty() ? QStringLiteral("#") : albumArtist;
}

void Library::openArtist(const IDItem &item)
{
    QQmlEngine *engine = m_artistRoute ? qmlEngine(m_artistRoute) : nullptr;
    if (!engine || !m_navigation)
        return;
    // Has no parent until the page exists, hence the delete when creating the page fails.
    auto *albums = new PendingItems;
    albums->wait(groupsOfGroup(item.ixd.albumArtist));
    QObject *page = m_artistRoute->createWithInitialProperties(
        {{QStringLiteral("albums"), QVariant::fromValue(albums)}, {QStringLiteral("item"), QVariant::fromValue(item)}});
    if (!page) {
        qWarning().noquote() << m_artistRoute->errorString();
        delete albums;
        return;
    }
    // From here the list is destroyed together with the page.
    albums->setParent(page);
    // Unowned by the stack: the engine collects it once it is popped.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::JavaScriptOwnership);
    m_navigation->changeto(engine->toScriptValue(page));
}
