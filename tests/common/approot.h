// The application's composition root for a test process: built at first
// use and ended with the application object, as the program's own root is.
#pragma once

#include "images/picturefileprovider.h"
#include "library/libraryindex.h"
#include "shell/application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <utility>

namespace testsupport {
inline Application *root = nullptr;

// A test may end with index calls in flight (the lyric looked up for the
// song it opened last). Their answers, which reach their waiting coroutines
// as calls queued to the application object, are delivered before the root
// goes, so no coroutine is left waiting for a reply nothing would deliver.
// Only those calls, and after the views have gone: the scene graph is past
// drawing (its render loop, ended by a post routine of Qt's, may be gone),
// so an answer must not move a view (a spinner fading out would start an
// animator on a window without a renderer).
// Pictures still decoding are let finish first, while the views' image
// loader is there to take their answers: one that finishes after it has
// gone is never deleted.
inline void endRoot()
{
    Application *ending = std::exchange(root, nullptr);
    const QDeadlineTimer deadline(60000);
    while (PictureFileProvider::answersInFlight() > 0 && !deadline.hasExpired())
        QThread::msleep(5);
    ending->endViews();
    QCoreApplication *app = QCoreApplication::instance();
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
        qAddPostRoutine(testsupport::endRoot);
    }
    return *testsupport::root;
}
