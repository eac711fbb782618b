// The application's composition root for a test process: built at first
// use and ended with the application object, as the program's own root is.
#pragma once

#include "library/libraryindex.h"
#include "shell/application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QThread>

#include <utility>

namespace testsupport {
inline Application *root = nullptr;

// A test may end with index calls in flight (the lyric looked up for the
// song it opened last). Their answers, which reach their waiting coroutines
// as calls queued to the application object, are delivered before the root
// goes, so no coroutine is left waiting for a reply nothing would deliver.
// Only those calls: the views are past running anything else.
inline void endRoot()
{
    Application *ending = std::exchange(root, nullptr);
    QCoreApplication *app = QCoreApplication::instance();
    const QDeadlineTimer deadline(5000);
    while (ending->libraryIndex()->pendingCount() > 0 && !deadline.hasExpired()) {
        QThread::msleep(5);
        QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    }
    QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
    delete ending;
}
}

inline Application &appRoot()
{
    if (!testsupport::root) {
        testsupport::root = new Application;
        // The answers endRoot delivers may still move the views (a spinner
        // fading out); the scene graph's render loop, whose own clean-up is
        // a post routine too, must outlive them. Post routines run last
        // added first: the loop is made (by a window) before ours is added.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QQuickWindow().contentItem();
        qAddPostRoutine(testsupport::endRoot);
    }
    return *testsupport::root;
}
