#include "changed_paths.h"

#include "media_kinds.h"
#include "path_text.h"
#include "tags.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace vorlane {

ListedFiles::ListedFiles(sql::Db &db)
    : known_(db.get(), "SELECT id, FieldC, FieldD, dev, ino FROM media WHERE FieldA = ?1") {}

void ListedFiles::away(const std::string &path, std::int64_t id, std::int64_t dev, const std::string &top,
                       FolderChanges &out) {
    if (proof_.provenGone(path, dev, top))
        out.gone.push_back(id);
    else
        out.vanished.push_back(id);
}

void ListedFiles::compare(const std::string &path, const std::string &top, FolderChanges &out) {
    const std::string name = path.substr(path.find_last_of(kPathSeparator) + 1);
    if (classifyName(name) == MediaKind::None)
        return;
    if (!isUtf8(path)) {
        ++out.skipped;
        return;
    }
    struct Known {
        std::int64_t id;
        FileStat stat;
    };
    std::optional<Known> known;
    known_.bind(1, path);
    if (known_.step())
        known = Known{known_.i64(0), FileStat{known_.i64(1), known_.i64(2), known_.i64(3), known_.i64(4)}};
    known_.reset();
    const PathLook look = lookAt(path);
    const auto &stat = look.file;
    if (!stat) {
        if (!known)
            return;
        if (look.error == 0) // there, and no longer a file
            out.gone.push_back(known->id);
        else if (look.absent())
            away(path, known->id, known->stat.dev, top, out);
        return; // anything else: not to be seen now
    }
    ++out.found;
    if (!known || known->stat.size != stat->size || known->stat.mtimeNs != stat->mtimeNs || known->stat.ino == 0)
        out.todo.push_back({path, *stat});
}

namespace {
// The library folder `path` lies in or is (the longest that holds it); empty when none.
std::string rootOf(const std::string &path, const std::vector<std::string> &roots) {
    std::string best;
    for (const auto &root : roots)
        if ((path == root || isInside(path, root)) && root.size() > best.size())
            best = root;
    return best;
}
} // namespace

FolderChanges planChangedPaths(sql::Db &db, const std::vector<std::string> &paths,
                               const std::vector<std::string> &roots) {
    FolderChanges out;
    ListedFiles files(db);
    sql::Stmt under(db.get(), "SELECT id, FieldA, dev FROM media WHERE FieldA > ?1 AND FieldA < ?2");
    for (const auto &path : paths) {
        const PathLook look = lookAt(path);
        if (look.directory) {
            FolderChanges walked = walkFolder(db, path);
            out.todo.insert(out.todo.end(), std::make_move_iterator(walked.todo.begin()),
                            std::make_move_iterator(walked.todo.end()));
            out.gone.insert(out.gone.end(), walked.gone.begin(), walked.gone.end());
            out.unavailable.insert(out.unavailable.end(), walked.unavailable.begin(), walked.unavailable.end());
            out.found += walked.found;
            out.skipped += walked.skipped;
            out.skippedFolders += walked.skippedFolders;
            out.tooDeep += walked.tooDeep;
            continue;
        }
        if (look.error != 0 && !look.absent())
            continue; // there, but not to be seen now: nothing is known of it
        const std::string top = rootOf(path, roots);
        files.compare(path, top, out);
        // The rows below the folder: from path and a separator up to path and
        // the character after it ('0' after '/', ']' after a backslash).
        under.bind(1, path + kPathSeparator).bind(2, path + static_cast<char>(kPathSeparator + 1));
        while (under.step())
            files.away(under.text(1), under.i64(0), under.i64(2), top, out);
        under.reset();
    }
    out.unavailable.insert(out.unavailable.end(), files.elsewhere().begin(), files.elsewhere().end());
    // A file can be reported on its own and inside a folder walked.
    std::sort(out.todo.begin(), out.todo.end(), [](const Candidate &a, const Candidate &b) { return a.path < b.path; });
    out.todo.erase(std::unique(out.todo.begin(), out.todo.end(),
                               [](const Candidate &a, const Candidate &b) { return a.path == b.path; }),
                   out.todo.end());
    for (auto *ids : {&out.gone, &out.vanished}) {
        std::sort(ids->begin(), ids->end());
        ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    }
    // A row found gone by one path and only vanished by another is gone.
    std::erase_if(out.vanished, [&](std::int64_t id) { return std::binary_search(out.gone.begin(), out.gone.end(), id); });
    return out;
}

} // namespace vorlane
