/*
 * Delivers library replies to the coroutines waiting for them. postReply finds the registered
 * table, takes the port out of it, lets the port decode the reply on the calling thread, and
 * queues the completion to the application's thread. Whoever takes a port out of the table is the
 * one to finish it, so a reply and the ReplyPorts destructor cannot both complete the same port.
 * Two locks are used, one for the registration and one inside each table.
 */
#include "replyports.h"

#include "bridgeerror.h"
#include "decode.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>

#include <atomic>
#include <mutex>

namespace replyports {

namespace {
// Port ids are never reused within the process, so a late reply for a port
// of a client that is gone cannot complete a port of the next one.
std::atomic<qint64> nextPortId{1};
}

class Table
{
public:
    qint64 add(std::shared_ptr<PortState> state)
    {
        // The counter is atomic, so the id is drawn before the lock is taken.
        const qint64 id = nextPortId.fetch_add(1);
        std::lock_guard lock(m_mutex);
        ++m_opened;
        m_pending.insert(id, std::move(state));
        return id;
    }

    std::shared_ptr<PortState> take(qint64 id)
    {
        std::lock_guard lock(m_mutex);
        // Removes the entry as it returns it, so a second reply with the same id gets a null
        // pointer.
        return m_pending.take(id);
    }

    void close(qint64 id)
    {
        std::lock_guard lock(m_mutex);
        // Does nothing if a reply has already taken the port; PortState::closed covers that case.
        m_pending.remove(id);
    }

    // Every pending port, taken out of the table.
    QList<std::shared_ptr<PortState>> takeAll()
    {
        std::lock_guard lock(m_mutex);
        QList<std::shared_ptr<PortState>> all = m_pending.values();
        m_pending.clear();
        return all;
    }

    qsizetype pendingCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }

    qint64 openedCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

private:
    mutable std::mutex m_mutex;
    // Only grows: taking or closing a port leaves it unchanged.
    qint64 m_opened = 0;
    QHash<qint64, std::shared_ptr<PortState>> m_pending;
};

void PortState::complete()
{
    if (closed)
        return;
    // Set before resuming, so a port not yet awaited finds its result ready and a port destroyed
    // during the resume is not closed again. The waiter is emptied first, so the handle is resumed
    // at most once.
    done = true;
    if (auto resume = std::exchange(waiter, {}))
        resume.resume();
}

// Throwing and catching here is how the error becomes an exception_ptr, which result() later
// rethrows in the waiting coroutine.
void PortState::abandon() noexcept
{
    try {
        throw BridgeError(QStringLiteral("CLIENT_CLOSED"), QStringLiteral("the index client closed before the reply came"));
    } catch (...) {
        m_error = std::current_exception();
    }
}

void PortState::takeError(const utils_reply &reply) noexcept
{
    try {
        // The inner try keeps unreadable details from replacing the library's own code and
        // message.
        QVariant details;
        try {
            details = decode::variant(reply.details);
        } catch (const BridgeError &) {
            // Details that cannot be read leave the error without them.
        }
        throw BridgeError(QString::fromUtf8(reply.code ? reply.code : ""),
                          QString::fromUtf8(reply.message ? reply.message : ""), std::move(details));
    } catch (...) {
        m_error = std::current_exception();
    }
}

}

namespace {
// The one table postReply delivers to (see ReplyPorts).
std::mutex registrationMutex;
// Weak, so the registration does not keep a table alive; postReply holds a strong reference only
// while it runs.
std::weak_ptr<replyports::Table> registered;

std::shared_ptr<replyports::Table> registeredTable()
{
    std::lock_guard lock(registrationMutex);
    return registered.lock();
}
}

bool postReply(int64_t port, const utils_reply *reply)
{
    QCoreApplication *app = QCoreApplication::instance();
    const std::shared_ptr<replyports::Table> table = registeredTable();
    if (!reply || !app || !table)
        return false;
    std::shared_ptr<replyports::PortState> state = table->take(port);
    if (!state)
        return true; // closed: nobody waits for it
    // Decoding comes before queuing because the reply is valid only during this call, and
    // complete() must find the result in place. The queued lambda keeps the state alive even if
    // the port is destroyed meanwhile.
    state->take(*reply);
    QMetaObject::invokeMethod(app, [state = std::move(state)] { state->complete(); }, Qt::QueuedConnection);
    return true;
}

ReplyPorts::ReplyPorts()
    : m_table(std::make_shared<replyports::Table>())
{
    std::lock_guard lock(registrationMutex);
    registered = m_table;
}

// Unregisters first, so later replies find no table. A postReply already holding the table can
// still finish the ports it took, and takeAll gets the rest.
ReplyPorts::~ReplyPorts()
{
    {
        std::lock_guard lock(registrationMutex);
        if (registered.lock() == m_table)
            registered.reset();
    }
    QCoreApplication *app = QCoreApplication::instance();
    for (std::shared_ptr<replyports::PortState> &state : m_table->takeAll()) {
        state->abandon();
        if (app)
            QMetaObject::invokeMethod(app, [state = std::move(state)] { state->complete(); }, Qt::QueuedConnection);
    }
}

qint64 ReplyPorts::add(std::shared_ptr<replyports::PortState> state)
{
    return m_table->add(std::move(state));
}

qsizetype ReplyPorts::pendingCount() const
{
    return m_table->pendingCount();
}

qint64 ReplyPorts::openedCount() const
{
    return m_table->openedCount();
}

void ReplyPorts::close(const std::weak_ptr<replyports::Table> &table, qint64 id)
{
    // A port may outlive its ReplyPorts; then the table is gone and there is nothing to remove.
    if (const auto open = table.lock())
        open->close(id);
}
