#include "folder_walk.h"

#include "file_identity.h"

#include "media_kinds.h"
#include "regular_file.h"
#include "runtime.h"
#include "tags.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <condition_variable>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorlane {
namespace {

// Asks the kernel for the pages of a fresh buffer in one call, where filling
// it would take a fault per page (a buffer this size comes straight from the
// system, as the run before gave its memory back). Only a hint.
void prefault(void *data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = 4096;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)size;
#endif
}

// What the index holds for the files under the folder being walked: path ->
// (id, size, modification time), with a mark for the ones the walk finds,
// and for each folder the number of rows directly in it. Built once, then
// only looked up (from every worker; each path is found once, by one worker,
// so the marks need no lock). The paths lie back to back in one buffer and
// the tables are open-addressed: a rescan looks up every file, and a node
// and a string per row would cost as much as the lookups. A row is kept
// small for the same reason: the device a file was last seen on matters only
// when a file is missing, and is read then (decideGone).
class KnownRows {
public:
    struct Row {
        std::size_t at;      // the path in text_
        std::uint32_t size;  // its length
        bool seen = false;
        bool bare = false;   // recorded without its identity: to be read again
        std::int64_t id;
        std::int64_t fileSize;
        std::int64_t mtimeNs;
    };

    // Room for `rows` paths of about `pathSize` bytes.
    void reserve(std::size_t rows, std::size_t pathSize) {
        rows_.reserve(rows);
        text_.reserve(rows * pathSize);
        prefault(rows_.data(), rows_.capacity() * sizeof(Row));
        prefault(text_.data(), text_.capacity());
    }
    void add(std::string_view path, std::int64_t id, std::int64_t size, std::int64_t mtimeNs, bool bare) {
        rows_.push_back(Row{text_.size(), static_cast<std::uint32_t>(path.size()), false, bare, id, size, mtimeNs});
        text_.append(path);
    }
    // Builds the tables; call once, after the last add().
    void index() {
        std::size_t capacity = 16;
        while (capacity < rows_.size() * 2)
            capacity *= 2;
        slots_.reserve(capacity);
        prefault(slots_.data(), capacity * sizeof(std::uint32_t));
        slots_.assign(capacity, kEmpty);
        for (std::uint32_t r = 0; r < rows_.size(); ++r)
            slots_[free(slots_, hash(path(rows_[r])))] = r;
        // The rows come in path order, so most follow one of their folder.
        folderSlots_.assign(capacity, kEmpty);
        std::uint32_t last = kEmpty;
        for (const Row &row : rows_) {
            const std::string_view folder = parentOf(path(row));
            if (last == kEmpty || name(folders_[last]) != folder) {
                const std::size_t h = hash(folder);
                last = findFolder(folder, h);
                if (last == kEmpty) {
                    last = static_cast<std::uint32_t>(folders_.size());
                    folderSlots_[free(folderSlots_, h)] = last;
                    folders_.push_back(Folder{row.at, static_cast<std::uint32_t>(folder.size()), 0});
                }
            }
            ++folders_[last].rows;
        }
    }
    Row *find(std::string_view path) {
        if (slots_.empty())
            return nullptr;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash(path) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == kEmpty)
                return nullptr;
            Row &row = rows_[slots_[i]];
            if (this->path(row) == path)
                return &row;
        }
    }
    // The rows whose file lies directly in `folder`.
    std::uint32_t rowsIn(std::string_view folder) const {
        const std::uint32_t f = findFolder(folder, hash(folder));
        return f == kEmpty ? 0 : folders_[f].rows;
    }
    const std::vector<Row> &rows() const { return rows_; }
    std::string_view path(const Row &r) const { return std::string_view(text_).substr(r.at, r.size); }

    static std::string_view parentOf(std::string_view path) {
        const auto cut = path.find_last_of('/');
        return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
    }

