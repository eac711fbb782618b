// The software video's frames on their way to the UI thread: a UI thread
// that stalls while libmpv draws holds at most one waiting frame in a fixed
// set of buffers (a real software render context, no window needed), and the
// exchange's rules under any order of draws, takes and releases (seeded).
#include "mediafixtures.h"
#include "playback/mpvplayer.h"
#include "playback/mpvsoftwarevideo.h"
#include "playback/videoframeexchange.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <clocale>
#include <thread>

namespace {
constexpr int timeout = 30000;

// This process's resident memory in bytes (0 where /proc is missing).
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return 0;
}

// A frame's number, drawn into its first and last pixel.
void mark(QImage &image, quint32 number)
{
    image.setPixel(0, 0, number);
    image.setPixel(image.width() - 1, image.height() - 1, number);
}
quint32 markOf(const QImage &image)
{
    const quint32 first = image.pixel(0, 0), last = image.pixel(image.width() - 1, image.height() - 1);
    return first == last ? first & 0xffffff : 0;
}
} // namespace

class TestSoftwareVideo : public QObject
{
    Q_OBJECT

private slots:
    void stalledWindowHoldsOneFrame();
    void exchangeUnderAnyOrder();
    void framesReuseTheBuffers();
};

void TestSoftwareVideo::stalledWindowHoldsOneFrame()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString clip = fixtures::video(dir, "clip.mp4", 640, 360, 20, 60);
    QVERIFY(!clip.isEmpty());
    MpvPlayer player({QStringLiteral("null"), QStringLiteral("libmpv")});
    // Drawn at 1920 x 1080: 8 MB a frame.
    MpvSoftwareVideoItem surface(&player, nullptr);
    surface.setSize(QSizeF(1920, 1080));
    const VideoFrameExchange &frames = surface.frames();
    const qsizetype frameBytes = qsizetype(1920) * 4 * 1080;
    auto opened = player.open(clip, true);
    QTRY_VERIFY_WITH_TIMEOUT(surface.frameNumber() >= 10, timeout);

    const qint64 residentBefore = residentBytes();
    const qsizetype heldBefore = frames.bytesHeld();
    const quint64 finishedBefore = frames.finished();
    // The UI thread stalls for a second, and at least until 20 frames more
    // were drawn meanwhile; no event of it runs.
    QElapsedTimer stall;
    stall.start();
    const QDeadlineTimer giveUp(timeout);
    int mostWaiting = 0;
    qsizetype mostHeld = 0;
    while ((stall.elapsed() < 1000 || frames.finished() < finishedBefore + 20) && !giveUp.hasExpired()) {
        mostWaiting = std::max(mostWaiting, frames.waiting());
        mostHeld = std::max(mostHeld, frames.bytesHeld());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const quint64 drawnInStall = frames.finished() - finishedBefore;
    const qint64 residentAfter = residentBytes();
    qInfo("stall of %lld ms, %llu frames drawn: buffers %lld MB before, at most %lld MB during; "
          "resident %lld MB before, %lld MB after",
          qint64(stall.elapsed()), drawnInStall, qint64(heldBefore >> 20), qint64(mostHeld >> 20),
          residentBefore >> 20, residentAfter >> 20);
    QVERIFY2(drawnInStall >= 20, "libmpv drew too few frames while the UI thread stalled");
    QCOMPARE(mostWaiting, 1);
    QVERIFY(mostHeld <= VideoFrameExchange::buffers * frameBytes);
    QVERIFY(frames.allocations() <= quint64(VideoFrameExchange::buffers));
    // Had each frame been kept, the stall would hold 20 frames or more; the
    // resident memory grows by less than half of that (decoders and the
    // allocator move a little).
    if (residentBefore > 0)
        QVERIFY2(residentAfter - residentBefore < 10 * frameBytes, "the stall grew the resident memory");

    // The window, awake, takes the newest frame at once, and only one.
    const quint64 shownBefore = surface.frameNumber();
    QCoreApplication::sendPostedEvents(&surface, QEvent::MetaCall);
    QVERIFY(surface.frameNumber() - shownBefore <= 1);
    QTRY_VERIFY_WITH_TIMEOUT(surface.frameNumber() > shownBefore, timeout);
    QVERIFY(frames.allocations() <= quint64(VideoFrameExchange::buffers));
}

// Random draws, drops, takes and releases by holders (the shown frame, the
// views' textures), on a size that sometimes changes: one frame at most
// waits, a take gives the newest frame drawn, no held frame is ever drawn
// over, and the set never holds more than its buffers.
void TestSoftwareVideo::exchangeUnderAnyOrder()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    auto failure = qScopeGuard([seed] { qWarning("seed %u", seed); });
    VideoFrameExchange exchange;
    QList<std::pair<QImage, quint32>> holders; // each with the number it showed when taken
    QSize size(16, 8);
    quint32 drawn = 0, newestFinished = 0;
    bool waiting = false, told = false; // a frame waits; the UI thread was told since its last take
    for (int step = 0; step < 20000; ++step) {
        switch (random.bounded(6)) {
        case 0:
        case 1:
        case 2: {
            if (random.bounded(50) == 0)
                size = QSize(8 + random.bounded(16), 8 + random.bounded(16));
            QImage &buffer = exchange.startFrame(size);
            QCOMPARE(buffer.size(), size);
            QVERIFY(buffer.isDetached());
            // With every other buffer lent, the frame is drawn over the
            // waiting one.
            waiting = waiting && exchange.waiting() == 1;
            mark(buffer, ++drawn);
            if (random.bounded(10) == 0) {
                exchange.dropFrame();
            } else {
                if (exchange.finishFrame()) {
                    QVERIFY(!told);
                    told = true;
                }
                QVERIFY(told);
                newestFinished = drawn;
                waiting = true;
            }
            break;
        }
        case 3: {
            const QImage frame = exchange.take();
            told = false;
            QCOMPARE(frame.isNull(), !waiting);
            if (waiting) {
                QCOMPARE(markOf(frame), newestFinished);
                holders.append({frame, newestFinished});
            }
            waiting = false;
            break;
        }
        default:
            if (!holders.isEmpty())
                holders.removeAt(random.bounded(holders.size()));
            if (holders.size() > 3)
                holders.removeFirst();
        }
        QCOMPARE(exchange.waiting(), waiting ? 1 : 0);
        for (const auto &[held, number] : holders)
            QCOMPARE(markOf(held), number);
        // Lines are padded to 64 bytes: 128 at most for 23 pixels.
        QVERIFY(exchange.bytesHeld() <= VideoFrameExchange::buffers * 128 * 23);
    }
    failure.dismiss();
}

// A window that keeps up, or stalls and then takes: a thousand frames go
// through the same three buffers.
void TestSoftwareVideo::framesReuseTheBuffers()
{
    VideoFrameExchange exchange;
    QImage shown;
    int notices = 0;
    for (quint32 frame = 1; frame <= 1000; ++frame) {
        mark(exchange.startFrame(QSize(32, 32)), frame);
        notices += exchange.finishFrame();
        // Every tenth frame the window wakes.
        if (frame % 10 == 0) {
            shown = exchange.take();
            QCOMPARE(markOf(shown), frame);
        }
    }
    QVERIFY(exchange.allocations() <= quint64(VideoFrameExchange::buffers));
    QCOMPARE(notices, 100); // one per wake, not one per frame
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TestSoftwareVideo test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_softwarevideo.moc"
