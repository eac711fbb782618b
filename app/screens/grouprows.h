// A grouped list laid out as rows for one scrolling list: a heading row per
// group, then its items cut into rows of as many cards as the grid has
// columns. Only the rows in view are ever built by the list. UI thread only.
#pragma once

#include "bridge/records.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class GroupRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by GroupView")
    Q_PROPERTY(int count READ rowCountProperty NOTIFY countChanged)
public:
    enum Role { KindRole = Qt::UserRole + 1, NameRole, UnderlinedRole, ItemsRole, FirstItemRole };
    enum Kind { Heading, Cards };
    Q_ENUM(Kind)

    using QAbstractListModel::QAbstractListModel;

    // Replaces the data; resets the rows.
    void setGroups(QList<NamedGroup> groups);
    // Replaces the data in place: rows equal before and after stay as they
    // are (their delegates live on, the list keeps its place), only the
    // stretch between the equal beginning and the equal end is removed and
    // inserted anew. Equal data changes nothing at all.
    void updateGroups(QList<NamedGroup> groups);
    // The column count; a change lays every row out anew.
    void setColumns(int columns);
    int columns() const { return m_columns; }
    const QList<NamedGroup> &groups() const { return m_groups; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCountProperty() const { return rowCount(); }

    // The heading's underline is fully transparent for the name " ".
    static bool underlined(const QString &name) { return name != QLatin1String(" "); }

signals:
    void countChanged();

private:
    struct Row {
        int group;
        int first; // -1 for the heading
        int count;
    };
    static QList<Row> layout(const QList<NamedGroup> &groups, int columns);
    // Whether row a of `groupsA` shows what row b of `groupsB` shows.
    static bool sameRow(const QList<NamedGroup> &groupsA, const Row &a, const QList<NamedGroup> &groupsB,
                        const Row &b);
    void relayout();
    // Takes the groups and makes their cards.
    void takeGroups(QList<NamedGroup> groups);

    QList<NamedGroup> m_groups;
    // Each group's items as the cards show them (IDItem values), made once
    // when the groups arrive; a row hands out its slice.
    QList<QVariantList> m_cards;
    QList<Row> m_rows;
    int m_columns = 1;
};
