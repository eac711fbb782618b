#include "rows.h"

#include "duration.h"
#include "media_kinds.h"
#include "tags.h"

#include <sys/stat.h>

#include <ctime>

namespace vorlane {

std::optional<FileStat> statFile(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    FileStat out;
    out.size = static_cast<std::int64_t>(st.st_size);
    out.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return out;
}

namespace {
std::string baseName(const std::string &path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string parentOf(const std::string &path) {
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

FileRow describeFile(const std::string &path, const FileStat &stat) {
    FileRow row;
    row.path = path;
    row.folder = parentOf(path);
    row.stat = stat;
    std::string name = baseName(path);
    row.ext = extensionOf(name);
    MediaKind kind = classifyName(name);
    MediaInfo info = readMediaInfo(path, kind);
    row.unreadable = info.unreadable;
    row.title = info.title;
    if (row.title.empty()) {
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

RowWriter::RowWriter(sql::Db &db)
    : stmt_(db.get(),
            "INSERT INTO media (Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8,"
            " Field9, FieldA, FieldB, FieldC, FieldD, bad)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"
            " ON CONFLICT(FieldA) DO UPDATE SET Field1 = excluded.Field1, Field2 = excluded.Field2,"
            " Field3 = excluded.Field3, Field4 = excluded.Field4, Field5 = excluded.Field5,"
            " Field6 = excluded.Field6, Field7 = excluded.Field7, Field8 = excluded.Field8,"
            " Field9 = excluded.Field9, FieldB = excluded.FieldB, FieldC = excluded.FieldC,"
            " FieldD = excluded.FieldD, bad = excluded.bad",
            true) {}

void RowWriter::upsert(const FileRow &row) {
    std::string name = baseName(row.path);
    std::string search = joinNonEmpty({&row.title, &row.artist, &row.album, &name}, " ");
    stmt_.bind(1, search).bind(2, row.ext).bind(3, row.title);
    if (row.length.empty())
        stmt_.bindNull(4);
    else
        stmt_.bind(4, row.length);
    if (row.date.empty())
        stmt_.bindNull(5);
    else
        stmt_.bind(5, row.date);
    if (row.track > 0)
        stmt_.bind(6, std::int64_t{row.track});
    else
        stmt_.bindNull(6);
    stmt_.bind(7, row.album).bind(8, row.albumArtist).bind(9, row.artist);
    stmt_.bind(10, row.path).bind(11, row.folder);
    stmt_.bind(12, row.stat.size).bind(13, row.stat.mtimeNs).bind(14, std::int64_t{row.unreadable ? 1 : 0});
    stmt_.run();
}

const char *const kIxdColumns = "id, Field3, Field2, Field7, Field9, Field4, FieldA, FieldB, Field5, Field8";

Value rowToIxd(const sql::Stmt &st) {
    std::string ext = st.text(2);
    std::string date = st.text(kColDate);
    std::string year = date.size() == 4 ? date : std::string();
    std::string upperExt = ext;
    for (char &c : upperExt)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    std::string detail = joinNonEmpty({&year, &upperExt}, " \u00b7 ");
    Array ixd;
    ixd.reserve(12);
    ixd.emplace_back(st.i64(0));
    ixd.emplace_back(st.text(1));
    ixd.emplace_back(std::move(ext));
    ixd.emplace_back(st.text(3));
    ixd.emplace_back(st.text(4));
    ixd.emplace_back(st.text(5));
    ixd.emplace_back(st.text(6));
    ixd.emplace_back(st.text(kColFolder));
    ixd.emplace_back(Array{});
    ixd.emplace_back(std::move(detail));
    ixd.emplace_back(st.text(9));
    ixd.emplace_back(year.empty() ? std::string("None") : year);
    return Value(std::move(ixd));
}

} // namespace vorlane
