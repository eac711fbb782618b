// What a Windows folder watch reports, and the paths of a batch it makes
// (folder_watcher.h), apart from the system calls: the watcher on Windows
// (folder_watcher_win32.cpp) feeds in what ReadDirectoryChangesW filled and
// takes out what to deliver. No Windows header here, so the rules are
// tested on every platform.
//
// Thread: the watcher's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vorlane {

// FILE_ACTION_ADDED ... FILE_ACTION_RENAMED_NEW_NAME, by their numbers.
enum class NoticeAction : std::uint32_t { Added = 1, Removed = 2, Modified = 3, RenamedOld = 4, RenamedNew = 5 };

// One change below a watched folder: the entry's name relative to that
// folder, "\" between its parts, as the system gives it (UTF-16).
struct Notice {
    NoticeAction action = NoticeAction::Added;
    std::u16string name;
};

// The records of a buffer filled by ReadDirectoryChangesW: each a
// FILE_NOTIFY_INFORMATION (the byte offset of the next record or 0 for the
// last, the action, the name's length in bytes, then the name). Windows
// starts each record on a four-byte boundary, Wine right after the one
// before: either is read. Records that do not fit in `size`, and any after
// them, are dropped; so are actions of another number.
std::vector<Notice> readNotices(const void *buffer, std::size_t size);

// The changed paths of one batch, each once, in path order.
class NoticeBatch {
public:
    // Tells whether a path is a folder now (not a link to one).
    using IsFolder = std::function<bool(const std::string &path)>;

    // Adds the path a notice below the normal folder `root` asks the
    // receiver to look at:
    //   - nothing for an entry with a hidden name (".x") in its path, or a
    //     name that is not UTF-16;
    //   - a media name (media_kinds.h), whatever happened to it;
    //   - another name added or renamed to, when it is a folder now (to be
    //     walked); removed or renamed from, always (it may have been a
    //     folder: what the index holds under it is gone);
    //   - nothing for another name rewritten (a folder's own time changes
    //     with its entries, which are reported themselves).
    void add(const std::string &root, const Notice &notice, const IsFolder &isFolder);

    // Adds a watched folder itself, to be walked whole: the system lost
    // track of its changes, or it was deleted or moved away.
    void addFolder(const std::string &root);

    bool empty() const { return paths_.empty(); }

    // The batch, leaving this one empty.
    std::vector<std::string> take();

private:
    std::set<std::string> paths_;
};

} // namespace vorlane
