// Where the main window goes on Windows, in physical pixels: the logical
// placement scaled by the DPI of the monitor it starts on. No system call
// here, so the arithmetic is tested on every platform.
//
// Each product is truncated toward zero (a scale of 1.75 puts the origin
// 10 at 17, not 18), so the same DPI always gives the same rectangle.
#pragma once

namespace winrunner {

struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Placement &, const Placement &) = default;
};

// Windows' DPI of a monitor at 100 %.
inline constexpr unsigned kBaseDpi = 96;

constexpr Placement scaledPlacement(Placement logical, unsigned dpi)
{
    const double scale = static_cast<double>(dpi) / kBaseDpi;
    auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {scaled(logical.x), scaled(logical.y), scaled(logical.width), scaled(logical.height)};
}

}
