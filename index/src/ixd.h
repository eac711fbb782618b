// IXD reply records (12 values) read from media rows:
//   id, title, extra1 = extension, album, artist, sideNote = length ("3:25"),
//   path, extra2 = containing folder, extraList = [], detail = "year · EXT"
//   (what the artist page shows under an album), albumArtist, caption = tag
//   year, or "None" when the file has no year tag.
#pragma once

#include "buffer_pool.h"
#include "sqlite.h"
#include "utils.h"
#include "value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

// The columns every IXD query selects, in the order the readers below expect.
extern const char *const kIxdColumns;

// One IXD record as a value tree (single replies such as marknget).
Value rowToIxd(const sql::Stmt &st);

// Many IXD records kept for one reply: every text of every record lives in one
// buffer, so a reply of 10,000 records costs a handful of allocations instead
// of one or more per value.
class IxdRows {
public:
    IxdRows();
    ~IxdRows();
    IxdRows(const IxdRows &) = delete;
    IxdRows &operator=(const IxdRows &) = delete;
    // Builds the pools the buffers come from (see prepareReplyBuffers).
    static void preparePools();

    // Appends the record of the statement's current row; returns its index.
    std::uint32_t append(const sql::Stmt &st);
    std::size_t size() const { return records_.size(); }

    // Field5 as stored ("YYYY" or "YYYY-MM-DD"; "" when NULL) and the
    // containing folder: what the grouping modes read.
    std::string_view date(std::uint32_t i) const { return text(records_[i].texts[kDate]); }
    std::string_view folder(std::uint32_t i) const { return text(records_[i].texts[kFolder]); }

    // Writes the C view of record i: `record` becomes an array of the 12
    // values in `fields` (12 slots), which point into this object.
    void view(std::uint32_t i, utils_value &record, utils_value *fields) const;

private:
    // Texts of a record, in IXD order where they appear there.
    enum Text { kTitle, kExt, kAlbum, kArtist, kLength, kPath, kFolder, kDetail, kAlbumArtist, kCaption, kDate, kTexts };
    struct Span {
        std::uint32_t at = 0, len = 0;
    };
    struct Record {
        std::int64_t id = 0;
        Span texts[kTexts];
    };
    std::string_view text(Span s) const { return std::string_view(buffer_.data() + s.at, s.len); }
    Span put(std::string_view s);
    static BufferPool<std::vector<Record>> &recordPool();

    std::string buffer_;
    std::vector<Record> records_;
};

} // namespace vorlane
