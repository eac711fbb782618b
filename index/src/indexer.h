// Indexing folders and lists of files into a store.
//
// Threads: start*() from any thread; the runs themselves execute on the
// writer thread, one batch per step, and read tags on the pool in parallel.
// A request for a folder that is already being indexed joins that run: it is
// answered with the same count when the run ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

class Store;

void startIndexFolder(std::int64_t port, const std::string &dataDir, const std::string &folder);
void startIndexList(std::int64_t port, const std::string &dataDir, const std::string &folder,
                    std::vector<std::string> paths);

// Writer thread only: makes sure `path` has an up-to-date row (reads its tags
// when it is new or changed). Returns false when the file does not exist.
bool indexOneFile(Store &store, const std::string &path);

} // namespace vorlane
