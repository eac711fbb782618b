// Lengths as the index stores them ("M:SS", "H:MM:SS") and the DURATION
// collation that compares them by the time they stand for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// "3:05", "45:25", "1:32:10"; seconds < 0 give "".
std::string formatDuration(std::int64_t seconds);
// Colon-separated whole numbers read base 60 ("100:00" is 6000 s);
// nullopt for anything else (empty, letters, a part with no digits).
std::optional<std::int64_t> parseDuration(std::string_view text);
// Total order: parseable texts by seconds (ties by text), after every
// unparseable text; unparseable texts by bytes.
int compareDurations(std::string_view a, std::string_view b);

} // namespace vorlane
