// Indexing folders, lists of files and watched changes into a store.
//
// Threads: start*() from any thread; the runs themselves execute on the
// writer thread, one batch per step, and read tags on the pool in parallel; a
// step waits for the pool only briefly, so calls queued meanwhile go first.
// A request for a folder that is already being indexed joins that run: it is
// answered with the same count when the run ends. Every commit of a run that
// adds, changes or removes media rows moves the store's change count.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vorlane {

class Store;

// `folder` and `paths` in their normal spelling (path_text.h); listed paths
// outside the folder are not indexed (counted as skipped).
void startIndexFolder(std::int64_t port, const std::string &dataDir, const std::string &folder);
void startIndexList(std::int64_t port, const std::string &dataDir, const std::string &folder,
                    std::vector<std::string> paths);

// Brings in the paths a folder watch reported changed (changed_paths.h),
// `roots` being the library folders watched: what is new or changed is
// indexed, what is proven gone removed. Nobody is answered;
// `ended` is called once when the run is over (done, failed or cancelled),
// on the writer thread or on the thread unloading the library.
void startIndexChanges(const std::shared_ptr<Store> &store, std::vector<std::string> paths,
                       std::vector<std::string> roots, std::function<void()> ended);

enum class FileIndexed { Missing, Unchanged, Written };

// Writer thread only: makes sure `path` has an up-to-date row (reads its tags
// when it is new or changed; a path the index has no row for takes over the
// row of the file it is, when its old path is no longer there: file_moves.h)
// and says whether it had to write one. The
// caller commits, and then moves the change count when the row was written.
FileIndexed indexOneFile(Store &store, const std::string &path);

} // namespace vorlane
