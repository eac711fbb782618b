// Single-use reply ports: one pending call each, matched by a 64-bit id.
//
// The index library replies on its own threads through postReply(). There,
// while the library's reply is still valid, the port with that id is taken
// from its table and the reply decoded at once into what the call returns
// (or the BridgeError it fails with): the decoded values are plain Qt values
// (QString, QList, ...), safe to build on any thread. Then the completion is
// queued to the thread of the application object, where the coroutine that
// awaits the port resumes. Nothing of the library's reply is copied or kept.
//
// Ports are opened, awaited and closed on the UI thread. The table is shared
// with the library's threads, which only take ports out of it, under its lock.
//
// postReply carries no user data: it reaches the table through one
// registration, which a ReplyPorts sets when it is made and clears when it
// goes. Only one ReplyPorts may exist at a time (it belongs to the one index
// client); a reply that comes while none is registered, or for a port that
// was closed meanwhile, is dropped undecoded.
#pragma once

#include "utils.h"

#include <QtGlobal>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

// The post function handed to the library. Any thread.
bool postReply(int64_t port, const utils_reply *reply);

namespace replyports {

// The state of one port. `take` runs once on a library thread before the
// completion is queued; everything else on the UI thread.
class PortState
{
public:
    virtual ~PortState() = default;
    // Decodes the reply; a failure is kept as the port's error. Never throws.
    virtual void take(const utils_reply &reply) noexcept = 0;
    // The reply is there: resumes the waiting coroutine, unless the port was
    // closed meanwhile.
    void complete();
    // The client went before the reply came: the call fails with
    // CLIENT_CLOSED. Never throws.
    void abandon() noexcept;

    bool done = false;
    bool closed = false;
    std::coroutine_handle<> waiter;

protected:
    // The error reply, or the failure to decode the value, as BridgeError.
    void takeError(const utils_reply &reply) noexcept;
    std::exception_ptr m_error;
};

template<typename T>
class TypedState final : public PortState
{
public:
    using Decode = T (*)(const utils_value &);
    explicit TypedState(Decode decode) : m_decode(decode) {}

    void take(const utils_reply &reply) noexcept override
    {
        if (reply.is_error) {
            takeError(reply);
            return;
        }
        try {
            if constexpr (std::is_void_v<T>)
                m_decode(reply.value);
            else
                m_value.emplace(m_decode(reply.value));
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    T result()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_value);
    }

private:
    Decode m_decode;
    std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> m_value;
};

class Table;

}

// A port that receives one reply. co_await it for the decoded value; an
// error reply or a malformed one is thrown as BridgeError.
template<typename T>
class ReplyPort
{
public:
    ReplyPort(ReplyPort &&) = default;
    ReplyPort &operator=(ReplyPort &&) = delete;
    // A port whose awaiting call went away is closed: a late reply is dropped.
    ~ReplyPort()
    {
        if (m_state && !m_state->done)
            close(m_table, m_id, *m_state);
    }

    qint64 id() const { return m_id; }

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { m_state->waiter = waiter; }
    T await_resume() { return m_state->result(); }

private:
    friend class ReplyPorts;
    ReplyPort(qint64 id, std::shared_ptr<replyports::TypedState<T>> state, std::weak_ptr<replyports::Table> table)
        : m_id(id)
        , m_state(std::move(state))
        , m_table(std::move(table))
    {
    }

    static void close(const std::weak_ptr<replyports::Table> &table, qint64 id, replyports::PortState &state);

    qint64 m_id = 0;
    std::shared_ptr<replyports::TypedState<T>> m_state;
    std::weak_ptr<replyports::Table> m_table;
};

// The table of pending ports. Owned by the index client; UI thread, but for
// what postReply does on the library's threads.
class ReplyPorts
{
public:
    // Registers this table as the one postReply delivers to.
    ReplyPorts();
    // Clears the registration; calls still pending fail (CLIENT_CLOSED),
    // right after the current event, so no coroutine is left waiting.
    ~ReplyPorts();
    ReplyPorts(const ReplyPorts &) = delete;
    ReplyPorts &operator=(const ReplyPorts &) = delete;

    // A port whose reply `decode` turns into the call's value.
    template<typename T>
    ReplyPort<T> open(T (*decode)(const utils_value &))
    {
        auto state = std::make_shared<replyports::TypedState<T>>(decode);
        const qint64 id = add(state);
        return ReplyPort<T>(id, std::move(state), m_table);
    }

    // Ports opened and neither answered nor closed.
    qsizetype pendingCount() const;
    // Ports opened so far: one per call of the index library.
    qint64 openedCount() const;

    // Closes a pending port (see ReplyPort's destructor).
    static void close(const std::weak_ptr<replyports::Table> &table, qint64 id);

private:
    qint64 add(std::shared_ptr<replyports::PortState> state);

    std::shared_ptr<replyports::Table> m_table;
};

template<typename T>
void ReplyPort<T>::close(const std::weak_ptr<replyports::Table> &table, qint64 id, replyports::PortState &state)
{
    state.closed = true;
    state.waiter = {};
    ReplyPorts::close(table, id);
}
