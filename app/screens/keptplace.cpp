/*
 * Carries the scroll place over an update of the rows. Before it, remember() stores the top row as
 * an index that follows the row, together with its items and offset; after it, restore() finds the
 * row again and sets contentY from the offset. The stored items also tell whether there is
 * anything to restore.
 */
#include "keptplace.h"

#include "grouprows.h"

#include <utility>

void KeptPlace::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void KeptPlace::setRows(GroupRows *rows)
{
    if (m_rows == rows)
        return;
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = rows;
    if (m_rows) {
        connect(m_rows, &GroupRows::updating, this, &KeptPlace::remember);
        connect(m_rows, &GroupRows::updated, this, &KeptPlace::restore);
    }
    emit rowsChanged();
}

void KeptPlace::remember()
{
    // Cleared first, so that each early return below leaves nothing for restore() to act on.
    m_top = QPersistentModelIndex();
    m_topItems.clear();
    if (!m_view || !m_rows)
        return;
    const qreal top = m_view->property("contentY").toReal();
    if (top <= m_view->property("originY").toReal())
        return;
    int row = -1;
    QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, row),
                              Q_ARG(qreal, m_view->property("contentX").toReal()), Q_ARG(qreal, top));
    QQuickItem *item = nullptr;
    if (row >= 0)
        QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    if (!item)
        return;
    m_top = QPersistentModelIndex(m_rows->index(row));
    m_topItems = m_rows->itemsOf(row);
    // Zero or negative for a row cut by the edge: a row at 480 with the edge at 500 gives -20. If
    // it later stands at 620, contentY becomes 640.
    m_offset = item->y() - top;
}

void KeptPlace::restore()
{
    const QList<IXD> items = std::exchange(m_topItems, {});
    if (!m_view || !m_rows || items.isEmpty())
        return;
    // The persistent index turns invalid once its row is removed; only then is the row looked up
    // by its items.
    const int row = m_top.isValid() ? m_top.row() : m_rows->rowShowing(items);
    m_top = QPersistentModelIndex();
    if (row < 0)
        return;
    // Without this the items could still stand where they were before the update.
    QMetaObject::invokeMethod(m_view, "forceLayout");
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    if (!item) {
        // Out of the rows laid out: brought to the top first.
        QMetaObject::invokeMethod(m_view, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0 /* Beginning */));
        QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    }
    if (!item)
        return;
    // Set only when the view moved it: setting the place stops a flick.
    const qreal top = item->y() - m_offset;
    if (!qFuzzyCompare(top, m_view->property("contentY").toReal()))
        m_view->setProperty("contentY", top);
}
