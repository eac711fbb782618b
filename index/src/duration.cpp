/*
 * Turns seconds into colon-separated text and back, and orders such texts by the time they give.
 * The comparison parses both sides on each call and falls back to bytes when the seconds tie or
 * neither side parses.
 */
#include "duration.h"

#include <cstdint>
#include <cstdio>

namespace vorlane {

std::string formatDuration(std::int64_t seconds) {
    if (seconds < 0)
        return {};
    char buf[48];
    std::int64_t h = seconds / 3600, m = (seconds / 60) % 60, s = seconds % 60;
    if (h > 0)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(h),
                      static_cast<long long>(m), static_cast<long long>(s));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(m),
                      static_cast<long long>(s));
    return buf;
}

std::optional<std::int64_t> parseDuration(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    std::int64_t total = 0, part = 0;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Up to this bound part * 10 + 9 still fits, and with the like check on total so does
            // total * 60 + part.
            if (part > (INT64_MAX / 600))
                return std::nullopt; // absurdly long: treat as text
            part = part * 10 + (c - '0');
            digits = true;
        } else if (c == ':') {
            if (!digits)
                return std::nullopt;
            if (total > INT64_MAX / 600)
                return std::nullopt;
            // For "1:32:10" total goes 0, 1, 92, and the final return gives 92 * 60 + 10 = 5530.
            total = total * 60 + part;
            part = 0;
            digits = false;
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    if (total > INT64_MAX / 600)
        return std::nullopt;
    return total * 60 + part;
}

int compareDurations(std::string_view a, std::string_view b) {
    auto da = parseDuration(a), db = parseDuration(b);
    if (da && db) {
        if (*da != *db)
            return *da < *db ? -1 : 1;
    } else if (da || db) {
        return da ? 1 : -1;
    }
    // Also reached on equal seconds: "1:00" and "60" are both 60 s but differ as text, so only
    // identical texts give 0.
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace vorlane
