#include "bridge/bridgeerror.h"
#include "library/libraryindex.h"

#include "awaittask.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <functional>

using testsupport::awaitTask;

namespace {
// Runs an operation to completion and returns the error it failed with.
template<typename T>
BridgeError failure(QCoro::Task<T> task)
{
    // Only a BridgeError is turned into a value; another exception passes through to the test.
    // Success yields the code "NONE", so a comparison with the expected code fails instead of
    // passing unnoticed.
    try {
        awaitTask(std::move(task));
    } catch (const BridgeError &error) {
        return error;
    }
    return BridgeError(QStringLiteral("NONE"), QStringLiteral("the operation succeeded"));
}

// What `calls` print on standard error (file descriptor 2, sent to a file
// meanwhile).
QByteArray standardErrorOf(const std::function<void()> &calls)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stderr"));
    std::FILE *file = std::fopen(qPrintable(path), "w");
    // Text buffered earlier must go to the real standard error, not into the file.
    std::fflush(stderr);
    // The copy keeps the original target open while descriptor 2 points to the file. Working on
    // the descriptor also catches output that does not go through stdio.
    const int saved = dup(2);
    dup2(fileno(file), 2);
    // Must not throw, because descriptor 2 is put back only after it returns.
    calls();
    // Pushes out what `calls` left in the buffer while descriptor 2 still leads to the file.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::fclose(file);
    QFile printed(path);
    printed.open(QIODevice::ReadOnly);
    return printed.readAll();
}
}

class TestBridgeClient : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void missingLibraryFailsUntilALoadSucceeds();
    void loadFailureIsPrintedOnce_data();
    void loadFailureIsPrintedOnce();
    void secondClientIsRefused();
    void argumentsAreEncodedAndResultsDecoded();
    void errorRepliesCarryCodeMessageAndDetails_data();
    void errorRepliesCarryCodeMessageAndDetails();
    void malformedRepliesFail();
    void missingEntryPointFailsOnlyItsOperation();
    void overlappingCallsCompleteIndependently();
    void lateReplyOfAGoneClientIsDropped();
    void folderListIsSharedAndKept();

private:
    // The index over the stand-in library; its client is loaded at first use.
    std::unique_ptr<LibraryIndex> m_index;
};

void TestBridgeClient::init()
{
    // Only stores an index; the library is loaded when a test first asks for the client or runs a
    // query.
    m_index = std::make_unique<LibraryIndex>(QStringLiteral(FAKE_UTILS));
}

void TestBridgeClient::cleanup()
{
    m_index.reset();
}

void TestBridgeClient::missingLibraryFailsUntilALoadSucceeds()
{
    // Building the index loads nothing.
    LibraryIndex missing(QStringLiteral("/nonexistent/libutils.so"));
    QVERIFY(!missing.isLoaded());
    // The second round shows that a failed attempt neither counts as loaded nor changes the error.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            missing.client();
            // Reached only if client() did not throw; without it a successful load would pass as a
            // success of the test.
            QFAIL("a missing library loaded");
        } catch (const BridgeError &error) {
            QCOMPARE(error.code(), BridgeError::loadFailed);
            QVERIFY2(error.message().contains(QStringLiteral("nonexistent")), qPrintable(error.message()));
        }
        // A query fails the same way, as a failed task.
        QCOMPARE(failure(missing.folders()).code(), BridgeError::loadFailed);
    }
    QVERIFY(!missing.isLoaded());
    QVERIFY(!m_index->isLoaded());
    // Loading works while the failed index still exists, so its attempts did not take the place of
    // the single client allowed.
    QCOMPARE(awaitTask(m_index->client().listOfFolders()), (QStringList{"/music", "/pictures", "/videos", "/data"}));
    QVERIFY(m_index->isLoaded());
}

