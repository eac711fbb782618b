/*
 * Which file names are media: the one table of extensions, shared by the
 * index library (what it indexes), the application (how it classifies a path
 * and the value lists of its clauses), the benchmarks and the tests. C++17,
 * no Qt.
 *
 * A name is tested against the end of its text, case-sensitively and without
 * a dot: the pictures first, then audio, then video. The order of each list
 * is kept as it is: the application's clauses list the values in this order,
 * and "rmi" stands twice in the audio list on purpose.
 */
#ifndef VORLANE_MEDIA_EXTENSIONS_H
#define VORLANE_MEDIA_EXTENSIONS_H

#include <array>
#include <string_view>

namespace vorlane::extensions {

inline constexpr std::array<std::string_view, 9> pictures = {
    "bmp", "gif", "jpeg", "jpg", "png", "psd", "svg", "tiff", "webp"};

inline constexpr std::array<std::string_view, 33> audio = {
    "aac", "ac3", "aif", "aifc", "aiff", "au", "cda", "dts", "fla", "flac", "it",
    "m1a", "m2a", "m3u", "m4a", "mid", "midi", "mka", "mod", "mp2", "mp3", "mpa",
    "ogg", "ra", "rmi", "spc", "rmi", "snd", "umx", "voc", "wav", "wma", "xm"};

inline constexpr std::array<std::string_view, 70> video = {
    "3g2", "3gp", "3gp2", "3gpp", "amr", "amv", "asf", "avi", "bdmv", "bik",
    "d2v", "divx", "drc", "dsa", "dsm", "dss", "dsv", "evo", "f4v", "flc",
    "fli", "flic", "flv", "hdmov", "ifo", "ivf", "m1v", "m2p", "m2t", "m2ts",
    "m2v", "m4b", "m4p", "m4v", "mkv", "mp2v", "mp4", "mp4v", "mpe", "mpeg",
    "mpg", "mpls", "mpv2", "mpv4", "mov", "mts", "ogm", "ogv", "pss", "pva",
    "qt", "ram", "ratdvd", "rm", "rmm", "rmvb", "roq", "rpm", "smil", "smk",
    "swf", "tp", "tpr", "ts", "vob", "vp6", "webm", "wm", "wmp", "wmv"};

} // namespace vorlane::extensions

#endif /* VORLANE_MEDIA_EXTENSIONS_H */
