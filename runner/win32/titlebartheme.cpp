#include "titlebartheme.h"

#include <dwmapi.h>

namespace winrunner {
namespace {

// The attribute's number since Windows 10 20H1 (19 before it, unnamed in
// older SDK headers); a system without it refuses the call, which changes
// nothing.
constexpr DWORD kImmersiveDarkMode = 20;

}

std::optional<std::uint32_t> readAppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                          L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

void applyTitleBarTheme(HWND window)
{
    const std::optional<bool> dark = darkTitleBar(readAppsUseLightTheme());
    if (!dark)
        return;
    const BOOL on = *dark ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kImmersiveDarkMode, &on, sizeof on);
}

}
