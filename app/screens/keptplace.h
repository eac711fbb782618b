// Keeps what a list view shows in place while its rows are updated in place
// (GroupRows::updateGroups): the row at the top edge of the view stays where
// it stands on screen, whatever is removed or inserted above it. The list
// view does this itself for rows inserted strictly above its first visible
// row, not for rows inserted at that row's own place (the end of the group
// before it), which push it down. When that row is gone (the files listed
// before the first index, replaced by the albums it found), the row showing
// its first item, or else an item of the same folder, takes its place. At
// the very top the view is left to show the new first rows. UI thread.
#pragma once

#include "bridge/records.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class GroupRows;

class KeptPlace : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The ListView showing `rows`.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(GroupRows *rows READ rows WRITE setRows NOTIFY rowsChanged)
public:
    using QObject::QObject;

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    GroupRows *rows() const { return m_rows; }
    void setRows(GroupRows *rows);

signals:
    void viewChanged();
    void rowsChanged();

private:
    // Before the rows change: the row at the top edge and how far its top
    // lies from the edge.
    void remember();
    // Once they have: the view lays the rows out now and puts that row back.
    void restore();

    QPointer<QQuickItem> m_view;
    QPointer<GroupRows> m_rows;
    QPersistentModelIndex m_top;
    QList<IXD> m_topItems;
    qreal m_offset = 0;
};
