#include "library.h"

#include "library/queries.h"
#include "shell/application.h"
#include "shell/navigation.h"

#include <QQmlComponent>
#include <QQmlEngine>

Library &Library::instance()
{
    static auto *library = [] {
        auto *l = new Library(nullptr);
        l->groupsOfGroup = [l](QString name) { return RequestGroupsOfGroup(*l->index(), std::move(name)); };
        return l;
    }();
    return *library;
}

Library *Library::create(QQmlEngine *engine, QJSEngine *)
{
    Library *library = &instance();
    library->m_engine = engine;
    QQmlEngine::setObjectOwnership(library, QQmlEngine::CppOwnership);
    return library;
}

LibraryChanges *Library::changes() const
{
    return Application::instance().libraryChanges();
}

LibraryIndex *Library::index() const
{
    return Application::instance().libraryIndex();
}

QString Library::artistLabel(const QString &albumArtist)
{
    return albumArtist.isEmpty() ? QStringLiteral("#") : albumArtist;
}

void Library::openArtist(const IDItem &item)
{
    auto *albums = new PendingItems;
    albums->wait(groupsOfGroup(item.ixd.albumArtist));
    if (!m_engine) {
        delete albums;
        return;
    }
    QQmlComponent route(m_engine, QUrl(QStringLiteral("qrc:/qt/qml/Vorlane/qml/ArtistRoute.qml")));
    QObject *page = route.createWithInitialProperties(
        {{QStringLiteral("albums"), QVariant::fromValue(albums)}, {QStringLiteral("item"), QVariant::fromValue(item)}});
    if (!page) {
        qWarning().noquote() << route.errorString();
        delete albums;
        return;
    }
    albums->setParent(page);
    // Unowned by the stack: the engine collects it once it is popped.
    QQmlEngine::setObjectOwnership(page, QQmlEngine::JavaScriptOwnership);
    Application::instance().navigation()->changeto(m_engine->toScriptValue(page));
}
