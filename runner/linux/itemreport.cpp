/*
 * Carries SIGUSR1 out of signal context into the event loop. The handler writes a byte to one end
 * of a socket pair; the notifier on the other end wakes in the loop, takes the byte and writes the
 * report.
 */
#include "itemreport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickWindow>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int requestFds[2] = {-1, -1};

void onRequest(int)
{
    // write is async-signal-safe; building JSON or allocating memory here would not be.
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(requestFds[1], &byte, 1);
}

void writeReport(QQuickWindow *window, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(itemReport(window)).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        std::fprintf(stderr, "vorlane: cannot write the item report %s: %s\n", qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
}
}

void reportItemsOnRequest(QQuickWindow *window)
{
    const QString path = qEnvironmentVariable("VORLANE_ITEM_REPORT");
    if (!window || path.isEmpty())
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, requestFds) != 0)
        return;
    auto *notifier = new QSocketNotifier(requestFds[0], QSocketNotifier::Read, qApp);
    // The QPointer turns null when the window is destroyed, so a late request writes nothing.
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [window = QPointer(window), path] {
        char byte;
        [[maybe_unused]] auto got = ::read(requestFds[0], &byte, 1);
        if (window)
            writeReport(window, path);
    });
    // The handler is installed last, once the descriptors it writes to exist.
    struct sigaction action {};
    action.sa_handler = onRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &action, nullptr);
}
