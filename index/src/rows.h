// The media row: what the index stores for one file and how it is written
// (ixd.h turns rows into reply records).
#pragma once

#include "file_identity.h"
#include "payload_print.h"
#include "regular_file.h"
#include "sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

struct FileRow {
    std::string path, folder, ext, title, artist, album, albumArtist, length, date;
    int track = 0;
    FileStat stat;
    std::optional<std::int64_t> born;  // birth time (file_identity.h)
    std::optional<PayloadPrint> print; // of the payload, past the tags
    bool unreadable = false;
};

// Reads tags (TagLib / libavformat) and the file's identity (birth time,
// payload print) and fills the row; untagged files get their file name as
// title. The identity read goes to `identity` when given (none: the file
// could not be opened). Never throws for a bad file.
FileRow describeFile(const std::string &path, const FileStat &stat,
                     std::optional<FileIdentity> *identity = nullptr);

// Inserts or updates rows by path (keeps id and the opened mark). Writer only.
//
// Rows go in by statements of up to kRowsPerStatement rows: the search text
// index (media_text) is kept by triggers, and FTS5 writes out what it has
// gathered at the start of every statement that may fire one, so one row a
// statement would cost a tiny index segment per file.
class RowWriter {
public:
    static constexpr std::size_t kRowsPerStatement = 64;
    explicit RowWriter(sql::Db &db) : db_(db) {}
    void upsert(const std::vector<FileRow> &rows);

private:
    sql::Stmt &statementFor(std::size_t rows);

    sql::Db &db_;
    sql::Stmt full_, rest_; // for kRowsPerStatement rows, and for the last few
    std::size_t restRows_ = 0;
};

} // namespace vorlane
