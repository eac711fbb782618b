#include "stripcells.h"

#include <QSet>

#include <algorithm>
#include <optional>

StripCells::StripCells(int before, int after, QObject *parent)
    : QAbstractListModel(parent)
    , m_before(before)
    , m_after(after)
{
}

int StripCells::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_before + int(m_entries.size()) + m_after;
}

QVariant StripCells::data(const QModelIndex &index, int role) const
{
    const qsizetype entry = index.row() - m_before;
    const bool isEntry = entry >= 0 && entry < m_entries.size();
    switch (role) {
    case EntryRole:
        return isEntry;
    case ShowerRole:
        return isEntry ? QVariant::fromValue(*m_entries[entry]) : QVariant::fromValue(Shower{});
    case PathRole:
        return isEntry ? m_entries[entry]->path : QString();
    }
    return {};
}

QHash<int, QByteArray> StripCells::roleNames() const
{
    return {{EntryRole, "entry"}, {ShowerRole, "shower"}, {PathRole, "path"}};
}

void StripCells::setEntries(const ShowerList &entries)
{
    if (entries == m_entries)
        return;
    if (!update(entries)) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
    }
    indexPaths();
}

void StripCells::indexPaths()
{
    m_firstIndex.clear();
    m_firstIndex.reserve(m_entries.size());
    // From the end, so a path listed twice keeps its first index.
    for (qsizetype i = m_entries.size() - 1; i >= 0; --i)
        m_firstIndex.insert(m_entries[i]->path, i);
}

namespace {
// The paths of a list, or nothing when one occurs twice.
std::optional<QSet<QString>> uniquePaths(const ShowerList &list)
{
    QSet<QString> paths;
    paths.reserve(list.size());
    for (const ShowerPtr &entry : list) {
        if (paths.contains(entry->path))
            return std::nullopt;
        paths.insert(entry->path);
    }
    return paths;
}
}

bool StripCells::update(const ShowerList &entries)
{
    const std::optional<QSet<QString>> before = uniquePaths(m_entries);
    const std::optional<QSet<QString>> after = uniquePaths(entries);
    if (!before || !after)
        return false;
    // The entries both hold must come in the same order in both.
    qsizetype next = 0;
    for (const ShowerPtr &entry : std::as_const(m_entries)) {
        if (!after->contains(entry->path))
            continue;
        while (next < entries.size() && !before->contains(entries[next]->path))
            ++next;
        if (next == entries.size() || entries[next]->path != entry->path)
            return false;
        ++next;
    }

    // Removed from the end, so the rows before a run keep their numbers.
    for (qsizetype end = m_entries.size(); end > 0;) {
        if (after->contains(m_entries[end - 1]->path)) {
            --end;
            continue;
        }
        qsizetype start = end - 1;
        while (start > 0 && !after->contains(m_entries[start - 1]->path))
            --start;
        beginRemoveRows({}, m_before + int(start), m_before + int(end) - 1);
        m_entries.remove(start, end - start);
        endRemoveRows();
        end = start;
    }
    // Now the entries are those of the new list that were there before, in
    // its order: each run of new ones goes in at its place, and every kept
    // one takes the new list's object (the same file).
    for (qsizetype at = 0; at < entries.size();) {
        if (before->contains(entries[at]->path)) {
            m_entries[at] = entries[at];
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < entries.size() && !before->contains(entries[end]->path))
            ++end;
        beginInsertRows({}, m_before + int(at), m_before + int(end) - 1);
        m_entries.insert(at, end - at, nullptr);
        std::copy(entries.begin() + at, entries.begin() + end, m_entries.begin() + at);
        endInsertRows();
        at = end;
    }
    return true;
}
