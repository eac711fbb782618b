#include "folder_covers.h"

#include "regular_file.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace vorlane {
namespace {

constexpr std::array<std::string_view, 4> kNames = {"cover", "folder", "front", "album"};
constexpr std::array<std::string_view, 4> kExtensions = {"jpg", "jpeg", "png", "webp"};

// A picture file larger than this is not taken as the folder's picture.
constexpr std::size_t kMaxPictureBytes = 64 * 1024 * 1024;

// Folders remembered at most; past that the memo starts again (an entry
// costs one listing to rebuild).
constexpr std::size_t kMaxFolders = 8192;

// A folder whose time is this recent is listed again at every request: two
// changes within one tick of the file system's clock can leave the folder
// with the same time, so a time this young does not prove that nothing was
// added after the listing.
constexpr auto kSettled = std::chrono::seconds(2);

// Paths are UTF-8 texts; std::filesystem takes them as such on every system.
fs::path pathOf(const std::string &utf8) {
#ifdef _WIN32
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return fs::path(utf8);
#endif
}

std::string textOf(const fs::path &path) {
#ifdef _WIN32
    const std::u8string u = path.u8string();
    return std::string(u.begin(), u.end());
#else
    return path.string();
#endif
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return true;
}

template <std::size_t N>
int indexIn(const std::array<std::string_view, N> &list, std::string_view word) {
    for (std::size_t i = 0; i < N; ++i)
        if (equalsIgnoringCase(word, list[i]))
            return static_cast<int>(i);
    return -1;
}

// Place of a file name in the order of preference (0 is the best); -1 when
// the name is not one of an album picture.
int rankOf(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return -1;
    const int n = indexIn(kNames, name.substr(0, dot));
    const int e = n < 0 ? -1 : indexIn(kExtensions, name.substr(dot + 1));
    return e < 0 ? -1 : n * static_cast<int>(kExtensions.size()) + e;
}

} // namespace

std::string findFolderPicture(const std::string &folder) {
    std::error_code ec;
    fs::directory_iterator it(pathOf(folder), fs::directory_options::skip_permission_denied, ec);
    int best = -1;
    fs::path found;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const int rank = rankOf(textOf(it->path().filename()));
        if (rank < 0 || (best >= 0 && rank >= best))
            continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) // a folder named like a picture, a dangling link
            continue;
        best = rank;
        found = it->path();
    }
    return best < 0 ? std::string() : textOf(found);
}

std::string FolderCovers::lookUp(const std::string &folder, std::int64_t folderTime) {
    {
        std::lock_guard lock(mutex_);
        auto it = known_.find(folder);
        if (it != known_.end() && it->second.folderTime == folderTime)
            return it->second.picture;
    }
    // Listed without the lock: other folders' requests go on meanwhile.
    std::string picture = findFolderPicture(folder);
    const auto age = fs::file_time_type::clock::now() - fs::file_time_type(fs::file_time_type::duration(folderTime));
    if (age < kSettled)
        return picture;
    std::lock_guard lock(mutex_);
    if (known_.size() >= kMaxFolders && known_.find(folder) == known_.end())
        known_.clear();
    known_[folder] = Known{folderTime, picture};
    return picture;
}

void FolderCovers::forget(const std::string &folder) {
    std::lock_guard lock(mutex_);
    known_.erase(folder);
}

std::vector<std::uint8_t> FolderCovers::pictureOf(const std::string &folder) {
    std::error_code ec;
    const auto time = fs::last_write_time(pathOf(folder), ec);
    if (ec)
        return {};
    const std::int64_t folderTime = time.time_since_epoch().count();
    std::vector<std::uint8_t> bytes;
    // A second round when the remembered picture is gone: it went away
    // after the folder's time was read.
    for (int round = 0; round < 2; ++round) {
        const std::string picture = lookUp(folder, folderTime);
        if (picture.empty())
            return {};
        if (readRegularFile(picture, kMaxPictureBytes, bytes))
            return bytes;
        forget(folder);
    }
    return {};
}

} // namespace vorlane
