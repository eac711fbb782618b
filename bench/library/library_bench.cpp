// The library home on a big generated library: time from start to the
// albums tab fully drawn (every cover in view decoded), and memory after
// scrolling the albums tab from top to bottom.
//   library_bench index      indexes the user's three folders and ends
//   library_bench open N     marks the first N songs of the music folder
//                            (by path) opened, as playing them would; ends
//   library_bench            measures (HOME points at the library)
//   library_bench frames     the albums tab drawn, then scrolled from top to
//                            bottom at a steady speed: the longest time
//                            between two frames shown (target 50 ms)
#include "library/libraryindex.h"
#include "library/queries.h"
#include "screens/groupviewstate.h"
#include "screens/librarytabs.h"
#include "shell/application.h"

#include "awaittask.h"
#include "eventloopwait.h"
#include "itemtree.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <mutex>
#include <vector>

namespace {

QElapsedTimer sinceStart;

using testsupport::itemsUnder;

long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// One line of where the memory is: resident (anonymous and file-backed), the
// allocator's blocks in use and free (all arenas), the live pictures and the
// delegate rows of the grid.
void memoryLine(const char *when, QQuickItem *page, QQuickItem *sections)
{
    const struct mallinfo2 m = mallinfo2();
    qint64 imageBytes = 0;
    int images = 0;
    for (QQuickItem *item : itemsUnder(page)) {
        if (!item->inherits("QQuickImage"))
            continue;
        ++images;
        imageBytes += qint64(item->implicitWidth() * item->implicitHeight()) * 4;
    }
    const auto contentItem = sections->property("contentItem").value<QQuickItem *>();
    std::printf("  %-22s RSS %4.0f MiB (anon %4.0f, file %3.0f); malloc used %4.0f, free %4.0f, mmapped %3.0f MiB;"
                " %d images (%.1f MiB), %d rows\n",
                when, statusKb("VmRSS:") / 1024.0, statusKb("RssAnon:") / 1024.0, statusKb("RssFile:") / 1024.0,
                (m.uordblks) / 1048576.0, m.fordblks / 1048576.0, m.hblkhd / 1048576.0, images,
                imageBytes / 1048576.0, contentItem ? int(contentItem->childItems().size()) : -1);
}

QQuickItem *visibleNamed(QQuickWindow *window, const QString &name)
{
    for (QQuickItem *item : itemsUnder(window->contentItem())) {
        if (item->objectName() == name && item->isVisible())
            return item;
    }
    return nullptr;
}

// Images in view that are still loading (status 2), and how many are in view.
std::pair<int, int> loadingInView(QQuickItem *page)
{
    const QRectF view = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
    int loading = 0, shown = 0;
    for (QQuickItem *item : itemsUnder(page)) {
        if (!item->inherits("QQuickImage") || !item->isVisible())
            continue;
        if (!item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(view))
            continue;
        ++shown;
        if (item->property("status").toInt() == 2)
            ++loading;
    }
    return {loading, shown};
}

using testsupport::waitFor;

// Scrolls the grid from its top to its bottom at `pixelsPerSecond`, as a
// held scroll bar or a long fling does: the position follows the clock, so
// a slow frame shows as a jump, not as a slower scroll. Prints the times
// between the frames shown (the render loop's swaps) and the longest the
// UI thread went without running a 4 ms timer.
void scrollFrames(QQuickWindow *window, QQuickItem *sections, double pixelsPerSecond)
{
    std::mutex lock;
    std::vector<qint64> swaps;
    QElapsedTimer clock;
    clock.start();
    const auto swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const std::lock_guard<std::mutex> held(lock);
            swaps.push_back(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    const double top = sections->property("originY").toDouble();
    const double end = sections->property("contentHeight").toDouble() - sections->height() + top;
    sections->setProperty("contentY", top);
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(4);
    qint64 lastTick = 0, longestStall = 0;
    const qint64 started = clock.nsecsElapsed();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (lastTick)
            longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
        const double y = std::min(end, top + pixelsPerSecond * double(now - started) / 1e9);
        sections->setProperty("contentY", y);
        if (y >= end)
            loop.quit();
    });
    tick.start();
    loop.exec();
    QObject::disconnect(swapped);

    std::vector<double> gaps;
    {
        const std::lock_guard<std::mutex> held(lock);
        for (size_t i = 1; i < swaps.size(); ++i)
            if (swaps[i - 1] >= started)
                gaps.push_back((swaps[i] - swaps[i - 1]) / 1e6);
    }
    if (gaps.empty()) {
        std::printf("no frames while scrolling\n");
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    const auto over = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g > 50; });
    std::printf("scrolled %.0f px at %.0f px/s in %.1f s: %zu frames; between frames median %.1f ms, p95 %.1f ms,"
                " longest %.1f ms (target 50), %lld over 50 ms; longest UI-thread stall %.1f ms\n",
                end - top, pixelsPerSecond, (clock.nsecsElapsed() - started) / 1e9, gaps.size() + 1,
                gaps[gaps.size() / 2], gaps[gaps.size() * 95 / 100], gaps.back(), qint64(over), longestStall / 1e6);
}

