/*
 * Scales logical placements to pixels, moves windows, sets their icon, cloaks them and reacts to
 * system messages. physicalPlacement takes its scale from monitorDpiNear, which falls back from
 * the per-monitor query to the screen's device context and then to kBaseDpi. followSystemChange
 * passes theme messages to applyTitleBarTheme and DPI messages to placeWindow, whose rectangle is
 * used as given, without physicalPlacement. The only state kept between calls is the looked-up
 * address of GetDpiForMonitor.
 */
#include "window.h"

#include "titlebartheme.h"

#include <dwmapi.h>

#include <tuple>

namespace winrunner {
namespace {

// GetDpiForMonitor (Windows 8.1 and later), looked up by name so the
// program still starts on Windows 7.
using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);

GetDpiForMonitorFunction getDpiForMonitor()
{
    // Looked up once, at the first call; a failed lookup is kept too, as null. The DLL is not
    // freed here, so the address stays valid.
    static const GetDpiForMonitorFunction function = [] {
        HMODULE shcore = ::LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                            reinterpret_cast<void *>(::GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    return function;
}

constexpr int kEffectiveDpi = 0; // MDT_EFFECTIVE_DPI

// The executable's icon (vorlane.rc).
constexpr WORD kIconResource = 101;

}

unsigned monitorDpiNear(int x, int y)
{
    if (const auto function = getDpiForMonitor()) {
        const HMONITOR monitor = ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
        UINT dpiX = 0, dpiY = 0;
        if (monitor && SUCCEEDED(function(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiX > 0)
            return dpiX;
    }
    // Also reached when the per-monitor query exists but fails, not just when it is absent.
    if (HDC screen = ::GetDC(nullptr)) {
        const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
        ::ReleaseDC(nullptr, screen);
        if (dpi > 0)
            return static_cast<unsigned>(dpi);
    }
    return kBaseDpi;
}

Placement physicalPlacement(Placement logical)
{
    // The unscaled origin picks the monitor, since the DPI must be known before anything can be
    // scaled.
    return scaledPlacement(logical, monitorDpiNear(logical.x, logical.y));
}

void placeWindow(HWND window, const Placement &placement)
{
    ::SetWindowPos(window, nullptr, placement.x, placement.y, placement.width, placement.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void useExecutableIcon(HWND window)
{
    const HINSTANCE executable = ::GetModuleHandleW(nullptr);
    for (const auto &[which, width, height] : {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON},
                                               std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
        // Shared: the system keeps the icon for the life of the process.
        const HANDLE icon = ::LoadImageW(executable, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                         ::GetSystemMetrics(width), ::GetSystemMetrics(height), LR_SHARED);
        if (icon)
            ::SendMessageW(window, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
}

bool setCloaked(HWND window, bool cloaked)
{
    const BOOL value = cloaked ? TRUE : FALSE;
    return SUCCEEDED(::DwmSetWindowAttribute(window, DWMWA_CLOAK, &value, sizeof value));
}

bool followSystemChange(HWND window, UINT message, WPARAM, LPARAM lparam)
{
    switch (message) {
    case WM_DWMCOLORIZATIONCOLORCHANGED:
    case WM_SETTINGCHANGE: // switching the app mode announces "ImmersiveColorSet"
        applyTitleBarTheme(window);
        return true;
    case WM_DPICHANGED: {
        // The message carries edges, while a Placement wants a size: left 100 and right 900 give a
        // width of 800.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        placeWindow(window, {suggested->left, suggested->top, suggested->right - suggested->left,
                             suggested->bottom - suggested->top});
        return true;
    }
    default:
        return false;
    }
}

}
