// Comparing given paths, rather than a whole folder, with what the index
// holds: the files of wire_indexfromlist, and the paths the folder watch
// reports changed.
//
// Thread: the writer (reads through its connection; a folder walk waits for
// pool work).
#pragma once

#include "folder_walk.h"
#include "sqlite.h"

#include <string>
#include <vector>

namespace vorlane {

// Media files named one by one, against their rows. Names that are not
// media are passed over; names that are not UTF-8 are counted as skipped.
class ListedFiles {
public:
    explicit ListedFiles(sql::Db &db);
    // A file there now and new or changed goes to `todo`; a known one that is
    // no longer there (or no longer a file) to `gone`.
    void compare(const std::string &path, FolderChanges &out);

private:
    sql::Stmt known_;
};

// The paths a folder watch reports (folder_watcher.h), by what is there now:
//   a folder (not a link to one): walked as wire_indexfolder walks, so what
//     was added, changed or removed under it is found;
//   anything else: compared as a listed file, and every row under it (it
//     was a folder) is gone.
// `todo` comes in path order and without repeats, `gone` without repeats.
// `found` and `skipped` count what was looked at, not the library.
FolderChanges planChangedPaths(sql::Db &db, const std::vector<std::string> &paths);

} // namespace vorlane
