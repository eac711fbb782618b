/*
 * Turns absolute paths into one normal text form and answers questions about such texts without
 * touching the disk. The Windows route strips a "\\?\" or "\\.\" prefix, settles the root (a drive
 * or a share), resolves the remaining names with normalNames and puts them together with joined.
 * The POSIX route leaves most of this to std::filesystem. isInside compares plain text, so both of
 * its arguments must have been normalized first.
 */
#include "path_text.h"

#include "value.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

namespace vorlane {
namespace {

[[noreturn]] void notAbsolute(const std::string &text) {
    throw Failure("bad_argument", "the path is not absolute: " + text);
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The separator is required: "C:a" is relative to the drive's current folder and must not pass for
// "C:\a".
bool isDriveStart(std::string_view text) {
    return text.size() >= 3 && upper(text[0]) >= 'A' && upper(text[0]) <= 'Z' && text[1] == ':' && isSeparator(text[2]);
}

// The names of `rest` (either separator) with "." and ".." resolved; ".."
// at the root stays at the root.
std::vector<std::string_view> normalNames(std::string_view rest) {
    // The names are views into `rest`, so the text behind it must outlive the result. "a//b/../c"
    // gives "a" and "c".
    std::vector<std::string_view> names;
    std::size_t at = 0;
    while (at <= rest.size()) {
        std::size_t end = at;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::string_view name = rest.substr(at, end - at);
        if (name == "..") {
            if (!names.empty())
                names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(name);
        }
        // Steps over the separator; after the last name this lands beyond the size, which ends the
        // loop.
        at = end + 1;
    }
    return names;
}

std::string joined(std::string root, const std::vector<std::string_view> &names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A drive root already ends with a separator and a share root does not: "C:\" and "a" give
        // "C:\a", "\\s\h" and "a" give "\\s\h\a". The root must not be empty.
        if (i > 0 || root.back() != '\\')
            root += '\\';
        root += names[i];
    }
    return root;
}

// "\\server\share" and what follows it: the share's root and the rest.
std::string shareRoot(std::string_view text, std::string_view &rest, const std::string &whole) {
    const std::vector<std::string_view> parts = [&] {
        std::vector<std::string_view> out;
        std::size_t at = 0;
        for (int i = 0; i < 2; ++i) {
            std::size_t end = at;
            while (end < text.size() && !isSeparator(text[end]))
                ++end;
            out.push_back(text.substr(at, end - at));
            // Held at the end of the text so that substr does not throw. With no share given, the
            // second part comes out empty and is refused below.
            at = std::min(end + 1, text.size());
        }
        rest = text.substr(at);
        return out;
    }();
    for (auto part : parts)
        if (part.empty() || part == "." || part == "..")
            notAbsolute(whole);
    return "\\\\" + std::string(parts[0]) + "\\" + std::string(parts[1]);
}

} // namespace

std::string posixNormalPath(const std::string &text) {
    if (text.empty())
        throw Failure("bad_argument", "the path is empty");
    if (text.front() != '/')
        notAbsolute(text);
    // generic_string gives '/' on every platform, so this also works in a Windows build.
    std::string out = std::filesystem::path(text).lexically_normal().generic_string();
    // lexically_normal keeps a trailing separator ("/a/" stays "/a/"), so it is cut here; the size
    // test spares the root "/".
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

std::string windowsNormalPath(const std::string &text) {
    if (text.empty())
        throw Failure("bad_argument", "the path is empty");
    std::string_view path = text;
    // Tested before the share form, since "\\?\C:\a" also starts with two separators and would
    // otherwise be read as server "?" and share "C:".
    const bool prefixed = path.size() >= 4 && isSeparator(path[0]) && isSeparator(path[1]) &&
                          (path[2] == '?' || path[2] == '.') && isSeparator(path[3]);
    if (prefixed) {
        const bool device = path[2] == '.';
        path.remove_prefix(4);
        // Nothing to do here: with the prefix gone, the drive case after this block handles the
        // path.
        if (isDriveStart(path)) {
            // "\\?\C:\..." is the drive path itself.
        } else if (!device && path.size() >= 4 && upper(path[0]) == 'U' && upper(path[1]) == 'N' &&
                   upper(path[2]) == 'C' && isSeparator(path[3])) {
            std::string_view rest;
            const std::string root = shareRoot(path.substr(4), rest, text);
            return joined(root, normalNames(rest));
        } else {
            notAbsolute(text); // a volume, a pipe, a device
        }
    }
    if (isDriveStart(path))
        return joined(std::string{upper(path[0]), ':', '\\'}, normalNames(path.substr(3)));
    if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
        std::string_view rest;
        const std::string root = shareRoot(path.substr(2), rest, text);
        return joined(root, normalNames(rest));
    }
    notAbsolute(text);
}

// Looks only at the start of the text, so it accepts "\\server", which windowsNormalPath refuses
// for want of a share.
bool isAbsoluteWindowsPath(std::string_view text) {
    return isDriveStart(text) || (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]));
}

bool isAbsolutePath(std::string_view text) {
#ifdef _WIN32
    return isAbsoluteWindowsPath(text);
#else
    return !text.empty() && text.front() == '/';
#endif
}

std::string normalPath(const std::string &text) {
#ifdef _WIN32
    return windowsNormalPath(text);
#else
    return posixNormalPath(text);
#endif
}

// The separator test keeps "/a/bc" out of the folder "/a/b", though the text begins alike. A
// folder is not inside itself, and an empty folder holds nothing. Case counts.
bool isInside(const std::string &path, const std::string &folder, char separator) {
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    // A root ends with its separator ("/", "C:\"); any other folder is
    // followed by one, then at least one character of a name.
    if (folder.back() == separator)
        return path.size() > folder.size();
    return path.size() > folder.size() + 1 && path[folder.size()] == separator;
}

bool isInside(const std::string &path, const std::string &folder) {
#ifdef _WIN32
    return isInside(path, folder, '\\');
#else
    return isInside(path, folder, '/');
#endif
}

bool isWindowsDeviceName(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Cut at the first dot, not the last, then trailing spaces go: "Com1 .flac" becomes "Com1 "
    // and then "Com1", compared as "COM1".
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    std::string key;
    for (char c : name)
        key += upper(c);
    static constexpr std::array<std::string_view, 6> words = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(words.begin(), words.end(), key) != words.end())
        return true;
    if (key.size() < 4 || (key.compare(0, 3, "COM") != 0 && key.compare(0, 3, "LPT") != 0))
        return false;
    // At least one byte is left here. "COM1" leaves "1" and matches, "COM10" leaves "10" and does
    // not. The superscripts take two bytes each in UTF-8, which upper leaves alone.
    const std::string_view number = std::string_view(key).substr(3);
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') ||
           number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3"; // superscript 1, 2, 3
}

} // namespace vorlane
