// Comparing given paths, rather than a whole folder, with what the index
// holds: the files of wire_indexfromlist, and the paths the folder watch
// reports changed.
//
// Thread: the writer (reads through its connection; a folder walk waits for
// pool work).
#pragma once

#include "file_identity.h"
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
    // no longer a file goes to `gone`, one that is no longer there to `gone`
    // with proof (file_identity.h) and to `vanished` without; one that
    // cannot be looked at now (an I/O error, no access) stays as it is.
    // `top` is the library folder the path lies in (for the proof).
    void compare(const std::string &path, const std::string &top, FolderChanges &out);
    // A known row whose path is no longer a file: to `gone` or `vanished`.
    void away(const std::string &path, std::int64_t id, std::int64_t dev, const std::string &top, FolderChanges &out);
    // Folders found on another device than the rows under them (file_identity.h).
    const std::set<std::string> &elsewhere() const { return proof_.elsewhere(); }

private:
    sql::Stmt known_;
    GoneProof proof_;
};

// The paths a folder watch reports (folder_watcher.h), by what is there now:
//   a folder (a library folder may be a link to one): walked as
//     wire_indexfolder walks, so what was added, changed or removed under
//     it is found, and what it cannot see stays;
//   anything else: compared as a listed file, and the rows under it (it
//     was a folder) are gone with proof, vanished without.
// A batch that names a library folder that is not there now (deleted, moved
// away, a disk gone) removes nothing under it.
// `todo` comes in path order and without repeats, `gone` without repeats.
// `found` and `skipped` count what was looked at, not the library.
// `roots` are the library folders watched.
FolderChanges planChangedPaths(sql::Db &db, const std::vector<std::string> &paths,
                               const std::vector<std::string> &roots);

} // namespace vorlane
