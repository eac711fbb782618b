// The folder watcher on Windows: a placeholder that watches nothing yet, so
// the index there changes only through indexing runs. Its successor reads
// ReadDirectoryChangesW (with bWatchSubtree) on each folder from one thread
// and delivers the same batches as the Linux watcher.
#include "folder_watcher.h"

namespace vorlane {
namespace {

class NoWatcher final : public FolderWatcher {
public:
    void watch(std::vector<std::string>) override {}
};

} // namespace

std::unique_ptr<FolderWatcher> FolderWatcher::create(Deliver) { return std::make_unique<NoWatcher>(); }

} // namespace vorlane
