/*
 * Takes its settings from two environment variables and acts on them at each named point reached:
 * the name is appended to a trace file, and the process is killed if it is the chosen one. The
 * numbered form builds its name and goes through the same check.
 */
#include "crash_point.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vorlane::crash_detail {
namespace {

struct Settings {
    std::string at;    // the point to die at; empty: none
    std::string trace; // the file the points reached are appended to; empty: none
};

const Settings &settings() {
    static const Settings s = [] {
        Settings out;
        if (const char *at = std::getenv("VORLANE_CRASH_AT"))
            out.at = at;
        if (const char *trace = std::getenv("VORLANE_CRASH_TRACE"))
            out.trace = trace;
        return out;
    }();
    return s;
}

// Ends the process without running destructors or exit handlers or flushing stdio buffers.
[[noreturn]] void die() {
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), 9);
#else
    ::kill(::getpid(), SIGKILL);
#endif
    std::abort(); // not reached
}

} // namespace

bool armed() {
    static const bool on = !settings().at.empty() || !settings().trace.empty();
    return on;
}

void reach(const char *name) {
    const Settings &s = settings();
    if (!s.trace.empty()) {
        if (std::FILE *f = std::fopen(s.trace.c_str(), "a")) {
            std::fprintf(f, "%s\n", name);
            // Closed before the comparison below, so the point that kills the process is in the
            // trace too.
            std::fclose(f);
        }
    }
    if (s.at == name)
        die();
}

void reach(const char *prefix, int number, const char *step) {
    const std::string name = std::string(prefix) + "." + std::to_string(number) + "." + step;
    reach(name.c_str());
}

} // namespace vorlane::crash_detail
