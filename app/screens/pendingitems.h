// A list of items still being asked of the index, for views that show a
// spinner until it arrives (the artist page's albums).
#pragma once

#include "library/mediarecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PendingItems : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by Library")
    Q_PROPERTY(Status status READ status NOTIFY changed)
    Q_PROPERTY(QVariantList items READ itemsForViews NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
public:
    // Loading until the query completes; Failed when it gave no result.
    enum Status { Loading, Failed, Ready };
    Q_ENUM(Status)

    explicit PendingItems(QObject *parent = nullptr) : QObject(parent) {}

    // Waits for the query; the object may go away first.
    void wait(QCoro::Task<QList<IDItem>> query);

    Status status() const { return m_status; }
    const QList<IDItem> &items() const { return m_items; }
    QVariantList itemsForViews() const;
    int count() const { return int(m_items.size()); }

signals:
    void changed();

private:
    Status m_status = Loading;
    QList<IDItem> m_items;
};