void TestBridgeClient::loadFailureIsPrintedOnce_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("why");
    // An empty content means that no file is written, which makes this the case of a missing path.
    QTest::newRow("missing") << QByteArray() << "No such file";
    // 4096 bytes of "x" lack the ELF magic number, so the file exists but the dynamic loader
    // rejects it. The expected words are the loader's own.
    QTest::newRow("not a library") << QByteArray(4096, 'x') << "invalid ELF header";
}

void TestBridgeClient::loadFailureIsPrintedOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("libutils.so"));
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    LibraryIndex broken(path);
    // Three rounds of three requests make nine failures, of which one may be printed. A failed
    // check in here leaves only the lambda; the test function goes on, with the failure recorded.
    const QByteArray printed = standardErrorOf([&broken] {
        // Each page asks: the client, the folders, the data directory.
        for (int page = 0; page < 3; ++page) {
            QCOMPARE(failure(broken.folders()).code(), BridgeError::loadFailed);
            QCOMPARE(failure(broken.dataDir()).code(), BridgeError::loadFailed);
            QVERIFY_THROWS_EXCEPTION(BridgeError, broken.client());
        }
    });
    // Other output may share standard error, so only lines that mention the index library are
    // counted.
    const QStringList lines =
        QString::fromUtf8(printed).split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("index library"));
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(path) && lines.first().contains(why), qPrintable(lines.first()));
}

void TestBridgeClient::secondClientIsRefused()
{
    // Makes the first client, so that the one below finds the place taken.
    m_index->client();
    try {
        UtilsImpl second(std::make_unique<QLibrary>(QStringLiteral(FAKE_UTILS)));
        QFAIL("a second client was made");
    } catch (const BridgeError &error) {
        QCOMPARE(error.code(), BridgeError::clientExists);
    }
    // The refused attempt did not take the slot (nor the reply table) of the
    // client that exists, which goes on answering.
    QCOMPARE(awaitTask(m_index->client().listOfFolders()).size(), 4);
    // The new index is built before the assignment destroys the old one. That works because
    // building makes no client; the next line does, when the old client is gone.
    m_index = std::make_unique<LibraryIndex>(QStringLiteral(FAKE_UTILS));
    QCOMPARE(awaitTask(m_index->client().listOfFolders()).size(), 4);
}

void TestBridgeClient::argumentsAreEncodedAndResultsDecoded()
{
    UtilsImpl &client = m_index->client();
    // Double quotes, doubled single quotes and percent signs must come back unchanged, which shows
    // that the query is passed on without escaping.
    const QString quoted = QStringLiteral("\"Field1\" LIKE '%rock ''n'' roll%'");
    const QList<IXD> rows = awaitTask(client.getindexbyquery(QStringLiteral("echo"), quoted));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].title, QStringLiteral("echo"));
    QCOMPARE(rows[0].path, quoted);

    // Characters of two, three and four UTF-8 bytes, so a length counted in characters instead of
    // bytes would cut the path short.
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
    // The enum travels as a 32-bit integer and comes back as the item's title, the year as its
    // path.
    QCOMPARE(grouped.groups[0].items[0].title, QString::number(qint32(By::Group)));
    QCOMPARE(grouped.groups[0].items[0].path, QStringLiteral("2026"));

    QCOMPARE(awaitTask(client.getinfo(QStringLiteral("echo"), -1)), QStringLiteral("info -1"));
    awaitTask(client.setinfo(QStringLiteral("echo"), 3, QStringLiteral("/l.lrc")));
    // The ":0" is the integer argument that the client adds by itself.
    QCOMPARE(awaitTask(client.tagimage(QStringLiteral("/m/a.mp3"))), QByteArray("/m/a.mp3:0"));
    QCOMPARE(awaitTask(client.frameimageascache(QStringLiteral("echo"), QStringLiteral("/v.mp4"))), QByteArray("/v.mp4:0"));
    QCOMPARE(awaitTask(client.getFile(QStringLiteral("echo"), QStringLiteral("a.lrc"))), (StringFile{"", "echo/a.lrc"}));
    QCOMPARE(awaitTask(client.saveFile({QStringLiteral("text"), QStringLiteral("/d/a.lrc")})), QStringLiteral("/d/a.lrc|text"));
    QCOMPARE(awaitTask(client.status(QStringLiteral("echo"))), (astatus{"files", 3, "folders", 1}));
    QCOMPARE(awaitTask(client.listOfGroups(QStringLiteral("/pictures")))[0].path, QStringLiteral("/pictures/a.mp3"));
    QCOMPARE(m_index->pendingCount(), 0);
    // One for each operation awaited above, counting marknget and indexfromlist twice. A call
    // added to this test changes the number.
    QCOMPARE(m_index->openedCount(), 14);
}

