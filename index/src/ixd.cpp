/*
 * Turns the current row of a statement that selected kIxdColumns into the 12-value IXD record, by
 * one of two routes. rowToIxd copies the texts into a value tree that owns them. IxdRows gathers
 * many records: append copies a row's texts to the end of one buffer and keeps their offsets, and
 * view later turns those offsets into pointers. Finish appending before calling view, because a
 * growing buffer can move and leave earlier pointers dangling.
 */
#include "ixd.h"

namespace vorlane {
namespace {

// Columns of kIxdColumns.
enum Column { cId, cTitle, cExt, cAlbum, cArtist, cLength, cPath, cFolder, cDate, cAlbumArtist };

constexpr std::string_view kDetailSeparator = " \u00b7 ";
constexpr std::string_view kNoYear = "None";

// The tag year: Field5 when it holds a year alone (a date taken from the
// file's modification time is longer).
std::string_view tagYear(std::string_view date) { return date.size() == 4 ? date : std::string_view(); }

// "2019 · FLAC", "FLAC", "2019" or "" into `out`.
template <typename Out>
void appendDetail(Out &out, std::string_view year, std::string_view ext) {
    out.append(year);
    if (!year.empty() && !ext.empty())
        out.append(kDetailSeparator);
    // Only ASCII a to z change, so the bytes of multi-byte UTF-8 characters pass through intact
    // and the locale plays no part.
    for (char c : ext)
        out.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
}

// Borrows the bytes without copying or terminating them: the text behind s must outlive the
// returned value.
utils_value textValue(std::string_view s) {
    utils_value v{};
    v.kind = UTILS_TEXT;
    v.as.bytes.data = reinterpret_cast<const std::uint8_t *>(s.data());
    v.as.bytes.len = static_cast<std::int64_t>(s.size());
    return v;
}

} // namespace

// The order must match enum Column, since the readers fetch by position: a column added or moved
// here has to change there too.
const char *const kIxdColumns = "id, Field3, Field2, Field7, Field9, Field4, FieldA, FieldB, Field5, Field8";

Value rowToIxd(const sql::Stmt &st) {
    std::string_view year = tagYear(st.view(cDate));
    std::string detail;
    appendDetail(detail, year, st.view(cExt));
    Array ixd;
    ixd.reserve(12);
    ixd.emplace_back(st.i64(cId));
    ixd.emplace_back(st.text(cTitle));
    ixd.emplace_back(st.text(cExt));
    ixd.emplace_back(st.text(cAlbum));
    ixd.emplace_back(st.text(cArtist));
    ixd.emplace_back(st.text(cLength));
    ixd.emplace_back(st.text(cPath));
    ixd.emplace_back(st.text(cFolder));
    ixd.emplace_back(Array{});
    ixd.emplace_back(std::move(detail));
    ixd.emplace_back(st.text(cAlbumArtist));
    ixd.emplace_back(std::string(year.empty() ? kNoYear : year));
    return Value(std::move(ixd));
}

namespace {
BufferPool<std::string> &textPool() {
    static BufferPool<std::string> pool;
    return pool;
}
} // namespace

BufferPool<std::vector<IxdRows::Record>> &IxdRows::recordPool() {
    static BufferPool<std::vector<Record>> pool;
    return pool;
}

void IxdRows::preparePools() {
    textPool();
    recordPool();
}

IxdRows::IxdRows() : buffer_(textPool().take()), records_(recordPool().take()) {}

IxdRows::~IxdRows() {
    textPool().give(std::move(buffer_));
    recordPool().give(std::move(records_));
}

// The offset is the buffer's size before the append. Spans hold offsets, not pointers, so they
// survive reallocation.
IxdRows::Span IxdRows::put(std::string_view s) {
    Span span{static_cast<std::uint32_t>(buffer_.size()), static_cast<std::uint32_t>(s.size())};
    buffer_.append(s);
    return span;
}

std::uint32_t IxdRows::append(const sql::Stmt &st) {
    // Span offsets are 32 bits wide. Checking at 3 GiB, before a row is added, leaves 1 GiB for
    // that row's texts before an offset could wrap at 4 GiB.
    if (buffer_.size() > 0xC0000000u)
        throw Failure("too_large", "the reply would exceed 3 GiB of text");
    // Column texts stay valid until the statement steps; the buffer may move.
    const std::string_view date = st.view(cDate), ext = st.view(cExt), year = tagYear(date);
    Record r;
    r.id = st.i64(cId);
    r.texts[kTitle] = put(st.view(cTitle));
    r.texts[kExt] = put(ext);
    r.texts[kAlbum] = put(st.view(cAlbum));
    r.texts[kArtist] = put(st.view(cArtist));
    r.texts[kLength] = put(st.view(cLength));
    r.texts[kPath] = put(st.view(cPath));
    r.texts[kFolder] = put(st.view(cFolder));
    r.texts[kAlbumArtist] = put(st.view(cAlbumArtist));
    r.texts[kDate] = put(date);
    // With the date "2019" the caption shares the date's span and stores nothing more; with
    // "2019-05-01" the year is empty, so "None" is stored.
    r.texts[kCaption] = year.empty() ? put(kNoYear) : Span{r.texts[kDate].at, r.texts[kDate].len};
    // The detail is built in place, so its length is what the buffer grew by: "2019" and "flac"
    // give "2019 · FLAC", 12 bytes in UTF-8.
    const auto at = static_cast<std::uint32_t>(buffer_.size());
    appendDetail(buffer_, year, ext);
    r.texts[kDetail] = Span{at, static_cast<std::uint32_t>(buffer_.size() - at)};
    records_.push_back(r);
    return static_cast<std::uint32_t>(records_.size() - 1);
}

void IxdRows::view(std::uint32_t i, utils_value &record, utils_value *fields) const {
    const Record &r = records_[i];
    fields[0] = utils_value{};
    fields[0].kind = UTILS_INT64;
    fields[0].as.int64 = r.id;
    fields[1] = textValue(text(r.texts[kTitle]));
    fields[2] = textValue(text(r.texts[kExt]));
    fields[3] = textValue(text(r.texts[kAlbum]));
    fields[4] = textValue(text(r.texts[kArtist]));
    fields[5] = textValue(text(r.texts[kLength]));
    fields[6] = textValue(text(r.texts[kPath]));
    fields[7] = textValue(text(r.texts[kFolder]));
    fields[8] = utils_value{};
    fields[8].kind = UTILS_ARRAY; // extraList: always empty
    fields[9] = textValue(text(r.texts[kDetail]));
    fields[10] = textValue(text(r.texts[kAlbumArtist]));
    fields[11] = textValue(text(r.texts[kCaption]));
    record = utils_value{};
    record.kind = UTILS_ARRAY;
    record.as.array.items = fields;
    record.as.array.len = 12;
}

} // namespace vorlane
