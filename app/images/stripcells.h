// The cells of a strip as the list model its view draws: the empty cells
// before the entries, the entries, the empty cells after them. A new list of
// entries changes only the rows that changed: entries whose path is in both
// lists stay (their delegates, and the pictures they hold, with them), those
// gone are removed and those new inserted, each run of rows at once. Only a
// list that reorders the entries both hold, or holds a path twice, resets
// the model. Matching goes through hashes of the paths: linear in the sizes
// of the lists.
//
// Thread: UI thread only.
#pragma once

#include "library/folderstrip.h"

#include <QAbstractListModel>
#include <QHash>

class StripCells : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { EntryRole = Qt::UserRole + 1, ShowerRole, PathRole };

    // `before` empty cells before the entries and `after` after them.
    StripCells(int before, int after, QObject *parent = nullptr);

    const ShowerList &entries() const { return m_entries; }
    void setEntries(const ShowerList &entries);
    // The index of the first entry with that path, or -1.
    int firstWithPath(const QString &path) const { return int(m_firstIndex.value(path, -1)); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // Takes `entries` by rows removed and inserted; false when it cannot.
    bool update(const ShowerList &entries);
    void indexPaths();

    int m_before;
    int m_after;
    ShowerList m_entries;
    QHash<QString, qsizetype> m_firstIndex;
};
