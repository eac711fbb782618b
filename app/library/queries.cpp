/*
 * Turns the screens' requests into index queries and the rows into displayable items. The clause
 * builder works in standard strings, so the wrappers in clauses convert its input and output; the
 * request coroutines await the data directory, send the clause through the client and convert what
 * comes back. The grouped tabs also resolve a folder and may start its indexing. The coroutines
 * hold the LibraryIndex by reference, so it must outlive them, and take their texts by value.
 */
#include "queries.h"

#include "background.h"
#include "bridge/bridgeerror.h"
#include "libraryindex.h"
#include "library_clauses.h"

#include <QDate>

#include <string>
#include <vector>

namespace {
QString fromClause(const std::string &text)
{
    return QString::fromStdString(text);
}

// The mode is cast, not mapped, so By must keep the same values as the builder's modes.
clauses::TabQuery fromClause(const vorlane::clauses::TabQuery &query)
{
    return {query.folder, fromClause(query.filter), fromClause(query.order), By(query.mode)};
}
}

QString joinsqlwheremulti(const QStringList &list)
{
    std::vector<std::string> entries;
    entries.reserve(std::size_t(list.size()));
    for (const QString &entry : list)
        entries.push_back(entry.toStdString());
    return fromClause(vorlane::clauses::valueList(entries));
}

// The builder's texts, converted at the edge (UTF-8 both ways).
namespace clauses {

QString literal(const QString &text)
{
    return fromClause(vorlane::clauses::literal(text.toStdString()));
}

QString historyOrder()
{
    return fromClause(vorlane::clauses::historyOrder());
}

TabQuery filterTime(const QString &key)
{
    return fromClause(vorlane::clauses::filterTime(key.toStdString()));
}

TabQuery expand(const QString &key)
{
    return fromClause(vorlane::clauses::expand(key.toStdString()));
}

QString search(const QString &text)
{
    return fromClause(vorlane::clauses::search(text.toStdString()));
}

QString searchPage(const QString &text, qsizetype offset, qsizetype limit)
{
    return fromClause(vorlane::clauses::searchPage(text.toStdString(), offset, limit));
}

QString groupsOfGroup(const QString &name)
{
    return fromClause(vorlane::clauses::groupsOfGroup(name.toStdString()));
}

QString groupDetail(const QString &name, const QString &album)
{
    return fromClause(vorlane::clauses::groupDetail(name.toStdString(), album.toStdString()));
}

QString itemById(qint64 id)
{
    return fromClause(vorlane::clauses::itemById(id));
}

}

namespace {
// The tab's folder from the folder list; the empty text for no folder.
QString folderAt(const QStringList &folders, int index)
{
    // A negative index means the tab has no folder, which is not an error. An index past the end
    // is: with four folders, 0 to 3 are valid and 4 throws NO_FOLDER.
    if (index < 0)
        return {};
    if (index >= folders.size())
        throw BridgeError(QStringLiteral("NO_FOLDER"),
                          QStringLiteral("the folder list has %1 entries, no entry %2").arg(folders.size()).arg(index));
    return folders[index];
}

// Keeps the order of the rows. Each image source is chosen from the path text alone, so a long
// list costs no disk access.
QList<IDItem> toItems(const QList<IXD> &rows)
{
    QList<IDItem> items;
    items.reserve(rows.size());
    for (const IXD &row : rows)
        items.append(IDItem::fromIXD(row));
    return items;
}
}

int yearnow()
{
    // Read at the first call and kept for the process, so the grouped queries of one run are all
    // given the same year.
    static const int year = QDate::currentDate().year();
    return year;
}

QCoro::Task<GroupedList> RequestHistory(LibraryIndex &index, QString)
{
    const QString dataDir = co_await index.dataDir();
    co_return co_await index.client().getGroupListIndexes(dataDir, QString(), clauses::historyOrder(), By::None,
                                                          yearnow());
}

namespace {
QCoro::Task<> indexFolder(LibraryIndex &index, QString folder)
{
    const QString dataDir = co_await index.dataDir();
    co_await index.client().indexfolder(dataDir, folder);
}
}

void indexing(LibraryIndex &index, QString folder, QString key)
{
    // The key serves only the job's label. Both texts go into one arg() call, so a "%2" inside a
    // folder's name is not taken for the second placeholder.
    runInBackground(QStringLiteral("indexing \"%1\" (%2)").arg(folder, key),
                    [index = &index, folder] { return indexFolder(*index, folder); });
}

