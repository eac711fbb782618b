// One index per data directory: the database file, its connections and the
// folders for stored text files and the frame cache.
//
// Threads: Store::open from any thread. writeDb() only on the writer thread
// (and during open, before the store is published). Read connections are
// borrowed with read() from any thread, one borrower at a time each.
#pragma once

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
    ReadLease(std::shared_ptr<Store> store, sql::Db db);
    ~ReadLease();
    ReadLease(ReadLease &&) = default;
    ReadLease &operator=(ReadLease &&) = delete;
    sql::Db &db() { return db_; }

private:
    std::shared_ptr<Store> store_;
    sql::Db db_;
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

    explicit Store(std::string dataDir);

private:
    friend class ReadLease;
    void giveBack(sql::Db db);

    std::string dataDir_;
    sql::Db writeDb_;
    std::mutex poolMutex_;
    std::vector<sql::Db> idle_;
};

// Sets up a connection the way every connection of ours needs: double-quoted
// literals, the DURATION collation.
void configureConnection(sqlite3 *db);

} // namespace vorlane
