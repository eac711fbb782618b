// Stored text files (the application keeps lyric files there), confined to
// the "files" folder of a data directory, written atomically.
#pragma once

#include "value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vorlane {

// A file name safe on every file system: separators, ':' and the other
// characters file systems reject become '_', leading dots and trailing blanks
// and dots too; never empty, never "." or "..", at most 200 bytes. The name
// must be valid UTF-8 (callers check it).
std::string safeFileName(const std::string &name);

// StringFile [content ("" when new), path]. A file of that name that cannot
// be read, or something other than a file in its place, fails ("io").
Value getStoredFile(const std::string &dataDir, const std::string &name);
// Writes `content` to `path` and returns the path. `path` must name a file
// directly inside the files folder of a data directory this process opened
// (as getStoredFile gives it); anything else is refused. Names and paths
// must be valid UTF-8.
Value saveStoredFile(const std::string &content, const std::string &path);

// Reads a whole file into `out`, in one read of its size; false when it
// cannot be opened or read.
bool readWholeFile(const std::string &path, std::vector<std::uint8_t> &out);

// Writes a whole file atomically: temporary file in the same folder, fsync,
// rename over the target, fsync of the folder.
void writeFileAtomically(const std::string &path, const void *data, std::size_t size);

} // namespace vorlane