namespace {
// The grouped tabs' queries. A tab that is built asks with startIndexing
// set (its folder is indexed anew in the background); a tab asking again
// because the index changed does not, as the change came from indexing.
QCoro::Task<GroupedList> filterTimeGroups(LibraryIndex &index, QString key, bool startIndexing)
{
    const QStringList folders = co_await index.folders();
    const clauses::TabQuery query = clauses::filterTime(key);
    // Resolved before the grouped query is sent, so a folder index out of range fails without
    // asking for groups or starting an indexing run.
    const QString folder = folderAt(folders, query.folder);
    const QString dataDir = co_await index.dataDir();
    GroupedList result
        = co_await index.client().getGroupListIndexes(dataDir, query.filter, query.order, query.mode, yearnow());
    // Scheduled after the groups have arrived: the tab gets the index as it stood, and a query
    // that throws starts no indexing.
    if (startIndexing)
        indexing(index, folder, key);
    // Before the first indexing the albums have no groups yet, and the shows
    // are always the folder itself: one untitled group of its files. A folder
    // with nothing in it (or none at all) gives no group, so the view shows
    // the empty state rather than a heading over nothing.
    if ((result.names.isEmpty() && key == QLatin1String("qp")) || key == QLatin1String("ss")) {
        // "ss" comes here whatever groups were found, "qp" only when there were none. The files
        // are asked for by folder, without the data directory.
        const QList<IXD> items = co_await index.client().listOfGroups(folder);
        if (items.isEmpty())
            co_return GroupedList{};
        // The names and the groups run in parallel, so the single group needs one name, though it
        // is empty.
        co_return GroupedList{{QString()}, {NamedGroup{QString(), items}}};
    }
    co_return result;
}

// Takes the same steps as filterTimeGroups but has no fallback to the folder's files: an index
// without matching groups gives an empty result.
QCoro::Task<GroupedList> expandGroups(LibraryIndex &index, QString key, bool startIndexing)
{
    const QStringList folders = co_await index.folders();
    const clauses::TabQuery query = clauses::expand(key);
    const QString folder = folderAt(folders, query.folder);
    const QString dataDir = co_await index.dataDir();
    GroupedList result
        = co_await index.client().getGroupListIndexes(dataDir, query.filter, query.order, query.mode, yearnow());
    if (startIndexing)
        indexing(index, folder, key);
    co_return result;
}
}

QCoro::Task<GroupedList> RequestFilterTimeGroupList(LibraryIndex &index, QString key)
{
    co_return co_await filterTimeGroups(index, std::move(key), true);
}

// Passing true here could feed itself: the indexing changes the index, the change makes the tab
// ask again, and that starts the next indexing.
QCoro::Task<GroupedList> RequeryFilterTimeGroupList(LibraryIndex &index, QString key)
{
    co_return co_await filterTimeGroups(index, std::move(key), false);
}

QCoro::Task<GroupedList> RequestExpandeGroupList(LibraryIndex &index, QString key)
{
    co_return co_await expandGroups(index, std::move(key), true);
}

QCoro::Task<GroupedList> RequeryExpandeGroupList(LibraryIndex &index, QString key)
{
    co_return co_await expandGroups(index, std::move(key), false);
}

QCoro::Task<QList<IDItem>> SearchList(LibraryIndex &index, QString text)
{
    const QString dataDir = co_await index.dataDir();
    co_return toItems(co_await index.client().getindexbyquery(dataDir, clauses::search(text)));
}

// The offset and limit become part of the query text; nothing is cut from the rows here.
QCoro::Task<QList<IDItem>> SearchPage(LibraryIndex &index, QString text, qsizetype offset, qsizetype limit)
{
    const QString dataDir = co_await index.dataDir();
    co_return toItems(co_await index.client().getindexbyquery(dataDir, clauses::searchPage(text, offset, limit)));
}

QCoro::Task<QList<IDItem>> RequestGroupsOfGroup(LibraryIndex &index, QString name)
{
    const QString dataDir = co_await index.dataDir();
    co_return toItems(co_await index.client().getindexbyquery(dataDir, clauses::groupsOfGroup(name)));
}

QCoro::Task<QList<IDItem>> RequestGroupDetail(LibraryIndex &index, QString name, QString album)
{
    const QString dataDir = co_await index.dataDir();
    co_return toItems(co_await index.client().getindexbyquery(dataDir, clauses::groupDetail(name, album)));
}

// True when the query gives at least one row. A query that fails throws, so false means the index
// answered and had no such item.
QCoro::Task<bool> RequestItemPresent(LibraryIndex &index, qint64 id)
{
    const QString dataDir = co_await index.dataDir();
    co_return !(co_await index.client().getindexbyquery(dataDir, clauses::itemById(id))).isEmpty();
}

QCoro::Task<IDItem> RequestMetadata(LibraryIndex &index, QString path)
{
    const QString dataDir = co_await index.dataDir();
    // The Shower comes from the path in the returned record, not from the path that was asked
    // with.
    co_return IDItem::fromIXD(co_await index.client().marknget(dataDir, path));
}
