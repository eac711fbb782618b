#include "handoffreceiver.h"

#include <QStringDecoder>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

#include <cstdio>

namespace {
void report(const QString &text)
{
    std::fprintf(stderr, "vorlane: %s\n", qUtf8Printable(text));
}

// Ends a connection with a reset: the sender, which waits for an orderly
// close as the sign its path was taken, learns that it was not.
void refuse(QTcpSocket &socket)
{
    const linger now{1, 0};
#ifdef Q_OS_WIN
    ::setsockopt(static_cast<SOCKET>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                 reinterpret_cast<const char *>(&now), sizeof now);
#else
    ::setsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
#endif
    socket.abort();
}
}

// One accepted connection: gathers its bytes and hands on the one path.
class HandoffReceiver::Connection : public QObject
{
public:
    Connection(QTcpSocket *socket, HandoffReceiver &receiver)
        : QObject(&receiver), m_socket(socket), m_receiver(receiver)
    {
        socket->setParent(this);
        // Nothing past what one message may hold is taken off the socket.
        socket->setReadBufferSize(receiver.m_limits.longestPath + 1);
        m_idle.setSingleShot(true);
        m_idle.setInterval(receiver.m_limits.idleMilliseconds);
        connect(&m_idle, &QTimer::timeout, this, [this] {
            report(QStringLiteral("a handoff connection sent nothing for %1 ms; closed")
                       .arg(m_receiver.m_limits.idleMilliseconds));
            end(Ending::Refuse);
        });
        connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
        // The peer has finished sending: what came without a line feed is
        // the whole message.
        connect(socket, &QTcpSocket::disconnected, this, &Connection::peerFinished);
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::RemoteHostClosedError)
                peerFinished();
            else
                end(Ending::Refuse);
        });
        m_idle.start();
        // Bytes may have come with the connection itself.
        QTimer::singleShot(0, this, &Connection::read);
    }

private:
    void read()
    {
        if (m_done)
            return;
        m_idle.start();
        const qsizetype searchedUpTo = m_bytes.size();
        // At most one byte past the longest path: enough to tell it is too long.
        m_bytes += m_socket->read(m_receiver.m_limits.longestPath + 1 - m_bytes.size());
        const qsizetype lineFeed = m_bytes.indexOf('\n', searchedUpTo);
        if (lineFeed >= 0)
            m_bytes.truncate(lineFeed);
        if (m_bytes.size() > m_receiver.m_limits.longestPath) {
            report(QStringLiteral("a handed-over path longer than %1 bytes was dropped")
                       .arg(m_receiver.m_limits.longestPath));
            end(Ending::Refuse);
        } else if (lineFeed >= 0) {
            deliverBytes();
        }
    }

    void peerFinished()
    {
        if (m_done)
            return;
        read();
        if (!m_done && !m_bytes.isEmpty())
            deliverBytes();
        end();
    }

    // Decodes the gathered bytes once; a malformed sequence drops them.
    // The path is taken only while its sender still waits for the answer:
    // one that has given up (this instance was stopped or busy past its
    // wait) has opened the file itself.
    void deliverBytes()
    {
        // Stateless: a character cut off at the end is an error too.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        const QString path = decoder.decode(m_bytes);
        if (decoder.hasError()) {
            report(QStringLiteral("a handed-over path is not valid UTF-8; ignored"));
            end(Ending::Refuse);
            return;
        }
        std::string why;
        if (m_receiver.peerOwner(*m_socket, &why) != PeerOwner::SameUser) {
            report(QStringLiteral("a handoff was refused: its sender no longer waits for it (%1)")
                       .arg(QString::fromStdString(why)));
            end(Ending::Refuse);
            return;
        }
        // Closed first: the close is the answer the sender waits for.
        end();
        if (m_receiver.m_deliver)
            m_receiver.m_deliver(path);
    }

    // Closes the connection: in order when its bytes were all read
    // (`Close`), with a reset when it is refused.
    enum class Ending { Close, Refuse };
    void end(Ending ending = Ending::Close)
    {
        if (m_done)
            return;
        m_done = true;
        m_idle.stop();
        m_socket->disconnect(this);
        if (ending == Ending::Refuse)
            refuse(*m_socket);
        else
            m_socket->close();
        m_receiver.finished(this);
    }

    QTcpSocket *m_socket;
    HandoffReceiver &m_receiver;
    QByteArray m_bytes;
    QTimer m_idle;
    bool m_done = false;
};

HandoffReceiver::HandoffReceiver(Deliver deliver, QObject *parent)
    : QObject(parent), m_deliver(std::move(deliver)), m_peerCheck(&HandoffReceiver::platformPeerOwner)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HandoffReceiver::acceptPending);
}

HandoffReceiver::~HandoffReceiver() = default;

bool HandoffReceiver::listen(const QHostAddress &address, quint16 port)
{
    // A burst of launches waits in the system's queue rather than being refused.
    // (the system caps it at its own limit)
    m_server.setListenBacklogSize(4096);
    return m_server.listen(address, port);
}

void HandoffReceiver::acceptPending()
{
    while (m_open < m_limits.connectionsAtOnce && m_server.hasPendingConnections())
        handleConnection(m_server.nextPendingConnection());
    if (m_open >= m_limits.connectionsAtOnce)
        m_server.pauseAccepting();
}

void HandoffReceiver::handleConnection(QTcpSocket *socket)
{
    std::string why;
    const PeerOwner owner = peerOwner(*socket, &why);
    if (owner != PeerOwner::SameUser) {
        report(owner == PeerOwner::OtherUser
                   ? QStringLiteral("a handoff from another user's process was refused")
                   : QStringLiteral("a handoff was refused: its sender could not be told (%1)")
                         .arg(QString::fromStdString(why)));
        refuse(*socket);
        socket->deleteLater();
        return;
    }
    ++m_open;
    new Connection(socket, *this);
}

PeerOwner HandoffReceiver::peerOwner(const QTcpSocket &socket, std::string *why) const
{
    return m_peerCheck ? m_peerCheck(socket, why) : PeerOwner::Unknown;
}

void HandoffReceiver::finished(Connection *connection)
{
    --m_open;
    connection->deleteLater();
    if (m_open < m_limits.connectionsAtOnce && m_server.isListening()) {
        m_server.resumeAccepting();
        QTimer::singleShot(0, this, &HandoffReceiver::acceptPending);
    }
}

PeerOwner HandoffReceiver::platformPeerOwner(const QTcpSocket &connection, std::string *why)
{
    bool localIsV4 = false;
    bool peerIsV4 = false;
    TcpEnds ends;
    ends.localAddress = connection.localAddress().toIPv4Address(&localIsV4);
    ends.peerAddress = connection.peerAddress().toIPv4Address(&peerIsV4);
    ends.localPort = connection.localPort();
    ends.peerPort = connection.peerPort();
    if (!localIsV4 || !peerIsV4) {
        if (why)
            *why = "not an IPv4 connection";
        return PeerOwner::Unknown;
    }
    return tcpPeerOwner(ends, why);
}

std::unique_ptr<HandoffReceiver> startListener(const QHostAddress &address, HandoffReceiver::Deliver deliver,
                                               quint16 port)
{
    auto receiver = std::make_unique<HandoffReceiver>(std::move(deliver));
    if (!receiver->listen(address, port)) {
        report(QStringLiteral("cannot take files from later launches: listening on %1 port %2 failed: %3")
                   .arg(address.toString())
                   .arg(port)
                   .arg(receiver->errorString()));
        return nullptr;
    }
    return receiver;
}
