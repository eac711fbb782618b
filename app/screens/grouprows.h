// A grouped list laid out as rows for one scrolling list: a heading row per
// group, then its items cut into rows of as many cards as the grid has
// columns. Only the rows in view are ever built by the list.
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

    // Replaces the data and the column count; resets the rows.
    void setGroups(QList<NamedGroup> groups);
    void setColumns(int columns);
    int columns() const { return m_columns; }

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
    void relayout();

    QList<NamedGroup> m_groups;
    QList<Row> m_rows;
    int m_columns = 1;
};
