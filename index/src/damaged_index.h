// What is done with an index file that SQLite finds damaged (not a database,
// or pages that do not parse): what can still be read of the user's own
// doing is salvaged, a new index is built with the salvage carried over,
// and only then is the damaged file set aside (kept, never deleted) and the
// new one put in its place (index_replacement.h).
//
// What is carried over: the opened mark (FieldE) and the text slot (the
// lyric link) of each row, by path. Everything else is read again from the
// files. A carried-over row keeps its id (so its text slot still points to
// it) and what the old row held, but its size is set to -1, so the next
// indexing run that meets the file takes it as changed and reads its tags
// afresh, keeping the id and the mark as it does for any changed file. Rows
// of files known to be gone (their folder reads, the file is not in it) stay
// behind: they would never be removed by a run that does not walk their
// folder. Rows on a folder that cannot be read now (a disk not mounted) come
// over, as an indexing run keeps them. The new index hands out ids above
// every id salvaged.
//
// Threads: the caller's (the writer thread, or Store::open before the store
// is published).
#pragma once

#include "sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

struct Salvage {
    struct Row {
        std::int64_t id = 0;
        std::string path;
        // The old row's columns Field1 .. Field9, FieldB in that order (null
        // when unset), its mark and its bad flag.
        std::vector<std::optional<std::string>> fields;
        std::optional<std::int64_t> mark;
        std::int64_t bad = 0;
    };
    std::vector<Row> rows;                                   // opened or linked rows
    std::vector<std::pair<std::int64_t, std::string>> slots; // text slots: id, text
    std::int64_t unreadable = 0;                             // damaged stretches passed over
    bool schemaRead = false;                                 // false: nothing of the file could be read
};

// Reads what it can of the opened marks and text slots of the index at
// `dbPath`, row by row: a row (or a run of rows on a damaged page) that
// fails to read is passed over. Never throws.
Salvage salvageIndex(const std::string &dbPath);

// Inserts the salvaged rows whose files are not known to be gone (see above) and their
// text slots, and the slots not tied to a row (ids below 1), in one
// transaction. Returns the marks and the slots carried over.
struct CarriedOver {
    std::int64_t marks = 0, slots = 0;
};
CarriedOver carryOver(sql::Db &db, const Salvage &salvage);

} // namespace vorlane
