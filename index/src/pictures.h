// Pictures for media files: the cover from the tags, and a frame of a video
// (cached on disk under the data directory).
#pragma once

#include "value.h"

#include <string>

namespace vorlane {

// Encoded cover bytes; empty when the file has none.
Value tagImage(const std::string &path);
// JPEG bytes of a frame about 256 pixels wide; empty for files without video
// (audio, pictures, unreadable files). Cached under <dataDir>/frames by a hash
// of path, size and modification time; a miss is cached too (empty file).
Value frameImageAsCache(const std::string &dataDir, const std::string &path);

} // namespace vorlane
