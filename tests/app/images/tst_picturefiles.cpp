// Picture files of every size a camera makes open in the picture views, the
// strip and the cards, each decoded at the size it is shown (never at full
// size for a thumbnail, bounded for the zoomable view); and the one rule of
// decoded sizes that every picture follows.
#include "images/picturedecoding.h"
#include "images/picturefileprovider.h"
#include "images/thumbnails.h"
#include "library/filetype.h"
#include "library/indeximagesource.h"

#include <QElapsedTimer>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <sys/mman.h>

#include <memory>

namespace {

// Writes a JPEG of `size` pixels. The pixels are a mapping of untouched
// anonymous memory (all black, and no memory is taken for them), so a
// 100-megapixel photo costs only its encoding.
bool writeBigJpeg(const QString &path, QSize size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 3;
    const size_t length = size_t(bytesPerLine) * size_t(size.height());
    void *pixels = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pixels == MAP_FAILED)
        return false;
    bool written = false;
    {
        const QImage image(static_cast<const uchar *>(pixels), size.width(), size.height(), bytesPerLine,
                           QImage::Format_RGB888);
        QImageWriter writer(path, "jpeg");
        writer.setQuality(50);
        written = writer.write(image);
    }
    munmap(pixels, length);
    return written;
}

// What the engine hands the provider for a source made by pictureImageSource.
QString idOf(const QUrl &source)
{
    return source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

// The provider's answer for `source`, once finished. The decoding is let
// end before anyone listens to the answer, as when Qt's image loader is slow
// to connect after the request: the finish must still reach a listener, and
// once only. The provider decodes on a pool of its own, so whatever earlier
// functions left on Qt's global pool does not delay it. Null on a failed
// check.
std::unique_ptr<QQuickImageResponse> finishedAnswer(const QUrl &source, QSize requested)
{
    QThreadPool pool;
    PictureFileProvider provider(&pool);
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(idOf(source), requested));
    [&] {
        QVERIFY(pool.waitForDone(120000));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.wait(120000));
        QCoreApplication::processEvents();
        QCOMPARE(finished.count(), 1);
    }();
    if (QTest::currentTestFailed())
        response.reset();
    return response;
}

}

class TestPictureFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void decodedSizes_data();
    void decodedSizes();
    void bigPhotosThroughTheProvider_data();
    void bigPhotosThroughTheProvider();
    void bigPhotosInThePictureViews_data();
    void bigPhotosInThePictureViews();
    void unreadableFileIsAnError();

private:
    QString photo(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

void TestPictureFiles::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(writeBigJpeg(photo("8000x6000.jpg"), {8000, 6000}));
    QVERIFY(writeBigJpeg(photo("12000x9000.jpg"), {12000, 9000}));
    qInfo("two big photos written in %lld ms", clock.elapsed());
}

void TestPictureFiles::decodedSizes_data()
{
    QTest::addColumn<QSize>("own");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("height alone: that height, width in proportion")
        << QSize(8000, 6000) << QSize(0, 90) << QSize(120, 90);
    QTest::newRow("height alone enlarges a small picture") << QSize(64, 48) << QSize(0, 90) << QSize(120, 90);
    QTest::newRow("width alone") << QSize(8000, 6000) << QSize(200, 0) << QSize(200, 150);
    QTest::newRow("box: fitted, proportions kept") << QSize(12000, 9000) << QSize(1280, 800) << QSize(1067, 800);
    QTest::newRow("box: a panorama") << QSize(30000, 6000) << QSize(4096, 4096) << QSize(4096, 819);
    QTest::newRow("box: never enlarged") << QSize(64, 48) << QSize(1280, 800) << QSize(64, 48);
    QTest::newRow("nothing asked: own size") << QSize(640, 480) << QSize(0, 0) << QSize(640, 480);
    QTest::newRow("invalid asked: own size") << QSize(640, 480) << QSize(-1, -1) << QSize(640, 480);
    QTest::newRow("nothing asked of a huge photo: bounded")
        << QSize(16000, 12000) << QSize(0, 0) << QSize(picturedecoding::maxDecodedSide, 6144);
    QTest::newRow("a huge height asked: bounded")
        << QSize(100, 100) << QSize(0, 100000)
        << QSize(picturedecoding::maxDecodedSide, picturedecoding::maxDecodedSide);
}

