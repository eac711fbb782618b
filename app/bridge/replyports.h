// Single-use reply ports: one pending call each, matched by a 64-bit id.
//
// The index library replies on its own threads through postReply(), which
// copies the reply and queues it to the thread of the application object.
// There the port with that id completes and the coroutine that awaits it
// resumes. Ports are opened, completed and closed on the UI thread only, so
// the table needs no lock.
#pragma once

#include "replyvalue.h"
#include "utils.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <coroutine>
#include <memory>

// One decoded message: success with a value, or an error.
struct Reply {
    bool ok = true;
    ReplyValue value;
    QString code;
    QString message;
    QVariant details;
};

Reply copyReply(const utils_reply &reply);

// The post function handed to the library. Any thread; copies and queues.
bool postReply(int64_t port, const utils_reply *reply);

class ReplyPorts;

// A port that receives one reply. co_await it for the Reply.
class ReplyPort
{
public:
    struct State {
        bool done = false;
        Reply reply;
        std::coroutine_handle<> waiter;
    };

    ReplyPort(ReplyPort &&) = default;
    ReplyPort &operator=(ReplyPort &&) = default;
    ~ReplyPort();

    qint64 id() const { return m_id; }

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_state->waiter = waiter; }
    Reply await_resume() { return std::move(m_state->reply); }

private:
    friend class ReplyPorts;
    ReplyPort(qint64 id, std::shared_ptr<State> state)
        : m_id(id)
        , m_state(std::move(state))
    {
    }

    qint64 m_id = 0;
    std::shared_ptr<State> m_state;
};

class ReplyPorts
{
public:
    static ReplyPorts &instance();

    ReplyPort open();
    // Completes the port; a reply for an unknown or closed port is dropped.
    void complete(qint64 id, Reply reply);
    void close(qint64 id) { m_pending.remove(id); }
    qsizetype pendingCount() const { return m_pending.size(); }
    // Ports opened so far: one per call of the index library.
    qint64 openedCount() const { return m_nextId - 1; }

private:
    qint64 m_nextId = 1;
    QHash<qint64, std::shared_ptr<ReplyPort::State>> m_pending;
};