private:
    struct Folder {
        std::size_t at;     // its path in text_ (the start of a path below it)
        std::uint32_t size; // its length
        std::uint32_t rows;
    };

    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    static std::size_t hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
    // The first empty slot of the probe sequence of `h` (a table never fills).
    static std::size_t free(const std::vector<std::uint32_t> &slots, std::size_t h) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = h & mask;
        while (slots[i] != kEmpty)
            i = (i + 1) & mask;
        return i;
    }
    std::string_view name(const Folder &f) const { return std::string_view(text_).substr(f.at, f.size); }
    std::uint32_t findFolder(std::string_view folder, std::size_t h) const {
        if (folderSlots_.empty())
            return kEmpty;
        const std::size_t mask = folderSlots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            if (folderSlots_[i] == kEmpty || name(folders_[folderSlots_[i]]) == folder)
                return folderSlots_[i];
        }
    }

    std::string text_;
    std::vector<Row> rows_;
    std::vector<std::uint32_t> slots_; // row numbers; kEmpty where none
    std::vector<Folder> folders_;      // the folders of the rows
    std::vector<std::uint32_t> folderSlots_; // folder numbers; kEmpty where none
};

// A regular file's size and time; `isDir` and `other` (something that is
// neither a regular file nor a folder: a FIFO, a socket, a device) when given.
// `error` gets the stat's errno when it fails, 0 otherwise.
std::optional<FileStat> statAt(int dirFd, const char *name, int flags, bool *isDir = nullptr, bool *other = nullptr,
                               int *error = nullptr) {
    struct stat st {};
    const bool failed = ::fstatat(dirFd, name, &st, flags) != 0;
    if (error)
        *error = failed ? errno : 0;
    if (failed)
        return std::nullopt;
    if (isDir)
        *isDir = S_ISDIR(st.st_mode);
    if (other)
        *other = !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
    return regularFileStat(st);
}

// path -> (id, size, mtime) of the rows under `folder`.
KnownRows knownRows(sql::Db &db, const std::string &folder) {
    KnownRows known;
    {
        sql::Stmt last(db.get(), "SELECT files FROM folders WHERE path = ?1");
        last.bind(1, folder);
        if (last.step())
            known.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, last.i64(0))), folder.size() + 64);
    }
    // Rows without an identity (written before it was kept) are rare once a
    // walk has read them again: counting the rows and the entries of the
    // index of inodes spares every row that column when there are none.
    auto number = [&db](const char *query) {
        sql::Stmt st(db.get(), query);
        return st.step() ? st.i64(0) : -1;
    };
    const bool anyBare = number("SELECT count(*) FROM media") != number("SELECT count(*) FROM media WHERE ino IS NOT NULL")
                         || number("SELECT EXISTS (SELECT 1 FROM media WHERE ino = 0)") != 0;
    sql::Stmt st(db.get(), anyBare ? "SELECT id, FieldA, FieldC, FieldD, ifnull(ino, 0) = 0 FROM media"
                                     " WHERE FieldA > ?1 AND FieldA < ?2"
                                   : "SELECT id, FieldA, FieldC, FieldD FROM media WHERE FieldA > ?1 AND FieldA < ?2");
    std::string base = folder == "/" ? "" : folder;
    st.bind(1, base + "/").bind(2, base + "0"); // '0' follows '/'
    while (st.step())
        known.add(st.view(1), st.i64(0), st.i64(2), st.i64(3), anyBare && st.i64(4) != 0);
    known.index();
    return known;
}

