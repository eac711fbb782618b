// A list of items still being asked of the index, for views that show a
// spinner until it arrives (the artist page's albums and tracks).
#pragma once

#include "itemlist.h"
#include "library/mediarecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class PendingItems : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen states")
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    // The items as rows of a list (built as they scroll into view).
    Q_PROPERTY(ItemList *rows READ rows CONSTANT)
public:
    // Loading until the query completes; Failed when it gave no result.
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit PendingItems(QObject *parent = nullptr);

    // Waits for the query; the object may go away first.
    void wait(QCoro::Task<QList<IDItem>> query);

    Status status() const { return m_status; }
    const QList<IDItem> &items() const { return m_rows->items(); }
    int count() const { return m_rows->count(); }
    ItemList *rows() const { return m_rows; }
    // The paths of the items in order; none until the query has completed.
    QStringList paths() const;

signals:
    void changed();

private:
    Status m_status = Loading;
    ItemList *m_rows;
};
