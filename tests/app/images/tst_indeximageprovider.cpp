// The index-backed pictures on generated media and the real index library:
// the tag picture first and the video frame only without one, broken glass
// for bytes that are no picture, the height the view asks for, and the
// provider's answers (percent-encoded ids, index failures as errors).
#include "images/indeximageprovider.h"
#include "library/indeximagesource.h"
#include "library/embeddedimages.h"
#include "library/libraryindex.h"

#include "awaittask.h"
#include "libraryfixture.h"

#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Tallies of the calls to each half of a picture source. The lambdas in counted() keep a pointer
// to it, so it has to live until the loading task has finished; the tests wait for the task in the
// same scope.
struct Counts {
    int tag = 0;
    int frame = 0;
};

// The real index calls, counted.
IndexPictureSource counted(LibraryIndex &index, Counts *counts)
{
    // The real source is copied into both lambdas, so the result doesn't depend on this local. The
    // index itself has to outlive the source.
    const IndexPictureSource real = IndexPictureSource::fromIndex(index);
    return {
        [real, counts](QString path) {
            ++counts->tag;
            return real.tagimage(path);
        },
        [real, counts](QString path) {
            ++counts->frame;
            return real.frameimageascache(path);
        },
    };
}

// A source with fixed answers and no index behind it. The coroutine bodies read their captured
// bytes from the lambda objects, so the source must stay alive while they run; they reach
// co_return without suspending.
IndexPictureSource answering(QByteArray tag, QByteArray frame)
{
    return {
        [tag](QString) -> QCoro::Task<QByteArray> { co_return tag; },
        [frame](QString) -> QCoro::Task<QByteArray> { co_return frame; },
    };
}

QImage brokenGlassAt(QSize size)
{
    // Goes through the same decoding and size rule as the pictures under test, so the result can
    // be compared pixel by pixel.
    return decodePicture(brokenglass(), size);
}

bool samePixels(const QImage &a, const QImage &b)
{
    // QImage's comparison also fails on differing formats, so both sides are brought to one format
    // first.
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// What the engine hands the provider for a source made by indexImageSource.
QString idOf(const QString &path)
{
    // Without scheme and authority the URL starts with a slash, which mid(1) drops. The
    // percent-encoding of the path stays in place for the provider to undo.
    return indexImageSource(path).toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

}

class TestIndexImageProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void songCoverWithoutFrame_data();
    void songCoverWithoutFrame();
    void videoWithoutCoverGetsItsFrame();
    void undecodableBytesGiveBrokenGlass_data();
    void undecodableBytesGiveBrokenGlass();
    void decodedHeight_data();
    void decodedHeight();
    void providerAnswers();
    void indexFailureIsAnError();

private:
    // Both are made once and serve all tests, so the index's call count keeps growing and a test
    // has to compare it with an earlier reading. The index is declared second and therefore
    // destroyed first.
    std::unique_ptr<testsupport::LibraryFixture> m_library;
    std::unique_ptr<LibraryIndex> m_index;
};

void TestIndexImageProvider::initTestCase()
{
    m_library = std::make_unique<testsupport::LibraryFixture>();
    m_index = std::make_unique<LibraryIndex>();
}

void TestIndexImageProvider::songCoverWithoutFrame_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("mp3 front cover") << "Alpha/02 First.mp3";
    QTest::newRow("flac picture") << "Beta/rock.flac";
}

void TestIndexImageProvider::songCoverWithoutFrame()
{
    QFETCH(QString, file);
    Counts counts;
    const QImage image = testsupport::awaitTask(
        loadIndexPicture(counted(*m_index, &counts), m_library->music() + QLatin1Char('/') + file, QSize(0, 90)));
    // One tag call and no frame call: a tag picture that is found ends the search.
    QCOMPARE(counts.tag, 1);
    QCOMPARE(counts.frame, 0);
    // The fixture's cover is plain red.
    QCOMPARE(image.size(), QSize(90, 90));
    QVERIFY(QColor(image.pixel(45, 45)).red() > 200);
    QVERIFY(QColor(image.pixel(45, 45)).green() < 60);
}

void TestIndexImageProvider::videoWithoutCoverGetsItsFrame()
{
    // Once the index knows its data directory, a frame costs no call more
    // than the two pictures asked.
    testsupport::awaitTask(m_index->dataDir());
    // Read after dataDir() has finished, so that the difference taken below holds just the tag
    // call and the frame call.
    const qint64 before = m_index->openedCount();
    Counts counts;
    const QImage image = testsupport::awaitTask(
        loadIndexPicture(counted(*m_index, &counts), m_library->videos() + QStringLiteral("/Show/ep1.mp4"), QSize(0, 90)),
        60000);
    QCOMPARE(counts.tag, 1);
    QCOMPARE(counts.frame, 1);
    QCOMPARE(m_index->openedCount() - before, 2);
    // Only the height was asked, so the width follows from the proportions: 90 * 64 / 48 = 120.
    QCOMPARE(image.height(), 90);
    // A frame of the 64 x 48 test picture, not the broken glass.
    QCOMPARE(image.width(), 120);
    QVERIFY(!samePixels(image, brokenGlassAt(QSize(0, 90))));
}

