// A list of items for a scrolling list of rows (the artist's tracks, the
// search results): one row per item, role "item". The list builds only the
// rows in view, so thousands of items cost no more to show than a screenful.
// UI thread only.
#pragma once

#include "library/mediarecords.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

class ItemList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen states")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ItemRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the items. A list of the same length keeps its rows (and the
    // views built for them) and changes their data; another length resets.
    void setItems(QList<IDItem> items);
    const QList<IDItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<IDItem> m_items;
};
