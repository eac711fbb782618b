// libmpv, loaded at run time. The application does not link libmpv: linking
// it costs every start-up tens of milliseconds before main, and most starts
// never play anything. The library is opened when the first media file is
// played, and the few functions we call are looked up into one table.
//
// The installed libmpv headers are used for types and constants only.
#pragma once

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QString>

struct MpvLibrary {
    decltype(&mpv_create) create = nullptr;
    decltype(&mpv_initialize) initialize = nullptr;
    decltype(&mpv_terminate_destroy) terminate_destroy = nullptr;
    decltype(&mpv_set_option_string) set_option_string = nullptr;
    decltype(&mpv_observe_property) observe_property = nullptr;
    decltype(&mpv_set_wakeup_callback) set_wakeup_callback = nullptr;
    decltype(&mpv_wait_event) wait_event = nullptr;
    decltype(&mpv_command_async) command_async = nullptr;
    decltype(&mpv_set_property_async) set_property_async = nullptr;
    decltype(&mpv_request_log_messages) request_log_messages = nullptr;
    decltype(&mpv_error_string) error_string = nullptr;
    decltype(&mpv_render_context_create) render_context_create = nullptr;
    decltype(&mpv_render_context_set_update_callback) render_context_set_update_callback = nullptr;
    decltype(&mpv_render_context_update) render_context_update = nullptr;
    decltype(&mpv_render_context_render) render_context_render = nullptr;
    decltype(&mpv_render_context_free) render_context_free = nullptr;

    // The table, loading the library at the first call; thread-safe. Throws
    // std::runtime_error when the library or one of its functions is missing.
    static const MpvLibrary &get();
    // Whether the library has been loaded into this process by get().
    static bool isLoaded();
};

// The file name the library is opened by.
inline constexpr const char *mpvLibraryName = "libmpv.so.2";
