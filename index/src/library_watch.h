// Keeps one index in step with the folders it watches: the folder watcher's
// batches of changed paths become indexing runs on the writer (indexer.h),
// one at a time; paths that arrive while a run is in progress wait for the
// next one, so a burst of changes costs a few runs, each over just what
// changed.
//
// Threads: setFolders() from any thread (it returns once the folders are
// watched); batches arrive on the watcher's thread; runs end on the writer.
// stop() joins the watcher's thread; the library calls it when unloading,
// after the writer has stopped and before the stores close.
#pragma once

#include "folder_watcher.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vorlane {

class Store;

class LibraryWatch : public std::enable_shared_from_this<LibraryWatch> {
public:
    explicit LibraryWatch(std::weak_ptr<Store> store) : store_(std::move(store)) {}
    ~LibraryWatch() { stop(); }
    LibraryWatch(const LibraryWatch &) = delete;
    LibraryWatch &operator=(const LibraryWatch &) = delete;

    // Watches `folders` in place of the folders watched before.
    void setFolders(std::vector<std::string> folders);
    // Stops watching for good.
    void stop();

private:
    void changed(std::vector<std::string> paths);
    void startRun();
    void runEnded();

    std::weak_ptr<Store> store_;

    std::mutex watcherMutex_;
    std::unique_ptr<FolderWatcher> watcher_; // made at the first setFolders()
    bool stopped_ = false;                   // guarded by watcherMutex_

    std::mutex mutex_;
    std::set<std::string> pending_; // paths for the next run; guarded by mutex_
    std::vector<std::string> folders_; // the folders watched; guarded by mutex_
    bool running_ = false;          // a run is queued or in progress; guarded by mutex_
};

} // namespace vorlane
