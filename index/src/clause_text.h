// Reading the application's clause texts: the few things the library needs
// to know about them before it runs them (is there a GROUP BY, an ORDER BY;
// is this the search box's clause).
//
// Thread: any; pure functions.
#pragma once

#include <optional>
#include <string>

namespace vorlane {

// True when `text` has the keywords GROUP BY outside literals, names and
// comments.
bool hasGroupBy(const std::string &text);

// What a grouped list appends to "SELECT <columns> FROM media": the filter, a
// blank and the order -- or the filter alone when both carry an ORDER BY.
std::string groupedSql(const std::string &filter, const std::string &order);

// For the search box's clause, exactly "Field1" LIKE '<pattern>' (quotes
// around Field1 optional, blanks free), optionally followed by a page of it
// ("ORDER BY id", "LIMIT n", "OFFSET m", in that order), an FTS5 query for media_text that
// matches every row the LIKE matches, and usually few others: every three
// consecutive characters of every run between the wildcards % and _ of the
// folded pattern (text_fold.h: the LIKE and media_text both fold), joined
// by AND. Such a query also takes rows holding the pieces apart: it only
// adds rows, never loses one, and the clause itself still decides. nullopt for any other
// clause, or when no run is three characters long (the trigram index would
// then read every row anyway). With the query, the page the clause asks for.
struct SearchMatch {
    std::string query;    // the FTS5 query
    long long limit = -1; // a page: its LIMIT and OFFSET; -1 for the whole list
    long long offset = 0;
};
std::optional<SearchMatch> searchMatchQuery(const std::string &clause);

} // namespace vorlane
