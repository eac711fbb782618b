#include "single.h"

#include "library/background.h"
#include "library/outsidepaths.h"

#include <QCoro/QCoroAbstractSocket>
#include <QCoro/QCoroIODevice>
#include <QCoro/QCoroSignal>
#include <QTcpSocket>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

// How long the sender waits for the receiver to close after the message:
// a program of another kind on the port may never close.
constexpr auto kReceiverCloseWait = 2000ms;
// How long the launch blocks for the loopback connection's answer.
constexpr int kLoopbackAnswer = 250;

// Ends the sending direction only. The sender's socket stays its own until
// the receiver has read the message and closed, so the receiver can still
// tell which user sent it.
void finishSending(QTcpSocket &socket)
{
#ifdef Q_OS_WIN
    ::shutdown(static_cast<SOCKET>(socket.socketDescriptor()), SD_SEND);
#else
    ::shutdown(static_cast<int>(socket.socketDescriptor()), SHUT_WR);
#endif
}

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

// Whether the running instance took the message.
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
    finishSending(socket);
    if (socket.state() == QAbstractSocket::ConnectedState) {
        const bool closed = co_await qCoro(socket).waitForDisconnected(kReceiverCloseWait);
        Q_UNUSED(closed); // either way the message was flushed
    }
    socket.close();
    co_return true;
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
