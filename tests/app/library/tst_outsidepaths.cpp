// Every spelling of one file that reaches the application from outside
// becomes one path text, so one file is one row of the index.
#include "library/outsidepaths.h"

#include <QDir>
#include <QTest>

class TestOutsidePaths : public QObject
{
    Q_OBJECT
private slots:
    void oneTextForEverySpelling_data();
    void oneTextForEverySpelling();
    void theCurrentDirectoryByDefault();
};

// Relative rows are resolved against the folder that the test function passes in, so they do not
// depend on where the test is run. None of these files is created: the expected texts follow from
// the spelling alone.
void TestOutsidePaths::oneTextForEverySpelling_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    // Taken from /home/u/music.
    QTest::newRow("bare name") << "song.mp3"
                               << "/home/u/music/song.mp3";
    QTest::newRow("./") << "./song.mp3"
                        << "/home/u/music/song.mp3";
    QTest::newRow("relative with a folder") << "b/./c/song.mp3"
                                            << "/home/u/music/b/c/song.mp3";
    QTest::newRow("..") << "../music/song.mp3"
                        << "/home/u/music/song.mp3";
    QTest::newRow("doubled separators") << "/home//u/music//song.mp3"
                                        << "/home/u/music/song.mp3";
    QTest::newRow("absolute with ..") << "/home/u/x/../music/song.mp3"
                                      << "/home/u/music/song.mp3";
    QTest::newRow("absolute") << "/home/u/music/song.mp3"
                              << "/home/u/music/song.mp3";
    // The separator at the end is dropped, so a folder has one text with or without it.
    QTest::newRow("trailing separator") << "/home/u/music/"
                                        << "/home/u/music";
    QTest::newRow("file URL") << "file:///home/u/music/song.mp3"
                              << "/home/u/music/song.mp3";
    // Decoding and tidying both apply: %20 becomes a blank, %23 becomes "#", and the doubled
    // separator shrinks to one.
    QTest::newRow("file URL, encoded, with //") << "file:///home/u//music/my%20song%23.mp3"
                                                << "/home/u/music/my song#.mp3";
    QTest::newRow("non-ASCII") << "./Björk – Jóga.flac"
                               << "/home/u/music/Björk – Jóga.flac";
    // A URL parser could read "a" as a scheme here; the text has to be kept as a file name in the
    // base folder.
    QTest::newRow("a name with a colon is no URL") << "a:b.mp3"
                                                   << "/home/u/music/a:b.mp3";
    // Empty input must not turn into the base folder, which resolving it like a relative name
    // would give.
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestOutsidePaths::oneTextForEverySpelling()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    QCOMPARE(pathFromOutside(given, QStringLiteral("/home/u/music")), path);
}

void TestOutsidePaths::theCurrentDirectoryByDefault()
{
    // Without a second argument the base is the process's current directory, so the expected texts
    // are built from it at run time.
    const QString here = QDir::currentPath();
    QCOMPARE(pathFromOutside(QStringLiteral("./a//b.mp3")), here + QStringLiteral("/a/b.mp3"));
    // The overload for QUrl tidies the local path in the same way, here removing "x/..".
    QCOMPARE(pathFromOutside(QUrl::fromLocalFile(here + QStringLiteral("/x/../a b.mp3"))),
             here + QStringLiteral("/a b.mp3"));
    // A URL that names no local file gives an empty text, so callers have to expect an empty
    // result from input that was not empty.
    QCOMPARE(pathFromOutside(QUrl(QStringLiteral("https://example.org/a.mp3"))), QString());
}

QTEST_GUILESS_MAIN(TestOutsidePaths)
#include "tst_outsidepaths.moc"
