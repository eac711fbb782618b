// Pictures for media files: the cover from the tags, a frame of a video
// (cached on disk under the data directory), and for a song the picture of
// its album folder (folder_covers.h).
#pragma once

#include "value.h"

#include <string>

namespace vorlane {

// Encoded cover bytes; empty when the file has none.
Value tagImage(const std::string &path);
// The picture that stands in for a file without a cover in its tags:
//   video: JPEG bytes of a frame about 256 pixels wide. Cached under
//     <dataDir>/frames by a hash of path, size and modification time; a miss
//     is cached too (empty file).
//   audio (by its extension): the bytes of its folder's album picture
//     (cover.jpg and the like, folder_covers.h), as stored.
// Empty for anything else (pictures, names that are not media), for a file
// that does not exist, and when there is no frame or folder picture.
Value frameImageAsCache(const std::string &dataDir, const std::string &path);

} // namespace vorlane
