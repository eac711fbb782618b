// The single-instance handoff against raw loopback clients: how the bytes
// of one connection become one path (split reads, split characters, no line
// feed, invalid UTF-8, nothing at all, too much), idle and bursting
// clients, who may hand over (also when the sender's socket is closed or
// gone), and the sending launch's two ends, with a receiver that is stalled
// past the sender's wait or within it.
#include "shell/handoffreceiver.h"
#include "shell/single.h"

#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

using namespace std::chrono_literals;

namespace {

using Chunks = QList<QByteArray>;

// A receiver on a free loopback port that records what it hands on, and
// counts the connections it takes. The owner check is left in place only
// where a test says so: a client that closes at once leaves a socket the
// kernel no longer lists under a user.
struct Receiver {
    QStringList received;
    int taken = 0;
    QSet<quint16> senders; // by port: the owner is asked again before a path is taken
    HandoffReceiver receiver{[this](const QString &path) { received << path; }};

    explicit Receiver(bool checkOwner = false)
    {
        if (!checkOwner)
            receiver.setPeerCheck([this](const QTcpSocket &connection, std::string *) {
                senders.insert(connection.peerPort());
                taken = int(senders.size());
                return PeerOwner::SameUser;
            });
    }
    // The connections taken so far have all been read to their end.
    bool finished(int connections) const { return taken == connections && receiver.openConnections() == 0; }
    bool listen() { return receiver.listen(QHostAddress(QHostAddress::LocalHost), 0); }
};

// Sends `chunks` as separate writes, a moment apart, then closes.
void send(quint16 port, const Chunks &chunks)
{
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QVERIFY(client.waitForConnected(5000));
    for (const QByteArray &chunk : chunks) {
        client.write(chunk);
        QVERIFY(client.waitForBytesWritten(5000));
        // A pause, so the other side reads each chunk apart. Not a wait for
        // a result: the framing must hold whether or not the reads come
        // apart, and a busy machine that joins them only tests less here.
        QTest::qWait(30);
    }
    client.disconnectFromHost();
    if (client.state() != QAbstractSocket::UnconnectedState)
        client.waitForDisconnected(5000);
}

// A port nobody listens on.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.serverPort();
}

} // namespace

class TestHandoff : public QObject
{
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void idleConnectionIsClosed();
    void burstAndOverlongStayBounded();
    void peerOwner();
    void peerOwnerOfEndedSocket_data();
    void peerOwnerOfEndedSocket();
    void otherUserIsRefusedUnread();
    void sender_data();
    void sender();
    void senderKeepsPathFromOtherUser();
    void senderKeepsRefusedPath();
    void stalledReceiver_data();
    void stalledReceiver();
    void bindFailureIsReported();
};

void TestHandoff::framing_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QStringList>("received");
    const QByteArray long64k(64 * 1024, 'a');
    QTest::newRow("one write") << Chunks{"/m/a.mp3\n"} << QStringList{"/m/a.mp3"};
    QTest::newRow("split in two reads: the whole path once")
        << Chunks{"/m/Song ", "Title.mp3\n"} << QStringList{"/m/Song Title.mp3"};
    QTest::newRow("split inside a multi-byte character")
        << Chunks{"/m/Bj\xc3", "\xb6rk \xe2\x80", "\x93 J\xc3\xb3ga.flac\n"}
        << QStringList{QString::fromUtf8("/m/Björk – Jóga.flac")};
    QTest::newRow("no line feed: the end of the connection ends it")
        << Chunks{"/m/a", ".mp3"} << QStringList{"/m/a.mp3"};
    QTest::newRow("closed without bytes") << Chunks{} << QStringList{};
    QTest::newRow("invalid UTF-8 changes nothing") << Chunks{"/m/\xff\xfe.mp3\n"} << QStringList{};
    QTest::newRow("a truncated character at the end") << Chunks{"/m/a\xc3"} << QStringList{};
    QTest::newRow("an empty line") << Chunks{"\n"} << QStringList{""};
    QTest::newRow("only the first line counts") << Chunks{"/m/a.mp3\n/m/b.mp3\n"} << QStringList{"/m/a.mp3"};
    QTest::newRow("a carriage return is part of the path") << Chunks{"/m/a\r\n"} << QStringList{"/m/a\r"};
    QTest::newRow("64 KiB is taken") << Chunks{long64k + "\n"} << QStringList{QString::fromLatin1(long64k)};
    QTest::newRow("one byte more is dropped") << Chunks{long64k, "b\n"} << QStringList{};
}

