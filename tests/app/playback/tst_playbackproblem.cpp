// Why a file cannot play, as far as it is told without a player: the look
// at the file before opening it, and the text test that tells a text file
// from a damaged one when libmpv recognises neither.
#include "playback/playbackproblem.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

using playbackproblem::Reason;

class TestPlaybackProblem : public QObject
{
    Q_OBJECT
private slots:
    void beforeOpening_data();
    void beforeOpening();
    void playerErrors();
    void looksLikeText_data();
    void looksLikeText();
    void textCutAnywhereIsText();
    void everyReasonNamesTheFile();
};

void TestPlaybackProblem::beforeOpening_data()
{
    QTest::addColumn<QString>("path"); // below the temporary folder
    QTest::addColumn<QByteArray>("content"); // null: not written
    QTest::addColumn<Reason>("reason");
    QTest::newRow("a song") << "song.mp3" << QByteArray("ID3 and more") << Reason::None;
    QTest::newRow("gone from its folder") << "gone.mp3" << QByteArray() << Reason::NotFound;
    QTest::newRow("its folder gone") << "unmounted/disk/gone.mp3" << QByteArray() << Reason::Unreachable;
    QTest::newRow("zero bytes") << "empty.mp3" << QByteArray("") << Reason::Empty;
    QTest::newRow("an empty picture") << "empty.png" << QByteArray("") << Reason::Empty;
}

void TestPlaybackProblem::beforeOpening()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, content);
    QFETCH(Reason, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(path);
    if (!content.isNull()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    }
    QCOMPARE(playbackproblem::beforeOpening(file), reason);
}

// libmpv tells a text and a damaged file alike (an unknown format); the
// file's first bytes tell them apart. Other errors are decoding failures.
void TestPlaybackProblem::playerErrors()
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &bytes) {
        QFile out(dir.filePath(name));
        return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? out.fileName() : QString();
    };
    const QString text = write("notes.mp3", QByteArray("milk\nbread\n").repeated(1000));
    const QString binary = write("cut.mp4", QByteArray("\0\0\0\x20" "ftypisom\0\0\x02\0", 16).repeated(10));
    QVERIFY(!text.isEmpty() && !binary.isEmpty());
    QCOMPARE(playbackproblem::fromPlayerError(MPV_ERROR_UNKNOWN_FORMAT, text), Reason::NotMedia);
    QCOMPARE(playbackproblem::fromPlayerError(MPV_ERROR_UNKNOWN_FORMAT, binary), Reason::Unrecognised);
    QCOMPARE(playbackproblem::fromPlayerError(MPV_ERROR_UNKNOWN_FORMAT, dir.filePath("gone since")),
             Reason::Unrecognised);
    QCOMPARE(playbackproblem::fromPlayerError(MPV_ERROR_LOADING_FAILED, text), Reason::Undecodable);
    QCOMPARE(playbackproblem::fromPlayerError(MPV_ERROR_NOTHING_TO_PLAY, binary), Reason::Undecodable);
}

void TestPlaybackProblem::looksLikeText_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("text");
    QTest::newRow("lines") << QByteArray("milk\r\nbread\n\tbutter\f") << true;
    QTest::newRow("other scripts") << QByteArray("Зима, łódź, 東京\n") << true;
    QTest::newRow("a character cut at the end") << QByteArray("Зима").chopped(1) << true;
    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("a NUL byte") << QByteArray("ab\0cd", 5) << false;
    QTest::newRow("an escape") << QByteArray("ab\x1b[0m") << false;
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9 au lait") << false;
    QTest::newRow("an MP3 frame header") << QByteArray("\xff\xfb\x90\x64\0\0\0\0", 8) << false;
}

void TestPlaybackProblem::looksLikeText()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, text);
    QCOMPARE(playbackproblem::looksLikeText(head), text);
}

// Any text, cut at any byte (the first kilobytes of a longer file), is text;
// one control byte put anywhere makes it not.
void TestPlaybackProblem::textCutAnywhereIsText()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString alphabet = QStringLiteral("abcXYZ019 ,.\n\téøæłЗимаΣπ東京語😀");
    for (int round = 0; round < 500; ++round) {
        QString text;
        const int length = 1 + random.bounded(60);
        for (int i = 0; i < length; ++i) {
            // Whole characters: a surrogate pair is taken together.
            int at = random.bounded(int(alphabet.size()));
            if (alphabet.at(at).isLowSurrogate())
                --at;
            text += alphabet.at(at);
            if (alphabet.at(at).isHighSurrogate())
                text += alphabet.at(at + 1);
        }
        const QByteArray bytes = text.toUtf8();
        const QByteArray head = bytes.left(1 + random.bounded(int(bytes.size())));
        QVERIFY2(playbackproblem::looksLikeText(head),
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(QString::fromLatin1(head.toHex()))));
        QByteArray spoiled = bytes;
        const char controls[] = {'\0', '\x01', '\x08', '\x1b', '\x7f'};
        spoiled.insert(random.bounded(int(bytes.size()) + 1), controls[random.bounded(5)]);
        QVERIFY2(!playbackproblem::looksLikeText(spoiled),
                 qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(QString::fromLatin1(spoiled.toHex()))));
    }
}

// Each reason is said in its own words, naming the file (its name, not the
// whole path); None says nothing.
void TestPlaybackProblem::everyReasonNamesTheFile()
{
    const QString path = QStringLiteral("/music/Some Album/03 Song.mp3");
    QCOMPARE(playbackproblem::describe(Reason::None, path), QString());
    QSet<QString> lines;
    for (Reason reason : {Reason::NotFound, Reason::Unreachable, Reason::Empty, Reason::NotMedia, Reason::Unrecognised,
                          Reason::Undecodable}) {
        const QString line = playbackproblem::describe(reason, path);
        QVERIFY2(line.contains("03 Song.mp3") && !line.contains("/music"), qPrintable(line));
        lines.insert(line);
    }
    QCOMPARE(lines.size(), 6);
}

QTEST_GUILESS_MAIN(TestPlaybackProblem)
#include "tst_playbackproblem.moc"
