// Named places in the steps that must survive the process dying at any
// moment (replacing a damaged index, applying a migration). A test names one
// in VORLANE_CRASH_AT and the process kills itself there with SIGKILL, as a
// crash or a power cut would stop it; VORLANE_CRASH_TRACE names a file to
// which every point reached is appended, one name a line, so that a test
// learns the steps there are without listing them. Both are read once, at
// the first point reached; with neither set a point costs one test of a
// flag.
//
// Threads: any.
#pragma once

namespace vorlane {

namespace crash_detail {
bool armed();
void reach(const char *name);
void reach(const char *prefix, int number, const char *step);
} // namespace crash_detail

// The point `name`, e.g. "replace.after-set-aside".
inline void crashPoint(const char *name) {
    if (crash_detail::armed())
        crash_detail::reach(name);
}

// The point "<prefix>.<number>.<step>", e.g. "migrate.9.before-commit"; the
// name is only made when a point is asked for.
inline void crashPoint(const char *prefix, int number, const char *step) {
    if (crash_detail::armed())
        crash_detail::reach(prefix, number, step);
}

} // namespace vorlane
