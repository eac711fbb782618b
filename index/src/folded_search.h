// The index's search without case and accents (text_fold.h), on an SQLite
// connection:
//  - like(pattern, text [, escape]) in place of SQLite's own, so every LIKE
//    of a clause compares folded texts: "%zima%" finds "Зима", "%lodz%"
//    finds "Łódź". '%' matches any run of characters and '_' one character
//    of the folded text ("ß" folds to "ss": two). Otherwise as SQLite's:
//    NULL when an argument is NULL, the escape a single character, patterns
//    longer than SQLITE_LIMIT_LIKE_PATTERN_LENGTH refused.
//  - the FTS5 tokenizer "folded_trigram": FTS5's trigram tokenizer over the
//    folded text, so a trigram index made with it (media_text) holds every
//    three-character piece of the folded text, and a query's pieces are
//    folded the same way. Offsets name places in the folded text (nothing
//    reads them: the index keeps no positions). Where SQLite has no FTS5,
//    only like() is registered.
//
// Every connection that writes the media table (its triggers feed
// media_text) or queries media_text needs both: the library's own
// (configureConnection, store.h), and the plain connections of the tests and
// benchmarks that write rows behind its back.
//
// Thread: registration on the connection's thread; the functions run on the
// thread of the statement, sharing nothing between connections.
#pragma once

#include <sqlite3.h>

namespace vorlane {

// SQLITE_OK, or the error code of the registration that failed.
int registerFoldedSearch(sqlite3 *db);

} // namespace vorlane
