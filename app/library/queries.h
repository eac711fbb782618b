// The library's queries: SQL clause texts built from fixed pieces and the
// extension lists, sent to the index library through `api`.
//
// Texts from outside (search text, names from tags) are embedded as SQL
// string literals with their single quotes doubled.
#pragma once

#include "bridge/records.h"
#include "mediarecords.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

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
QString groupsOfGroup(const QString &name);
QString groupDetail(const QString &name, const QString &album);

}

// The data directory: the last folder of the index library's list with the
// folder name "Vorlane" joined to it. Asked anew on every call.
QCoro::Task<QString> doc();
// The local calendar year, taken once at first use.
int yearnow();
// The entries as an SQL value list: "a", "b".
QString joinsqlwheremulti(const QStringList &list);

QCoro::Task<GroupedList> RequestHistory(QString key);
// Schedules indexing of one tab folder after the current event; returns at once.
void indexing(QString folder, QString key);
QCoro::Task<GroupedList> RequestFilterTimeGroupList(QString key);
QCoro::Task<GroupedList> RequestExpandeGroupList(QString key);
// The same answers asked again because the index changed: they start no
// indexing of their own.
QCoro::Task<GroupedList> RequeryFilterTimeGroupList(QString key);
QCoro::Task<GroupedList> RequeryExpandeGroupList(QString key);
QCoro::Task<QList<IDItem>> SearchList(QString text);
QCoro::Task<QList<IDItem>> RequestGroupsOfGroup(QString name);
QCoro::Task<QList<IDItem>> RequestGroupDetail(QString name, QString album);
// The record of a file being opened; marks it opened in the index.
QCoro::Task<IDItem> RequestMetadata(QString path);