int index()
{
    LibraryIndex libraryIndex;
    const QStringList folders = testsupport::awaitTask(libraryIndex.folders());
    const QString dataDir = testsupport::awaitTask(libraryIndex.dataDir());
    for (int i = 0; i < 3 && i < folders.size(); ++i) {
        QElapsedTimer t;
        t.start();
        const qint64 n = testsupport::awaitTask(libraryIndex.client().indexfolder(dataDir, folders[i]), 1800000);
        std::printf("indexed %s: %lld files in %.1f s\n", qPrintable(folders[i]), qint64(n), t.elapsed() / 1000.0);
    }
    return 0;
}

int open(int count)
{
    LibraryIndex libraryIndex;
    const QStringList folders = testsupport::awaitTask(libraryIndex.folders());
    const QString dataDir = testsupport::awaitTask(libraryIndex.dataDir());
    if (folders.isEmpty())
        return 1;
    QStringList songs;
    QDirIterator it(folders.first(), {QStringLiteral("*.mp3"), QStringLiteral("*.flac")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        songs << it.next();
    songs.sort();
    songs = songs.mid(0, count);
    for (const QString &song : std::as_const(songs))
        testsupport::awaitTask(libraryIndex.client().marknget(dataDir, song));
    std::printf("marked %lld songs opened\n", qint64(songs.size()));
    return songs.size() == count ? 0 : 1;
}

}

int main(int argc, char **argv)
{
    sinceStart.start();
    QGuiApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "index") == 0)
        return index();
    if (argc > 2 && qstrcmp(argv[1], "open") == 0)
        return open(QByteArray(argv[2]).toInt());

    // Kept to the end of the process, as the program keeps its own.
    auto *root = new Application;
    auto *window = qobject_cast<QQuickWindow *>(root->buildMainWindow());
    if (!window)
        return 1;
    window->resize(1280, 800);
    window->show();
    auto *tabs = window->findChild<LibraryTabs *>();
    tabs->setCurrentIndex(1);

    QQuickItem *page = nullptr;
    GroupViewState *state = nullptr;
    const bool drawn = waitFor(
        [&] {
            page = visibleNamed(window, QStringLiteral("page1"));
            state = page ? page->findChild<GroupViewState *>() : nullptr;
            if (!state || state->status() != GroupViewState::Ready)
                return false;
            const auto [loading, shown] = loadingInView(page);
            return shown > 0 && loading == 0;
        },
        60000);
    if (!drawn) {
        std::printf("albums tab never fully drawn\n");
        return 1;
    }
    // One more frame so the covers are on screen.
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    swapped.wait(1000);
    std::printf("start to albums tab fully drawn: %.0f ms (target 1000)\n", double(sinceStart.elapsed()));

    auto *sections = visibleNamed(window, QStringLiteral("sections"));
    int albums = 0;
    for (int r = 0; r < state->rows()->rowCount(); ++r)
        albums += state->rows()->data(state->rows()->index(r), GroupRows::ItemsRole).toList().size();
    std::printf("albums: %d in %d rows, %d columns\n", albums, state->rows()->rowCount(), state->columns());
    if (argc > 1 && qstrcmp(argv[1], "frames") == 0) {
        // Three screens a second, the pace of a quick look down the shelf.
        scrollFrames(window, sections, sections->height() * 3);
        std::fflush(stdout);
        std::_Exit(0);
    }
    std::printf("RSS before scrolling: %.0f MiB\n", statusKb("VmRSS:") / 1024.0);
    memoryLine("before scrolling", page, sections);

    // Scroll to the bottom half a page at a time, letting each view decode.
    QElapsedTimer scrolling;
    scrolling.start();
    int steps = 0;
    double nextReport = 0.25;
    for (;;) {
        const double y = sections->property("contentY").toDouble();
        const double end = sections->property("contentHeight").toDouble() - sections->height()
                           + sections->property("originY").toDouble();
        if (y >= end - 1)
            break;
        sections->setProperty("contentY", std::min(end, y + sections->height() / 2));
        waitFor([&] { return loadingInView(page).first == 0; }, 5000);
        ++steps;
        if (y / end >= nextReport) {
            const QByteArray when = QByteArray::number(int(nextReport * 100)) + "% scrolled";
            memoryLine(when.constData(), page, sections);
            nextReport += 0.25;
        }
    }
    swapped.wait(1000);
    std::printf("scrolled %d steps in %.1f s\n", steps, scrolling.elapsed() / 1000.0);
    std::printf("RSS after scrolling to the end: %.0f MiB (target 300; peak %.0f MiB)\n", statusKb("VmRSS:") / 1024.0,
                statusKb("VmHWM:") / 1024.0);
    memoryLine("after scrolling", page, sections);
    // What of that is free memory the allocator keeps rather than pictures
    // or textures still held.
    malloc_trim(0);
    memoryLine("after malloc_trim", page, sections);
    std::printf("peers, idle RSS (../shared/bench/README.md): Elisa 189 MiB, Haruna 213 MiB\n");
    std::fflush(stdout);
    std::_Exit(0);
}
