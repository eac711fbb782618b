#include "startmarks.h"

#include "library/libraryindex.h"
#include "screens/groupviewstate.h"
#include "starttimeline.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

namespace {
// The first tab page's state under `item`, through the item tree (the
// pages' delegates are not children of the list as objects).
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

// Marks `step` when the window next shows a frame.
void markNextFrame(QQuickWindow *window, const char *step)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection, step] {
        if (!*connection)
            return;
        QObject::disconnect(*connection);
        starttimeline::mark(step);
    }, Qt::DirectConnection);
}
}

void markIndexLoaded(LibraryIndex &index)
{
    if (!starttimeline::enabled())
        return;
    auto indexOnce = std::make_shared<QMetaObject::Connection>();
    *indexOnce = QObject::connect(&index, &LibraryIndex::loaded, &index, [indexOnce] {
        QObject::disconnect(*indexOnce);
        starttimeline::mark("index library loaded");
    });
}

void markHistoryShown(QQuickWindow *window)
{
    if (!starttimeline::enabled() || !window)
        return;
    // The home opens on the history tab; its page is built when the tab
    // list is first laid out, before the first frame is drawn.
    auto found = std::make_shared<QMetaObject::Connection>();
    *found = QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, found] {
        GroupViewState *history = firstGroupView(window->contentItem());
        if (!history || !*found)
            return;
        QObject::disconnect(*found);
        auto statusOnce = std::make_shared<QMetaObject::Connection>();
        const auto check = [window, history, statusOnce] {
            if (history->status() == GroupViewState::Loading || !*statusOnce)
                return;
            QObject::disconnect(*statusOnce);
            markNextFrame(window, history->status() == GroupViewState::Ready ? "history cards drawn"
                                                                               : "history empty state drawn");
        };
        *statusOnce = QObject::connect(history, &GroupViewState::statusChanged, window, check);
        check();
    });
}
