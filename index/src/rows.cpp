/*
 * Builds the media row of a file and writes rows to the media table in batches. describeFile opens
 * the file, takes its identity, then passes the same opened bytes on for the tags and fills gaps
 * from the name, folder and time. RowWriter::upsert cuts its rows into groups, gets a prepared
 * statement of the right size from statementFor, binds the values and runs it. The column list,
 * the placeholders, kColumns and the bind offsets share one order and count, so a column change
 * must touch them all.
 */
#include "rows.h"

#include "duration.h"
#include "file_bytes.h"
#include "file_identity.h"
#include "media_kinds.h"
#include "tags.h"

#include <algorithm>
#include <ctime>

namespace vorlane {

namespace {
std::string baseName(const std::string &path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string parentOf(const std::string &path) {
    // /a/b.mp3 gives /a, /b.mp3 gives / and a bare b.mp3 gives an empty text.
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
std::string joinNonEmpty(std::initializer_list<const std::string *> parts, const char *sep) {
    std::string out;
    for (const auto *p : parts) {
        if (p->empty())
            continue;
        if (!out.empty())
            out += sep;
        out += *p;
    }
    return out;
}
} // namespace

FileRow describeFile(const std::string &path, const FileStat &stat, std::optional<FileIdentity> *identityOut) {
    FileRow row;
    row.path = path;
    row.folder = parentOf(path);
    row.stat = stat;
    // Opened once: the identity and the tags are read through the same
    // kept bytes (file_bytes.h).
    FileBytes file(RegularFile::open(path));
    std::optional<FileIdentity> identity;
    if (file)
        identity = identityOf(file);
    if (identity) {
        row.born = identity->born;
        row.print = identity->print;
        // The path may name another file by now. Device and inode are taken over when size and
        // time match the caller's stat; otherwise the row keeps the caller's numbers.
        if (identity->stat.size == stat.size && identity->stat.mtimeNs == stat.mtimeNs) {
            row.stat.dev = identity->stat.dev;
            row.stat.ino = identity->stat.ino;
        }
    }
    if (identityOut)
        *identityOut = std::move(identity);
    std::string name = baseName(path);
    row.ext = extensionOf(name);
    MediaKind kind = classifyName(name);
    MediaInfo info = readMediaInfo(std::move(file), path, kind);
    row.unreadable = info.unreadable;
    row.title = info.title;
    if (row.title.empty()) {
        // The last dot ends the title: song.live.mp3 gives song.live, while .hidden, with its dot
        // at 0, is kept whole.
        auto dot = name.find_last_of('.');
        row.title = (dot == std::string::npos || dot == 0) ? name : name.substr(0, dot);
    }
    row.artist = info.artist;
    row.album = info.album;
    // Files without an album tag are grouped by their folder, as a user keeps
    // albums, shows and picture sets.
    if (row.album.empty())
        row.album = baseName(row.folder);
    row.albumArtist = info.albumArtist.empty() ? info.artist : info.albumArtist;
    row.track = info.track;
    row.length = info.seconds >= 0 ? formatDuration(info.seconds) : std::string();
    // A tagged year wins and is padded to four digits, 987 giving 0987. Otherwise the modification
    // time gives a date in the local time zone, and a time of 0 or less leaves the date empty.
    if (info.year > 0) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04d", info.year);
        row.date = buf;
    } else if (stat.mtimeNs > 0) {
        std::time_t t = static_cast<std::time_t>(stat.mtimeNs / 1000000000);
        std::tm tm{};
        if (localtime_r(&t, &tm)) {
            char buf[16];
            std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
            row.date = buf;
        }
    }
    return row;
}

namespace {
constexpr int kColumns = 19;
} // namespace

sql::Stmt &RowWriter::statementFor(std::size_t rows) {
    sql::Stmt &st = rows == kRowsPerStatement ? full_ : rest_;
    // The full-size statement is prepared once and kept. The smaller one is reused while the row
    // count stays the same, and a new count replaces it.
    if (st.get() && (rows == kRowsPerStatement || restRows_ == rows))
        return st;
    std::string text = "INSERT INTO media (Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8,"
                       " Field9, FieldA, FieldB, FieldC, FieldD, bad, dev, ino, born, payload_size, payload_hash) VALUES ";
    for (std::size_t r = 0; r < rows; ++r)
        text += r ? ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                  : "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // A path already stored conflicts on FieldA and has its other listed columns overwritten, with
    // NULL too where the new row has no value.
    text += " ON CONFLICT(FieldA) DO UPDATE SET Field1 = excluded.Field1, Field2 = excluded.Field2,"
            " Field3 = excluded.Field3, Field4 = excluded.Field4, Field5 = excluded.Field5,"
            " Field6 = excluded.Field6, Field7 = excluded.Field7, Field8 = excluded.Field8,"
            " Field9 = excluded.Field9, FieldB = excluded.FieldB, FieldC = excluded.FieldC,"
            " FieldD = excluded.FieldD, bad = excluded.bad, dev = excluded.dev, ino = excluded.ino,"
            " born = excluded.born, payload_size = excluded.payload_size, payload_hash = excluded.payload_hash";
    st = sql::Stmt(db_.get(), text, true);
    // Noted after the preparation, which throws on failure, so restRows_ matches the statement
    // held.
    if (rows != kRowsPerStatement)
        restRows_ = rows;
    return st;
}

void RowWriter::upsert(const std::vector<FileRow> &rows) {
    // 150 rows go as 64, 64 and 22. No transaction is opened here, so without one from the caller
    // a failure leaves earlier groups written.
    for (std::size_t from = 0; from < rows.size(); from += kRowsPerStatement) {
        const std::size_t n = std::min(kRowsPerStatement, rows.size() - from);
        sql::Stmt &st = statementFor(n);
        for (std::size_t r = 0; r < n; ++r) {
            const FileRow &row = rows[from + r];
            // Parameters count from 1: the third row, r = 2, has at = 38 and fills 39 to 57.
            const int at = static_cast<int>(r) * kColumns;
            std::string name = baseName(row.path);
            std::string search = joinNonEmpty({&row.title, &row.artist, &row.album, &name}, " ");
            st.bind(at + 1, search).bind(at + 2, row.ext).bind(at + 3, row.title);
            if (row.length.empty())
                st.bindNull(at + 4);
            else
                st.bind(at + 4, row.length);
            if (row.date.empty())
                st.bindNull(at + 5);
            else
                st.bind(at + 5, row.date);
            if (row.track > 0)
                st.bind(at + 6, std::int64_t{row.track});
            else
                st.bindNull(at + 6);
            st.bind(at + 7, row.album).bind(at + 8, row.albumArtist).bind(at + 9, row.artist);
            st.bind(at + 10, row.path).bind(at + 11, row.folder);
            st.bind(at + 12, row.stat.size).bind(at + 13, row.stat.mtimeNs);
            st.bind(at + 14, std::int64_t{row.unreadable ? 1 : 0});
            const auto orNull = [&](int i, std::optional<std::int64_t> v) {
                if (v)
                    st.bind(i, *v);
                else
                    st.bindNull(i);
            };
            // 0 stands for an unknown device or inode and is stored as NULL.
            orNull(at + 15, row.stat.dev ? std::optional(row.stat.dev) : std::nullopt);
            orNull(at + 16, row.stat.ino ? std::optional(row.stat.ino) : std::nullopt);
            orNull(at + 17, row.born);
            orNull(at + 18, row.print ? std::optional(row.print->size) : std::nullopt);
            orNull(at + 19, row.print ? std::optional(row.print->hash) : std::nullopt);
        }
        st.run();
    }
}

} // namespace vorlane
