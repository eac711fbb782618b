// One index per data directory: the database file, its connections, the
// folders for stored text files and the frame cache, and the memo of album
// folder pictures.
//
// Threads: Store::open from any thread. writeDb() only on the writer thread
// (and during open, before the store is published). Read connections are
// borrowed with read() from any thread, one borrower at a time each.
// folderCovers() from any thread.
#pragma once

#include "folder_covers.h"
#include "read_connection.h"
#include "sqlite.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorlane {

inline constexpr const char *kDatabaseName = "index.db";
inline constexpr const char *kFilesFolder = "files";
inline constexpr const char *kFrameCacheFolder = "frames";

class Store;

// A borrowed read-only connection; goes back to its store when destroyed.
class ReadLease {
public:
    ReadLease(std::shared_ptr<Store> store, std::unique_ptr<ReadConnection> c);
    ~ReadLease();
    ReadLease(ReadLease &&) = default;
    ReadLease &operator=(ReadLease &&) = delete;
    ReadConnection &connection() { return *c_; }
    sqlite3 *db() { return c_->get(); }

private:
    std::shared_ptr<Store> store_;
    std::unique_ptr<ReadConnection> c_;
};

class Store : public std::enable_shared_from_this<Store> {
public:
    // Opens (creating and migrating when needed) the index inside dataDir.
    static std::shared_ptr<Store> open(const std::string &dataDir);
    // Closes every store (the library is unloading; no thread uses them).
    static void closeAll();
    // Builds the registry of stores early, so that it outlives the threads.
    static void prepareRegistry();

    const std::string &dataDir() const { return dataDir_; }
    std::string dbPath() const;
    std::string filesDir() const;
    std::string frameCacheDir() const;

    sql::Db &writeDb() { return writeDb_; }
    ReadLease read();
    // True when the index has its substring index for the search text
    // (media_text, an FTS5 trigram index of Field1).
    bool hasTextIndex() const { return hasTextIndex_; }
    FolderCovers &folderCovers() { return folderCovers_; }

    explicit Store(std::string dataDir);

private:
    friend class ReadLease;
    void giveBack(std::unique_ptr<ReadConnection> c);

    std::string dataDir_;
    sql::Db writeDb_;
    bool hasTextIndex_ = false;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<ReadConnection>> idle_;
    FolderCovers folderCovers_;
};

// Sets up a connection the way every connection of ours needs: double-quoted
// literals, the DURATION collation.
void configureConnection(sqlite3 *db);

} // namespace vorlane
