// Which files the index holds: the same name test as the application's
// (a plain, case-sensitive test of the end of the name against the picture
// and audio/video extension lists; no dot required).
#pragma once

#include <string>
#include <string_view>

namespace vorlane {

enum class MediaKind { None, Picture, Audio, Video };

// Picture list first, as the application tests it.
MediaKind classifyName(std::string_view name);
// Lower-case extension without the dot ("" when the name has none).
std::string extensionOf(std::string_view name);

} // namespace vorlane
