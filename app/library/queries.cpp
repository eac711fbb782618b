#include "queries.h"

#include "background.h"
#include "bridge/api.h"
#include "bridge/bridgeerror.h"
#include "filetype.h"

#include <QDate>
#include <QDir>

QString joinsqlwheremulti(const QStringList &list)
{
    QString out;
    for (const QString &entry : list) {
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += QLatin1Char('"') + entry + QLatin1Char('"');
    }
    return out;
}

namespace clauses {

QString literal(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

namespace {
QString contains(const char *column, const QString &text)
{
    return QLatin1Char('"') + QLatin1String(column) + QStringLiteral("\" LIKE ")
        + literal(QLatin1Char('%') + text + QLatin1Char('%'));
}

QString audioList() { return joinsqlwheremulti(audioExtensions()); }
QString videoList() { return joinsqlwheremulti(videoExtensions()); }
QString pictureList() { return joinsqlwheremulti(supportedImages()); }
const QString newestFirst = QStringLiteral("ORDER BY Field5 DESC");
}

QString historyOrder()
{
    return QStringLiteral(" WHERE FieldE NOT NULL  GROUP BY Field1 ORDER By CAST(FieldE AS INTEGER) DESC");
}

TabQuery filterTime(const QString &key)
{
    if (key == QLatin1String("qp"))
        return {0, QStringLiteral(" WHERE Field2 IN (") + audioList() + QLatin1Char(')'),
                QStringLiteral("GROUP BY Field7  ORDER BY Field5 DESC"), By::Date};
    if (key == QLatin1String("ss"))
        return {1,
                QStringLiteral(" WHERE Field2 IN (") + pictureList() + QStringLiteral(", ") + videoList()
                    + QStringLiteral(") GROUP BY Field7 ORDER BY Field5 DESC"),
                newestFirst, By::Group};
    if (key == QLatin1String("qq"))
        return {2, QStringLiteral(" WHERE Field2 IN (") + videoList() + QStringLiteral(")  AND Field4 > \"45:25\""),
                newestFirst, By::Date};
    if (key == QLatin1String("cx"))
        return {-1, {}, {}, By::None};
    return {-1, {}, {}, By::Date};
}

TabQuery expand(const QString &key)
{
    TabQuery query{-1, {}, newestFirst, By::Group};
    if (key == QLatin1String("qp")) {
        query.folder = 0;
        query.filter = QStringLiteral(" WHERE Field2 IN (") + audioList() + QLatin1Char(')');
    } else if (key == QLatin1String("ss")) {
        query.folder = 1;
        query.filter = QStringLiteral(" WHERE Field2 IN (") + pictureList() + QStringLiteral(", ") + videoList()
            + QLatin1Char(')');
    } else if (key == QLatin1String("qq")) {
        query.folder = 2;
        query.filter = QStringLiteral(" WHERE Field2 IN (") + videoList() + QLatin1Char(')');
    }
    return query;
}

QString search(const QString &text)
{
    return contains("Field1", text);
}

QString groupsOfGroup(const QString &name)
{
    return contains("Field8", name) + QStringLiteral(" GROUP BY Field7");
}

QString groupDetail(const QString &name, const QString &album)
{
    return contains("Field8", name) + QStringLiteral(" AND ") + contains("Field7", album)
        + QStringLiteral(" ORDER BY Field6");
}

}

namespace {
// The tab's folder from the folder list; the empty text for no folder.
QString folderAt(const QStringList &folders, int index)
{
    if (index < 0)
        return {};
    if (index >= folders.size())
        throw BridgeError(QStringLiteral("NO_FOLDER"),
                          QStringLiteral("the folder list has %1 entries, no entry %2").arg(folders.size()).arg(index));
    return folders[index];
}

QList<IDItem> toItems(const QList<IXD> &rows)
{
    QList<IDItem> items;
    items.reserve(rows.size());
    for (const IXD &row : rows)
        items.append(IDItem::fromIXD(row));
    return items;
}
}

QCoro::Task<QString> doc()
{
    const QStringList folders = co_await api().listOfFolders();
    if (folders.isEmpty())
        throw BridgeError(QStringLiteral("NO_FOLDER"), QStringLiteral("the folder list is empty"));
    co_return folders.last() + QDir::separator() + QStringLiteral("Vorlane");
}

int yearnow()
{
    static const int year = QDate::currentDate().year();
    return year;
}

QCoro::Task<GroupedList> RequestHistory(QString)
{
    const QString dataDir = co_await doc();
    co_return co_await api().getGroupListIndexes(dataDir, QString(), clauses::historyOrder(), By::None, yearnow());
}

void indexing(QString folder, QString key)
{
    runInBackground(QStringLiteral("indexing \"%1\" (%2)").arg(folder, key), [folder]() -> QCoro::Task<> {
        const QString dataDir = co_await doc();
        co_await api().indexfolder(dataDir, folder);
    });
}

namespace {
// The grouped tabs' queries. A tab that is built asks with startIndexing
// set (its folder is indexed anew in the background); a tab asking again
// because the index changed does not, as the change came from indexing.
QCoro::Task<GroupedList> filterTimeGroups(QString key, bool startIndexing)
{
    const QStringList folders = co_await api().listOfFolders();
    const clauses::TabQuery query = clauses::filterTime(key);
    const QString folder = folderAt(folders, query.folder);
    const QString dataDir = co_await doc();
    GroupedList result = co_await api().getGroupListIndexes(dataDir, query.filter, query.order, query.mode, yearnow());
    if (startIndexing)
        indexing(folder, key);
    // Before the first indexing the albums have no groups yet, and the shows
    // are always the folder itself: one untitled group of its files. A folder
    // with nothing in it (or none at all) gives no group, so the view shows
    // the empty state rather than a heading over nothing.
    if ((result.names.isEmpty() && key == QLatin1String("qp")) || key == QLatin1String("ss")) {
        const QList<IXD> items = co_await api().listOfGroups(folder);
        if (items.isEmpty())
            co_return GroupedList{};
        co_return GroupedList{{QString()}, {NamedGroup{QString(), items}}};
    }
    co_return result;
}

QCoro::Task<GroupedList> expandGroups(QString key, bool startIndexing)
{
    const QStringList folders = co_await api().listOfFolders();
    const clauses::TabQuery query = clauses::expand(key);
    const QString folder = folderAt(folders, query.folder);
    const QString dataDir = co_await doc();
    GroupedList result = co_await api().getGroupListIndexes(dataDir, query.filter, query.order, query.mode, yearnow());
    if (startIndexing)
        indexing(folder, key);
    co_return result;
}
}

QCoro::Task<GroupedList> RequestFilterTimeGroupList(QString key)
{
    co_return co_await filterTimeGroups(std::move(key), true);
}

QCoro::Task<GroupedList> RequeryFilterTimeGroupList(QString key)
{
    co_return co_await filterTimeGroups(std::move(key), false);
}

QCoro::Task<GroupedList> RequestExpandeGroupList(QString key)
{
    co_return co_await expandGroups(std::move(key), true);
}

QCoro::Task<GroupedList> RequeryExpandeGroupList(QString key)
{
    co_return co_await expandGroups(std::move(key), false);
}

QCoro::Task<QList<IDItem>> SearchList(QString text)
{
    const QString dataDir = co_await doc();
    co_return toItems(co_await api().getindexbyquery(dataDir, clauses::search(text)));
}

QCoro::Task<QList<IDItem>> RequestGroupsOfGroup(QString name)
{
    const QString dataDir = co_await doc();
    co_return toItems(co_await api().getindexbyquery(dataDir, clauses::groupsOfGroup(name)));
}

QCoro::Task<QList<IDItem>> RequestGroupDetail(QString name, QString album)
{
    const QString dataDir = co_await doc();
    co_return toItems(co_await api().getindexbyquery(dataDir, clauses::groupDetail(name, album)));
}

QCoro::Task<IDItem> RequestMetadata(QString path)
{
    const QString dataDir = co_await doc();
    co_return IDItem::fromIXD(co_await api().marknget(dataDir, path));
}
