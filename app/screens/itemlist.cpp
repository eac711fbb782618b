#include "itemlist.h"

void ItemList::setItems(QList<IDItem> items)
{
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
