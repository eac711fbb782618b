/*
 * Keeps a list of paths and an index into it, and returns the path to open after each step. The
 * setters signal only real changes. The end of a medium becomes a queued advanceRequested in list
 * mode, after which a timer lifts the guard again.
 */
#include "playlist.h"

#include "playlistrules.h"

#include <QTimer>

void Playlist::clear()
{
    setEntries({});
}

QString Playlist::openList(const QStringList &paths)
{
    // Callers pass 0; the first kept entry is always the one opened.
    setIndex(0);
    m_listMode = true;
    const QStringList kept = playlistrules::playable(paths);
    if (kept.isEmpty())
        return {};
    setEntries(kept);
    return kept.first();
}

QString Playlist::next()
{
    setIndex(playlistrules::next(m_index, int(m_entries.size())));
    return current();
}

QString Playlist::previous()
{
    setIndex(playlistrules::previous(m_index, int(m_entries.size())));
    return current();
}

void Playlist::noteEnd()
{
    if (m_endPending)
        return;
    // Set before the queued call, so a second end arriving in between is dropped too. The one
    // second of waiting starts only when that call runs.
    m_endPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_listMode)
                emit advanceRequested();
            QTimer::singleShot(1000, this, [this] { m_endPending = false; });
        },
        Qt::QueuedConnection);
}

QString Playlist::current() const
{
    return m_entries.isEmpty() ? QString() : m_entries.at(m_index);
}

void Playlist::setEntries(const QStringList &entries)
{
    if (m_entries == entries)
        return;
    m_entries = entries;
    emit entriesChanged();
}

void Playlist::setIndex(int index)
{
    if (m_index == index)
        return;
    m_index = index;
    emit indexChanged();
}
