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

// What groupedQuery appends to "SELECT <columns> FROM media": the filter, a
// blank and the order -- or the filter alone when both carry an ORDER BY.
std::string groupedSql(const std::string &filter, const std::string &order);

Value markAndGetWrite(const std::string &dataDir, const std::string &path);
Value getInfo(const std::string &dataDir, std::int64_t id);
void setInfoWrite(const std::string &dataDir, std::int64_t id, const std::string &text);
Value status(const std::string &dataDir);

} // namespace vorlane
