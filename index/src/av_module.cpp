/*
 * Binds three C functions of a separate library at run time, so nothing here links against it.
 * Both public calls go through one shared Module, whose constructor finds the folder this code was
 * loaded from, opens the library there and looks up the symbols. The three pointers are either all
 * set or all null, so each call tests just the one it is about to use.
 */
#include "av_module.h"

#include "utils_av.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vorlane::av {
namespace {

#if defined(_WIN32)
const wchar_t moduleName[] = L"utils_av.dll";

// The folder of this library, with its separator.
std::wstring ownFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ownFolder), &self))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A return equal to the buffer size means the path was cut short, so only a smaller one is
        // accepted; otherwise the buffer doubles, from 260 to 520 and so on.
        DWORD n = GetModuleFileNameW(self, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}
#else
const char moduleName[] = "libutils_av.so";

std::string ownFolder() {
    Dl_info info{};
    // Looking up this function's own address gives the path of the library holding it, not that of
    // the executable.
    if (!dladdr(reinterpret_cast<void *>(&ownFolder), &info) || !info.dli_fname)
        return {};
    const std::string path = info.dli_fname;
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
#endif

class Module {
public:
    Module() {
#if defined(_WIN32)
        handle_ = LoadLibraryW((ownFolder() + moduleName).c_str());
#else
        // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a later call.
        handle_ = dlopen((ownFolder() + moduleName).c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        containerSeconds = reinterpret_cast<utils_av_container_seconds_fn>(symbol(UTILS_AV_CONTAINER_SECONDS));
        videoFrame = reinterpret_cast<utils_av_video_frame_fn>(symbol(UTILS_AV_VIDEO_FRAME));
        free = reinterpret_cast<utils_av_free_fn>(symbol(UTILS_AV_FREE));
        // A partial set counts as a failure: a frame could not be released without free.
        if (!containerSeconds || !videoFrame || !free) {
            containerSeconds = nullptr;
            videoFrame = nullptr;
            free = nullptr;
            std::fprintf(stderr, "utils: the media module utils_av cannot be used: "
                                 "video lengths and frames are not read\n");
        }
    }
    Module(const Module &) = delete;
    Module &operator=(const Module &) = delete;

    utils_av_container_seconds_fn containerSeconds = nullptr;
    utils_av_video_frame_fn videoFrame = nullptr;
    utils_av_free_fn free = nullptr;

private:
    void *symbol(const char *name) const {
        if (!handle_)
            return nullptr;
#if defined(_WIN32)
        return reinterpret_cast<void *>(GetProcAddress(handle_, name));
#else
        return dlsym(handle_, name);
#endif
    }

#if defined(_WIN32)
    HMODULE handle_ = nullptr;
#else
    void *handle_ = nullptr;
#endif
};

// Made at the first call and never unloaded: FFmpeg's dependencies keep
// what their initializers allocate for the life of the process.
const Module &module() {
    // Concurrent first callers wait for one construction. A failed load is kept as well and not
    // tried again.
    static const Module loaded;
    return loaded;
}

} // namespace

std::int64_t containerSeconds(const std::string &path, std::chrono::milliseconds timeout) {
    const Module &m = module();
    return m.containerSeconds ? m.containerSeconds(path.c_str(), timeout.count()) : -1;
}

std::optional<std::vector<std::uint8_t>> videoFrame(const std::string &path, int size, int seekPercent,
                                                    int quality) {
    const Module &m = module();
    if (!m.videoFrame)
        return std::nullopt;
    std::uint8_t *data = nullptr;
    std::size_t length = 0;
    if (!m.videoFrame(path.c_str(), size, seekPercent, quality, &data, &length))
        return std::vector<std::uint8_t>{};
    std::vector<std::uint8_t> bytes(data, data + length);
    // The bytes are copied by now; the buffer goes back through the module's own free, which
    // matches its allocator.
    m.free(data);
    return bytes;
}

} // namespace vorlane::av
