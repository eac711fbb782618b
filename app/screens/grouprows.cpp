#include "grouprows.h"

#include "library/mediarecords.h"

void GroupRows::setGroups(QList<NamedGroup> groups)
{
    m_groups = std::move(groups);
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

void GroupRows::relayout()
{
    const int before = m_rows.size();
    beginResetModel();
    m_rows.clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        m_rows.append({g, -1, 0});
        const int n = m_groups[g].items.size();
        for (int first = 0; first < n; first += m_columns)
            m_rows.append({g, first, qMin(m_columns, n - first)});
    }
    endResetModel();
    if (before != m_rows.size())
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
    case ItemsRole: {
        QVariantList items;
        for (int i = row.first; i >= 0 && i < row.first + row.count; ++i)
            items.append(QVariant::fromValue(IDItem::fromIXD(group.items[i])));
        return items;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> GroupRows::roleNames() const
{
    return {{KindRole, "kind"}, {NameRole, "name"}, {UnderlinedRole, "underlined"}, {ItemsRole, "items"},
            {FirstItemRole, "firstItem"}};
}
