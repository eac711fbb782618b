/*
 * The clause texts the application sends to the index library, built in one
 * place: the filters and orders of the grouped tabs and of the history, the
 * WHERE clauses of the search box and of the artist page. The application,
 * the index library's tests and the benchmarks all build them here. C++17,
 * no Qt; texts are UTF-8.
 *
 * The texts are kept exactly as they are, blanks included (the index reads
 * some of them, see index/src/clause_text.h, and its statements are cached by
 * text). Texts from outside (search text, names from tags) are embedded as
 * SQL string literals with their single quotes doubled. The value lists
 * follow the one extension table (media_extensions.h) in its order.
 *
 * Thread: any; pure functions.
 */
#ifndef VORLANE_LIBRARY_CLAUSES_H
#define VORLANE_LIBRARY_CLAUSES_H

#include "media_extensions.h"
#include "utils.h"

#include <string>
#include <string_view>

namespace vorlane::clauses {

// The entries as an SQL value list: "a", "b".
template<typename Entries>
std::string valueList(const Entries &entries)
{
    std::string out;
    for (std::string_view entry : entries) {
        if (!out.empty())
            out += ", ";
        out += '"';
        out += entry;
        out += '"';
    }
    return out;
}

// A text as an SQL string literal: 'it''s'.
inline std::string literal(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

namespace detail {
inline std::string contains(std::string_view column, std::string_view text)
{
    std::string pattern = "%";
    pattern += text;
    pattern += '%';
    std::string out = "\"";
    out += column;
    out += "\" LIKE ";
    return out + literal(pattern);
}

inline std::string audioList() { return valueList(extensions::audio); }
inline std::string videoList() { return valueList(extensions::video); }
inline std::string pictureList() { return valueList(extensions::pictures); }
inline std::string typeIn(const std::string &values) { return " WHERE Field2 IN (" + values + ")"; }
inline const char *newestFirst() { return "ORDER BY Field5 DESC"; }
} // namespace detail

// The history's order text (it carries its own WHERE; the filter is empty).
inline std::string historyOrder()
{
    return " WHERE FieldE NOT NULL  GROUP BY Field1 ORDER By CAST(FieldE AS INTEGER) DESC";
}

// What a grouped tab asks for by its key: the library folder (an index into
// the index library's folder list, -1 for none), the filter, the order and
// the grouping mode (UTILS_BY_*).
struct TabQuery {
    int folder = -1;
    std::string filter;
    std::string order;
    int mode = UTILS_BY_DATE;

    friend bool operator==(const TabQuery &a, const TabQuery &b)
    {
        return a.folder == b.folder && a.filter == b.filter && a.order == b.order && a.mode == b.mode;
    }
};

// The tabs as they are first shown: "qp" albums, "ss" shows, "qq" films,
// "cx" the history (no filter, no order); any other key asks for nothing.
inline TabQuery filterTime(std::string_view key)
{
    using namespace detail;
    if (key == "qp")
        return {0, typeIn(audioList()), "GROUP BY Field7  ORDER BY Field5 DESC", UTILS_BY_DATE};
    if (key == "ss")
        return {1, typeIn(pictureList() + ", " + videoList()) + " GROUP BY Field7 ORDER BY Field5 DESC", newestFirst(),
                UTILS_BY_GROUP};
    if (key == "qq")
        return {2, typeIn(videoList()) + "  AND Field4 > \"45:25\"", newestFirst(), UTILS_BY_DATE};
    if (key == "cx")
        return {-1, {}, {}, UTILS_BY_NONE};
    return {-1, {}, {}, UTILS_BY_DATE};
}

// The same tabs with every item under its group, newest first.
inline TabQuery expand(std::string_view key)
{
    using namespace detail;
    if (key == "qp")
        return {0, typeIn(audioList()), newestFirst(), UTILS_BY_GROUP};
    if (key == "ss")
        return {1, typeIn(pictureList() + ", " + videoList()), newestFirst(), UTILS_BY_GROUP};
    if (key == "qq")
        return {2, typeIn(videoList()), newestFirst(), UTILS_BY_GROUP};
    return {-1, {}, newestFirst(), UTILS_BY_GROUP};
}

// WHERE clauses of the item lists (the index adds "WHERE "): the search
// box's titles, an artist's albums, an album's tracks.
inline std::string search(std::string_view text)
{
    return detail::contains("Field1", text);
}

// One page of the search box's list, in the order of the full list: the
// rows from `offset` on, at most `limit` of them.
inline std::string searchPage(std::string_view text, long long offset, long long limit)
{
    return search(text) + " ORDER BY id LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
}

inline std::string groupsOfGroup(std::string_view name)
{
    return detail::contains("Field8", name) + " GROUP BY Field7";
}

inline std::string groupDetail(std::string_view name, std::string_view album)
{
    return detail::contains("Field8", name) + " AND " + detail::contains("Field7", album) + " ORDER BY Field6";
}

// The one item whose id is `id` (none when it has left the index).
inline std::string itemById(long long id)
{
    return "id = " + std::to_string(id);
}

} // namespace vorlane::clauses

#endif /* VORLANE_LIBRARY_CLAUSES_H */
