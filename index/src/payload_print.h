// A fingerprint of a media file's payload: the audio or video data without
// the tag blocks around it, so that retagging a song (longer or shorter
// tags, a cover added) leaves it as it was, while two different recordings
// almost never share one.
//
// The payload is found by the layout of the common formats: ID3v2 tags at
// the start and ID3v1 / APEv2 tags at the end (MP3 and others), FLAC's
// metadata blocks, the `mdat` box of MP4 and its kin, the `data` chunk of
// RIFF (WAV). Any other file is its payload whole. The print is the
// payload's length and a 64-bit hash (FNV's multiply, a word at a time) of
// kPayloadSpan bytes from its middle (the whole payload when shorter): a few
// small reads, never the whole file.
//
// Thread: any.
#pragma once


#include <cstdint>
#include <optional>

namespace vorlane {

class FileBytes;

struct PayloadPrint {
    std::int64_t size = 0;
    std::int64_t hash = 0;
    bool operator==(const PayloadPrint &) const = default;
};

inline constexpr std::int64_t kPayloadSpan = 16 * 1024;

// nullopt when the file cannot be read. Reads through `file`, so the bytes
// it keeps serve whoever reads the file next (file_bytes.h).
std::optional<PayloadPrint> payloadPrint(FileBytes &file);

} // namespace vorlane
