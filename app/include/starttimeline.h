// The start-up timeline: with VORLANE_REPORT_START set in the environment,
// each step of the start prints on standard error how long after the process
// started it was reached ("start: first frame 0.213 s"). Used by the start-up
// benchmarks; a mark costs one environment lookup otherwise. The runner and
// the application mark their own steps with the same clock.
#pragma once

#include <QtCore/QFile>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#include <unistd.h>
#endif

namespace starttimeline {

inline bool enabled()
{
    static const bool on = !qEnvironmentVariableIsEmpty("VORLANE_REPORT_START");
    return on;
}

// Seconds since this process was created, by the system's own record of its
// start; -1 when it cannot be told.
inline double secondsSinceProcessStart()
{
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return -1;
    GetSystemTimePreciseAsFileTime(&now);
    const auto ticks = [](const FILETIME &t) { return (quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return double(ticks(now) - ticks(created)) / 1e7; // 100 ns units
#else
    // The start time, in clock ticks since boot, is the 20th field after the
    // command name (which is in parentheses and may hold blanks).
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double started = fields[19].toDouble() / double(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9 - started;
#endif
}

// Records that the start reached `step`.
inline void mark(const char *step)
{
    if (enabled())
        std::fprintf(stderr, "start: %s %.3f s\n", step, secondsSinceProcessStart());
}

// Records `step` when `window` next shows a frame (called on the thread
// that renders it). Nothing is connected unless the timeline is reported.
inline void markNextFrame(QQuickWindow *window, const char *step)
{
    if (!enabled() || !window)
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [connection, step] {
        // Frames may be swapped again before the disconnection is seen.
        if (!*connection)
            return;
        QObject::disconnect(*connection);
        mark(step);
    }, Qt::DirectConnection);
}

}
