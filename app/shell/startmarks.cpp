#include "startmarks.h"

#include "library/libraryindex.h"
#include "screens/groupviewstate.h"
#include "starttimeline.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <cstdio>

#include <memory>

namespace {
// The first tab page's state under `item`, through the item tree (what
// loaders and repeaters make is not always a child of them as an object).
GroupViewState *firstGroupView(QQuickItem *item)
{
    if (auto *state = item->findChild<GroupViewState *>(QString(), Qt::FindDirectChildrenOnly))
        return state;
    for (QQuickItem *child : item->childItems()) {
        if (auto *state = firstGroupView(child))
            return state;
    }
    return nullptr;
}
}

void markIndexLoaded(LibraryIndex &index)
{
    if (!starttimeline::enabled())
        return;
    QObject::connect(&index, &LibraryIndex::loaded, &index, [] { starttimeline::mark("index library loaded"); });
}

void markHistoryShown(QQuickWindow *window)
{
    if (!starttimeline::enabled() || !window)
        return;
    // The home opens on the history tab, whose page the views made.
    GroupViewState *history = firstGroupView(window->contentItem());
    if (!history)
        return;
    auto statusOnce = std::make_shared<QMetaObject::Connection>();
    const auto check = [window, history, statusOnce] {
        if (history->status() == GroupViewState::Loading || !*statusOnce)
            return;
        QObject::disconnect(*statusOnce);
        starttimeline::markNextFrame(window, history->status() == GroupViewState::Ready ? "history cards drawn"
                                                                                          : "history empty state drawn");
    };
    *statusOnce = QObject::connect(history, &GroupViewState::statusChanged, window, check);
    check();
}

void reportFrames(QQuickWindow *window)
{
    const int seconds = qEnvironmentVariableIntValue("VORLANE_REPORT_FRAMES");
    if (seconds <= 0 || !window)
        return;
    // Frames are swapped on the render thread where there is one.
    auto frames = std::make_shared<std::atomic<int>>(0);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [frames] { ++*frames; }, Qt::DirectConnection);
    auto *timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [frames, seconds] {
        std::fprintf(stderr, "frames: %d in %d s\n", frames->exchange(0), seconds);
    });
    timer->start(seconds * 1000);
}