// One walk (see walkFolder). Directories wait in a queue that several
// workers take from: the walk is almost all system calls (a stat per file),
// which run in parallel. The writer loads the known rows meanwhile; until
// they are there, workers put what they find aside, and afterwards look it
// up themselves. Each worker marks the rows it finds (each path is found
// once, by one worker) and keeps its own changes until the end.
class FolderWalk {
public:
    FolderChanges run(sql::Db &db, const std::string &folder) {
        folder_ = folder;
        std::string root = folder == "/" ? std::string() : folder;
        const bool rootUtf8 = isUtf8(root);
        queue_.push_back(Dir{std::move(root), 0, rootUtf8, nullptr, {}});
        constexpr std::size_t kHelpers = 2;
        std::vector<Part> parts(kHelpers + 1);
        std::vector<std::future<void>> helpers;
        for (std::size_t h = 1; h <= kHelpers; ++h)
            helpers.push_back(onPool([this, &parts, h] { work(parts[h]); }));
        std::exception_ptr error;
        try {
            known_ = knownRows(db, folder);
        } catch (...) {
            error = std::current_exception();
        }
        ready_.store(true, std::memory_order_release);
        try {
            work(parts[0]);
        } catch (...) {
            error = error ? error : std::current_exception();
        }
        for (auto &f : helpers) { // all of them, before anything leaves this frame
            try {
                f.get();
            } catch (...) {
                error = error ? error : std::current_exception();
            }
        }
        if (error)
            std::rethrow_exception(error);

        FolderChanges all;
        for (auto &part : parts) {
            all.unseen.insert(all.unseen.end(), std::make_move_iterator(part.changes.unseen.begin()),
                              std::make_move_iterator(part.changes.unseen.end()));
            all.rootUnseen = all.rootUnseen || part.changes.rootUnseen;
            for (auto &c : part.early)
                compare(std::move(c.path), c.stat, part.changes);
            all.todo.insert(all.todo.end(), std::make_move_iterator(part.changes.todo.begin()),
                            std::make_move_iterator(part.changes.todo.end()));
            all.found += part.changes.found;
            all.skipped += part.changes.skipped;
            all.skippedFolders += part.changes.skippedFolders;
            all.tooDeep += part.changes.tooDeep;
        }
        // In path order, whatever order the workers met them in: new rows get
        // their ids in that order, the same from one run to the next.
        std::sort(all.todo.begin(), all.todo.end(),
                  [](const Candidate &a, const Candidate &b) { return a.path < b.path; });
        if (all.rootUnseen)
            return all;
        for (auto &part : parts)
            for (auto &[path, dev] : part.read)
                read_.emplace(std::move(path), dev);
        decideGone(db, all);
        return all;
    }

    // Whether a row's path is one the walk could not see, or lies in a folder
    // it could not see into.
    static bool underUnseen(std::string_view path, const std::vector<std::string> &unseen) {
        for (const std::string &place : unseen) {
            if (path.size() >= place.size() && path.compare(0, place.size(), place) == 0
                && (path.size() == place.size() || path[place.size()] == '/'))
                return true;
        }
        return false;
    }

private:
    static std::string_view parentOf(std::string_view path) { return KnownRows::parentOf(path); }

    // Which of the rows not found are gone (see walkFolder); the others stay,
    // and a folder read on another device than theirs is unavailable. The
    // devices rows were last seen on are read here, for the rows that need
    // them: the ones not found, and where one of those was not last seen on
    // the device its folder was read on, the ones found beside it.
    void decideGone(sql::Db &db, FolderChanges &all) {
        std::vector<const KnownRows::Row *> missing;
        for (const auto &row : known_.rows())
            if (!row.seen && !underUnseen(known_.path(row), all.unseen))
                missing.push_back(&row);
        if (missing.empty())
            return;
        sql::Stmt device(db.get(), "SELECT dev FROM media WHERE id = ?1");
        auto deviceOf = [&device](const KnownRows::Row &row) {
            device.bind(1, row.id);
            const std::int64_t dev = device.step() ? device.i64(0) : 0;
            device.reset();
            return dev;
        };
        struct Missing {
            const KnownRows::Row *row;
            std::int64_t dev;
        };
        std::vector<Missing> toVouch; // read on another device than its row's
        std::unordered_map<std::string_view, std::unordered_set<std::int64_t>> vouched; // folder -> devices
        GoneProof proof;
        std::unordered_set<std::string> away;
        for (const KnownRows::Row *row : missing) {
            const std::string_view path = known_.path(*row);
            const std::int64_t dev = deviceOf(*row);
            if (auto it = read_.find(std::string(parentOf(path))); it != read_.end()) {
                if (dev == it->second) {
                    all.gone.push_back(row->id);
                } else {
                    toVouch.push_back({row, dev});
                    vouched.emplace(parentOf(path), std::unordered_set<std::int64_t>{});
                }
            } else if (proof.provenGone(std::string(path), dev, folder_)) {
                all.gone.push_back(row->id);
            }
        }
        if (!toVouch.empty()) {
            // The devices that the files found in those folders were last seen on.
            for (const auto &row : known_.rows())
                if (row.seen)
                    if (auto it = vouched.find(parentOf(known_.path(row))); it != vouched.end())
                        it->second.insert(deviceOf(row));
            for (const Missing &m : toVouch) {
                const std::string_view parent = parentOf(known_.path(*m.row));
                if (vouched[parent].count(m.dev))
                    all.gone.push_back(m.row->id);
                else
                    away.emplace(parent);
            }
        }
        away.insert(proof.elsewhere().begin(), proof.elsewhere().end());
        all.unavailable.assign(away.begin(), away.end());
        std::sort(all.unavailable.begin(), all.unavailable.end());
    }

