// A list of items for a scrolling list of rows (the artist's tracks, the
// search results): one row per item, role "item". The list builds only the
// rows in view, so thousands of items cost no more to show than a screenful.
// A list read a page at a time (the search) also holds what asks for the
// next page: a view nearing the last row held asks through it.
// UI thread only.
#pragma once

#include "library/mediarecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ItemList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen states")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ItemRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // What asks for the rows after those held; called at most once (the
    // answer comes back through append with the next one). Empty: the list
    // is whole.
    using More = std::function<void()>;

    // Replaces the items. A list of the same length keeps its rows (and the
    // views built for them) and changes their data; another length resets.
    void setItems(QList<IDItem> items, More more = {});
    // Adds the next page's items after those held.
    void append(QList<IDItem> items, More more = {});
    const QList<IDItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void countChanged();

private:
    QList<IDItem> m_items;
    More m_more;
};