void TestIndexImageProvider::undecodableBytesGiveBrokenGlass_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("frameCalls");
    // Only an empty tag answer leads to the frame call. When that is empty too, the broken glass
    // is shown.
    QTest::newRow("empty from both") << QByteArray() << QByteArray() << 1;
    // Bytes that can't be decoded still count as a tag picture, so the frame is not asked for and
    // the broken glass is the result.
    QTest::newRow("garbage tag picture") << QByteArray("\x89PNG not really", 15) << QByteArray() << 0;
    QTest::newRow("garbage frame") << QByteArray() << QByteArray(300, 'x') << 1;
}

void TestIndexImageProvider::undecodableBytesGiveBrokenGlass()
{
    QFETCH(QByteArray, tag);
    QFETCH(QByteArray, frame);
    QFETCH(int, frameCalls);
    int frames = 0;
    IndexPictureSource source = answering(tag, frame);
    // The original function is copied out before the member is replaced, as the assignment
    // destroys the one held there and the wrapper still needs it.
    auto frameOf = source.frameimageascache;
    source.frameimageascache = [frameOf, &frames](QString path) {
        ++frames;
        return frameOf(path);
    };
    const QImage image = testsupport::awaitTask(loadIndexPicture(source, QStringLiteral("/x.mp3"), QSize(0, 250)));
    QCOMPARE(frames, frameCalls);
    // The broken glass follows the requested height like any other picture.
    QCOMPARE(image.height(), 250);
    QVERIFY(samePixels(image, brokenGlassAt(QSize(0, 250))));
}

void TestIndexImageProvider::decodedHeight_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("decoded");
    // The cover is 64 x 64. A height alone is met exactly, even if that enlarges the picture, as
    // with 90, 250 and 399.
    QTest::newRow("strip") << QSize(0, 90) << QSize(90, 90);
    QTest::newRow("card") << QSize(0, 250) << QSize(250, 250);
    QTest::newRow("artist cover") << QSize(0, 399) << QSize(399, 399);
    QTest::newRow("unconstrained") << QSize(0, 0) << QSize(64, 64);
    QTest::newRow("invalid") << QSize(-1, -1) << QSize(64, 64);
    // With both sides given the picture must fit in the box: 30 x 20 allows a square of 20. A box
    // larger than the picture leaves it at 64 x 64.
    QTest::newRow("both given: fitted in, proportions kept") << QSize(30, 20) << QSize(20, 20);
    QTest::newRow("both given: never enlarged") << QSize(300, 200) << QSize(64, 64);
}

void TestIndexImageProvider::decodedHeight()
{
    QFETCH(QSize, requested);
    const QImage image = testsupport::awaitTask(loadIndexPicture(
        IndexPictureSource::fromIndex(*m_index), m_library->music() + QStringLiteral("/Alpha/02 First.mp3"), requested));
    QTEST(image.size(), "decoded");
}

void TestIndexImageProvider::providerAnswers()
{
    // A path with characters that mean something in a URL.
    const QString dir = m_library->path() + QStringLiteral("/odd #1 ?100%");
    QVERIFY(QDir().mkpath(dir));
    // Left unencoded, # would begin a fragment and ? a query, cutting the path short, and % would
    // be read as the start of an escape. The file is found only if encoding and decoding match.
    const QString path = dir + QStringLiteral("/song.mp3");
    QVERIFY(QFile::copy(m_library->music() + QStringLiteral("/Alpha/02 First.mp3"), path));

    IndexImageProvider provider(IndexPictureSource::fromIndex(*m_index));
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(idOf(path), QSize(0, 90)));
    // The spy connects after the request, so the response has to emit finished later, from the
    // event loop; a signal sent during the request would be missed and the wait would time out.
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    QVERIFY(finished.wait(20000));
    QCOMPARE(response->errorString(), QString());
    // The caller owns the factory that textureFactory() returns, hence the unique_ptr.
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    QCOMPARE(texture->image().size(), QSize(90, 90));
}

void TestIndexImageProvider::indexFailureIsAnError()
{
    IndexImageProvider provider({
        [](QString) -> QCoro::Task<QByteArray> {
            throw std::runtime_error("index gone");
            // Never reached, but the co_return makes this lambda a coroutine. The exception is
            // then stored in the task and surfaces where the task is awaited, as a failing index
            // call's would, instead of leaving the call directly.
            co_return {};
        },
        [](QString) -> QCoro::Task<QByteArray> { co_return {}; },
    });
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(idOf("/m/a.mp3"), QSize(0, 90)));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    QVERIFY(finished.wait(30000));
    // A failure still finishes the response, and just once. The exception's text ends up in
    // errorString(), so a failed call is told apart from a file without a picture, which gets the
    // broken glass.
    QCOMPARE(finished.count(), 1);
    QVERIFY(response->errorString().contains(QStringLiteral("index gone")));
}

QTEST_MAIN(TestIndexImageProvider)
#include "tst_indeximageprovider.moc"
