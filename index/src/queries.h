// Running the application's clause texts and the small per-item operations.
//
// Threads: the query functions run on pool threads (read-only connections);
// the *Write functions run on the writer thread.
#pragma once

#include "value.h"

#include <cstdint>
#include <string>

namespace vorlane {

// SELECT <IXD columns> FROM media WHERE <clause>  ->  array of IXD.
Value queryByClause(const std::string &dataDir, const std::string &clause);

// SELECT <IXD columns> FROM media <filter> <order>, grouped by `by`.
Value groupedQuery(const std::string &dataDir, const std::string &filter, const std::string &order,
                   int by, int year);

Value markAndGetWrite(const std::string &dataDir, const std::string &path);
Value getInfo(const std::string &dataDir, std::int64_t id);
void setInfoWrite(const std::string &dataDir, std::int64_t id, const std::string &text);
Value status(const std::string &dataDir);

// The place kept for the video at `path` (milliseconds; 0 when none), every
// kept place as [id, position, length] records, and keeping one for an item
// id (like its text slot): a place of 0 forgets it.
Value resumePlaceOf(const std::string &dataDir, const std::string &path);
Value resumePlaces(const std::string &dataDir);
void keepResumePlaceWrite(const std::string &dataDir, std::int64_t id, std::int64_t position, std::int64_t length);

} // namespace vorlane
