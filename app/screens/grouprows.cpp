/*
 * Flattens named groups of items into one list of rows: a heading per group, then its cards cut
 * into rows of m_columns. Each row only refers to a group by index and to a range of its items, so
 * the rows, the groups and the prepared cards must always change together. setGroups() and
 * setColumns() reset the model, while updateGroups() works out which rows can stay and announces
 * just the removals, insertions and changed cards.
 */
#include "grouprows.h"

#include "library/mediarecords.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

void GroupRows::takeGroups(QList<NamedGroup> groups)
{
    // Built once in the same order as the groups, so data() can cut a row's cards out by the same
    // indexes instead of converting items on each read.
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
    // At least 1: layout() advances by this number and would never end with 0, and updateGroups()
    // divides by it.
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
        // A heading has first -1 and count 0. Five items in two columns follow it as {g, 0, 2},
        // {g, 2, 2} and {g, 4, 1}; an empty group is a heading alone.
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
    // Equal counts are settled here, so the item comparison below stays inside both groups.
    if ((a.first < 0) != (b.first < 0) || a.count != b.count)
        return false;
    const NamedGroup &ga = groupsA[a.group];
    const NamedGroup &gb = groupsB[b.group];
    if (a.first < 0)
        return ga.name == gb.name;
    return std::equal(ga.items.cbegin() + a.first, ga.items.cbegin() + a.first + a.count,
                      gb.items.cbegin() + b.first);
}

QList<std::pair<int, int>> GroupRows::keptGroups(const QList<NamedGroup> &before, const QList<NamedGroup> &after)
{
    // A group is known by its name and how many groups before it bear the
    // same name.
    QHash<std::pair<QString, int>, int> oldAt;
    QHash<QString, int> seen;
    // Groups named A, B, A get the keys (A, 0), (B, 0) and (A, 1), so duplicates pair up in order.
    for (int g = 0; g < before.size(); ++g)
        oldAt.insert({before[g].name, seen[before[g].name]++}, g);
    seen.clear();
    QList<std::pair<int, int>> pairs; // old, new; new ascending
    for (int g = 0; g < after.size(); ++g) {
        const int old = oldAt.value({after[g].name, seen[after[g].name]++}, -1);
        if (old >= 0)
            pairs.append({old, g});
    }
    // The longest run of pairs whose old places ascend too (patience
    // sorting): those groups stay in the order they stood in.
    QList<int> tails;         // per length, the pair ending the best run of it
    QList<int> previous(pairs.size(), -1);
    // For A, B, C becoming C, A, B the pairs are (2, 0), (0, 1), (1, 2). A replaces C as the best
    // run of length one, B extends it, and A and B are kept while C is removed and inserted anew.
    for (int p = 0; p < pairs.size(); ++p) {
        const auto at = std::lower_bound(tails.cbegin(), tails.cend(), pairs[p].first,
                                         [&](int tail, int old) { return pairs[tail].first < old; });
        const qsizetype length = at - tails.cbegin();
        previous[p] = length > 0 ? tails[length - 1] : -1;
        if (length == tails.size())
            tails.append(p);
        else
            tails[length] = p;
    }
    QList<std::pair<int, int>> kept(tails.size());
    // Follows the links back from the end of the longest run, filling the result from its last
    // place.
    for (int p = tails.isEmpty() ? -1 : tails.last(), i = int(tails.size()) - 1; p >= 0; p = previous[p], --i)
        kept[i] = pairs[p];
    return kept;
}

