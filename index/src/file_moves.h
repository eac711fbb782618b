// Which files an indexing run finds new are files the index knows already:
// a row the same run found gone or vanished (a rename, a move, a retag and
// rename in one go), a row whose file is no longer at its path (a rename
// made while the library was not running, found by an open of the new
// path), or a row that departed earlier (proven gone, then back: restored
// from the bin, or moved in from a folder walked later). Such a file takes
// that row over, with its id, opened mark and text slot; file_identity.h
// says when two looks are the same file. Everything else is a new file with
// a new id.
//
// Rows proven gone leave the media table for `departed`, keeping who their
// file was for kDepartedKeep, and their text slots with them; one whose
// payload is also the payload of exactly one newer row (a copy made before
// the original was deleted) passes its id, mark and slot to that row.
//
// Thread: the writer, inside the run's transactions where it says so.
#pragma once

#include "file_identity.h"
#include "folder_walk.h"
#include "rows.h"
#include "sqlite.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace vorlane {

inline constexpr std::chrono::hours kDepartedKeep{24 * 30};

class FileMoves {
public:
    // Plan time: the rows the run found gone or vanished and the files it
    // found new or changed. Pairs them by inode (a few birth-time looks, no
    // reads), and takes the paired rows out of `gone` and `vanished`.
    void plan(sql::Db &db, FolderChanges &changes);

    // In the transaction of a batch, before its rows are written: each new
    // file of the batch that continues a row takes it over (its path set to
    // the file's, so that the write finds and updates it), pairing by
    // payload what the inodes did not pair. Takes the paired rows out of
    // `gone`.
    void takeOver(sql::Db &db, const std::vector<FileRow> &rows, std::vector<std::int64_t> &gone);

    // Outside a run (an open of a path the index has no row for), in the
    // caller's transaction: the row or departed row the file at `path`
    // continues, given its path; false when none.
    static bool adopt(sql::Db &db, const std::string &path, const FileIdentity &identity);

    // In the transaction of the run's end: the rows proven gone leave (see
    // above), and departed rows past kDepartedKeep go for good. Returns the
    // media rows removed.
    static std::int64_t depart(sql::Db &db, const std::vector<std::int64_t> &gone);

private:
    struct Old {
        std::int64_t id;
        FileIdentity identity;
        bool taken = false;
    };
    void take(std::size_t old, std::vector<std::int64_t> &gone);

    std::vector<Old> old_;
    std::unordered_set<std::string> fresh_;      // new paths (no row); only when something may pair
    std::map<std::string, std::int64_t> paired_; // new path -> the row it continues
    bool anyDeparted_ = false;
};

} // namespace vorlane
