// The Windows runner's plain rules: where the main window goes at each DPI
// (runner/win32/placement.h) and which title bar a theme value asks for
// (runner/win32/titlebartheme.h).
#include "check.h"

#include "placement.h"
#include "titlebartheme.h"

#include <ostream>

namespace winrunner {
std::ostream &operator<<(std::ostream &out, const Placement &p)
{
    return out << "(" << p.x << ", " << p.y << ") " << p.width << " x " << p.height;
}
}

using winrunner::Placement;

int main()
{
    // The main window's logical placement: (10, 10), 1280 x 720.
    constexpr Placement logical{10, 10, 1280, 720};
    const struct {
        unsigned dpi;
        Placement physical;
    } dpiRows[] = {
        {96, {10, 10, 1280, 720}},   // 100 %
        {120, {12, 12, 1600, 900}},  // 125 %: 12.5 truncated
        {144, {15, 15, 1920, 1080}}, // 150 %
        {168, {17, 17, 2240, 1260}}, // 175 %: 17.5 truncated, not rounded
        {72, {7, 7, 960, 540}},      // below 100 %: 7.5 truncated
        {192, {20, 20, 2560, 1440}}, // 200 %
    };
    for (const auto &row : dpiRows) {
        check::Case c("dpi " + std::to_string(row.dpi));
        CHECK_EQ(winrunner::scaledPlacement(logical, row.dpi), row.physical);
    }
    {
        check::Case c("negative origin (a monitor left of the main one) truncates toward zero");
        CHECK_EQ(winrunner::scaledPlacement({-10, -3, 1, 3}, 120), (Placement{-12, -3, 1, 3}));
    }

    // AppsUseLightTheme: 0 is dark mode; any other value light; no value
    // leaves the title bar as it is.
    CHECK_EQ(winrunner::darkTitleBar(0u), std::optional<bool>(true));
    CHECK_EQ(winrunner::darkTitleBar(1u), std::optional<bool>(false));
    CHECK_EQ(winrunner::darkTitleBar(2u), std::optional<bool>(false));
    CHECK_EQ(winrunner::darkTitleBar(std::nullopt), std::optional<bool>());
    return check::result();
}
