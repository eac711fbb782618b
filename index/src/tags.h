// Reading what the index stores about a file: tags and length through TagLib,
// the length of videos TagLib cannot read through libavformat, and the cover
// picture from the tags.
//
// Thread: any; nothing here is shared between calls.
#pragma once

#include "file_bytes.h"
#include "media_kinds.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {

struct MediaInfo {
    std::string title, artist, album, albumArtist;
    int track = 0;
    int year = 0;
    std::int64_t seconds = -1; // unknown when < 0
    bool unreadable = false;   // the file could not be parsed (corrupt, truncated, no access)
};

// How much one reading of a file may cost: bytes read, reads made and time
// taken. Reading tags or a cover costs a few kilobytes, a few dozen reads and
// milliseconds (a large embedded picture, a few megabytes in one read); a
// parser scanning for frames makes a small read per kilobyte, at about 10 MB
// a second. A file that needs more is not one a player could use either (a
// preallocated download of zeros, noise).
struct ReadLimits {
    std::int64_t bytes = 64 * 1024 * 1024;
    int reads = 16384;
    std::chrono::milliseconds time{3000};
};

// Never throws for a bad file: a file that cannot be parsed or read within
// the limits comes back with unreadable set and empty tags. So does audio
// whose stream cannot be found (no sample rate, no channels), whatever its
// extension.
// Only regular files are read (regular_file.h).
MediaInfo readMediaInfo(const std::string &path, MediaKind kind, ReadLimits limits = {});
// The same from a file already open as `path` (empty: it could not be), read
// through the bytes it keeps (file_bytes.h).
MediaInfo readMediaInfo(FileBytes file, const std::string &path, MediaKind kind, ReadLimits limits = {});

// The encoded cover picture from the tags (front cover preferred); empty when
// the file has none or cannot be read within the limits.
std::vector<std::uint8_t> readCover(const std::string &path, ReadLimits limits = {});

// True when `text` is valid UTF-8.
bool isUtf8(std::string_view text);

} // namespace vorlane
