#include "groupviewstate.h"

#include "library/queries.h"

#include <QPointer>


const GroupViewSpec &GroupViewSpec::Hist()
{
    static const GroupViewSpec spec{QStringLiteral("cx"), 1.0, false, 20, RequestHistory, CardKind::Image};
    return spec;
}

const GroupViewSpec &GroupViewSpec::Waves()
{
    static const GroupViewSpec spec{QStringLiteral("qp"), 0.75, true, 0, RequestFilterTimeGroupList, CardKind::Album};
    return spec;
}

const GroupViewSpec &GroupViewSpec::Hills()
{
    static const GroupViewSpec spec{QStringLiteral("ss"), 1.0, false, 20, RequestExpandeGroupList, CardKind::Image};
    return spec;
}

const GroupViewSpec &GroupViewSpec::Films()
{
    static const GroupViewSpec spec{QStringLiteral("qq"), 0.75, false, 20, RequestFilterTimeGroupList, CardKind::Movie};
    return spec;
}

GroupViewState::GroupViewState(QObject *parent)
    : QObject(parent)
    , m_rows(this)
{
}

void GroupViewState::setInstance(const QString &name)
{
    if (m_instance == name)
        return;
    m_instance = name;
    if (name == QLatin1String("Hist"))
        setSpec(GroupViewSpec::Hist());
    else if (name == QLatin1String("Waves"))
        setSpec(GroupViewSpec::Waves());
    else if (name == QLatin1String("Hills"))
        setSpec(GroupViewSpec::Hills());
    else if (name == QLatin1String("Films"))
        setSpec(GroupViewSpec::Films());
    else
        qWarning("GroupView: no view named %s", qPrintable(name));
}

void GroupViewState::setSpec(const GroupViewSpec &spec)
{
    m_spec = spec;
    emit specChanged();
    relayout();
}

void GroupViewState::setWidth(double width)
{
    if (m_width == width)
        return;
    m_width = width;
    emit widthChanged();
    relayout();
}

void GroupViewState::relayout()
{
    // The card margins sit inside the cells, so the grid has the width less
    // the side padding.
    const GridMetrics grid = GridMetrics::forWidth(m_width - 2 * m_spec.sidePadding, m_spec.cardAspect);
    const bool changed = grid.columns != m_grid.columns || grid.cellWidth != m_grid.cellWidth
                         || grid.cellHeight != m_grid.cellHeight;
    m_grid = grid;
    m_rows.setColumns(grid.columns);
    if (changed)
        emit gridChanged();
}

void GroupViewState::componentComplete()
{
    build();
}

QCoro::Task<> GroupViewState::build()
{
    setStatus(Loading);
    if (!m_spec.query) {
        setStatus(Empty);
        co_return;
    }
    QPointer<GroupViewState> self(this);
    // A query made by a capturing lambda reads its captures from the
    // function object while it runs; this copy keeps them alive should the
    // view go before the answer comes.
    const auto query = m_spec.query;
    GroupedList result;
    bool ok = true;
    try {
        result = co_await query(m_spec.groupKey);
    } catch (...) {
        // Not shown: the view shows the empty state.
        ok = false;
    }
    if (!self)
        co_return;
    if (!ok || result.groups.isEmpty()) {
        m_rows.setGroups({});
        setStatus(Empty);
        co_return;
    }
    m_rows.setGroups(std::move(result.groups));
    setStatus(Ready);
}

void GroupViewState::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}