void TestHandoff::framing()
{
    QFETCH(Chunks, chunks);
    QFETCH(QStringList, received);
    Receiver receiver;
    QVERIFY(receiver.listen());
    send(receiver.receiver.port(), chunks);
    // Once the connection is taken and finished, nothing more comes of it.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.finished(1), 30000);
    QCOMPARE(receiver.received, received);
}

void TestHandoff::idleConnectionIsClosed()
{
    Receiver receiver;
    receiver.receiver.setLimits({64 * 1024, 200, 16});
    QVERIFY(receiver.listen());
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), receiver.receiver.port());
    QVERIFY(client.waitForConnected(5000));
    client.write("/m/half-a-pa");
    QVERIFY(client.waitForBytesWritten(5000));
    // The receiver closes it; the prefix is never opened.
    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::UnconnectedState, 30000);
    QCOMPARE(receiver.received, QStringList{});
    QCOMPARE(receiver.receiver.openConnections(), 0);
}

void TestHandoff::burstAndOverlongStayBounded()
{
    Receiver receiver;
    QVERIFY(receiver.listen());
    int mostOpen = 0;
    QSet<quint16> seen;
    receiver.receiver.setPeerCheck([&](const QTcpSocket &connection, std::string *) {
        // Asked once as a connection is accepted, once more before its path is taken.
        if (!seen.contains(connection.peerPort())) {
            seen.insert(connection.peerPort());
            mostOpen = qMax(mostOpen, receiver.receiver.openConnections() + 1);
        }
        return PeerOwner::SameUser;
    });
    const quint16 port = receiver.receiver.port();

    // One client keeps sending without a line feed: it is cut off at the bound.
    QTcpSocket flood;
    flood.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    QVERIFY(flood.waitForConnected(5000));
    flood.write(QByteArray(1024 * 1024, 'x'));

    // 1,000 launches at once.
    constexpr int launches = 1000;
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < launches; ++i) {
        auto client = std::make_unique<QTcpSocket>();
        QTcpSocket *raw = client.get();
        const QByteArray message = QByteArray("/m/burst-") + QByteArray::number(i) + '\n';
        connect(raw, &QTcpSocket::connected, raw, [raw, message] {
            raw->write(message);
            raw->disconnectFromHost();
        });
        raw->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        clients.push_back(std::move(client));
    }
    QTRY_COMPARE_WITH_TIMEOUT(receiver.received.size(), launches, 60000);
    QCOMPARE(QSet<QString>(receiver.received.cbegin(), receiver.received.cend()).size(), launches);
    QVERIFY2(mostOpen <= HandoffReceiver::Limits{}.connectionsAtOnce, qPrintable(QString::number(mostOpen)));
    QTRY_COMPARE_WITH_TIMEOUT(flood.state(), QAbstractSocket::UnconnectedState, 30000);
    QVERIFY(!receiver.received.contains(QString(1024 * 1024, 'x')));

    // And it still takes the next one.
    send(port, {"/m/after.mp3\n"});
    QTRY_COMPARE_WITH_TIMEOUT(receiver.received.last(), QStringLiteral("/m/after.mp3"), 30000);
}