void TestPictureFiles::decodedSizes()
{
    QFETCH(QSize, own);
    QFETCH(QSize, requested);
    QTEST(picturedecoding::decodedSize(own, requested), "decoded");
}

void TestPictureFiles::bigPhotosThroughTheProvider_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("decoded");
    const QSize zoom = Thumbnails::zoomDecodeSize(1280, 800, 1);
    QCOMPARE(zoom, QSize(4096, 4096));
    for (const QString file : {"8000x6000.jpg", "12000x9000.jpg"}) {
        QTest::addRow("%s in the strip", qPrintable(file)) << file << QSize(0, 90) << QSize(120, 90);
        QTest::addRow("%s on a card", qPrintable(file)) << file << QSize(0, 250) << QSize(333, 250);
        QTest::addRow("%s in the picture view", qPrintable(file))
            << file << Thumbnails::screenDecodeSize(1280, 800, 1) << QSize(1067, 800);
        QTest::addRow("%s in the zoomable view", qPrintable(file)) << file << zoom << QSize(4096, 3072);
    }
}

void TestPictureFiles::bigPhotosThroughTheProvider()
{
    QFETCH(QString, file);
    QFETCH(QSize, requested);
    const QUrl source = TypeFile(photo(file)).ReadImage();
    QCOMPARE(source.host(), pictureImageProviderId);

    const std::unique_ptr<QQuickImageResponse> response = finishedAnswer(source, requested);
    QVERIFY(response);
    QCOMPARE(response->errorString(), QString());
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    QVERIFY(!texture->image().isNull());
    QTEST(texture->image().size(), "decoded");
}

void TestPictureFiles::bigPhotosInThePictureViews_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("file");
    for (const QString file : {"8000x6000.jpg", "12000x9000.jpg"}) {
        QTest::addRow("zoomable view, %s", qPrintable(file)) << "ImageView" << file;
        QTest::addRow("picture view, %s", qPrintable(file)) << "PictureView" << file;
    }
}

// The views as the player shows them, on the image source a picture file
// gets: the picture loads, in its proportions, no larger than the view's
// bound.
void TestPictureFiles::bigPhotosInThePictureViews()
{
    QFETCH(QString, view);
    QFETCH(QString, file);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(pictureImageProviderId, new PictureFileProvider);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vorlane/qml/pictures/%1.qml").arg(view)));
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({{QStringLiteral("source"), TypeFile(photo(file)).ReadImage()}}));
    QVERIFY2(object, qPrintable(component.errorString()));
    QObject *picture = view == QLatin1String("ImageView") ? object->findChild<QObject *>("zoomablePicture")
                                                          : object.get();
    QVERIFY(picture);
    // Image.Ready is 1, Image.Error 3.
    QTRY_VERIFY_WITH_TIMEOUT(picture->property("status").toInt() != 2 && picture->property("status").toInt() != 0,
                             120000);
    QCOMPARE(picture->property("status").toInt(), 1);
    const QSizeF shown(picture->property("implicitWidth").toReal(), picture->property("implicitHeight").toReal());
    QVERIFY2(shown.width() <= Thumbnails::zoomDecodeSide && shown.height() <= Thumbnails::zoomDecodeSide,
             qPrintable(QStringLiteral("%1 x %2").arg(shown.width()).arg(shown.height())));
    // 4:3, give or take the rounding of a side.
    QVERIFY(qAbs(shown.width() * 3 - shown.height() * 4) <= 4);
}

void TestPictureFiles::unreadableFileIsAnError()
{
    const QString path = photo("not a picture.jpg");
    QFile text(path);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture here");
    text.close();
    for (const QString &missingOrBroken : {path, photo("missing.png")}) {
        const std::unique_ptr<QQuickImageResponse> response =
            finishedAnswer(pictureImageSource(missingOrBroken), QSize(0, 90));
        QVERIFY(response);
        QVERIFY(!response->errorString().isEmpty());
    }
}

QTEST_MAIN(TestPictureFiles)
#include "tst_picturefiles.moc"