    // An open directory, closed when the last of its subdirectories waiting
    // in the queue has been opened from it.
    struct OpenDir {
        int fd;
        explicit OpenDir(int f) : fd(f) {}
        OpenDir(const OpenDir &) = delete;
        OpenDir &operator=(const OpenDir &) = delete;
        ~OpenDir() { ::close(fd); }
    };
    struct Dir {
        std::string path; // "" for the root folder "/"
        int depth;
        bool pathUtf8;
        // The parent, still open, and this directory's name in it: opening
        // relative to it spares the kernel a walk down the whole path.
        std::shared_ptr<const OpenDir> parent;
        std::string name;
    };
    struct Part {
        FolderChanges changes;
        std::vector<Candidate> early; // found before the known rows were loaded
        std::vector<std::pair<std::string, std::int64_t>> read; // folders read to their end, with their device
    };

    // A media file found: new, changed or as known. Whether it is the first
    // find of a row (a folder changed while it is read may list a name twice).
    bool compare(std::string_view path, const FileStat &st, FolderChanges &out) {
        KnownRows::Row *row = known_.find(path);
        if (!row) {
            out.todo.push_back({std::string(path), st});
            return false;
        }
        const bool first = !row->seen;
        row->seen = true;
        if (row->fileSize != st.size || row->mtimeNs != st.mtimeNs || row->bare)
            out.todo.push_back({std::string(path), st});
        return first;
    }

    // Takes directories from the queue until it is empty and no worker can
    // add to it any more.
    void work(Part &out) {
        std::vector<Dir> found;
        for (;;) {
            Dir dir;
            {
                std::unique_lock lock(mutex_);
                more_.wait(lock, [this] { return !queue_.empty() || busy_ == 0; });
                if (queue_.empty())
                    return;
                dir = std::move(queue_.back());
                queue_.pop_back();
                ++busy_;
            }
            found.clear();
            try {
                read(dir, out, found);
            } catch (...) { // out of memory: the others must not wait for this one
                {
                    std::lock_guard lock(mutex_);
                    --busy_;
                }
                more_.notify_all();
                throw;
            }
            {
                std::lock_guard lock(mutex_);
                for (auto &d : found)
                    queue_.push_back(std::move(d));
                --busy_;
            }
            more_.notify_all();
        }
    }

    // Opens a directory found by the walk: relative to its parent when that
    // is still open, by its whole path otherwise (the root, or no descriptor
    // left for the relative open). A subdirectory was a directory, not a link
    // to one, when its parent was read: it is not followed if it became one.
    static int openDir(const Dir &dir) {
        constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        if (dir.parent) {
            const int fd = ::openat(dir.parent->fd, dir.name.c_str(), flags | O_NOFOLLOW);
            if (fd >= 0 || (errno != EMFILE && errno != ENFILE))
                return fd;
            return ::open(dir.path.c_str(), flags | O_NOFOLLOW);
        }
        return ::open(dir.path.empty() ? "/" : dir.path.c_str(), flags);
    }

