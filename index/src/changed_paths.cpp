#include "changed_paths.h"

#include "media_kinds.h"
#include "path_text.h"
#include "tags.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <system_error>

namespace vorlane {

ListedFiles::ListedFiles(sql::Db &db) : known_(db.get(), "SELECT id, FieldC, FieldD FROM media WHERE FieldA = ?1") {}

void ListedFiles::compare(const std::string &path, FolderChanges &out) {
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
        known = Known{known_.i64(0), FileStat{known_.i64(1), known_.i64(2)}};
    known_.reset();
    const auto stat = statFile(path);
    if (!stat) {
        if (known)
            out.gone.push_back(known->id);
        return;
    }
    ++out.found;
    if (!known || known->stat.size != stat->size || known->stat.mtimeNs != stat->mtimeNs)
        out.todo.push_back({path, *stat});
}

FolderChanges planChangedPaths(sql::Db &db, const std::vector<std::string> &paths) {
    FolderChanges out;
    ListedFiles files(db);
    sql::Stmt under(db.get(), "SELECT id FROM media WHERE FieldA > ?1 AND FieldA < ?2");
    for (const auto &path : paths) {
        std::error_code ec;
        if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::directory) {
            FolderChanges walked = walkFolder(db, path);
            out.todo.insert(out.todo.end(), std::make_move_iterator(walked.todo.begin()),
                            std::make_move_iterator(walked.todo.end()));
            out.gone.insert(out.gone.end(), walked.gone.begin(), walked.gone.end());
            out.found += walked.found;
            out.skipped += walked.skipped;
            out.skippedFolders += walked.skippedFolders;
            out.tooDeep += walked.tooDeep;
            continue;
        }
        files.compare(path, out);
        // The rows below the folder: from path and a separator up to path and
        // the character after it ('0' after '/', ']' after a backslash).
        under.bind(1, path + kPathSeparator).bind(2, path + static_cast<char>(kPathSeparator + 1));
        while (under.step())
            out.gone.push_back(under.i64(0));
        under.reset();
    }
    // A file can be reported on its own and inside a folder walked.
    std::sort(out.todo.begin(), out.todo.end(), [](const Candidate &a, const Candidate &b) { return a.path < b.path; });
    out.todo.erase(std::unique(out.todo.begin(), out.todo.end(),
                               [](const Candidate &a, const Candidate &b) { return a.path == b.path; }),
                   out.todo.end());
    std::sort(out.gone.begin(), out.gone.end());
    out.gone.erase(std::unique(out.gone.begin(), out.gone.end()), out.gone.end());
    return out;
}

} // namespace vorlane
