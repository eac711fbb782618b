#include "folder_walk.h"

#include "media_kinds.h"
#include "tags.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string_view>
#include <unordered_map>

namespace vorlane {
namespace {

// What the index holds for a file under the folder being walked.
struct Known {
    std::int64_t id;
    FileStat stat;
    bool seen = false;
};

struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using KnownRows = std::unordered_map<std::string, Known, PathHash, std::equal_to<>>;

std::optional<FileStat> statAt(int dirFd, const char *name, int flags, bool *isDir = nullptr) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, flags) != 0)
        return std::nullopt;
    if (isDir)
        *isDir = S_ISDIR(st.st_mode);
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStat{static_cast<std::int64_t>(st.st_size),
                    static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// One walk (see walkFolder): a directory at a time, its path in path_.
class FolderWalk {
public:
    explicit FolderWalk(KnownRows known) : known_(std::move(known)) {}

    void run(const std::string &folder) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        path_ = folder == "/" ? std::string() : folder;
        if (fd < 0)
            ++changes.skipped;
        else
            walk(fd, 0, isUtf8(path_));
        for (auto &[path, k] : known_)
            if (!k.seen)
                changes.gone.push_back(k.id);
    }

    FolderChanges changes;

private:
    // Walks the directory open as `fd` (taking it over), whose path is path_.
    void walk(int fd, int depth, bool pathUtf8) {
        DIR *d = ::fdopendir(fd);
        if (!d) {
            ::close(fd);
            ++changes.skipped;
            return;
        }
        std::vector<std::string> subdirs;
        const std::size_t base = path_.size();
        while (dirent *e = ::readdir(d)) {
            const char *name = e->d_name;
            if (name[0] == '.')
                continue;
            const unsigned char type = e->d_type;
            if (type == DT_DIR) {
                subdirs.emplace_back(name);
                continue;
            }
            if (type != DT_REG && type != DT_LNK && type != DT_UNKNOWN)
                continue;
            bool isDir = false;
            if (classifyName(name) == MediaKind::None) {
                if (type == DT_UNKNOWN && !statAt(::dirfd(d), name, AT_SYMLINK_NOFOLLOW, &isDir) && isDir)
                    subdirs.emplace_back(name);
                continue;
            }
            if (!pathUtf8 || !isUtf8(name)) { // its path could not be handed back as text
                ++changes.skipped;
                continue;
            }
            auto st = statAt(::dirfd(d), name, 0);
            if (!st) { // a dangling link, or a directory named like media
                if (type == DT_UNKNOWN && !statAt(::dirfd(d), name, AT_SYMLINK_NOFOLLOW, &isDir) && isDir)
                    subdirs.emplace_back(name);
                continue;
            }
            ++changes.found;
            path_.append("/").append(name);
            auto it = known_.find(std::string_view(path_));
            if (it == known_.end()) {
                changes.todo.push_back({path_, *st});
            } else {
                it->second.seen = true;
                if (it->second.stat.size != st->size || it->second.stat.mtimeNs != st->mtimeNs)
                    changes.todo.push_back({path_, *st});
            }
            path_.resize(base);
        }
        if (depth < 64) {
            for (const auto &sub : subdirs) {
                int subFd = ::openat(::dirfd(d), sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                path_.append("/").append(sub);
                if (subFd < 0)
                    ++changes.skipped;
                else
                    walk(subFd, depth + 1, pathUtf8 && isUtf8(sub));
                path_.resize(base);
            }
        }
        ::closedir(d);
    }

    KnownRows known_;
    std::string path_;
};

// path -> (id, size, mtime) of the rows under `folder`.
KnownRows knownRows(sql::Db &db, const std::string &folder) {
    KnownRows known;
    sql::Stmt st(db.get(), "SELECT id, FieldA, FieldC, FieldD FROM media WHERE FieldA > ?1 AND FieldA < ?2");
    std::string base = folder == "/" ? "" : folder;
    st.bind(1, base + "/").bind(2, base + "0"); // '0' follows '/'
    while (st.step())
        known.emplace(st.text(1), Known{st.i64(0), FileStat{st.i64(2), st.i64(3)}});
    return known;
}

} // namespace

FolderChanges walkFolder(sql::Db &db, const std::string &folder) {
    FolderWalk walk(knownRows(db, folder));
    walk.run(folder);
    return std::move(walk.changes);
}

} // namespace vorlane
