#include "bridge/api.h"
#include "bridge/bridgeerror.h"

#include "awaittask.h"

#include <QTest>

#include <functional>

using testsupport::awaitTask;

namespace {
// Runs an operation to completion and returns the error it failed with.
template<typename T>
BridgeError failure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const BridgeError &error) {
        return error;
    }
    return BridgeError(QStringLiteral("NONE"), QStringLiteral("the operation succeeded"));
}
}

class TestBridgeClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void missingLibraryFailsUntilALoadSucceeds();
    void secondClientIsRefused();
    void argumentsAreEncodedAndResultsDecoded();
    void errorRepliesCarryCodeMessageAndDetails_data();
    void errorRepliesCarryCodeMessageAndDetails();
    void malformedRepliesFail();
    void missingEntryPointFailsOnlyItsOperation();
    void overlappingCallsCompleteIndependently();
};

void TestBridgeClient::init()
{
    resetApi();
    setUtilsLibraryPath(QStringLiteral(FAKE_UTILS));
}

void TestBridgeClient::cleanupTestCase()
{
    resetApi();
}

void TestBridgeClient::missingLibraryFailsUntilALoadSucceeds()
{
    setUtilsLibraryPath(QStringLiteral("/nonexistent/libutils.so"));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            api();
            QFAIL("a missing library loaded");
        } catch (const BridgeError &error) {
            QCOMPARE(error.code(), BridgeError::loadFailed);
            QVERIFY2(error.message().contains(QStringLiteral("nonexistent")), qPrintable(error.message()));
        }
    }
    setUtilsLibraryPath(QStringLiteral(FAKE_UTILS));
    QCOMPARE(awaitTask(api().listOfFolders()),
             (QStringList{"/music", "/pictures", "/videos", "/data"}));
}

void TestBridgeClient::secondClientIsRefused()
{
    api();
    try {
        UtilsImpl second(std::make_unique<QLibrary>(QStringLiteral(FAKE_UTILS)));
        QFAIL("a second client was made");
    } catch (const BridgeError &error) {
        QCOMPARE(error.code(), BridgeError::clientExists);
    }
    // The refused attempt did not take the slot of the client that exists.
    resetApi();
    QVERIFY(awaitTask(api().listOfFolders()).size() == 4);
}

void TestBridgeClient::argumentsAreEncodedAndResultsDecoded()
{
    UtilsImpl &client = api();
    const QString quoted = QStringLiteral("\"Field1\" LIKE '%rock ''n'' roll%'");
    const QList<IXD> rows = awaitTask(client.getindexbyquery(QStringLiteral("echo"), quoted));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].title, QStringLiteral("echo"));
    QCOMPARE(rows[0].path, quoted);

    const QString unicode = QStringLiteral("/m/Björk – Jóga 🎵.flac");
    QCOMPARE(awaitTask(client.marknget(QStringLiteral("echo"), unicode)).path, unicode);
    // An empty text is a byte list of length 0.
    QCOMPARE(awaitTask(client.marknget(QStringLiteral("echo"), QString())).sideNote, QStringLiteral("empty"));
    // A text list of count 0, then one of 2 texts with 3 bytes.
    QCOMPARE(awaitTask(client.indexfromlist(QStringLiteral("echo"), QStringLiteral("/f"), {})), 0);
    QCOMPARE(awaitTask(client.indexfromlist(QStringLiteral("echo"), QStringLiteral("/f"), {"ab", "c"})), 2003);

    const GroupedList grouped = awaitTask(
        client.getGroupListIndexes(QStringLiteral("echo"), QStringLiteral(" WHERE x"), QStringLiteral("ORDER BY y"), By::Group, 2026));
    QCOMPARE(grouped.names, QStringList{" WHERE x"});
    QCOMPARE(grouped.groups[0].name, QStringLiteral("ORDER BY y"));
    QCOMPARE(grouped.groups[0].items[0].title, QString::number(qint32(By::Group)));
    QCOMPARE(grouped.groups[0].items[0].path, QStringLiteral("2026"));

    QCOMPARE(awaitTask(client.getinfo(QStringLiteral("echo"), -1)), QStringLiteral("info -1"));
    awaitTask(client.setinfo(QStringLiteral("echo"), 3, QStringLiteral("/l.lrc")));
    QCOMPARE(awaitTask(client.tagimage(QStringLiteral("/m/a.mp3"))), QByteArray("/m/a.mp3:0"));
    QCOMPARE(awaitTask(client.frameimageascache(QStringLiteral("echo"), QStringLiteral("/v.mp4"))), QByteArray("/v.mp4:0"));
    QCOMPARE(awaitTask(client.getFile(QStringLiteral("echo"), QStringLiteral("a.lrc"))), (StringFile{"", "echo/a.lrc"}));
    QCOMPARE(awaitTask(client.saveFile({QStringLiteral("text"), QStringLiteral("/d/a.lrc")})), QStringLiteral("/d/a.lrc|text"));
    QCOMPARE(awaitTask(client.status(QStringLiteral("echo"))), (astatus{"files", 3, "folders", 1}));
    QCOMPARE(awaitTask(client.listOfGroups(QStringLiteral("/pictures")))[0].path, QStringLiteral("/pictures/a.mp3"));
    QCOMPARE(ReplyPorts::instance().pendingCount(), 0);
}

