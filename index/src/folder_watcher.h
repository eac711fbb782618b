// Watching folders for changes to the media in them.
//
// A watcher follows a set of folders and everything below them: an entry
// added, removed, renamed or rewritten, a folder created, moved in, deleted
// or moved out. It gathers what changed for a short while after the first
// change (kGatherTime), then delivers the changed paths in one batch, each
// path once. What it delivers:
//   - a file: its name is media (media_kinds.h); it was added, rewritten, had
//     its times changed, was removed or renamed (the old and the new name);
//   - a folder: created, moved in (now to be walked), deleted or moved out
//     (what the index holds under it is gone);
//   - a watched folder itself: when it was deleted or moved away, and all of
//     them when the system lost track of events (too many at once), which
//     asks for a walk of each.
// Hidden entries (names starting with a dot) are never delivered nor
// watched, as the folder walk skips them. The receiver decides what a path
// now is by looking at it: a batch says where to look, not what happened.
//
// Implementations: Linux (inotify, folder_watcher_linux.cpp), one thread
// blocked on the kernel and on a wake-up descriptor, so it costs nothing
// while nothing changes; Windows (ReadDirectoryChangesW on each folder's
// subtree, folder_watcher_win32.cpp, with watch_notices.*), one thread
// blocked on a completion port, likewise. On Windows the system lost track
// of one folder's events at a time, and only that folder is delivered.
//
// Threads: watch() from any thread; `deliver` runs on the watcher's own
// thread and must not call back into the watcher. Destroying the watcher
// stops its thread and joins it; no delivery runs after that.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlane {

class FolderWatcher {
public:
    using Deliver = std::function<void(std::vector<std::string> paths)>;
    static constexpr std::chrono::milliseconds kGatherTime{250};

    // A watcher for this platform; it watches nothing until watch().
    static std::unique_ptr<FolderWatcher> create(Deliver deliver);

    virtual ~FolderWatcher() = default;
    FolderWatcher(const FolderWatcher &) = delete;
    FolderWatcher &operator=(const FolderWatcher &) = delete;

    // Watches `folders` (absolute paths, recursively) in place of the set
    // watched before. Returns once the folders are watched: a change made
    // after it returns is delivered. Asking for the set already watched
    // costs nothing.
    virtual void watch(std::vector<std::string> folders) = 0;

protected:
    FolderWatcher() = default;
};

} // namespace vorlane
