#include "startupreport.h"

#include <QFile>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {
// Seconds since this process started, from the kernel's start time (clock
// ticks since boot) and the boot-time clock.
double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double started = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started;
}
}

void reportFirstFrame(QQuickWindow *window)
{
    if (!window || qEnvironmentVariableIsEmpty("VORLANE_REPORT_FIRST_FRAME"))
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection] {
        std::fprintf(stderr, "first frame: %.3f s\n", secondsSinceProcessStart());
        QObject::disconnect(*connection);
    }, Qt::DirectConnection);
}