void TestBridgeClient::errorRepliesCarryCodeMessageAndDetails_data()
{
    QTest::addColumn<std::function<BridgeError(UtilsImpl &)>>("call");
    const QString e = QStringLiteral("error");
    QTest::newRow("getindexbyquery") << std::function([e](UtilsImpl &c) { return failure(c.getindexbyquery(e, "x")); });
    QTest::newRow("getGroupListIndexes") << std::function([e](UtilsImpl &c) { return failure(c.getGroupListIndexes(e, "", "", By::Date, 2026)); });
    QTest::newRow("marknget") << std::function([e](UtilsImpl &c) { return failure(c.marknget(e, "/m/a.mp3")); });
    QTest::newRow("setinfo") << std::function([e](UtilsImpl &c) { return failure(c.setinfo(e, 1, "x")); });
    QTest::newRow("saveFile") << std::function([e](UtilsImpl &c) { return failure(c.saveFile({e, "/d/x"})); });
    QTest::newRow("status") << std::function([e](UtilsImpl &c) { return failure(c.status(e)); });
}

void TestBridgeClient::errorRepliesCarryCodeMessageAndDetails()
{
    QFETCH(std::function<BridgeError(UtilsImpl &)>, call);
    const BridgeError error = call(api());
    QCOMPARE(error.code(), QStringLiteral("E42"));
    QCOMPARE(error.message(), QStringLiteral("broken"));
    QCOMPARE(error.details(), QVariant(QVariantList{qint64(7), QStringLiteral("why")}));
}

void TestBridgeClient::malformedRepliesFail()
{
    UtilsImpl &client = api();
    BridgeError error = failure(client.getindexbyquery(QStringLiteral("short-ixd"), QString()));
    QCOMPARE(error.message(), QStringLiteral("unexpected arr length: expect 12 but see 11"));
    error = failure(client.getGroupListIndexes(QStringLiteral("bad-group"), {}, {}, By::None, 2026));
    QCOMPARE(error.message(), QStringLiteral("unexpected arr length: expect 2 but see 3"));
    error = failure(client.marknget(QStringLiteral("id-as-text"), QStringLiteral("/m/a.mp3")));
    QCOMPARE(error.code(), BridgeError::malformedReply);
}

void TestBridgeClient::missingEntryPointFailsOnlyItsOperation()
{
    setUtilsLibraryPath(QStringLiteral(FAKE_UTILS_WITHOUT_STATUS));
    UtilsImpl &client = api();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const BridgeError error = failure(client.status(QStringLiteral("echo")));
        QCOMPARE(error.code(), BridgeError::missingEntryPoint);
        QVERIFY(error.message().contains(QStringLiteral("wire_status")));
    }
    QCOMPARE(awaitTask(client.listOfFolders()).size(), 4);
}

void TestBridgeClient::overlappingCallsCompleteIndependently()
{
    UtilsImpl &client = api();
    QStringList completed;
    auto slow = client.getindexbyquery(QStringLiteral("late:300"), QStringLiteral("slow")).then([&](const QList<IXD> &rows) {
        completed << rows[0].path;
    });
    auto fast = client.getindexbyquery(QStringLiteral("late:0"), QStringLiteral("fast")).then([&](const QList<IXD> &rows) {
        completed << rows[0].path;
    });
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 5000);
    QCOMPARE(completed, (QStringList{"fast", "slow"}));
    QCOMPARE(ReplyPorts::instance().pendingCount(), 0);
}

QTEST_GUILESS_MAIN(TestBridgeClient)
#include "tst_bridgeclient.moc"
