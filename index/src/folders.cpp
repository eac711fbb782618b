/*
 * Finds the user's media folders and lists the media files of one folder straight from the disk.
 * The two public functions are independent of each other: one asks the system or the XDG settings
 * for folder paths, the other walks a folder. In the walk, listInto reads one directory and closes
 * it, then takeListed sorts what was found and calls listInto again for each subfolder. One
 * `files` vector goes through the whole recursion, and its size is what enforces the limit. A
 * directory that cannot be opened adds nothing to the list.
 */
#include "folders.h"

#include "media_kinds.h"
#include "regular_file.h"
#include "tags.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#ifdef _WIN32
#include "path_text.h"
#include "utf16_text.h"

#include <shlobj.h>
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace vorlane {
namespace {

#ifdef _WIN32
std::string knownFolder(REFKNOWNFOLDERID id) {
    PWSTR wide = nullptr;
    std::string out;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &wide)))
        out = wideToUtf8(wide);
    // The caller must free this text even when the call failed; a null pointer is accepted.
    CoTaskMemFree(wide);
    return out;
}
#else
std::string env(const char *name) {
    const char *v = std::getenv(name);
    // An unset variable and an empty one look the same to the callers, which test only for empty.
    return v ? std::string(v) : std::string();
}

std::string homeDir() {
    std::string home = env("HOME");
    return home.empty() ? std::string("/") : home;
}

// Reads XDG_*_DIR="..." lines of user-dirs.dirs; "$HOME" is expanded, as the
// file's own format says. Other lines are ignored.
std::map<std::string, std::string> readUserDirs() {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty())
        config = homeDir() + "/.config";
    std::map<std::string, std::string> dirs;
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        auto eq = line.find('=', start);
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(start, eq - start);
        std::string value = line.substr(eq + 1);
        // Trailing blanks and the CR of a CRLF line go first, or the closing quote would not be
        // the last character in the test below.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"')
            continue;
        value = value.substr(1, value.size() - 2);
        // With HOME=/home/u, "$HOME/Music" keeps "/Music" after its first five characters and
        // becomes "/home/u/Music".
        if (value.rfind("$HOME", 0) == 0)
            value = homeDir() + value.substr(5);
        else if (value.empty() || value.front() != '/')
            continue; // only absolute or $HOME-relative paths are valid
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        // A later line for the same key replaces an earlier one.
        dirs[key] = value;
    }
    return dirs;
}
#endif

} // namespace

Value listOfFolders() {
#ifdef _WIN32
    // A folder the system cannot name stays in the list as an empty text, so the others keep their
    // positions.
    return Value(Array{Value(knownFolder(FOLDERID_Music)), Value(knownFolder(FOLDERID_Pictures)),
                       Value(knownFolder(FOLDERID_Videos)), Value(knownFolder(FOLDERID_LocalAppData))});
#else
    auto dirs = readUserDirs();
    auto pick = [&](const char *key, const char *fallback) {
        auto it = dirs.find(key);
        return it != dirs.end() ? it->second : homeDir() + "/" + fallback;
    };
    // A relative XDG_DATA_HOME is treated as if it were unset.
    std::string data = env("XDG_DATA_HOME");
    if (data.empty() || data.front() != '/')
        data = homeDir() + "/.local/share";
    return Value(Array{Value(pick("XDG_MUSIC_DIR", "Music")), Value(pick("XDG_PICTURES_DIR", "Pictures")),
                       Value(pick("XDG_VIDEOS_DIR", "Videos")), Value(data)});
#endif
}

