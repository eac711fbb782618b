// One index per data directory: the database file, its connections, the
// folders for stored text files and the frame cache, the memo of album
// folder pictures, the change count and the watch of the library folders.
//
// Threads: Store::open from any thread. writeDb() only on the writer thread
// (and during open, before the store is published). Read connections are
// borrowed with read() from any thread, one borrower at a time each.
// changes(), folderCovers() and watch() from any thread.
#pragma once

#include "change_count.h"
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

class LibraryWatch;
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
    // Closes every store (the library is unloading; the writer and the pool
    // have stopped): stops their watches (joining the watchers' threads),
    // answers the calls waiting for changes with "cancelled", and closes.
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

    // Moved by the writer after each commit that added, changed or removed
    // media rows (not for the opened mark nor the text slots).
    ChangeCount &changes() { return changes_; }
    FolderCovers &folderCovers() { return folderCovers_; }
    // The watch of this index's library folders, made at the first call.
    LibraryWatch &watch();

    explicit Store(std::string dataDir);

private:
    friend class ReadLease;
    void giveBack(std::unique_ptr<ReadConnection> c);

    std::string dataDir_;
    sql::Db writeDb_;
    bool hasTextIndex_ = false;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<ReadConnection>> idle_;
    ChangeCount changes_;
    FolderCovers folderCovers_;
    std::mutex watchMutex_;
    std::shared_ptr<LibraryWatch> watch_; // guarded by watchMutex_
};

// Sets up a connection the way every connection of ours needs: double-quoted
// literals, the DURATION collation.
void configureConnection(sqlite3 *db);

} // namespace vorlane