void TestBridgeClient::errorRepliesCarryCodeMessageAndDetails_data()
{
    QTest::addColumn<std::function<BridgeError(UtilsImpl &)>>("call");
    // Captured by value below, because the stored functions run after this function has returned.
    const QString e = QStringLiteral("error");
    QTest::newRow("getindexbyquery") << std::function([e](UtilsImpl &c) { return failure(c.getindexbyquery(e, "x")); });
    QTest::newRow("getGroupListIndexes") << std::function([e](UtilsImpl &c) { return failure(c.getGroupListIndexes(e, "", "", By::Date, 2026)); });
    QTest::newRow("marknget") << std::function([e](UtilsImpl &c) { return failure(c.marknget(e, "/m/a.mp3")); });
    QTest::newRow("setinfo") << std::function([e](UtilsImpl &c) { return failure(c.setinfo(e, 1, "x")); });
    // The mode goes in as the content, since this call has no data directory to carry it.
    QTest::newRow("saveFile") << std::function([e](UtilsImpl &c) { return failure(c.saveFile({e, "/d/x"})); });
    QTest::newRow("status") << std::function([e](UtilsImpl &c) { return failure(c.status(e)); });
}

void TestBridgeClient::errorRepliesCarryCodeMessageAndDetails()
{
    QFETCH(std::function<BridgeError(UtilsImpl &)>, call);
    const BridgeError error = call(m_index->client());
    QCOMPARE(error.code(), QStringLiteral("E42"));
    QCOMPARE(error.message(), QStringLiteral("broken"));
    // The details arrive as a value tree and are turned into a list that keeps the integer and the
    // text apart.
    QCOMPARE(error.details(), QVariant(QVariantList{qint64(7), QStringLiteral("why")}));
}

void TestBridgeClient::malformedRepliesFail()
{
    UtilsImpl &client = m_index->client();
    BridgeError error = failure(client.getindexbyquery(QStringLiteral("short-ixd"), QString()));
    QCOMPARE(error.message(), QStringLiteral("unexpected arr length: expect 12 but see 11"));
    error = failure(client.getGroupListIndexes(QStringLiteral("bad-group"), {}, {}, By::None, 2026));
    QCOMPARE(error.message(), QStringLiteral("unexpected arr length: expect 2 but see 3"));
    // The record has its full 12 values, so the length check passes and the type of the id is what
    // fails.
    error = failure(client.marknget(QStringLiteral("id-as-text"), QStringLiteral("/m/a.mp3")));
    QCOMPARE(error.code(), BridgeError::malformedReply);
}

void TestBridgeClient::missingEntryPointFailsOnlyItsOperation()
{
    m_index = std::make_unique<LibraryIndex>(QStringLiteral(FAKE_UTILS_WITHOUT_STATUS));
    UtilsImpl &client = m_index->client();
    // Asked twice, so that the failed lookup is seen to give the same error again; the folder list
    // then shows that the client still works.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const BridgeError error = failure(client.status(QStringLiteral("echo")));
        QCOMPARE(error.code(), BridgeError::missingEntryPoint);
        QVERIFY(error.message().contains(QStringLiteral("wire_status")));
    }
    QCOMPARE(awaitTask(client.listOfFolders()).size(), 4);
}

