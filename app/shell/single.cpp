#include "single.h"

#include "library/background.h"
#include "library/outsidepaths.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroIODevice>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using namespace std::chrono_literals;

// How long the launch blocks for the loopback connection's answer.
constexpr int kLoopbackAnswer = 250;

// Ends the sending direction only. The sender's socket stays its own until
// the receiver has read the message and closed, so the receiver can still
// tell which user sent it.
void finishSending(qintptr descriptor)
{
#ifdef Q_OS_WIN
    ::shutdown(static_cast<SOCKET>(descriptor), SD_SEND);
#else
    ::shutdown(static_cast<int>(descriptor), SHUT_WR);
#endif
}

// How the receiver's end of the connection answered the message.
enum class ReceiverAnswer {
    Took,    // closed after reading it (the end of its stream)
    Refused, // reset the connection, or sent bytes: no receiver of ours
    Silent,  // nothing within the wait (a stopped or busy instance)
};

#ifndef Q_OS_WIN
// What has come from the receiver so far on `fd`, without waiting.
std::optional<ReceiverAnswer> answerSoFar(int fd)
{
    char byte = 0;
    const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    if (got == 0)
        return ReceiverAnswer::Took;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return std::nullopt;
    return ReceiverAnswer::Refused;
}

// Gives the connection up so that it is gone at once: a reset, not an
// orderly close, so no socket of this user lingers for the receiver to
// find; when it wakes, its owner check finds nobody and refuses it.
void abandon(int fd)
{
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

// Waits up to `wait` for the receiver's answer on the connection of
// `socket`, and gives the connection up when it did not take the message.
// The answer is read off a descriptor of its own: Qt reports a reset as an
// orderly close, and a refusal (the reset) must not count as taken.
QCoro::Task<ReceiverAnswer> awaitAnswer(QTcpSocket &socket, std::chrono::milliseconds wait)
{
    const int fd = ::fcntl(static_cast<int>(socket.socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        co_return ReceiverAnswer::Refused;
    // The duplicate holds the connection: closing Qt's descriptor sends nothing.
    socket.abort();
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    // The wait ends at the deadline, or at once when the descriptor has
    // something to say (the notifier restarts the timer at 0).
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&readable, &QSocketNotifier::activated, &wake, [&wake] { wake.start(0); });
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::optional<ReceiverAnswer> answer = answerSoFar(fd);
    while (!answer) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            break;
        wake.start(left);
        co_await wake;
        answer = answerSoFar(fd);
    }
    if (answer == ReceiverAnswer::Took) {
        ::close(fd);
        co_return ReceiverAnswer::Took;
    }
    abandon(fd);
    co_return answer.value_or(ReceiverAnswer::Silent);
}
#else
// Qt reports a reset as an orderly close: here a refusal counts as taken.
QCoro::Task<ReceiverAnswer> awaitAnswer(QTcpSocket &socket, std::chrono::milliseconds wait)
{
    if (socket.state() == QAbstractSocket::ConnectedState && !co_await qCoro(socket).waitForDisconnected(wait)) {
        socket.abort();
        co_return ReceiverAnswer::Silent;
    }
    co_return ReceiverAnswer::Took;
}
#endif

// Connects to the loopback port; false when nobody listens. No time limit
// of our own: a refused connection on the loopback address answers at once.
QCoro::Task<bool> connectLocally(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    // On the loopback address either answer takes well under a millisecond:
    // waiting for it here lets the message reach the running instance
    // before this launch builds its window, which takes the event loop
    // away for a long while. Should the answer be slow, it is awaited.
    socket.waitForConnected(kLoopbackAnswer);
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(&socket, &QAbstractSocket::stateChanged);
    co_return socket.state() == QAbstractSocket::ConnectedState;
}

// Whether the process at the other end of `socket` may have the path: it
// must be this user's (a port on the loopback address is open to every
// user of the machine). Says why on standard error when not.
bool listenerIsOurs(const QTcpSocket &socket, const SingleSteps &steps, const QString &path)
{
    std::string why;
    const PeerOwner owner = steps.listenerOwner ? steps.listenerOwner(socket, &why) : PeerOwner::Unknown;
    if (owner == PeerOwner::SameUser)
        return true;
    const QString reason = owner == PeerOwner::OtherUser
                               ? QStringLiteral("the program listening on port %1 belongs to another user").arg(steps.port)
                               : QStringLiteral("whose program listens on port %1 cannot be told (%2)")
                                     .arg(steps.port)
                                     .arg(QString::fromStdString(why));
    std::fprintf(stderr, "vorlane: %s is opened here, not handed over: %s\n", qUtf8Printable(path),
                 qUtf8Printable(reason));
    return false;
}

// Whether the running instance took the message: only once it has closed
// the connection after reading it. A refusal, or no answer within
// `steps.receiverTakeWait` (an instance stopped or too busy to read), keeps
// the file here; the connection is then reset, so an instance that reads it
// later finds its sender gone and refuses it (HandoffReceiver).
QCoro::Task<bool> handOver(QStringList args, const SingleSteps &steps)
{
    QTcpSocket socket;
    const bool connected = co_await connectLocally(socket, steps.port);
    if (!connected || args.isEmpty())
        co_return false;
    // The receiver runs in another directory: a relative path is made
    // absolute here, against this launch's own.
    const QString path = pathFromOutside(args.first());
    if (!listenerIsOurs(socket, steps, path))
        co_return false;
    const QByteArray message = path.toUtf8() + '\n';
    if (socket.write(message) != message.size())
        co_return false;
    // A path fits the socket's buffer: written now, the message is with the
    // running instance before this launch builds anything more.
    socket.flush();
    while (socket.bytesToWrite() > 0) {
        const std::optional<qint64> written = co_await qCoro(socket).waitForBytesWritten(-1ms);
        if (!written)
            co_return false;
    }
    finishSending(socket.socketDescriptor());
    const ReceiverAnswer answer = co_await awaitAnswer(socket, steps.receiverTakeWait);
    if (answer == ReceiverAnswer::Took)
        co_return true;
    std::fprintf(stderr, "vorlane: %s is opened here, not handed over: %s\n", qUtf8Printable(path),
                 answer == ReceiverAnswer::Silent
                     ? qUtf8Printable(QStringLiteral("the running instance did not take it within %1 ms")
                                          .arg(steps.receiverTakeWait.count()))
                     : "the program listening on the port refused it");
    co_return false;
}

QCoro::Task<> runSingle(QStringList args, SingleSteps steps)
{
    const bool handedOver = co_await handOver(std::move(args), steps);
    if (handedOver) {
        if (steps.endProcess)
            steps.endProcess();
    } else if (steps.startListener) {
        steps.startListener();
    }
}

}

void single(const QStringList &args, SingleSteps steps)
{
    leave(QStringLiteral("the single-instance check"), runSingle(args, std::move(steps)));
}
