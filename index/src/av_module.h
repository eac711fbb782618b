// The FFmpeg module (utils_av.h), loaded from beside this library at the
// first call that needs it and kept for the life of the process. When it
// cannot be loaded, that is said once on standard error and the calls answer
// as for a file they cannot read.
//
// Thread: any.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlane::av {

// The container's length in seconds; -1 when unknown (utils_av.h).
std::int64_t containerSeconds(const std::string &path, std::chrono::milliseconds timeout);

// A JPEG frame of the video (utils_av.h); empty when there is none, nullopt
// when the module cannot be used (so the answer is not the file's own).
std::optional<std::vector<std::uint8_t>> videoFrame(const std::string &path, int size, int seekPercent,
                                                    int quality);

} // namespace vorlane::av
