/*
 * Holds the items and tells the views of each change with the narrowest notice that fits: changed
 * data, inserted rows or a reset. The function for the next page is replaced with every setItems()
 * and append(), and fetchMore() uses it up, so each page has to bring a new one for the list to go
 * on.
 */
#include "itemlist.h"

#include <utility>

void ItemList::setItems(QList<IDItem> items, More more)
{
    // Taken before the comparison, so that equal items still get their new function for the next
    // page.
    m_more = std::move(more);
    if (items.size() == m_items.size()) {
        if (items == m_items)
            return;
        m_items = std::move(items);
        // Row 0 exists here: two empty lists are equal and have returned above.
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
    // An empty page still replaces the function; without a new one the list is then whole.
    m_more = std::move(more);
    if (items.isEmpty())
        return;
    // The last row is inclusive: 20 items added to 40 become rows 40 to 59.
    beginInsertRows({}, int(m_items.size()), int(m_items.size() + items.size()) - 1);
    m_items.append(std::move(items));
    endInsertRows();
    emit countChanged();
}

int ItemList::keyboardRow(int current) const
{
    if (m_items.isEmpty())
        return -1;
    return current >= 0 && current < count() ? current : 0;
}

int ItemList::step(int current, int key, int modifiers) const
{
    if ((Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) != Qt::NoModifier || m_items.isEmpty())
        return -1;
    const int last = count() - 1;
    const bool onRow = current >= 0 && current <= last;
    int to = -1;
    switch (key) {
    case Qt::Key_Up:
        to = onRow ? current - 1 : 0;
        break;
    case Qt::Key_Down:
        to = onRow ? current + 1 : 0;
        break;
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_End:
        to = last;
        break;
    default:
        return -1;
    }
    // Down from the last row gives last + 1, which becomes -1; Up from row 0 is -1 already.
    return to <= last ? to : -1;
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
