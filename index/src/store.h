// One index per data directory: the database file, its connections, the
// folders for stored text files and the frame cache, the memo of album
// folder pictures, the change count and the watch of the library folders.
//
// Opening: the database is opened for writing, switched to write-ahead
// logging and migrated, each step only when needed, so a current index is
// only read. Where it cannot be written (a read-only file, folder or mount)
// it is opened for reading alone: every read works, every write fails with
// "read_only". Where SQLite finds the file damaged, it is set aside and a new
// index started (damaged_index.h) -- at opening, or later by the writer when
// a call reports the damage (noteFailure) -- by a process that is the only
// one with the index open (index_lock.h); with another one using it, the
// damaged index stays as it is, read-only here, and the status says so. The
// new index is complete before the damaged one is moved, and an opening
// finishes a replacement that a process died in (index_replacement.h).
// When another process keeps the index lock exclusive past a bounded wait
// (5 s), the index is opened read-only and the status says so; where there
// is no file to read then, the opening fails with "busy".
//
// Threads: Store::open from any thread. writeDb() only on the writer thread
// (and during open, before the store is published); the writer also rebuilds
// a damaged index. Read connections are borrowed with read() from any
// thread, one borrower at a time each. changes(), folderCovers() and watch()
// from any thread. interruptAll() from the thread unloading the library.
#pragma once

#include "change_count.h"
#include "folder_covers.h"
#include "index_lock.h"
#include "read_connection.h"
#include "sqlite.h"

#include <atomic>
#include <chrono>
#include <map>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vorlane {

inline constexpr const char *kDatabaseName = "index.db";
inline constexpr const char *kLockName = "index.lock"; // index_lock.h
inline constexpr const char *kFilesFolder = "files";
inline constexpr const char *kFrameCacheFolder = "frames";

// How long one call may read: the application's clause texts are not ours,
// and one can ask for work without end (a join of the table with itself a
// few times, a recursive query that never stops). Ours take milliseconds.
inline constexpr std::chrono::seconds kReadTimeLimit{5};

class LibraryWatch;
class Store;

// A borrowed read-only connection; goes back to its store when destroyed.
class ReadLease {
public:
    ReadLease(std::shared_ptr<Store> store, std::unique_ptr<ReadConnection> c, std::uint64_t generation);
    ~ReadLease();
    ReadLease(ReadLease &&) = default;
    ReadLease &operator=(ReadLease &&) = delete;
    ReadConnection &connection() { return *c_; }
    sqlite3 *db() { return c_->get(); }

private:
    std::shared_ptr<Store> store_;
    std::unique_ptr<ReadConnection> c_;
    std::uint64_t generation_; // of the database file it reads
};

class Store : public std::enable_shared_from_this<Store> {
public:
    // Opens (creating and migrating when needed) the index inside dataDir.
    static std::shared_ptr<Store> open(const std::string &dataDir);
    // The store this process opened whose stored-files folder is `folder`
    // (as filesDir() gives it), or null.
    static std::shared_ptr<Store> withFilesFolder(const std::string &folder);
    // A call on dataDir failed with `f` (see the member below). Opens nothing.
    static void noteFailure(const std::string &dataDir, const Failure &f);
    // The library is unloading: every statement running on any connection is
    // interrupted, and every statement started from now on ends at once.
    static void interruptAll();
    static bool stopping();
    // `f`, or "cancelled" when `f` is a statement interrupted by interruptAll.
    static Failure unlessCancelled(const Failure &f);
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

    // Throws Failure("read_only") when the index cannot be updated.
    sql::Db &writeDb();
    // A read connection for one call; its statements stop after kReadTimeLimit.
    ReadLease read();
    // True when the index has its substring index for the search text
    // (media_text, an FTS5 trigram index of Field1).
    bool hasTextIndex() const { return hasTextIndex_; }
    // True when the index can only be read here; readOnlyNote() says why.
    bool readOnly() const { return readOnly_; }
    std::string readOnlyNote() const;

    // A call on this index failed with `f`: when SQLite says the file is
    // damaged, the writer checks the file and, when it is, sets it aside and
    // starts a new index, carrying over what it can (damaged_index.h).
    void noteFailure(const Failure &f);

    // Folders whose rows stay because they cannot be seen now: a library
    // folder missing or unreadable, a folder read on another device than its
    // rows were seen on (a disk not mounted). A walk of `walked` says what it
    // found unavailable in it (`places`, maybe none), in place of what any
    // walk of it or of a folder in it said before; a run over single paths
    // only adds places. Any thread.
    void noteUnavailable(const std::string &walked, std::vector<std::string> places);
    void addUnavailable(const std::vector<std::string> &places);
    // Every such place, sorted, each once.
    std::vector<std::string> unavailableFolders() const;

    // Moved by the writer after each commit that added, changed or removed
    // media rows (not for the opened mark nor the text slots), and once when
    // a damaged index was replaced.
    ChangeCount &changes() { return changes_; }
    FolderCovers &folderCovers() { return folderCovers_; }
    // The watch of this index's library folders, made at the first call.
    LibraryWatch &watch();

    explicit Store(std::string dataDir);

private:
    friend class ReadLease;
    void giveBack(std::unique_ptr<ReadConnection> c, std::uint64_t generation);

    void openDatabase();
    void openForWriting();
    sql::Db openWriter(const std::string &path);
    void openForReading(const std::string &why);
    void openLockedElsewhere();
    sql::Db openReader() const;
    bool finishReplacement();
    void replaceDamaged(const std::string &found);
    std::string buildReplacement(std::string &outcome);
    void keepDamaged(const std::string &found);
    void markReadOnly(std::string note);
    void rebuildIfDamaged();
    void interrupt();

    std::string dataDir_;
    std::mutex writerMutex_; // taken to replace writeDb_ and by interrupt()
    sql::Db writeDb_;
    std::atomic<bool> hasTextIndex_{false};
    IndexLock lock_;
    std::atomic<bool> readOnly_{false};
    bool immutable_ = false; // readers open the file as immutable (sql::Db::immutable); set before publishing
    mutable std::mutex noteMutex_;
    std::string readOnlyNote_; // guarded by noteMutex_
    std::atomic<bool> rebuildQueued_{false};
    std::mutex poolMutex_;
    std::uint64_t generation_ = 0; // moves when the database file is replaced; guarded by poolMutex_
    std::vector<std::unique_ptr<ReadConnection>> idle_;
    std::vector<ReadConnection *> busy_; // lent out now; guarded by poolMutex_
    ChangeCount changes_;
    FolderCovers folderCovers_;
    mutable std::mutex unavailableMutex_;
    std::map<std::string, std::vector<std::string>> unavailable_; // walked -> places; guarded by unavailableMutex_
    std::mutex watchMutex_;
    std::shared_ptr<LibraryWatch> watch_; // guarded by watchMutex_
};

// Sets up a connection the way every connection of ours needs: double-quoted
// literals, the DURATION collation, the folded LIKE and search tokenizer
// (folded_search.h).
void configureConnection(sqlite3 *db);

} // namespace vorlane
