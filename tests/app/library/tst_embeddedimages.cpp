/*
 * Checks the pictures built into the program at byte level and through Qt's own decoder. Two small
 * helpers read the PNG layout directly, because a decoded QImage would not show which chunks or
 * colour type the stream had. The last test follows the resource URL back to the bytes it stands
 * for.
 */
#include "library/embeddedimages.h"

#include <QImage>
#include <QtEndian>
#include <QTest>

namespace {
// True when the PNG byte stream holds a chunk of this type.
bool hasChunk(const QByteArray &png, const char type[4])
{
    // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the step
    // of 12 plus length. An IHDR with 13 data bytes at 8 puts the next chunk at 33.
    qsizetype at = 8; // signature
    while (at + 8 <= png.size()) {
        const auto length = qFromBigEndian<quint32>(png.constData() + at);
        if (png.mid(at + 4, 4) == QByteArray(type, 4))
            return true;
        at += 12 + qsizetype(length);
    }
    return false;
}

// PNG IHDR: width, height, bit depth, colour type.
struct Header { quint32 width, height; int depth, colourType; };
// The IHDR data starts at 16: 8 signature bytes, then 4 for the length and 4 for the type. The
// stream must hold at least 26 bytes, as nothing is checked here.
Header header(const QByteArray &png)
{
    return {qFromBigEndian<quint32>(png.constData() + 16), qFromBigEndian<quint32>(png.constData() + 20),
            int(quint8(png[24])), int(quint8(png[25]))};
}
}

class TestEmbeddedImages : public QObject
{
    Q_OBJECT
private slots:
    void brokenglassIsRgbaWithSrgb()
    {
        const QByteArray &png = brokenglass();
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        const Header h = header(png);
        QCOMPARE(h.width, 100u);
        QCOMPARE(h.height, 100u);
        QCOMPARE(h.depth, 8);
        QCOMPARE(h.colourType, 6); // RGBA
        QVERIFY(hasChunk(png, "sRGB"));
        QVERIFY(!QImage::fromData(png).isNull());
        QCOMPARE(&brokenglass(), &png); // materialised once
    }

    void logoIsRgb()
    {
        const QByteArray &png = vorlaneIcon();
        const Header h = header(png);
        QCOMPARE(h.width, 256u);
        QCOMPARE(h.height, 256u);
        QCOMPARE(h.depth, 8);
        QCOMPARE(h.colourType, 2); // RGB
        QVERIFY(!QImage::fromData(png).isNull());
    }

    void sourcesResolveToTheBytes()
    {
        const QUrl source = EmptyMemoryImage();
        QCOMPARE(source, EmptyMemoryImage());
        // Qt opens a resource as a file under ":" plus the path of its qrc URL.
        QFile file(QLatin1Char(':') + source.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), brokenglass());
    }
};

QTEST_GUILESS_MAIN(TestEmbeddedImages)
#include "tst_embeddedimages.moc"
