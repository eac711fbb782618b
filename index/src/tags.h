// Reading what the index stores about a file: tags and length through TagLib,
// the length of videos TagLib cannot read through libavformat, and the cover
// picture from the tags.
//
// Thread: any; nothing here is shared between calls.
#pragma once

#include "media_kinds.h"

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

// Never throws for a bad file: a file that cannot be parsed comes back with
// unreadable set and empty tags.
MediaInfo readMediaInfo(const std::string &path, MediaKind kind);

// The encoded cover picture from the tags (front cover preferred); empty when
// the file has none or cannot be read.
std::vector<std::uint8_t> readCover(const std::string &path);

// True when `text` is valid UTF-8.
bool isUtf8(std::string_view text);

} // namespace vorlane