void TestHandoff::peerOwner()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
    QTcpSocket client;
    client.connectToHost(QHostAddress(QHostAddress::LocalHost), server.serverPort());
    QVERIFY(client.waitForConnected(5000));
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(accepted);

    std::string why;
    QCOMPARE(HandoffReceiver::platformPeerOwner(*accepted, &why), PeerOwner::SameUser);
    // A peer the kernel does not know.
    TcpEnds nobody{0x7f000001, server.serverPort(), 0x7f000001, freePort()};
    QCOMPARE(tcpPeerOwner(nobody, &why), PeerOwner::Unknown);
    QVERIFY(!why.empty());
}

// How the sender's end of a connection may have ended when the receiver
// asks who it is.
enum class SenderEnd {
    Open,            // still connected
    FinishedSending, // sent its end of stream, still held: a launch waiting
    Closed,          // closed by its process: orphaned while it winds down
    Reset,           // given up with a reset: gone
    ClosedBothWays,  // both ends closed: waiting out its time
};

void TestHandoff::peerOwnerOfEndedSocket_data()
{
    QTest::addColumn<SenderEnd>("end");
    QTest::addColumn<PeerOwner>("owner");
    QTest::newRow("open") << SenderEnd::Open << PeerOwner::SameUser;
    QTest::newRow("finished sending, still held") << SenderEnd::FinishedSending << PeerOwner::SameUser;
    // Run as root, as the test command is: a closed socket must not pass
    // for root's own.
    QTest::newRow("closed: no process holds it") << SenderEnd::Closed << PeerOwner::Unknown;
    QTest::newRow("reset: gone") << SenderEnd::Reset << PeerOwner::Unknown;
    QTest::newRow("closed both ways: time-wait") << SenderEnd::ClosedBothWays << PeerOwner::Unknown;
}

void TestHandoff::peerOwnerOfEndedSocket()
{
    QFETCH(SenderEnd, end);
    QFETCH(PeerOwner, owner);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QHostAddress::LocalHost), 0));
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(client >= 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server.serverPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(client, reinterpret_cast<sockaddr *>(&to), sizeof to), 0);
    QVERIFY(::send(client, "/m/a.mp3\n", 9, 0) == 9);
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket *accepted = server.nextPendingConnection();
    QVERIFY(accepted);
    const TcpEnds ends{0x7f000001, server.serverPort(), 0x7f000001, accepted->peerPort()};

    // The client sees the server's close once the kernel has taken it.
    const auto closedByServer = [client] {
        pollfd wait{client, POLLIN, 0};
        char byte = 0;
        return ::poll(&wait, 1, 30000) == 1 && ::recv(client, &byte, 1, 0) == 0;
    };
    bool clientOpen = true;
    switch (end) {
    case SenderEnd::Open:
        break;
    case SenderEnd::FinishedSending:
        ::shutdown(client, SHUT_WR);
        break;
    case SenderEnd::Closed:
        ::shutdown(client, SHUT_WR);
        ::close(client);
        clientOpen = false;
        break;
    case SenderEnd::Reset: {
        const linger now{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(client);
        clientOpen = false;
        break;
    }
    case SenderEnd::ClosedBothWays:
        ::shutdown(client, SHUT_WR);
        // Read to its end first: a close over unread bytes is a reset.
        while (accepted->state() == QAbstractSocket::ConnectedState && accepted->waitForReadyRead(30000))
            accepted->readAll();
        accepted->close();
        QVERIFY(closedByServer());
        ::close(client);
        clientOpen = false;
        break;
    }
    std::string why;
    const PeerOwner seen = tcpPeerOwner(ends, &why);
    if (clientOpen)
        ::close(client);
    QVERIFY2(seen == owner, why.c_str());
    if (owner == PeerOwner::Unknown)
        QVERIFY(!why.empty());
}

