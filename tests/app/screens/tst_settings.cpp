// The settings page's state and link: the two status lines as the index
// reports them (a spinner until then, and for good when asking failed), the
// product line, and the link dialog's clipboard and browser buttons.
#include "screens/library.h"
#include "screens/settingsstate.h"
#include "screens/sitelink.h"

#include "heldanswers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

// Checks the settings page's state and the link dialog's actions without a real index or browser.
// The status tests plug a held answer into the library's status call, so each decides when and how
// the request ends and can look at the state before and after. The link tests go through the real
// clipboard, but replace the opener with a function that records the address and returns the row's
// result.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void statusLines();
    void failedStatusKeepsTheSpinner();
    void productLine();
    void copyPutsTheAddressOnTheClipboard();
    void openReportsWhatItCannotLaunch_data();
    void openReportsWhatItCannotLaunch();
};

void TestSettings::statusLines()
{
    Library library(nullptr, nullptr, nullptr);
    testsupport::HeldAnswers<astatus> status;
    library.status = [&status] { return status.ask({}); };
    SettingsState state;
    state.setLibrary(&library);
    state.start();
    QCOMPARE(status.count(), 1);
    QVERIFY(!state.ready());

    // The first text and number make the dataset line, the second pair the ball line, each with
    // the number in front: 340 and "A" give "340 / A". Four different values expose a mix-up.
    status.answer(0, astatus{QStringLiteral("A"), 340, QStringLiteral("B"), 12});
    QTRY_VERIFY(state.ready());
    QCOMPARE(state.ballLine(), QStringLiteral("12 / B"));
    QCOMPARE(state.datasetLine(), QStringLiteral("340 / A"));
}

void TestSettings::failedStatusKeepsTheSpinner()
{
    Library library(nullptr, nullptr, nullptr);
    testsupport::HeldAnswers<astatus> status;
    library.status = [&status] { return status.ask({}); };
    SettingsState state;
    state.setLibrary(&library);
    // Connected before start(), so a signal sent during the call is counted too.
    QSignalSpy changed(&state, &SettingsState::statusChanged);
    state.start();
    status.fail(0);
    // The failure reaches the state through one event, posted by now.
    QCoreApplication::processEvents();
    QCOMPARE(changed.count(), 0);
    QVERIFY(!state.ready());
}

void TestSettings::productLine()
{
    QCOMPARE(SettingsState::productLine(), QStringLiteral("Vorlane v0.6.3"));
    // Negative numbers and null texts pass through unchanged, and the separator stays.
    QCOMPARE(SettingsState::statusLine(-3, QString()), QStringLiteral("-3 / "));
}

void TestSettings::copyPutsTheAddressOnTheClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Other text first, so an address left by an earlier copy cannot satisfy the comparison.
    clipboard->setText(QStringLiteral("something else"));
    SiteLink link;
    QVERIFY(link.url().startsWith(QLatin1String("https://")));
    link.copy();
    QCOMPARE(clipboard->text(), link.url());
}

void TestSettings::openReportsWhatItCannotLaunch_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("error");
    QTest::newRow("opened") << true << QString();
    QTest::newRow("no browser") << false << QStringLiteral("Could not launch ") + SiteLink::url();
}

void TestSettings::openReportsWhatItCannotLaunch()
{
    QFETCH(bool, opens);
    QFETCH(QString, error);
    SiteLink link;
    QList<QUrl> asked;
    link.opener = [&](const QUrl &url) {
        asked.append(url);
        return opens;
    };
    // Must come before open(): QTest then expects this exact warning and fails the test if it
    // never arrives. The "opened" row has no error text and expects none.
    if (!error.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(error));
    QCOMPARE(link.open(), error);
    QCOMPARE(asked, QList<QUrl>({QUrl(SiteLink::url())}));
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
