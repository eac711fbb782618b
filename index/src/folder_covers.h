// The album picture of a folder: the picture file that names the folder's
// album, for songs without a cover in their tags.
//
// The rule: a file named cover, folder, front or album (that order of
// preference), with the extension jpg, jpeg, png or webp (that order), names
// and extensions in any case. A better name wins over a better extension:
// folder.jpg is taken before front.jpg, cover.webp before folder.jpg.
//
// Which file a folder holds is remembered per folder together with the
// folder's modification time, so a grid of albums costs one stat of each
// folder and one read of each picture, and a big folder of loose songs is
// listed once, not once per song. Adding, removing or renaming an entry
// changes the folder's time, which sends the next request back to the
// listing. A picture rewritten in place keeps the folder's time, but its
// bytes are read at every request, so the new ones are served.
//
// Threads: any; the memo is guarded by its own mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vorlane {

// The folder's picture by the rule above: its path, "" when there is none.
// Lists the folder (no memo).
std::string findFolderPicture(const std::string &folder);

class FolderCovers {
public:
    // The encoded bytes of the folder's picture; empty when it has none.
    std::vector<std::uint8_t> pictureOf(const std::string &folder);

private:
    struct Known {
        std::int64_t folderTime; // modification time of the folder when listed
        std::string picture;     // "" when the folder had none
    };
    // The picture by the memo, listing the folder when the memo is not current.
    std::string lookUp(const std::string &folder, std::int64_t folderTime);
    void forget(const std::string &folder);

    std::mutex mutex_;
    std::unordered_map<std::string, Known> known_;
};

} // namespace vorlane
