// The receiving end of the single-instance handoff: a listener on the
// loopback address that takes one path per connection from a later launch
// of the program and hands it on.
//
// Wire format (kept as peers speak it): the path as UTF-8, then a line feed;
// no header, no reply bytes; the sender ends its sending after the message.
// The bytes of a connection are gathered up to the line feed, or to the end
// of the connection when none comes, and decoded once, so a message split
// over several reads arrives whole. What a connection may send and how long
// it may stay idle are bounded, and so is the number of connections read at
// once.
//
// The answer is the close: a path is taken by closing the connection after
// reading it (the sender waits for that end of its stream, a few seconds at
// most); a connection is refused by a reset. Connections whose sender is not
// a process of this user are refused unread, and so are those whose sender
// is gone (checked again before the path is taken): a sender that has given
// up waiting has reset its end and opened the file itself.
#pragma once

#include "peerowner.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>
#include <memory>

class QTcpSocket;

// The fixed port of the handoff, on 127.0.0.1.
inline constexpr quint16 kHandoffPort = 12935;

class HandoffReceiver : public QObject
{
    Q_OBJECT
public:
    struct Limits {
        qsizetype longestPath = 64 * 1024; // bytes before the line feed
        int idleMilliseconds = 5000;       // without a byte, a connection is closed
        int connectionsAtOnce = 16;        // more wait in the system's queue
    };
    // Called with each path received, on the UI thread.
    using Deliver = std::function<void(const QString &path)>;
    // Who owns the peer of an accepted connection.
    using PeerCheck = std::function<PeerOwner(const QTcpSocket &connection, std::string *why)>;

    explicit HandoffReceiver(Deliver deliver, QObject *parent = nullptr);
    ~HandoffReceiver() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    void setPeerCheck(PeerCheck check) { m_peerCheck = std::move(check); }

    // Binds `address` and `port` (0: any free port), not shared with other
    // sockets; false, with errorString(), when that fails.
    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.serverPort(); }
    // Connections being read now.
    int openConnections() const { return m_open; }

    // The peer check of the platform: the kernel's owner of the peer socket.
    static PeerOwner platformPeerOwner(const QTcpSocket &connection, std::string *why);

private:
    class Connection;
    void acceptPending();
    void handleConnection(QTcpSocket *socket);
    void finished(Connection *connection);
    PeerOwner peerOwner(const QTcpSocket &socket, std::string *why) const;

    Deliver m_deliver;
    PeerCheck m_peerCheck;
    Limits m_limits;
    QTcpServer m_server;
    int m_open = 0;
};

// Listens on `address` at the handoff port and hands each received path to
// `deliver` for the life of the receiver. When binding fails the failure is
// reported on standard error and null is returned: the program runs on
// without receiving handoffs.
std::unique_ptr<HandoffReceiver> startListener(const QHostAddress &address, HandoffReceiver::Deliver deliver,
                                               quint16 port = kHandoffPort);