namespace {
// Declared ahead because takeListed and listInto call each other.
void listInto(const std::string &dir, int depth, std::vector<std::string> &files);

// A folder's media files in name order, up to the list's limit, then its
// subfolders' in name order.
void takeListed(std::vector<std::string> entries, std::vector<std::string> subdirs, int depth,
                std::vector<std::string> &files) {
    // Plain byte order: "B.mp3" comes before "a.mp3".
    std::sort(entries.begin(), entries.end());
    for (auto &p : entries) {
        // Leaving here skips the subfolders too, as the list is already full.
        if (static_cast<int>(files.size()) >= kListLimit)
            return;
        files.push_back(std::move(p));
    }
    std::sort(subdirs.begin(), subdirs.end());
    for (const auto &s : subdirs)
        listInto(s, depth + 1, files);
}

#ifdef _WIN32
constexpr char kSeparator = '\\';

void listInto(const std::string &dir, int depth, std::vector<std::string> &files) {
    // Depth starts at 0 for the folder asked for, so with kListDepth 3 its files and those up to
    // three levels below are listed. `dir` must not be empty, as its last character is read below.
    if (depth > kListDepth || static_cast<int>(files.size()) >= kListLimit)
        return;
    const std::string prefix = dir.back() == '\\' ? dir : dir + '\\';
    WIN32_FIND_DATAW entry;
    HANDLE find = ::FindFirstFileExW(utf8ToWide(prefix + "*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> entries, subdirs;
    // The first entry is already filled in by the opening call, so it is handled before the next
    // is fetched.
    do {
        const std::string name = wideToUtf8(entry.cFileName);
        // This also drops "." and "..", which would otherwise send the walk back into the same
        // folder or its parent.
        if (name.empty() || name[0] == '.') // hidden, or not valid UTF-16
            continue;
        std::string path = prefix + name;
        const DWORD attributes = entry.dwFileAttributes;
        const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!link) // links to folders are not followed, as in the walk
                subdirs.push_back(std::move(path));
        } else if (classifyName(name) != MediaKind::None && !isWindowsDeviceName(name) && (!link || statFile(path))) {
            entries.push_back(std::move(path));
        }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    // The search is closed before going deeper, so the recursion never holds more than one open.
    takeListed(std::move(entries), subdirs, depth, files);
}
#else
constexpr char kSeparator = '/';

void listInto(const std::string &dir, int depth, std::vector<std::string> &files) {
    if (depth > kListDepth || static_cast<int>(files.size()) >= kListLimit)
        return;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> entries, subdirs;
    while (dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        // Avoids a double slash for entries of the root: "/a.mp3", not "//a.mp3".
        std::string path = dir == "/" ? "/" + std::string(e->d_name) : dir + "/" + e->d_name;
        // A symbolic link has type DT_LNK, so a linked folder is not entered and a loop of links
        // cannot trap the walk. For files, statFile comes last and is skipped when the type
        // already says regular.
        if (e->d_type == DT_DIR)
            subdirs.push_back(std::move(path));
        else if (classifyName(e->d_name) != MediaKind::None && isUtf8(path) && mayBeRegularFile(e->d_type) &&
                 (e->d_type == DT_REG || statFile(path)))
            entries.push_back(std::move(path));
    }
    ::closedir(d);
    takeListed(std::move(entries), subdirs, depth, files);
}
#endif

// The folder of a listed path whose last separator is at `slash`; a root
// keeps its separator ("/", "C:\").
std::string parentOf(const std::string &path, std::size_t slash) {
#ifdef _WIN32
    // For "C:\a.mp3" the separator is at 2 and the result is "C:\"; a bare "C:" would mean the
    // drive's current folder.
    if (slash == 2 && path[1] == ':')
        return path.substr(0, 3);
#endif
    // "/a.mp3" gives "/", and "/m/a.mp3" gives "/m".
    return slash == 0 ? std::string(1, kSeparator) : path.substr(0, slash);
}

} // namespace

Value listOfGroups(const std::string &folderText) {
    std::string folder = folderText;
    // Stops at one character so that "/" survives. "C:\" does become "C:", and listInto puts the
    // backslash back.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    std::vector<std::string> files;
    if (!folder.empty())
        listInto(folder, 0, files);
    Array items;
    for (const auto &path : files) {
        // Always found, since listInto joins each name to its folder with this separator.
        auto slash = path.find_last_of(kSeparator);
        std::string name = path.substr(slash + 1);
        std::string parent = parentOf(path, slash);
        // A row is read by position: the empty texts and the empty array hold their places, so the
        // path stays seventh and its folder eighth.
        items.emplace_back(Array{Value(std::int64_t{-1}), Value(name), Value(extensionOf(name)), Value(""),
                                 Value(""), Value(""), Value(path), Value(parent), Value(Array{}),
                                 Value(""), Value(""), Value("None")});
    }
    return Value(std::move(items));
}

} // namespace vorlane
