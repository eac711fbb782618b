/*
 * Opens libmpv with dlopen and looks up its functions by name into one table. The first successful
 * get() builds that table and later calls return the same one. A missing library or function
 * throws, so callers never receive a partly filled table.
 */
#include "mpvlibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace {

// Atomic because isLoaded() may read it while another thread is inside load(); reading it does not
// start a load.
std::atomic_bool loaded{false};

// F is deduced from the slot, so the pointer takes the type declared in libmpv's header; dlsym
// itself checks only the name.
template<typename F>
void resolve(void *library, F &slot, const char *name)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot)
        throw std::runtime_error(std::string(mpvLibraryName) + " has no " + name);
}

MpvLibrary load()
{
    // Kept open for the life of the process: the player is never closed.
    void *library = dlopen(mpvLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror() clears its message when read, so it is called once and kept.
        const char *error = dlerror();
        throw std::runtime_error(error ? error : "cannot open libmpv");
    }
    MpvLibrary f;
    resolve(library, f.create, "mpv_create");
    resolve(library, f.initialize, "mpv_initialize");
    resolve(library, f.terminate_destroy, "mpv_terminate_destroy");
    resolve(library, f.set_option_string, "mpv_set_option_string");
    resolve(library, f.observe_property, "mpv_observe_property");
    resolve(library, f.set_wakeup_callback, "mpv_set_wakeup_callback");
    resolve(library, f.wait_event, "mpv_wait_event");
    resolve(library, f.command_async, "mpv_command_async");
    resolve(library, f.set_property_async, "mpv_set_property_async");
    resolve(library, f.request_log_messages, "mpv_request_log_messages");
    resolve(library, f.error_string, "mpv_error_string");
    resolve(library, f.render_context_create, "mpv_render_context_create");
    resolve(library, f.render_context_set_update_callback, "mpv_render_context_set_update_callback");
    resolve(library, f.render_context_update, "mpv_render_context_update");
    resolve(library, f.render_context_render, "mpv_render_context_render");
    resolve(library, f.render_context_free, "mpv_render_context_free");
    // Reached only after every lookup succeeded; a throw above leaves it false.
    loaded = true;
    return f;
}

} // namespace

const MpvLibrary &MpvLibrary::get()
{
    // A failed load throws out of the initialiser and is tried again next time.
    static const MpvLibrary table = load();
    return table;
}

bool MpvLibrary::isLoaded()
{
    return loaded;
}