void GroupRows::updateGroups(QList<NamedGroup> groups)
{
    if (m_groups == groups)
        return;
    const qsizetype oldCount = m_rows.size();
    const QList<std::pair<int, int>> kept = keptGroups(m_groups, groups);
    // Per group, old and new: how many of its card rows stand (-1: the
    // group goes, or comes, as a whole).
    QList<int> oldStanding(m_groups.size(), -1);
    QList<int> newStanding(groups.size(), -1);
    const auto cardRows = [this](const NamedGroup &group) {
        // Rounds up: five items in two columns need three rows.
        return int((group.items.size() + m_columns - 1) / m_columns);
    };
    // The smaller count stands: going from three card rows to two removes the third, from two to
    // three inserts one. A count of 0 still keeps the heading, unlike -1.
    for (const auto &[old, now] : kept)
        oldStanding[old] = newStanding[now] = qMin(cardRows(m_groups[old]), cardRows(groups[now]));
    emit updating();

    // Removed, bottom up: the rows of groups gone, and the card rows a
    // standing group no longer has.
    const auto goes = [&](const Row &row) {
        return oldStanding[row.group] < 0 || (row.first >= 0 && row.first / m_columns >= oldStanding[row.group]);
    };
    // Going bottom up leaves the row numbers still to be visited valid. The old groups stay in
    // place meanwhile, so remaining rows can be read between removals.
    for (qsizetype last = oldCount - 1; last >= 0; --last) {
        if (!goes(m_rows[last]))
            continue;
        qsizetype first = last;
        while (first > 0 && goes(m_rows[first - 1]))
            --first;
        beginRemoveRows({}, int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first;
    }

    // The standing rows, in the same order in both, read the new data from
    // here on; those whose cards differ are told so once every row is in.
    const QList<Row> rows = layout(groups, m_columns);
    const auto stands = [&](const Row &row) {
        return newStanding[row.group] >= 0 && (row.first < 0 || row.first / m_columns < newStanding[row.group]);
    };
    QList<Row> standing;
    standing.reserve(m_rows.size());
    QList<int> changed; // rows of the new layout
    qsizetype r = 0;
    for (const Row &old : std::as_const(m_rows)) {
        // Needs no bounds check: kept groups ascend in both lists and each keeps its heading and
        // an equal number of card rows, so every remaining old row has its match further on.
        while (!stands(rows[r]))
            ++r;
        standing.append(rows[r]);
        // Compared before takeGroups() replaces the old data.
        if (!sameRow(m_groups, old, groups, rows[r]))
            changed.append(int(r));
        ++r;
    }
    // Groups and rows are swapped together, as the new rows hold indexes into the new groups. From
    // here on the parameter is moved from; only the layout and the standing counts are used.
    takeGroups(std::move(groups));
    m_rows = std::move(standing);

    // Inserted, top down, each run at its place in the new layout.
    for (qsizetype first = 0; first < rows.size(); ++first) {
        if (stands(rows[first]))
            continue;
        qsizetype last = first;
        while (last + 1 < rows.size() && !stands(rows[last + 1]))
            ++last;
        // All rows above are final by now, so the index in the new layout is also the place to
        // insert at.
        beginInsertRows({}, int(first), int(last));
        m_rows.insert(first, last - first + 1, Row{});
        std::copy(rows.cbegin() + first, rows.cbegin() + last + 1, m_rows.begin() + first);
        endInsertRows();
        first = last;
    }
    // Neighbouring rows share one signal: 3, 4, 7 are sent as 3 to 4 and 7. Only the items can
    // differ, since kept groups match by name and their rows start at the same item.
    for (qsizetype c = 0; c < changed.size();) {
        qsizetype last = c;
        while (last + 1 < changed.size() && changed[last + 1] == changed[last] + 1)
            ++last;
        emit dataChanged(index(changed[c]), index(changed[last]), {ItemsRole});
        c = last + 1;
    }
    if (oldCount != m_rows.size())
        emit countChanged();
    emit updated();
}

QList<IXD> GroupRows::itemsOf(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const Row &at = m_rows[row];
    const QList<IXD> &items = m_groups[at.group].items;
    // A heading answers with its group's first row of items.
    return at.first < 0 ? items.mid(0, m_columns) : items.mid(at.first, at.count);
}

int GroupRows::rowShowing(const QList<IXD> &items) const
{
    const auto rowWhere = [&](const auto &same) {
        // The wanted items form the outer loop, so an earlier one wins even if a later one is
        // shown higher up. Headings are passed over because their first is -1.
        for (const IXD &wanted : items) {
            for (int r = 0; r < m_rows.size(); ++r) {
                const Row &at = m_rows[r];
                const QList<IXD> &shown = m_groups[at.group].items;
                for (int i = at.first; i >= 0 && i < at.first + at.count; ++i)
                    if (same(shown[i], wanted))
                        return r;
            }
        }
        return -1;
    };
    const int row = rowWhere([](const IXD &a, const IXD &b) { return a.path == b.path; });
    if (row >= 0)
        return row;
    // With no exact path shown, a row with an item from the same folder will do.
    return rowWhere([](const IXD &a, const IXD &b) { return QFileInfo(a.path).path() == QFileInfo(b.path).path(); });
}

QPoint GroupRows::step(int row, int column, int key, int modifiers) const
{
    const QPoint none(-1, -1);
    // Arrow keys can carry the keypad modifier, so that one is let through.
    if ((Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier) != Qt::NoModifier)
        return none;
    if (row < 0 || row >= m_rows.size() || m_rows[row].first < 0 || column < 0 || column >= m_rows[row].count)
        return none;
    // The nearest card row from `from` on in `direction`, or -1.
    const auto cardRow = [this](int from, int direction) {
        for (int r = from; r >= 0 && r < m_rows.size(); r += direction) {
            if (m_rows[r].first >= 0 && m_rows[r].count > 0)
                return r;
        }
        return -1;
    };
    int to = -1;
    switch (key) {
    case Qt::Key_Left:
        // Points are (column, row). Left from column 0 goes to the last card of the previous card
        // row, and Right mirrors this, crossing headings and empty groups.
        if (column > 0)
            return {column - 1, row};
        to = cardRow(row - 1, -1);
        return to < 0 ? none : QPoint(m_rows[to].count - 1, to);
    case Qt::Key_Right:
        if (column + 1 < m_rows[row].count)
            return {column + 1, row};
        to = cardRow(row + 1, 1);
        return to < 0 ? none : QPoint(0, to);
    case Qt::Key_Up:
        to = cardRow(row - 1, -1);
        break;
    case Qt::Key_Down:
        to = cardRow(row + 1, 1);
        break;
    default:
        return none;
    }
    // Clamped to a shorter row: from column 3 into a row of two cards lands on column 1.
    return to < 0 ? none : QPoint(std::min(column, m_rows[to].count - 1), to);
}

int GroupRows::rowCount(const QModelIndex &parent) const
{
    // A flat list: no row has children.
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
