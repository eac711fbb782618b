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

} // namespace vorlane
