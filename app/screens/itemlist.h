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

    // The keyboard in a view of these rows (the view's current row is
    // where it is). The row it is on when the view takes the keyboard or
    // its rows change: `current` while that is one of them, else the
    // first; -1 when there are none.
    Q_INVOKABLE int keyboardRow(int current) const;
    // Where a key moves it from row `current`: Up and Down to the row
    // before and after, Home and End to the first and last; from no row
    // (or one no longer there) to the first. -1 when the key is none of
    // these, has a modifier (the keypad flag aside), or leads before the
    // first row or past the last: the view leaves the key to its owner
    // (the search field takes Up from the first result).
    Q_INVOKABLE int step(int current, int key, int modifiers) const;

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
