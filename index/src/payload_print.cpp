/*
 * Computes a length and a hash that stand for a file's media data. payloadRange reads the first
 * bytes and hands the file to one of four finders, each returning a half-open byte range. When a
 * finder cannot make sense of the layout it falls back to the whole file, so odd files still get a
 * print. payloadPrint then hashes a span from the middle of that range, taken from the bytes
 * FileBytes holds or read afresh.
 */
#include "payload_print.h"

#include "file_bytes.h"

#include <array>
#include <cstring>
#include <vector>

namespace vorlane {
namespace {

std::uint32_t bigEndian32(const unsigned char *p) {
    // Widened before the shift, because a byte promoted to int could overflow the sign bit when
    // shifted by 24.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint32_t littleEndian32(const unsigned char *p) {
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

struct Range {
    std::int64_t from = 0, to = 0; // [from, to)
};

// Reads exactly `n` bytes at `at`; false when the file ends or fails first.
bool readExact(FileBytes &file, std::int64_t at, unsigned char *out, std::size_t n) {
    return at >= 0 && file.readAt(at, out, n) == static_cast<std::int64_t>(n);
}

// ID3v2 tags at the start (there may be several), ID3v1 and APEv2 at the end.
Range taggedStream(FileBytes &file, std::int64_t size) {
    Range r{0, size};
    unsigned char head[10];
    while (r.from + 10 <= r.to && readExact(file, r.from, head, 10) && std::memcmp(head, "ID3", 3) == 0) {
        // The size has seven bits to a byte: 00 00 02 01 is 2 * 128 + 1 = 257. It leaves out the
        // 10-byte header, and the 10-byte footer announced by flag 0x10.
        const std::int64_t body = (std::int64_t(head[6] & 0x7F) << 21) | (std::int64_t(head[7] & 0x7F) << 14) |
                                  (std::int64_t(head[8] & 0x7F) << 7) | std::int64_t(head[9] & 0x7F);
        r.from += 10 + body + ((head[5] & 0x10) ? 10 : 0);
    }
    for (bool more = true; more && r.to > r.from;) {
        more = false;
        unsigned char tail[32];
        if (r.to - r.from >= 128 && readExact(file, r.to - 128, tail, 3) && std::memcmp(tail, "TAG", 3) == 0) {
            r.to -= 128;
            more = true;
        }
        if (r.to - r.from >= 32 && readExact(file, r.to - 32, tail, 32) && std::memcmp(tail, "APETAGEX", 8) == 0) {
            const std::int64_t tagSize = littleEndian32(tail + 12); // items and footer
            // The stored size covers items and footer but not the optional 32-byte header, whose
            // presence is the top bit of the little-endian flags.
            const bool hasHeader = (tail[23] & 0x80) != 0;
            r.to -= tagSize + (hasHeader ? 32 : 0);
            more = true;
        }
    }
    // Tag sizes that claim more than the file holds make the ends cross; the tags are then
    // ignored.
    if (r.to < r.from)
        r = Range{0, size};
    return r;
}

// After FLAC's metadata blocks (tags, pictures, padding).
Range flacFrames(FileBytes &file, std::int64_t size) {
    // Starts after the "fLaC" marker. Each block has a 4-byte header: a last-block flag in the top
    // bit, then a 24-bit length. A sole block of 34 bytes puts the frames at 4 + 4 + 34 = 42.
    std::int64_t at = 4;
    unsigned char block[4];
    for (int blocks = 0; blocks < 1024 && readExact(file, at, block, 4); ++blocks) {
        at += 4 + ((std::int64_t(block[1]) << 16) | (std::int64_t(block[2]) << 8) | block[3]);
        if (block[0] & 0x80)
            return Range{std::min(at, size), size};
    }
    return Range{0, size};
}

// The first `mdat` box among the top-level boxes of an MP4 / QuickTime file.
Range mp4Data(FileBytes &file, std::int64_t size) {
    std::int64_t at = 0;
    unsigned char box[16];
    for (int boxes = 0; boxes < 4096 && at + 8 <= size && readExact(file, at, box, 8); ++boxes) {
        std::int64_t length = bigEndian32(box);
        std::int64_t header = 8;
        // Length 1 means the real length follows as 64 bits, making the header 16 bytes; length 0
        // means the box runs to the end of the file.
        if (length == 1) {
            if (!readExact(file, at + 8, box + 8, 8))
                break;
            length = (std::int64_t(bigEndian32(box + 8)) << 32) | bigEndian32(box + 12);
            header = 16;
        } else if (length == 0) {
            length = size - at;
        }
        // Such a box would not even cover its own header, so the walk stops and the whole file is
        // used.
        if (length < header)
            break;
        if (std::memcmp(box + 4, "mdat", 4) == 0)
            return Range{at + header, std::min(size, at + length)};
        at += length;
    }
    return Range{0, size};
}

// The `data` chunk of a RIFF file.
Range riffData(FileBytes &file, std::int64_t size) {
    std::int64_t at = 12;
    unsigned char chunk[8];
    for (int chunks = 0; chunks < 4096 && readExact(file, at, chunk, 8); ++chunks) {
        const std::int64_t length = littleEndian32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0)
            return Range{at + 8, std::min(size, at + 8 + length)};
        // Chunks are padded to an even length, and the padding is not counted in the size: a
        // length of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + length + (length & 1);
    }
    return Range{0, size};
}

// `got` is checked before each comparison because a short file fills only part of `magic`. A file
// that starts with an ID3v2 tag goes to taggedStream whatever follows the tag.
Range payloadRange(FileBytes &file, std::int64_t size) {
    unsigned char magic[12] = {};
    const std::int64_t got = file.readAt(0, magic, sizeof magic);
    if (got >= 4 && std::memcmp(magic, "fLaC", 4) == 0)
        return flacFrames(file, size);
    if (got >= 12 && std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
        return riffData(file, size);
    if (got >= 8 && (std::memcmp(magic + 4, "ftyp", 4) == 0 || std::memcmp(magic + 4, "moov", 4) == 0 ||
                     std::memcmp(magic + 4, "mdat", 4) == 0))
        return mp4Data(file, size);
    return taggedStream(file, size);
}

} // namespace

std::optional<PayloadPrint> payloadPrint(FileBytes &file) {
    if (!file)
        return std::nullopt;
    const std::int64_t size = file.size();
    const Range payload = payloadRange(file, size);
    const std::int64_t length = payload.to - payload.from;
    const std::int64_t span = std::min(length, kPayloadSpan);
    // A payload of 100000 bytes has its span of 16384 start (100000 - 16384) / 2 = 41808 bytes in.
    // An empty payload has span 0: nothing is read, and only the length enters the hash.
    const std::int64_t from = payload.from + (length - span) / 2;
    // Hashed where the file's bytes are kept when they are (a short file
    // whole), else read.
    std::vector<unsigned char> read;
    // `bytes` points either into memory held by `file` or into `read`, so both must stay untouched
    // until the hash is done.
    const unsigned char *bytes = span > 0 ? file.view(from, static_cast<std::size_t>(span)) : nullptr;
    if (span > 0 && !bytes) {
        read.resize(static_cast<std::size_t>(span));
        if (!readExact(file, from, read.data(), read.size()))
            return std::nullopt;
        bytes = read.data();
    }
    const std::size_t count = static_cast<std::size_t>(span);
    // Eight bytes at a step, each folded in and multiplied through (FNV's
    // prime), then the tail and the length, then a final mix.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::size_t at = 0;
    for (; at + 8 <= count; at += 8) {
        std::uint64_t word;
        // Copied because the address may be unaligned. The word takes the machine's byte order, so
        // prints compare only between machines of the same order.
        std::memcpy(&word, bytes + at, 8);
        hash = (hash ^ word) * kPrime;
        // Multiplying carries changes only towards the higher bits; the shift brings them back
        // down before the next word.
        hash ^= hash >> 29;
    }
    for (; at < count; ++at)
        hash = (hash ^ bytes[at]) * kPrime;
    // The full length, not the span, so payloads with the same middle bytes but different lengths
    // hash differently.
    hash = (hash ^ static_cast<std::uint64_t>(length)) * kPrime;
    hash ^= hash >> 32;
    return PayloadPrint{length, static_cast<std::int64_t>(hash)};
}

} // namespace vorlane
