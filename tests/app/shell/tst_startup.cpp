/*
 * Checks the order of the program's start and the text printed for its arguments. Each startup
 * step is replaced by a function that writes its name and input into one list, and after runMain
 * that list is compared with the expected calls. The steps run at once except for the open-file
 * listener, which needs the event loop to turn first.
 */
#include "shell/startup.h"

#include <QDir>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void argumentList_data();
    void argumentList();
    void stepsRunInOrder_data();
    void stepsRunInOrder();
};

void TestStartup::argumentList_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("printed");
    QTest::newRow("none") << QStringList{} << "[]";
    QTest::newRow("one") << QStringList{"/m/a.mp3"} << "[/m/a.mp3]";
    QTest::newRow("two") << QStringList{"a", "b"} << "[a, b]";
    // Nothing is quoted or escaped: the separator's space and the text's own leading space simply
    // follow each other.
    QTest::newRow("texts kept as they are") << QStringList{"a, b", " c"} << "[a, b,  c]";
    QTest::newRow("non-ASCII") << QStringList{"/m/Björk – Jóga.flac"} << "[/m/Björk – Jóga.flac]";
}

void TestStartup::argumentList()
{
    QFETCH(QStringList, args);
    QFETCH(QString, printed);
    QCOMPARE(formatArgumentList(args), printed);
}

void TestStartup::stepsRunInOrder_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("no arguments: nothing opened")
        << QStringList{} << QStringList{"listeners", "single:", "print:[]", "root", "openfile"};
    // The opened path is absolute and clean (".", ".." and "//" resolved
    // against the current directory, here %cwd%); the printed list is the
    // arguments as given.
    QTest::newRow("only the first of several is opened")
        << QStringList{"a", "b"}
        << QStringList{"listeners", "single:a|b", "print:[a, b]", "root", "load:%cwd%/a", "openfile"};
    QTest::newRow("a relative spelling is opened as one absolute path")
        << QStringList{"./x//../a"}
        << QStringList{"listeners", "single:./x//../a", "print:[./x//../a]", "root", "load:%cwd%/a", "openfile"};
    // What counts is that an argument is there, not that it has text. The empty path also stays
    // empty and does not become the current directory.
    QTest::newRow("an empty first argument is still opened")
        << QStringList{""} << QStringList{"listeners", "single:", "print:[]", "root", "load:", "openfile"};
}

void TestStartup::stepsRunInOrder()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, calls);
    // The tables hold a placeholder, since the directory is known only when the test runs.
    calls.replaceInStrings(QStringLiteral("%cwd%"), QDir::currentPath());

    QStringList seen;
    StartupSteps steps;
    steps.listeners = [&] { seen << "listeners"; };
    steps.single = [&](const QStringList &a) { seen << "single:" + a.join('|'); };
    steps.attachOpenFileListener = [&] { seen << "openfile"; };
    steps.print = [&](const QString &line) { seen << "print:" + line; };
    // No window is built, so the order can be tested without a display.
    steps.buildRoot = [&]() -> QWindow * { seen << "root"; return nullptr; };
    steps.loadMedia = [&](const QString &path) { seen << "load:" + path; };

    runMain(args, steps);
    // The open-file listener is attached right after the current event.
    QVERIFY(!seen.contains("openfile"));
    // Turns the event loop, which lets the delayed step run.
    QTRY_VERIFY(seen.contains("openfile"));
    QCOMPARE(seen, calls);
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
