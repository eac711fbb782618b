// A regular file opened once for everything indexing reads of it: the
// payload print (payload_print.h), the check that an MPEG file has audio
// where a player looks for it, and TagLib's reading of the tags. Each of
// them looks at the start and the end of the file in many small reads; here
// those come from one copy of the file's first kHead bytes and one of its
// last kTail bytes, each read once on first use. A file no larger than
// kHead (most songs' tags, many short songs whole) costs a single read.
//
// The file is taken at the size it had when opened (its stat): a read that
// reaches past it is served from the copy up to that size, as a read at the
// end of the file would be; reads elsewhere go to the file.
//
// Thread: one at a time.
#pragma once

#include "regular_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorlane {

class FileBytes {
public:
    static constexpr std::int64_t kHead = 64 * 1024;
    static constexpr std::int64_t kTail = 4 * 1024;

    FileBytes() = default;
    explicit FileBytes(RegularFile file) : file_(std::move(file)) {}

    explicit operator bool() const { return static_cast<bool>(file_); }
    const RegularFile &file() const { return file_; }
    std::int64_t size() const { return file_.stat().size; }

    // As RegularFile::readAt: up to `size` bytes at `offset`; the bytes read
    // (fewer at the end), or -1 on an error.
    std::int64_t readAt(std::int64_t offset, void *data, std::size_t size);
    // The bytes [offset, offset + size) of the file without a copy, when
    // they lie in the first or last bytes kept; nullptr otherwise (read them).
    const unsigned char *view(std::int64_t offset, std::size_t size);

private:
    struct Kept {
        std::unique_ptr<unsigned char[]> bytes;
        std::int64_t from = 0, length = 0; // file bytes [from, from + length)
        bool read = false, failed = false;
    };
    // The copy that holds [offset, offset + size) (up to the file's size),
    // read now when it is the first use; nullptr when none does.
    const Kept *keeping(std::int64_t offset, std::int64_t size);
    bool fill(Kept &kept, std::int64_t from, std::int64_t length);

    RegularFile file_;
    Kept head_, tail_;
};

} // namespace vorlane
