// The title bar follows the system's app mode: the registry value
// "AppsUseLightTheme" under the current user's Personalize key is 0 in dark
// mode. The window asks the desktop window manager for the dark title bar
// then, for the light one for any other value, and leaves the system's
// default when the value cannot be read.
#pragma once

#include <cstdint>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace winrunner {

// Dark (true) or light (false) for a value read; nothing to change (nullopt)
// when none could be read.
constexpr std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return std::nullopt;
    return *appsUseLightTheme == 0;
}

#ifdef _WIN32
// The 32-bit value, or nullopt when it is missing or of another type.
std::optional<std::uint32_t> readAppsUseLightTheme();

// Reads the value and sets the window's title bar by it.
void applyTitleBarTheme(HWND window);
#endif

}
