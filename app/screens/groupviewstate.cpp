/*
 * Holds the settings of the four views and turns a query's answer into rows and a status. Settings
 * and width both lead to relayout(), which works out the grid and hands its column count to the
 * rows. build() and refresh() both go through ask(), which runs one loop at a time, so two answers
 * are never awaited at once. How an answer is shown depends on the status the view has when it
 * comes.
 */
#include "groupviewstate.h"

#include "library/librarychanges.h"
#include "library/libraryindex.h"
#include "library/queries.h"

#include <QPointer>


const GroupViewConfig &GroupViewConfig::Hist()
{
    // Built once, on the first call. The values go by field order; the last one is followsOpened,
    // which the other three views leave false.
    static const GroupViewConfig config{QStringLiteral("cx"), 1.0, false, 20, RequestHistory, CardKind::Image,
                                           RequestHistory, true};
    return config;
}

const GroupViewConfig &GroupViewConfig::Waves()
{
    static const GroupViewConfig config{QStringLiteral("qp"), 0.75, true, 0, RequestFilterTimeGroupList, CardKind::Album,
                                         RequeryFilterTimeGroupList};
    return config;
}

const GroupViewConfig &GroupViewConfig::Hills()
{
    static const GroupViewConfig config{QStringLiteral("ss"), 1.0, false, 20, RequestExpandeGroupList, CardKind::Image,
                                         RequeryExpandeGroupList};
    return config;
}

const GroupViewConfig &GroupViewConfig::Films()
{
    static const GroupViewConfig config{QStringLiteral("qq"), 0.75, false, 20, RequestFilterTimeGroupList, CardKind::Movie,
                                         RequeryFilterTimeGroupList};
    return config;
}

// The rows are a member and also a child of this object. Members are destroyed before the QObject
// base, so the rows leave the child list before the base deletes its children.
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
        setConfig(GroupViewConfig::Hist());
    else if (name == QLatin1String("Waves"))
        setConfig(GroupViewConfig::Waves());
    else if (name == QLatin1String("Hills"))
        setConfig(GroupViewConfig::Hills());
    else if (name == QLatin1String("Films"))
        setConfig(GroupViewConfig::Films());
    else
        qWarning("GroupView: no view named %s", qPrintable(name));
}

void GroupViewState::setConfig(const GroupViewConfig &config)
{
    m_config = config;
    emit configChanged();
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
    const GridMetrics grid = GridMetrics::forWidth(m_width - 2 * m_config.sidePadding, m_config.cardAspect);
    const bool changed = grid.columns != m_grid.columns || grid.cellWidth != m_grid.cellWidth
                         || grid.cellHeight != m_grid.cellHeight;
    m_grid = grid;
    // The rows are cut anew before gridChanged goes out, so whoever handles it finds rows that fit
    // the new column count.
    m_rows.setColumns(grid.columns);
    if (changed)
        emit gridChanged();
}

void GroupViewState::componentComplete()
{
    // Waits until the properties set in QML are in place, so that the query and the index are
    // known. The task is not awaited; its answer arrives later.
    build();
}

void GroupViewState::setChanges(LibraryChanges *changes)
{
    if (m_changes == changes)
        return;
    if (m_changes)
        disconnect(m_changes, nullptr, this, nullptr);
    m_changes = changes;
    if (m_changes) {
        connect(m_changes, &LibraryChanges::indexChanged, this, &GroupViewState::refresh);
        // The setting is read when the signal comes, not when connecting, so a later setConfig()
        // counts too.
        connect(m_changes, &LibraryChanges::historyChanged, this, [this] {
            if (m_config.followsOpened)
                refresh();
        });
    }
    emit changesChanged();
}

void GroupViewState::setIndex(LibraryIndex *index)
{
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged();
}

QCoro::Task<> GroupViewState::build()
{
    setStatus(Loading);
    if (!m_config.query || !m_index) {
        setStatus(Empty);
        co_return;
    }
    co_await ask(false);
}

QCoro::Task<> GroupViewState::refresh()
{
    // Before the first answer the running build will show the newest one.
    if (!m_config.query || !m_index)
        co_return;
    co_await ask(true);
}

QCoro::Task<> GroupViewState::ask(bool again)
{
    // A request during a running query only leaves a mark: three refreshes meanwhile still lead to
    // one further round.
    if (m_asking) {
        m_askAgain = true;
        co_return;
    }
    m_asking = true;
    QPointer<GroupViewState> self(this);
    GroupedList result;
    bool ok = true;
    do {
        // Cleared before the query starts, so that a request made while it runs is seen by the
        // loop condition.
        m_askAgain = false;
        // A query made by a capturing lambda reads its captures from the
        // function object while it runs; this copy keeps them alive should
        // the view go before the answer comes.
        const auto query = again && m_config.requery ? m_config.requery : m_config.query;
        again = true;
        // Looked at in each round, as the index may have been unset during the last await.
        ok = m_index != nullptr;
        if (!ok)
            break;
        try {
            result = co_await query(*m_index, m_config.groupKey);
        } catch (...) {
            // Not shown: the view shows the empty state.
            ok = false;
        }
        // The view may have been destroyed during the await, so no member may be touched before
        // this check.
        if (!self)
            co_return;
    } while (m_askAgain);
    m_asking = false;

    if (!ok && m_status == Ready)
        co_return; // a failed second look leaves what is shown
    if (!ok || result.groups.isEmpty()) {
        // Rows go before the status, here and below, so that a handler of statusChanged finds the
        // rows that belong to it.
        m_rows.setGroups({});
        setStatus(Empty);
        co_return;
    }
    if (m_status == Ready) {
        m_rows.updateGroups(std::move(result.groups));
        co_return;
    }
    // Coming from Loading or Empty there is no place to keep, so the rows are reset instead of
    // updated.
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