void TestHandoff::otherUserIsRefusedUnread()
{
    if (::geteuid() != 0)
        QSKIP("needs root to connect as another user");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed");
    Receiver receiver(true);
    QVERIFY(receiver.listen());
    // A process of user "nobody" sends a path and keeps its end open.
    QProcess other;
    other.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "bash", "-c",
                          QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1; printf '/m/theirs.mp3\\n' >&3; "
                                         "read -t 120 -u 3 || true")
                              .arg(receiver.receiver.port())});
    QVERIFY(other.waitForStarted(5000));
    // Closed unread: the sender sees its connection end, long before its
    // own wait would.
    QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, 60000);
    QCOMPARE(receiver.received, QStringList{});

    // The same from this user's process is taken.
    QTcpSocket mine;
    mine.connectToHost(QHostAddress(QHostAddress::LocalHost), receiver.receiver.port());
    QVERIFY(mine.waitForConnected(5000));
    mine.write("/m/mine.mp3\n");
    QTRY_COMPARE_WITH_TIMEOUT(receiver.received, QStringList{"/m/mine.mp3"}, 30000);
}

void TestHandoff::sender_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("listening");
    QTest::addColumn<QStringList>("received");
    QTest::addColumn<QString>("end");
    const QString cwd = QDir::currentPath();
    QTest::newRow("a file is handed over and the launch ends")
        << QStringList{"/m/a.mp3", "/m/b.mp3"} << true << QStringList{"/m/a.mp3"} << "ended";
    QTest::newRow("a relative path arrives absolute")
        << QStringList{"x/../Bj\u00f6rk.mp3"} << true << QStringList{cwd + QString::fromUtf8("/Björk.mp3")} << "ended";
    QTest::newRow("no argument: nothing is sent, the launch receives")
        << QStringList{} << true << QStringList{} << "listens";
    QTest::newRow("nobody listening: the launch receives")
        << QStringList{"/m/a.mp3"} << false << QStringList{} << "listens";
}

void TestHandoff::sender()
{
    QFETCH(QStringList, args);
    QFETCH(bool, listening);
    QFETCH(QStringList, received);
    QFETCH(QString, end);
    Receiver receiver;
    QVERIFY(receiver.listen());
    QString seen;
    SingleSteps steps;
    steps.port = listening ? receiver.receiver.port() : freePort();
    steps.endProcess = [&] { seen = "ended"; };
    steps.startListener = [&] { seen = "listens"; };
    single(args, steps);
    QTRY_COMPARE_WITH_TIMEOUT(seen, end, 30000);
    // A launch that found the receiver made one connection; nothing more
    // comes once it is finished.
    QTRY_VERIFY_WITH_TIMEOUT(receiver.finished(listening ? 1 : 0), 30000);
    QCOMPARE(receiver.received, received);
}

// A listener of another user on the port (any user may listen on the
// loopback address) gets nothing: the launch keeps its file.
void TestHandoff::senderKeepsPathFromOtherUser()
{
    if (::geteuid() != 0)
        QSKIP("needs root to listen as another user");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed");
    // The system's own, which every user may run.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin", "/bin"});
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    // User "nobody" listens, takes one connection and prints what came.
    QProcess other;
    other.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", python, "-c",
                          "import socket\n"
                          "s = socket.socket()\n"
                          "s.bind(('127.0.0.1', 0))\n"
                          "s.listen()\n"
                          "print(s.getsockname()[1], flush=True)\n"
                          "c, _ = s.accept()\n"
                          "got = b''\n"
                          "while (part := c.recv(65536)):\n"
                          "    got += part\n"
                          "print('got:' + got.decode(errors='replace'), flush=True)\n"});
    QVERIFY(other.waitForStarted(5000));
    QVERIFY(other.waitForReadyRead(30000));
    const quint16 port = other.readLine().trimmed().toUShort();
    QVERIFY(port != 0);

    QString seen;
    SingleSteps steps;
    steps.port = port;
    steps.endProcess = [&] { seen = "ended"; };
    steps.startListener = [&] { seen = "listens"; };
    single({"/m/mine.mp3"}, steps);
    QTRY_COMPARE_WITH_TIMEOUT(seen, QStringLiteral("listens"), 30000);
    QVERIFY(other.waitForFinished(30000));
    QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("got:"));
}

