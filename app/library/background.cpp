#include "background.h"

#include <QTimer>

#include <cstdio>
#include <exception>

namespace {
QCoro::Task<> reportFailure(QString what, QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s failed: %s\n", qUtf8Printable(what), error.what());
    } catch (...) {
        std::fprintf(stderr, "%s failed\n", qUtf8Printable(what));
    }
}
}

void leave(QString what, QCoro::Task<> task)
{
    reportFailure(std::move(what), std::move(task));
}

void runInBackground(QString what, std::function<QCoro::Task<>()> work)
{
    QTimer::singleShot(0, [what = std::move(what), work = std::move(work)] {
        // The task is built inside the guard, so a failure while starting
        // it is reported the same way.
        leave(what, [](std::function<QCoro::Task<>()> start) -> QCoro::Task<> { co_await start(); }(work));
    });
}
