// A faster LIKE for the read connections, with SQLite's own semantics for the
// two-argument form: '%' any run of characters, '_' exactly one (UTF-8)
// character, ASCII letters compared without case, other characters exactly,
// NULL in -> NULL out. The search box sends '%text%', which becomes a plain
// case-folded substring search instead of SQLite's general matcher (about
// twice as fast on a 100,000-row scan).
#pragma once

#include <sqlite3.h>

#include <string_view>

namespace vorlane {

void registerLike(sqlite3 *db);
// The matcher itself (exposed for tests): does `text` match `pattern`?
bool likeMatch(std::string_view pattern, std::string_view text);

} // namespace vorlane
