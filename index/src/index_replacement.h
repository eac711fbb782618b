// The file steps of replacing the index file with a new one, ordered so that
// the process may die between any two of them and lose nothing:
//
//   1. the new index is built as "<index>.building" (startBuilding), complete,
//      checkpointed and closed by the caller;
//   2. markReady flushes it and renames it, in one step, to
//      "<index>.ready-<stamp>": from then on it is the replacement;
//   3. putInPlace moves the old file's -wal and -shm, then the file itself,
//      to "<index>.damaged-<stamp>" (kept, never deleted), and renames the
//      ready file to the index's name.
//
// A ".building" file never holds the only copy of anything: the old file is
// still in place beside it, so a new replacement removes it and builds
// again. A ready file is never removed: an opening that finds one
// (findReady) finishes its replacement with putInPlace. Each rename is made
// durable (the file and its folder flushed) before the next step starts.
//
// Who may take these steps (index_lock.h): a process whose lock is
// exclusive; putInPlace also one that finds the index file gone, which no
// process can have open. At most one ready file exists: a replacement that
// finds one finishes it instead of building another.
//
// Threads: the caller's (the store's writer, or its opening).
#pragma once

#include <string>

namespace vorlane::replacement {

// Where the new index is built, "<dbPath>.building", emptied of what an
// unfinished build left.
std::string startBuilding(const std::string &dbPath);

// Marks the build complete (see above); returns the ready file's name.
// Throws Failure("io").
std::string markReady(const std::string &dbPath);

// The ready file an interrupted replacement left beside dbPath, or empty.
std::string findReady(const std::string &dbPath);

// Sets the file at dbPath aside (when it is still there) and puts `ready` in
// its place. Returns the name it was set aside under, empty when it was
// already gone. Throws Failure("io") when a rename fails; what was done
// stays done and the next call takes up from there.
std::string putInPlace(const std::string &dbPath, const std::string &ready);

} // namespace vorlane::replacement
