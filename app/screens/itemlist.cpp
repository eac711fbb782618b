#include "itemlist.h"

#include <utility>

void ItemList::setItems(QList<IDItem> items, More more)
{
    m_more = std::move(more);
    if (items.size() == m_items.size()) {
        if (items == m_items)
            return;
        m_items = std::move(items);
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {ItemRole});
        return;
    }
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    emit countChanged();
}

void ItemList::append(QList<IDItem> items, More more)
{
    m_more = std::move(more);
    if (items.isEmpty())
        return;
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size()) - 1);
    m_items.append(std::move(items));
    endInsertRows();
    emit countChanged();
}

bool ItemList::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && bool(m_more);
}

void ItemList::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    // Taken before the call: a view asking again meanwhile asks nothing.
    const More more = std::exchange(m_more, {});
    more();
}

int ItemList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant ItemList::data(const QModelIndex &index, int role) const
{
    if (role != ItemRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return QVariant::fromValue(m_items.at(index.row()));
}

QHash<int, QByteArray> ItemList::roleNames() const
{
    return {{ItemRole, "item"}};
}
