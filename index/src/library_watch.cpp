#include "library_watch.h"

#include "indexer.h"
#include "store.h"

namespace vorlane {

void LibraryWatch::setFolders(std::vector<std::string> folders) {
    std::lock_guard lock(watcherMutex_);
    if (stopped_)
        return;
    if (!watcher_)
        watcher_ = FolderWatcher::create([this](std::vector<std::string> paths) { changed(std::move(paths)); });
    {
        std::lock_guard lock(mutex_);
        folders_ = folders;
    }
    // The watcher's thread may be delivering meanwhile: changed() takes only mutex_.
    watcher_->watch(std::move(folders));
}

void LibraryWatch::stop() {
    std::unique_ptr<FolderWatcher> watcher;
    {
        std::lock_guard lock(watcherMutex_);
        stopped_ = true;
        watcher.swap(watcher_);
    }
    watcher.reset(); // joins its thread: no delivery after this
}

void LibraryWatch::changed(std::vector<std::string> paths) {
    {
        std::lock_guard lock(mutex_);
        pending_.insert(std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
    }
    startRun();
}

// Starts a run over the pending paths unless one is under way. Called
// without the lock: scheduling on a stopping writer ends the run at once,
// which comes back here through runEnded().
void LibraryWatch::startRun() {
    std::vector<std::string> paths, roots;
    {
        std::lock_guard lock(mutex_);
        if (running_ || pending_.empty())
            return;
        roots = folders_;
        paths.assign(pending_.begin(), pending_.end());
        pending_.clear();
        running_ = true;
    }
    auto store = store_.lock();
    if (!store) {
        std::lock_guard lock(mutex_);
        running_ = false;
        return;
    }
    std::weak_ptr<LibraryWatch> self = weak_from_this();
    startIndexChanges(store, std::move(paths), std::move(roots), [self] {
        if (auto watch = self.lock())
            watch->runEnded();
    });
}

void LibraryWatch::runEnded() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    startRun();
}

} // namespace vorlane
