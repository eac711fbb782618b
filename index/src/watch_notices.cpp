/*
 * Turns the raw buffer of a folder watch into a list of changes, then reduces each change to at
 * most one path worth looking at. Records are walked by their offsets until one is the last or
 * does not fit. Paths gather in a set, so repeated changes to one entry collapse, until the batch
 * is taken and the set starts again empty.
 */
#include "watch_notices.h"

#include "media_kinds.h"
#include "utf16_text.h"

#include <cstring>

namespace vorlane {
namespace {

// Copies the bytes instead of casting the pointer, since a record may start at an unaligned
// offset.
std::uint32_t readWord(const unsigned char *at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The header of a record: next offset, action, name length (bytes).
constexpr std::size_t kHeader = 12;

// True when a name in `relative` starts with a dot.
bool isHidden(const std::string &relative) {
    for (std::size_t at = 0; at < relative.size();) {
        if (relative[at] == '.')
            return true;
        const std::size_t slash = relative.find('\\', at);
        if (slash == std::string::npos)
            break;
        // With "a\.b" the search resumes at 2, finds the dot there and reports the name hidden.
        at = slash + 1;
    }
    return false;
}

std::string lastName(const std::string &relative) {
    const std::size_t slash = relative.rfind('\\');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

} // namespace

std::vector<Notice> readNotices(const void *buffer, std::size_t size) {
    std::vector<Notice> notices;
    const auto *bytes = static_cast<const unsigned char *>(buffer);
    std::size_t at = 0;
    // The size test comes first because size - kHeader would wrap around for a shorter buffer.
    while (size >= kHeader && at <= size - kHeader) {
        const std::uint32_t next = readWord(bytes + at);
        const std::uint32_t action = readWord(bytes + at + 4);
        const std::uint32_t length = readWord(bytes + at + 8);
        if (length % 2 != 0 || length > size - at - kHeader)
            break;
        if (action >= 1 && action <= 5) {
            std::u16string name(length / 2, u'\0');
            std::memcpy(name.data(), bytes + at + kHeader, length);
            notices.push_back({static_cast<NoticeAction>(action), std::move(name)});
        }
        // An offset pointing back into this record ends the walk: with a 6-byte name, next must be
        // at least 18. This also keeps `at` moving forward.
        if (next == 0 || next < kHeader + length)
            break;
        at += next;
    }
    return notices;
}

void NoticeBatch::add(const std::string &root, const Notice &notice, const IsFolder &isFolder) {
    const std::string relative = utf16ToUtf8(notice.name);
    if (relative.empty() || isHidden(relative))
        return;
    // root must not be empty, as back() needs a character. A drive root such as "C:\" already ends
    // in the separator.
    std::string path = root.back() == '\\' ? root + relative : root + '\\' + relative;
    if (classifyName(lastName(relative)) != MediaKind::None) {
        paths_.insert(std::move(path));
        return;
    }
    switch (notice.action) {
    case NoticeAction::Added:
    case NoticeAction::RenamedNew:
        if (isFolder(path))
            paths_.insert(std::move(path));
        break;
    case NoticeAction::Removed:
    case NoticeAction::RenamedOld:
        paths_.insert(std::move(path));
        break;
    case NoticeAction::Modified:
        break;
    }
}

void NoticeBatch::addFolder(const std::string &root) { paths_.insert(root); }

std::vector<std::string> NoticeBatch::take() {
    std::vector<std::string> out(std::make_move_iterator(paths_.begin()), std::make_move_iterator(paths_.end()));
    paths_.clear();
    return out;
}

} // namespace vorlane
