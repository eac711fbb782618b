// Walking a folder against what the index holds under it: one query for all
// of the folder's rows, then a walk that stats each file relative to its open
// directory, so that a walk over an unchanged library costs one stat per
// file and no SQL at all. A few pool threads help with the walk.
//
// Thread: the writer (reads through its connection; waits for pool work).
#pragma once

#include "rows.h"
#include "sqlite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

struct Candidate {
    std::string path;
    FileStat stat;
};

struct FolderChanges {
    std::vector<Candidate> todo;    // media files that are new or changed (size, modification time)
    std::vector<std::int64_t> gone; // rows whose file is proven to be no longer there
    // Rows whose file is not where it was, without proof that it is gone (a
    // folder deleted or moved away while watched): a file that turns up new
    // in the same run may be theirs (a move), and otherwise they stay.
    std::vector<std::int64_t> vanished;
    std::int64_t found = 0;         // media files found
    std::int64_t skipped = 0;       // media names passed over: not UTF-8, not a regular file, outside the folder
    std::int64_t skippedFolders = 0; // folders that could not be opened (no access, gone)
    std::int64_t tooDeep = 0;        // folders below kMaxDepth, not entered
    // Folders and files the walk could not see into: a folder it could not
    // open or read to its end (no access, an I/O error, a mount gone, no
    // descriptor left), one past kMaxDepth, a file it could not stat for
    // another reason than its absence. The rows under them stay as they are.
    std::vector<std::string> unseen;
    // Folders that were read but are on another device than the rows under
    // them were last seen on (a disk not mounted leaves its empty mount
    // point): their rows stay, and the status names these folders.
    std::vector<std::string> unavailable;
    // The walked folder itself could not be opened (missing or unreadable):
    // nothing under it was seen, and nothing is removed.
    bool rootUnseen = false;
};

// Folders deeper than this below the walked one are not entered (counted in
// tooDeep): a bound on a walk through a generated or looping tree.
constexpr int kMaxDepth = 64;

// Hidden entries are skipped, links to files are taken, links to directories
// are not followed (no loops), except the walked folder itself. Only regular
// files are media (regular_file.h). `todo` comes in path order; a known file
// whose row predates the file identity (no inode recorded) is read again.
// A row is `gone` only when its file is proven gone: its folder was read,
// the name is not in it, and the folder is on the device the row was last
// seen on (or one that a file found in that folder was last seen on: device
// numbers may change when a disk is mounted again); or, its folder not
// being there, a look at the path says ENOENT or ENOTDIR and the nearest
// folder above it that is there was read on that device (file_identity.h).
// Never because a folder or a file could not be seen.
FolderChanges walkFolder(sql::Db &db, const std::string &folder);

} // namespace vorlane
