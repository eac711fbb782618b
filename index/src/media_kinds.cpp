#include "media_kinds.h"

#include <array>

namespace vorlane {
namespace {

constexpr std::array<std::string_view, 9> kPictures = {
    "bmp", "gif", "jpeg", "jpg", "png", "psd", "svg", "tiff", "webp"};

constexpr std::array<std::string_view, 33> kAudio = {
    "aac", "ac3", "aif", "aifc", "aiff", "au", "cda", "dts", "fla", "flac", "it",
    "m1a", "m2a", "m3u", "m4a", "mid", "midi", "mka", "mod", "mp2", "mp3", "mpa",
    "ogg", "ra", "rmi", "spc", "rmi", "snd", "umx", "voc", "wav", "wma", "xm"};

constexpr std::array<std::string_view, 70> kVideo = {
    "3g2", "3gp", "3gp2", "3gpp", "amr", "amv", "asf", "avi", "bdmv", "bik",
    "d2v", "divx", "drc", "dsa", "dsm", "dss", "dsv", "evo", "f4v", "flc",
    "fli", "flic", "flv", "hdmov", "ifo", "ivf", "m1v", "m2p", "m2t", "m2ts",
    "m2v", "m4b", "m4p", "m4v", "mkv", "mp2v", "mp4", "mp4v", "mpe", "mpeg",
    "mpg", "mpls", "mpv2", "mpv4", "mov", "mts", "ogm", "ogv", "pss", "pva",
    "qt", "ram", "ratdvd", "rm", "rmm", "rmvb", "roq", "rpm", "smil", "smk",
    "swf", "tp", "tpr", "ts", "vob", "vp6", "webm", "wm", "wmp", "wmv"};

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
    if (endsWithAny(name, kPictures))
        return MediaKind::Picture;
    if (endsWithAny(name, kAudio))
        return MediaKind::Audio;
    if (endsWithAny(name, kVideo))
        return MediaKind::Video;
    return MediaKind::None;
}

std::string extensionOf(std::string_view name) {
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
