/* The part of the index library that reads through FFmpeg: a container's
 * length and a video's frame. It is a module of its own (libutils_av.so /
 * utils_av.dll), beside the index library, which loads it at the first file
 * that needs it: FFmpeg's hundred-odd shared libraries then cost nothing to
 * a start that needs neither (the history, the albums, the search).
 * Plain C; every call may come from any thread. */
#ifndef UTILS_AV_H
#define UTILS_AV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define UTILS_AV_CONTAINER_SECONDS "utils_av_container_seconds"
#define UTILS_AV_VIDEO_FRAME "utils_av_video_frame"
#define UTILS_AV_FREE "utils_av_free"

/* The container's length in whole seconds (rounded) as its header gives it,
 * looking into the streams when the header has none; -1 when it cannot be
 * told or `timeout_ms` has passed. */
typedef int64_t (*utils_av_container_seconds_fn)(const char *path, int64_t timeout_ms);

/* A frame of the video at `seek_percent` of its length, `size` pixels on its
 * longer side, as JPEG of `quality` (0 to 100). Returns 1 with *data (free
 * it with utils_av_free) and *length set; 0 when the file has no decodable
 * video. */
typedef int (*utils_av_video_frame_fn)(const char *path, int size, int seek_percent, int quality,
                                       uint8_t **data, size_t *length);

typedef void (*utils_av_free_fn)(uint8_t *data);

#ifdef __cplusplus
}
#endif

#endif