    // Reads one directory: its media files against the known rows, its
    // subdirectories into `subdirs`.
    void read(const Dir &dir, Part &out, std::vector<Dir> &subdirs) {
        const int fd = openDir(dir);
        if (fd < 0) {
            ++out.changes.skippedFolders;
            // A subfolder that went away between its listing and its opening
            // is gone with its files; anything else is only unseen.
            if (!dir.parent && dir.depth == 0)
                out.changes.rootUnseen = true;
            else if (errno != ENOENT && errno != ENOTDIR)
                out.changes.unseen.push_back(dir.path);
            return;
        }
        auto open = std::make_shared<const OpenDir>(fd);
        std::string path = dir.path;
        const std::size_t base = path.size();
        auto subdir = [&](const char *name) {
            if (dir.depth < kMaxDepth) {
                subdirs.push_back(Dir{dir.path + "/" + name, dir.depth + 1, dir.pathUtf8 && isUtf8(name), open, name});
            } else {
                ++out.changes.tooDeep;
                out.changes.unseen.push_back(dir.path + "/" + name);
            }
        };
        std::uint32_t known = 0; // rows found
        const std::size_t early = out.early.size();
        // The entries come straight from the kernel, in large reads.
        alignas(dirent64) char buffer[32768];
        for (;;) {
            const ssize_t got = ::getdents64(fd, buffer, sizeof buffer);
            if (got < 0) { // read to its end: what it holds beyond is unseen
                out.changes.unseen.push_back(dir.path);
                break;
            }
            if (got == 0) {
                // Read to its end: the proof that a file of one of its rows
                // is gone, when it was read on the device that file was last
                // seen on. Its device is needed only if a row is left unfound.
                if (!everyRowFound(dir, out, early, known)) {
                    struct stat st {};
                    if (::fstat(fd, &st) == 0)
                        out.read.emplace_back(dir.path, static_cast<std::int64_t>(st.st_dev));
                }
                break;
            }
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const dirent64 *>(buffer + at);
                at += e->d_reclen;
                entry(fd, e->d_name, e->d_type, dir, out, path, base, subdir, known);
            }
        }
    }

    // Whether every row directly in a folder just read was found there.
    // Files put aside from `early` on, found before the known rows were
    // there, are looked up now if they are; if not, the answer is no.
    bool everyRowFound(const Dir &dir, Part &out, std::size_t early, std::uint32_t known) {
        if (!ready_.load(std::memory_order_acquire))
            return false;
        for (std::size_t i = early; i < out.early.size(); ++i)
            known += compare(out.early[i].path, out.early[i].stat, out.changes) ? 1 : 0;
        out.early.resize(early);
        return known_.rowsIn(dir.path) == known;
    }

    // One entry of a directory being read; `known` counts the rows found.
    template <typename Subdir>
    void entry(int fd, const char *name, unsigned char type, const Dir &dir, Part &out, std::string &path,
               std::size_t base, Subdir &subdir, std::uint32_t &known) {
        if (name[0] == '.')
            return;
        if (type == DT_DIR) {
            subdir(name);
            return;
        }
        if (!mayBeRegularFile(type)) { // a FIFO, a socket or a device named like media
            if (type != DT_DIR && classifyName(name) != MediaKind::None)
                ++out.changes.skipped;
            return;
        }
        bool isDir = false;
        int error = 0;
        if (classifyName(name) == MediaKind::None) {
            // An entry of unknown type (some network and FUSE file systems):
            // a folder to enter, or, when it cannot be looked at, a place unseen.
            if (type == DT_UNKNOWN && !statAt(fd, name, AT_SYMLINK_NOFOLLOW, &isDir, nullptr, &error)) {
                if (isDir)
                    subdir(name);
                else if (error != 0 && error != ENOENT && error != ENOTDIR)
                    out.changes.unseen.push_back(path + "/" + name);
            }
            return;
        }
        if (!dir.pathUtf8 || !isUtf8(name)) { // its path could not be handed back as text
            ++out.changes.skipped;
            return;
        }
        bool other = false;
        auto st = statAt(fd, name, 0, nullptr, &other, &error);
        if (!st) { // a dangling link, a directory named like media, or no file at all
            if (other)
                ++out.changes.skipped;
            else if (error != 0 && error != ENOENT && error != ENOTDIR) // there, but not to be seen now
                out.changes.unseen.push_back(path + "/" + name);
            else if (type == DT_UNKNOWN && !statAt(fd, name, AT_SYMLINK_NOFOLLOW, &isDir) && isDir)
                subdir(name);
            return;
        }
        ++out.changes.found;
        path.append("/").append(name);
        if (ready_.load(std::memory_order_acquire))
            known += compare(path, *st, out.changes) ? 1 : 0;
        else
            out.early.push_back({path, *st});
        path.resize(base);
    }

    std::string folder_;            // the folder walked
    KnownRows known_;               // written before ready_, only read after
    std::unordered_map<std::string, std::int64_t> read_; // folders read to their end -> device; after the walk
    std::atomic<bool> ready_{false};
    std::mutex mutex_;
    std::condition_variable more_;
    std::vector<Dir> queue_; // guarded by mutex_
    int busy_ = 0;           // workers reading a directory; guarded by mutex_
};

} // namespace

FolderChanges walkFolder(sql::Db &db, const std::string &folder) { return FolderWalk().run(db, folder); }

} // namespace vorlane
