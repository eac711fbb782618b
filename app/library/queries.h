// The library's queries: the clause texts (built by index/include/
// library_clauses.h, taken here as QString) sent to the index library
// through the LibraryIndex each query is handed first. The index must stay
// alive until the query completes (the root's lives for the process).
//
// Texts from outside (search text, names from tags) are embedded as SQL
// string literals with their single quotes doubled.
#pragma once

#include "bridge/records.h"
#include "mediarecords.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

class LibraryIndex;

// The clause texts, kept apart from sending them.
namespace clauses {

// A text as an SQL string literal: 'it''s'.
QString literal(const QString &text);

// The history's order text (it carries its own WHERE).
QString historyOrder();

// What the grouped tabs ask for by key: the library folder (an index into
// the folder list, -1 for none), the filter, the order and the mode.
struct TabQuery {
    int folder = -1;
    QString filter;
    QString order;
    By mode = By::Date;

    friend bool operator==(const TabQuery &, const TabQuery &) = default;
};
TabQuery filterTime(const QString &key);
TabQuery expand(const QString &key);

// WHERE clauses of the item lists (the index adds "WHERE ").
QString search(const QString &text);
// The rows of search(text) from offset on, at most limit of them.
QString searchPage(const QString &text, qsizetype offset, qsizetype limit);
QString groupsOfGroup(const QString &name);
QString groupDetail(const QString &name, const QString &album);
QString itemById(qint64 id);

}

// The local calendar year, taken once at first use.
int yearnow();
// The entries as an SQL value list: "a", "b".
QString joinsqlwheremulti(const QStringList &list);

// Once the index knows its folders (see LibraryIndex), each of these asks
// the index library once; the albums before their first indexing and the
// shows ask once more, for the folder's files.
QCoro::Task<GroupedList> RequestHistory(LibraryIndex &index, QString key);
// Schedules indexing of one tab folder after the current event; returns at once.
void indexing(LibraryIndex &index, QString folder, QString key);
QCoro::Task<GroupedList> RequestFilterTimeGroupList(LibraryIndex &index, QString key);
QCoro::Task<GroupedList> RequestExpandeGroupList(LibraryIndex &index, QString key);
// The same answers asked again because the index changed: they start no
// indexing of their own.
QCoro::Task<GroupedList> RequeryFilterTimeGroupList(LibraryIndex &index, QString key);
QCoro::Task<GroupedList> RequeryExpandeGroupList(LibraryIndex &index, QString key);
QCoro::Task<QList<IDItem>> SearchList(LibraryIndex &index, QString text);
// One page of SearchList's answer: its items from offset on, at most limit.
QCoro::Task<QList<IDItem>> SearchPage(LibraryIndex &index, QString text, qsizetype offset, qsizetype limit);
QCoro::Task<QList<IDItem>> RequestGroupsOfGroup(LibraryIndex &index, QString name);
QCoro::Task<QList<IDItem>> RequestGroupDetail(LibraryIndex &index, QString name, QString album);
// Whether the item `id` is still in the index.
QCoro::Task<bool> RequestItemPresent(LibraryIndex &index, qint64 id);
// The record of a file being opened; marks it opened in the index.
QCoro::Task<IDItem> RequestMetadata(LibraryIndex &index, QString path);
