// Waiting on a condition inside an event loop, as the application runs:
// objects let go of with deleteLater() are deleted meanwhile, which
// processEvents() called from main() alone never does, and no sleep stalls
// the thread being measured.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace testsupport {

// Polls `done` every millisecond until it holds or `ms` have passed;
// returns whether it held.
inline bool waitFor(const std::function<bool()> &done, int ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer t;
    t.start();
    bool ok = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        ok = done();
        if (ok || t.elapsed() > ms)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return ok;
}

}
