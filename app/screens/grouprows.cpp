#include "grouprows.h"

#include "library/mediarecords.h"

#include <algorithm>

void GroupRows::takeGroups(QList<NamedGroup> groups)
{
    QList<QVariantList> cards;
    cards.reserve(groups.size());
    for (const NamedGroup &group : std::as_const(groups)) {
        QVariantList items;
        items.reserve(group.items.size());
        for (const IXD &item : group.items)
            items.append(QVariant::fromValue(IDItem::fromIXD(item)));
        cards.append(std::move(items));
    }
    m_groups = std::move(groups);
    m_cards = std::move(cards);
}

void GroupRows::setGroups(QList<NamedGroup> groups)
{
    takeGroups(std::move(groups));
    relayout();
}

void GroupRows::setColumns(int columns)
{
    columns = qMax(1, columns);
    if (m_columns == columns)
        return;
    m_columns = columns;
    relayout();
}

QList<GroupRows::Row> GroupRows::layout(const QList<NamedGroup> &groups, int columns)
{
    QList<Row> rows;
    for (int g = 0; g < groups.size(); ++g) {
        rows.append({g, -1, 0});
        const int n = int(groups[g].items.size());
        for (int first = 0; first < n; first += columns)
            rows.append({g, first, qMin(columns, n - first)});
    }
    return rows;
}

void GroupRows::relayout()
{
    const qsizetype before = m_rows.size();
    beginResetModel();
    m_rows = layout(m_groups, m_columns);
    endResetModel();
    if (before != m_rows.size())
        emit countChanged();
}

bool GroupRows::sameRow(const QList<NamedGroup> &groupsA, const Row &a, const QList<NamedGroup> &groupsB,
                        const Row &b)
{
    if ((a.first < 0) != (b.first < 0) || a.count != b.count)
        return false;
    const NamedGroup &ga = groupsA[a.group];
    const NamedGroup &gb = groupsB[b.group];
    if (a.first < 0)
        return ga.name == gb.name;
    return std::equal(ga.items.cbegin() + a.first, ga.items.cbegin() + a.first + a.count,
                      gb.items.cbegin() + b.first);
}

void GroupRows::updateGroups(QList<NamedGroup> groups)
{
    QList<Row> rows = layout(groups, m_columns);
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && sameRow(m_groups, m_rows[head], groups, rows[head]))
        ++head;
    qsizetype tail = 0;
    while (tail < oldCount - head && tail < newCount - head
           && sameRow(m_groups, m_rows[oldCount - 1 - tail], groups, rows[newCount - 1 - tail]))
        ++tail;

    const qsizetype removed = oldCount - head - tail;
    const qsizetype inserted = newCount - head - tail;
    if (removed > 0) {
        beginRemoveRows({}, int(head), int(head + removed - 1));
        m_rows.remove(head, removed);
        endRemoveRows();
    }
    // The standing rows show the same in the new data, so they need no
    // notice; from here on they read it (their group numbers may differ).
    takeGroups(std::move(groups));
    if (inserted > 0) {
        m_rows = rows.mid(0, head) + rows.mid(newCount - tail);
        beginInsertRows({}, int(head), int(head + inserted - 1));
        m_rows = std::move(rows);
        endInsertRows();
    } else {
        m_rows = std::move(rows);
    }
    if (oldCount != newCount)
        emit countChanged();
}

int GroupRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GroupRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    const NamedGroup &group = m_groups[row.group];
    switch (role) {
    case KindRole:
        return row.first < 0 ? Heading : Cards;
    case NameRole:
        return group.name;
    case UnderlinedRole:
        return underlined(group.name);
    case FirstItemRole:
        return row.first;
    case ItemsRole:
        return row.first < 0 ? QVariantList() : m_cards[row.group].mid(row.first, row.count);
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupRows::roleNames() const
{
    return {{KindRole, "kind"}, {NameRole, "name"}, {UnderlinedRole, "underlined"}, {ItemsRole, "items"},
            {FirstItemRole, "firstItem"}};
}
