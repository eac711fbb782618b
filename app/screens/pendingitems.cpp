/*
 * Turns one asynchronous query into a list with a status. The rows are filled before the status
 * becomes Ready and changed() goes out, so a handler that reads the count or the paths finds the
 * new items.
 */
#include "pendingitems.h"

#include "whenanswered.h"

PendingItems::PendingItems(QObject *parent)
    : QObject(parent)
    , m_rows(new ItemList(this))
{
}

void PendingItems::wait(QCoro::Task<QList<IDItem>> query)
{
    whenAnswered(QPointer(this), std::move(query), [](PendingItems *self, std::optional<QList<IDItem>> result) {
        if (result) {
            self->m_rows->setItems(std::move(*result));
            self->m_status = Ready;
        } else {
            self->m_status = Failed;
        }
        emit self->changed();
    });
}

QStringList PendingItems::paths() const
{
    QStringList paths;
    paths.reserve(items().size());
    for (const IDItem &item : items())
        paths.append(item.ixd.path);
    return paths;
}