void TestBridgeClient::overlappingCallsCompleteIndependently()
{
    UtilsImpl &client = m_index->client();
    QStringList completed;
    // The first call's reply is held back until the second's has come.
    auto slow = client.getindexbyquery(QStringLiteral("held"), QStringLiteral("slow"))
                    .then([&](const QList<IXD> &rows) { completed << rows[0].path; });
    auto fast = client.getindexbyquery(QStringLiteral("late:0"), QStringLiteral("fast")).then([&](const QList<IXD> &rows) {
        completed << rows[0].path;
    });
    QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 30000);
    QCOMPARE(completed, (QStringList{"fast", "slow"}));
    QCOMPARE(m_index->pendingCount(), 0);
}

void TestBridgeClient::lateReplyOfAGoneClientIsDropped()
{
    // A call left waiting when its client goes fails: nothing is left
    // waiting for a reply that no client will take.
    auto orphan = m_index->client().getindexbyquery(QStringLiteral("late:100"), QStringLiteral("old"));
    // The call is under way before anyone awaits it.
    QCOMPARE(m_index->pendingCount(), 1);
    // Destroys the old client about 100 ms before its reply is due. The 300 ms of the next call
    // leave time for that reply to arrive in between.
    m_index = std::make_unique<LibraryIndex>(QStringLiteral(FAKE_UTILS));
    // The next client's first call is still waiting when the old reply comes,
    // and gets its own answer.
    const QList<IXD> next
        = awaitTask(m_index->client().getindexbyquery(QStringLiteral("late:300"), QStringLiteral("new")));
    QCOMPARE(next.value(0).path, QStringLiteral("new"));
    // The count belongs to the new index, so the orphaned call is not part of it.
    QCOMPARE(m_index->openedCount(), 1);
    QCOMPARE(m_index->pendingCount(), 0);
    QString orphanError;
    try {
        // The abandoned task is awaited last and must end with an error instead of waiting
        // forever.
        awaitTask(std::move(orphan));
    } catch (const BridgeError &e) {
        orphanError = e.code();
    }
    QCOMPARE(orphanError, QStringLiteral("CLIENT_CLOSED"));
}

void TestBridgeClient::folderListIsSharedAndKept()
{
    LibraryIndex &index = *m_index;
    // Callers that come while the first request runs share it, and its
    // failure; the failure is not kept.
    qputenv("FAKE_FOLDERS_FAIL", "1");
    auto first = index.folders();
    // Joins the request that folders() has just started, which is why the opened count stays at 1.
    auto second = index.dataDir();
    qunsetenv("FAKE_FOLDERS_FAIL");
    QCOMPARE(index.openedCount(), 1);
    QCOMPARE(failure(std::move(first)).code(), QStringLiteral("E42"));
    QCOMPARE(failure(std::move(second)).code(), QStringLiteral("E42"));

    auto folders = index.folders();
    auto dataDir = index.dataDir();
    // The failed request counts as the first; the retry, again shared by two callers, is the
    // second.
    QCOMPARE(index.openedCount(), 2);
    QCOMPARE(awaitTask(std::move(folders)), (QStringList{"/music", "/pictures", "/videos", "/data"}));
    QCOMPARE(awaitTask(std::move(dataDir)), QStringLiteral("/data/Vorlane"));
    // Kept from then on.
    QCOMPARE(awaitTask(index.dataDir()), QStringLiteral("/data/Vorlane"));
    QCOMPARE(awaitTask(index.folders()).size(), 4);
    // Still 2, so the two calls above were answered from the kept list.
    QCOMPARE(index.openedCount(), 2);
}

QTEST_GUILESS_MAIN(TestBridgeClient)
#include "tst_bridgeclient.moc"
