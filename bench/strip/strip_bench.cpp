// The player page's file strip on a big folder: how long the UI thread
// stalls, and the longest frame, from the tap that opens the player page on
// a picture until the strip holds every picture of its folder. The same is
// measured for a picture alone in its folder, which is what opening the page
// costs by itself.
//   strip_bench SMALL_PICTURE BIG_PICTURE [RUNS]
// Each run opens the small one, the big one (every strip entry new), then
// the big one again (every entry kept).
#include "eventloopwait.h"
#include "itemtree.h"
#include "playback/media.h"
#include "playback/videoscreenstate.h"
#include "shell/application.h"
#include "frame/navigation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

namespace {

using testsupport::findItem;
using testsupport::itemsUnder;

// The largest gap between two ticks of a 1 ms timer on the UI thread (how
// long the thread was busy elsewhere), and the largest interval between two
// frames shown by the window.
class StallMeter
{
public:
    explicit StallMeter(QQuickWindow *window)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_lastTick > m_longestGap) {
                m_longestGap = now - m_lastTick;
                m_longestGapStart = m_lastTick;
            }
            m_lastTick = now;
        });
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            if (!m_tick.isActive())
                return;
            const qint64 now = m_clock.nsecsElapsed();
            if (m_lastFrame >= 0)
                m_longestFrame = std::max(m_longestFrame, now - m_lastFrame);
            m_lastFrame = now;
            ++m_frames;
        }, Qt::DirectConnection);
    }

    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_lastFrame = -1;
        m_longestGap = m_longestGapStart = m_longestFrame = 0;
        m_frames = 0;
        m_tick.start();
    }
    void stop() { m_tick.stop(); }

    double longestGapMs() const { return m_longestGap / 1e6; }
    // When the longest gap began, from start().
    double longestGapAtMs() const { return m_longestGapStart / 1e6; }
    double longestFrameMs() const { return m_longestFrame / 1e6; }
    int frames() const { return m_frames; }
    double elapsedMs() const { return m_clock.nsecsElapsed() / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_lastFrame = -1;
    qint64 m_longestGap = 0;
    qint64 m_longestGapStart = 0;
    qint64 m_longestFrame = 0;
    int m_frames = 0;
};

using testsupport::waitFor;

void idle(int ms)
{
    waitFor([] { return false; }, ms);
}

// Something that moves all the time, so the window draws frame after frame
// and a busy UI thread shows as a long frame.
void addMovingMark(QQuickWindow *window)
{
    auto *engine = qmlEngine(window);
    QQmlComponent component(engine);
    component.setData("import QtQuick\n"
                      "Rectangle { width: 6; height: 6; z: 1000; color: 'white'\n"
                      "  NumberAnimation on x { from: 0; to: 200; duration: 1000; loops: Animation.Infinite } }",
                      QUrl());
    auto *mark = qobject_cast<QQuickItem *>(component.create());
    if (!mark) {
        std::fprintf(stderr, "moving mark: %s\n", qPrintable(component.errorString()));
        return;
    }
    mark->setParent(window);
    mark->setParentItem(window->contentItem());
}

class Bench
{
public:
    Bench(Application &root, QQuickWindow *window)
        : m_window(window)
        , m_media(root.media())
        , m_navigation(root.navigation())
        , m_meter(window)
    {
    }

    // Opens the player page on `picture` as a user does (the header's
    // preview), measures until the strip holds `entries` entries and then
    // for another second (a strip shown again first holds the entries it
    // had, and its listing follows), and goes back.
    bool measure(const char *label, const QString &picture, int entries)
    {
        m_media->loadMedia(picture);
        QQuickItem *preview = nullptr;
        if (!waitFor([&] {
                preview = findItem(currentPage(), u"preview");
                return preview && findItem(preview, u"imageView");
            }, 20000)) {
            std::printf("%s: the header never showed the picture\n", label);
            return false;
        }
        idle(300);

        m_meter.start();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, preview->mapToScene({75, 75}).toPoint());
        const bool filled = waitFor([&] {
            const VideoScreenState *state = screenState();
            return state && state->delivered() && state->showerList().size() == entries;
        }, 60000);
        const double toFilled = m_meter.elapsedMs();
        idle(1000);
        m_meter.stop();
        if (!filled) {
            std::printf("%s: the strip never held its %d entries\n", label, entries);
            return false;
        }
        std::printf("%-28s longest UI-thread stall %6.1f ms (at %4.0f ms), longest frame %6.1f ms (%d frames),"
                    " strip filled after %5.0f ms\n",
                    label, m_meter.longestGapMs(), m_meter.longestGapAtMs(), m_meter.longestFrameMs(), m_meter.frames(),
                    toFilled);
        std::fflush(stdout);

        m_navigation->goback();
        waitFor([&] { return m_navigation->depth() == 1 && !m_navigation->stackView()->property("busy").toBool(); },
                10000);
        idle(300);
        return true;
    }

private:
    QQuickItem *currentPage() const
    {
        return m_navigation->stackView() ? m_navigation->stackView()->property("currentItem").value<QQuickItem *>()
                                         : m_window->contentItem();
    }

    const VideoScreenState *screenState() const
    {
        if (m_navigation->depth() != 2)
            return nullptr;
        for (QQuickItem *item : itemsUnder(currentPage())) {
            if (auto *state = item->findChild<VideoScreenState *>(QString(), Qt::FindDirectChildrenOnly))
                return state;
        }
        return nullptr;
    }

    QQuickWindow *m_window;
    Media *m_media;
    Navigation *m_navigation;
    StallMeter m_meter;
};

int picturesBeside(const QString &picture)
{
    return int(QFileInfo(picture).dir().entryList({QStringLiteral("*.png")}, QDir::Files).size());
}

}

int main(int argc, char **argv)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 3) {
        std::fprintf(stderr, "usage: strip_bench SMALL_PICTURE BIG_PICTURE [RUNS]\n");
        return 2;
    }
    const QString small = QString::fromLocal8Bit(argv[1]);
    const QString big = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    const int smallCount = picturesBeside(small);
    const int bigCount = picturesBeside(big);

    // Kept to the end of the process, as the program keeps its own.
    auto *root = new Application;
    auto *window = qobject_cast<QQuickWindow *>(root->buildMainWindow());
    if (!window)
        return 1;
    window->resize(1280, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    addMovingMark(window);

    Bench bench(*root, window);
    // The first page made compiles its views: not counted.
    if (!bench.measure("warm-up", small, smallCount))
        return 1;
    const QByteArray smallLabel = QByteArray("folder of ") + QByteArray::number(smallCount) + " picture(s):";
    const QByteArray bigLabel = QByteArray("folder of ") + QByteArray::number(bigCount) + ", all new:";
    const QByteArray againLabel = QByteArray("folder of ") + QByteArray::number(bigCount) + ", all kept:";
    for (int run = 0; run < runs; ++run) {
        if (!bench.measure(smallLabel.constData(), small, smallCount)
            || !bench.measure(bigLabel.constData(), big, bigCount)
            || !bench.measure(againLabel.constData(), big, bigCount))
            return 1;
    }
    std::fflush(stdout);
    std::_Exit(0);
}
