// The FFmpeg module of the index library (utils_av.h): built as its own
// shared library, loaded by the index library at its first use.
#include "utils_av.h"

extern "C" {
#include <libavformat/avformat.h>
}
#include <libffmpegthumbnailer/videothumbnailer.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#if defined(_WIN32)
#define UTILS_AV_API __declspec(dllexport)
#else
#define UTILS_AV_API __attribute__((visibility("default")))
#endif

namespace {
using Clock = std::chrono::steady_clock;

// libavformat gives up once this is past (its interrupt callback).
int pastDeadline(void *deadline) { return Clock::now() > *static_cast<Clock::time_point *>(deadline) ? 1 : 0; }
}

extern "C" {

UTILS_AV_API int64_t utils_av_container_seconds(const char *path, int64_t timeout_ms)
{
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    AVFormatContext *ctx = avformat_alloc_context();
    if (!ctx)
        return -1;
    ctx->interrupt_callback.callback = pastDeadline;
    ctx->interrupt_callback.opaque = &deadline;
    if (avformat_open_input(&ctx, path, nullptr, nullptr) != 0)
        return -1; // ctx is freed on failure
    int64_t seconds = -1;
    if (ctx->duration == AV_NOPTS_VALUE || ctx->duration <= 0)
        avformat_find_stream_info(ctx, nullptr);
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        seconds = (ctx->duration + AV_TIME_BASE / 2) / AV_TIME_BASE;
    avformat_close_input(&ctx);
    return seconds;
}

UTILS_AV_API int utils_av_video_frame(const char *path, int size, int seek_percent, int quality, uint8_t **data,
                                      size_t *length)
{
    *data = nullptr;
    *length = 0;
    std::vector<uint8_t> bytes;
    try {
        ffmpegthumbnailer::VideoThumbnailer thumbnailer(size, false, true, quality, false);
        thumbnailer.setSeekPercentage(seek_percent);
        thumbnailer.generateThumbnail(path, ThumbnailerImageTypeEnum::Jpeg, bytes);
    } catch (const std::exception &) {
        return 0; // no video stream, or nothing decodable
    }
    if (bytes.empty())
        return 0;
    *data = static_cast<uint8_t *>(std::malloc(bytes.size()));
    if (!*data)
        return 0;
    std::memcpy(*data, bytes.data(), bytes.size());
    *length = bytes.size();
    return 1;
}

UTILS_AV_API void utils_av_free(uint8_t *data) { std::free(data); }
}
