// A grouped list laid out as rows for one scrolling list: a heading row per
// group, then its items cut into rows of as many cards as the grid has
// columns. Only the rows in view are ever built by the list. UI thread only.
#pragma once

#include "bridge/records.h"

#include <QAbstractListModel>
#include <QList>
#include <QPoint>
#include <QtQml/qqmlregistration.h>

#include <utility>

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
    // Replaces the data in place, so that a list keeps what it shows: a
    // group found again (by name, in the same order as the other groups
    // found again) keeps its heading and as many of its card rows as it
    // still fills, which are told of changed cards; only the rows of groups
    // gone or new, and the card rows a group lost or gained at its end, are
    // removed or inserted. Equal data changes nothing at all.
    void updateGroups(QList<NamedGroup> groups);
    // The column count; a change lays every row out anew.
    void setColumns(int columns);
    int columns() const { return m_columns; }
    const QList<NamedGroup> &groups() const { return m_groups; }
    // The items row `row` shows; for a heading, those of its group's first
    // row of cards.
    QList<IXD> itemsOf(int row) const;
    // The row that shows the first of `items` found by its path, else by its
    // folder (an album listed as files before the index has read it shows
    // as one of its songs after); -1 when none is.
    int rowShowing(const QList<IXD> &items) const;
    // Where an arrow key moves the keyboard from the card in `column` of
    // row `row`, as (column, row): Left and Right go to the card before and
    // after in reading order (across rows and groups); Up and Down to the
    // nearest card row above or below, in the same column or its last card
    // when that row is shorter. Headings are passed over. (-1, -1) when the
    // key is no arrow, has a modifier (the keypad flag aside), or leads
    // past the first or last card.
    Q_INVOKABLE QPoint step(int row, int column, int key, int modifiers) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int rowCountProperty() const { return rowCount(); }

    // The heading's underline is fully transparent for the name " ".
    static bool underlined(const QString &name) { return name != QLatin1String(" "); }

signals:
    void countChanged();
    // Around the notices of an update in place that changes anything: before
    // the first and after the last.
    void updating();
    void updated();

private:
    struct Row {
        int group;
        int first; // -1 for the heading
        int count;
    };
    static QList<Row> layout(const QList<NamedGroup> &groups, int columns);
    // The groups of `before` found again in `after` (old index, new index),
    // as many as keep their order.
    static QList<std::pair<int, int>> keptGroups(const QList<NamedGroup> &before, const QList<NamedGroup> &after);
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