// A receiver that refuses (a reset) has not taken the path: the launch keeps it.
void TestHandoff::senderKeepsRefusedPath()
{
    Receiver receiver;
    receiver.receiver.setPeerCheck([](const QTcpSocket &, std::string *why) {
        *why = "cannot be told";
        return PeerOwner::Unknown;
    });
    QVERIFY(receiver.listen());
    QString seen;
    SingleSteps steps;
    steps.port = receiver.receiver.port();
    steps.endProcess = [&] { seen = "ended"; };
    steps.startListener = [&] { seen = "listens"; };
    single({"/m/a.mp3"}, steps);
    QTRY_COMPARE_WITH_TIMEOUT(seen, QStringLiteral("listens"), 30000);
    QCOMPARE(receiver.received, QStringList{});
}

void TestHandoff::stalledReceiver_data()
{
    QTest::addColumn<bool>("pastTheWait");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QStringList>("received");
    QTest::newRow("stalled past the wait: the launch keeps it, the late connection is refused")
        << true << "listens" << QStringList{};
    QTest::newRow("stalled within the wait: the receiver takes it") << false << "ended" << QStringList{"/m/a.mp3"};
}

// The receiver runs on this thread and the launch on a thread of its own, so
// that this one can stall as a stopped or busy instance does: either way
// the file is opened exactly once.
void TestHandoff::stalledReceiver()
{
    QFETCH(bool, pastTheWait);
    QFETCH(QString, end);
    QFETCH(QStringList, received);
    Receiver receiver;
    QList<PeerOwner> answers;
    receiver.receiver.setPeerCheck([&](const QTcpSocket &connection, std::string *why) {
        answers << HandoffReceiver::platformPeerOwner(connection, why);
        return answers.last();
    });
    QVERIFY(receiver.listen());

    QSemaphore connected;
    QSemaphore decided;
    std::atomic<bool> ended = false;
    std::atomic<bool> done = false;
    SingleSteps steps;
    steps.port = receiver.receiver.port();
    steps.receiverTakeWait = pastTheWait ? 300ms : 120s;
    steps.listenerOwner = [&](const QTcpSocket &socket, std::string *why) {
        connected.release();
        return HandoffReceiver::platformPeerOwner(socket, why);
    };
    steps.endProcess = [&] {
        ended = true;
        done = true;
        decided.release();
    };
    steps.startListener = [&] {
        done = true;
        decided.release();
    };
    QThread launchThread;
    QObject launch;
    launch.moveToThread(&launchThread);
    launchThread.start();
    QMetaObject::invokeMethod(&launch, [&] { single({"/m/a.mp3"}, steps); });

    // The stall: this thread takes no events until the launch has given up,
    // or only until it has connected.
    QVERIFY((pastTheWait ? decided : connected).tryAcquire(1, 60000));
    QTRY_VERIFY_WITH_TIMEOUT(done, 60000);
    QCOMPARE(ended ? QStringLiteral("ended") : QStringLiteral("listens"), end);
    // Woken, the receiver looks at the connection waiting for it.
    QTRY_VERIFY_WITH_TIMEOUT(!answers.isEmpty() && receiver.receiver.openConnections() == 0, 30000);
    QCOMPARE(receiver.received, received);
    if (pastTheWait)
        QCOMPARE(answers.first(), PeerOwner::Unknown);
    launchThread.quit();
    QVERIFY(launchThread.wait(30000));
}

void TestHandoff::bindFailureIsReported()
{
    Receiver first;
    QVERIFY(first.listen());
    // The port is held: the second listener is not made, and says why.
    auto second = startListener(QHostAddress(QHostAddress::LocalHost), [](const QString &) {}, first.receiver.port());
    QVERIFY(!second);
}

QTEST_GUILESS_MAIN(TestHandoff)
#include "tst_handoff.moc"
