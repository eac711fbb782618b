/*
 * Serves reads from two lazily filled copies, the file's head and its tail, and passes other reads
 * to the file. Both readAt() and view() ask keeping() for the copy that holds the range, and
 * keeping() calls fill() on first use.
 */
#include "file_bytes.h"

#include <algorithm>
#include <cstring>

namespace vorlane {

bool FileBytes::fill(Kept &kept, std::int64_t from, std::int64_t length) {
    // Set before the read, so a copy that failed is not tried again; later requests for it go to
    // the file.
    kept.read = true;
    kept.bytes.reset(new unsigned char[static_cast<std::size_t>(length)]);
    kept.from = from;
    kept.length = length;
    // A file that shrank since it was opened is read from the file itself,
    // whose reads then say so.
    kept.failed = file_.readAt(from, kept.bytes.get(), static_cast<std::size_t>(length)) != length;
    if (kept.failed)
        kept.bytes.reset();
    return !kept.failed;
}

const FileBytes::Kept *FileBytes::keeping(std::int64_t offset, std::int64_t size) {
    const std::int64_t fileSize = this->size();
    if (!file_ || offset < 0 || offset >= fileSize || size <= 0)
        return nullptr;
    const std::int64_t end = std::min(offset + size, fileSize);
    if (end <= std::min(kHead, fileSize)) {
        if (!head_.read)
            fill(head_, 0, std::min(kHead, fileSize));
        return head_.failed ? nullptr : &head_;
    }
    // The tail starts no earlier than the head ends: a 66 KiB file keeps 64 KiB and then 2 KiB. A
    // range crossing that border is in neither copy.
    const std::int64_t tailFrom = std::max(kHead, fileSize - kTail);
    if (fileSize > kHead && offset >= tailFrom) {
        if (!tail_.read)
            fill(tail_, tailFrom, fileSize - tailFrom);
        return tail_.failed ? nullptr : &tail_;
    }
    return nullptr;
}

std::int64_t FileBytes::readAt(std::int64_t offset, void *data, std::size_t size) {
    if (const Kept *kept = keeping(offset, static_cast<std::int64_t>(std::min<std::size_t>(size, INT64_MAX)))) {
        const std::int64_t n = std::min(static_cast<std::int64_t>(size), kept->from + kept->length - offset);
        std::memcpy(data, kept->bytes.get() + (offset - kept->from), static_cast<std::size_t>(n));
        return n;
    }
    return file_.readAt(offset, data, size);
}

const unsigned char *FileBytes::view(std::int64_t offset, std::size_t size) {
    const Kept *kept = keeping(offset, static_cast<std::int64_t>(std::min<std::size_t>(size, INT64_MAX)));
    // keeping() cuts the range at the file's end, so one reaching past it can still get a copy; a
    // view must be whole, hence this check.
    if (!kept || offset + static_cast<std::int64_t>(size) > kept->from + kept->length)
        return nullptr;
    return kept->bytes.get() + (offset - kept->from);
}

} // namespace vorlane
