/*
 * Sorts file names into media kinds by comparing their endings with fixed lists, and separately
 * cuts out a lower-case extension; the two share no state, and only the second ignores case.
 */
#include "media_kinds.h"

#include "media_extensions.h"

#include <array>

namespace vorlane {
namespace {

// List entries must not be empty, because the last character of each is read before its length is
// looked at.
template <std::size_t N>
bool endsWithAny(std::string_view name, const std::array<std::string_view, N> &list) {
    if (name.empty())
        return false;
    const char last = name.back(); // rules most out at once: every walk asks for every name
    for (auto ext : list)
        if (ext.back() == last && name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext)
            return true;
    return false;
}

} // namespace

MediaKind classifyName(std::string_view name) {
    if (endsWithAny(name, extensions::pictures))
        return MediaKind::Picture;
    if (endsWithAny(name, extensions::audio))
        return MediaKind::Audio;
    if (endsWithAny(name, extensions::video))
        return MediaKind::Video;
    return MediaKind::None;
}

std::string extensionOf(std::string_view name) {
    // The folder part goes first so that a dot in it does not count: "a.b/c" gives "",
    // "x/Song.FLAC" gives "flac".
    auto slash = name.find_last_of('/');
    if (slash != std::string_view::npos)
        name = name.substr(slash + 1);
    auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot + 1 >= name.size())
        return {};
    std::string ext(name.substr(dot + 1));
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

} // namespace vorlane
