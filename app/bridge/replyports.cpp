#include "replyports.h"

#include "decode.h"

#include <QCoreApplication>
#include <QMetaObject>

Reply copyReply(const utils_reply &reply)
{
    Reply out;
    out.ok = reply.is_error == 0;
    if (out.ok) {
        out.value = ReplyValue(reply.value);
    } else {
        out.code = QString::fromUtf8(reply.code ? reply.code : "");
        out.message = QString::fromUtf8(reply.message ? reply.message : "");
        out.details = decode::variant(reply.details);
    }
    return out;
}

bool postReply(int64_t port, const utils_reply *reply)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!reply || !app)
        return false;
    QMetaObject::invokeMethod(
        app, [port, copied = copyReply(*reply)]() mutable { ReplyPorts::instance().complete(port, std::move(copied)); },
        Qt::QueuedConnection);
    return true;
}

ReplyPort::~ReplyPort()
{
    // A port whose awaiting call went away is closed, so a late reply is dropped.
    if (m_state && !m_state->done)
        ReplyPorts::instance().close(m_id);
}

ReplyPorts &ReplyPorts::instance()
{
    static ReplyPorts *ports = new ReplyPorts; // lives as long as the process
    return *ports;
}

ReplyPort ReplyPorts::open()
{
    const qint64 id = m_nextId++;
    auto state = std::make_shared<ReplyPort::State>();
    m_pending.insert(id, state);
    return ReplyPort(id, std::move(state));
}

void ReplyPorts::complete(qint64 id, Reply reply)
{
    const auto state = m_pending.take(id);
    if (!state)
        return;
    state->reply = std::move(reply);
    state->done = true;
    if (auto waiter = std::exchange(state->waiter, {}))
        waiter.resume();
}
