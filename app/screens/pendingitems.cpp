#include "pendingitems.h"

#include <QPointer>

namespace {
QCoro::Task<> follow(QPointer<PendingItems> target, QCoro::Task<QList<IDItem>> query,
                     std::function<void(PendingItems *, std::optional<QList<IDItem>>)> done)
{
    std::optional<QList<IDItem>> result;
    try {
        result = co_await std::move(query);
    } catch (...) {
        // No result: the page shows the empty state.
    }
    if (target)
        done(target, std::move(result));
}
}

void PendingItems::wait(QCoro::Task<QList<IDItem>> query)
{
    follow(this, std::move(query), [](PendingItems *self, std::optional<QList<IDItem>> result) {
        if (result) {
            self->m_items = std::move(*result);
            self->m_status = Ready;
        } else {
            self->m_status = Failed;
        }
        emit self->changed();
    });
}

QVariantList PendingItems::itemsForViews() const
{
    QVariantList list;
    for (const IDItem &item : m_items)
        list.append(QVariant::fromValue(item));
    return list;
}
