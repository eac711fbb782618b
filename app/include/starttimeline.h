// The start-up timeline: with VORLANE_REPORT_START set in the environment,
// each step of the start prints on standard error how long after the process
// started it was reached ("start: first frame 0.213 s"). Used by the start-up
// benchmarks; a mark costs one environment lookup otherwise. The runner and
// the application mark their own steps with the same clock.
#pragma once

#include <QtCore/qglobal.h>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdlib>
#include <cstring>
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
    // The start time is field 22 of /proc/self/stat, in clock ticks since
    // boot; the command name (field 2) is in parentheses and may hold blanks.
    char line[1024];
    std::FILE *stat = std::fopen("/proc/self/stat", "r");
    if (!stat)
        return -1;
    const size_t length = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    line[length] = '\0';
    const char *field = std::strrchr(line, ')');
    if (!field)
        return -1;
    // Field 3 starts two characters after the parenthesis; skip to 22.
    field += 2;
    for (int n = 3; n < 22 && field; ++n) {
        field = std::strchr(field, ' ');
        if (field)
            ++field;
    }
    if (!field)
        return -1;
    const double started = std::strtod(field, nullptr) / double(sysconf(_SC_CLK_TCK));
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
