// The media row: what the index stores for one file, how it is written, and
// how rows become IXD reply records.
#pragma once

#include "sqlite.h"
#include "value.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vorlane {

struct FileStat {
    std::int64_t size = 0;
    std::int64_t mtimeNs = 0;
};

// stat() of a path; nullopt when it is not a readable regular file.
std::optional<FileStat> statFile(const std::string &path);

struct FileRow {
    std::string path, folder, ext, title, artist, album, albumArtist, length, date;
    int track = 0;
    FileStat stat;
    bool unreadable = false;
};

// Reads tags (TagLib / libavformat) and fills the row; untagged files get
// their file name as title. Never throws for a bad file.
FileRow describeFile(const std::string &path, const FileStat &stat);

// Inserts or updates rows by path (keeps id and the opened mark). Writer only.
class RowWriter {
public:
    explicit RowWriter(sql::Db &db);
    void upsert(const FileRow &row);

private:
    sql::Stmt stmt_;
};

// The columns every IXD query selects, in the order rowToIxd reads them.
extern const char *const kIxdColumns;

// IXD reply record (12 values) from the current row of a statement that
// selected kIxdColumns:
//   id, title, extra1 = extension, album, artist, sideNote = length ("3:25"),
//   path, extra2 = containing folder, extraList = [], detail = "year · EXT"
//   (what the artist page shows under an album), albumArtist, caption = tag
//   year, or "None" when the file has no year tag.
Value rowToIxd(const sql::Stmt &st);
// Columns of kIxdColumns that grouping reads.
inline constexpr int kColDate = 8;
inline constexpr int kColFolder = 7;

} // namespace vorlane
