// The limits on one read of a file's tags (tags.h ReadLimits), built from the
// library's sources: a file that passes the checks made before TagLib sees it
// but makes TagLib's MPEG parser scan (a second of audio, zeros, and a stray
// frame header near the end: the search for the last frame goes backwards
// through all the zeros) is read within the limits or counted unreadable.
#include "tags.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

QByteArray mp3Frames(int frames) { // MPEG-1 layer III, 128 kbit/s, 44.1 kHz, 417 bytes each
    QByteArray frame(417, '\0');
    frame[0] = char(0xFF);
    frame[1] = char(0xFB);
    frame[2] = char(0x90);
    return frame.repeated(frames);
}

} // namespace

class TestTagReadLimits : public QObject {
    Q_OBJECT

private slots:
    void scanningParserIsStopped_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("within every limit") << qint64(64) << 100000 << 60000 << false;
        QTest::newRow("bytes") << qint64(1) << 100000 << 60000 << true;
        QTest::newRow("reads") << qint64(64) << 256 << 60000 << true;
        QTest::newRow("time") << qint64(64) << 100000 << 0 << true;
    }
    void scanningParserIsStopped() {
        QFETCH(qint64, bytes);
        QFETCH(int, reads);
        QFETCH(int, ms);
        QFETCH(bool, unreadable);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/stray.mp3"_L1;
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(mp3Frames(40)) > 0);
            QVERIFY(f.resize(qint64(2) << 20)); // 2 MB: zeros
            QVERIFY(f.seek(f.size() - 1000));
            QVERIFY(f.write(mp3Frames(1).left(4)) == 4);
        }
        const ReadLimits limits{bytes << 20, reads, std::chrono::milliseconds(ms)};
        const MediaInfo info = readMediaInfo(path.toStdString(), MediaKind::Audio, limits);
        QCOMPARE(info.unreadable, unreadable);
        QCOMPARE(info.seconds > 0, !unreadable);
    }
};

QTEST_GUILESS_MAIN(TestTagReadLimits)
#include "tst_tag_read_limits.moc"
