// The single-instance handoff against raw loopback clients: how the bytes
// of one connection become one path (split reads, split characters, no line
// feed, invalid UTF-8, nothing at all, too much), idle and bursting
// clients, who may hand over, and the sending launch's two ends.
#include "shell/handoffreceiver.h"
#include "shell/single.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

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
    HandoffReceiver receiver{[this](const QString &path) { received << path; }};

    explicit Receiver(bool checkOwner = false)
    {
        if (!checkOwner)
            receiver.setPeerCheck([this](const QTcpSocket &, std::string *) {
                ++taken;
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
    void otherUserIsRefusedUnread();
    void sender_data();
    void sender();
    void senderKeepsPathFromOtherUser();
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
    receiver.receiver.setPeerCheck([&](const QTcpSocket &, std::string *) {
        mostOpen = qMax(mostOpen, receiver.receiver.openConnections() + 1);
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
