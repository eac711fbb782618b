// A small check harness for the tests that build without Qt, the same
// sources for Linux and, cross-compiled, for Windows (run under Wine).
//
//   CHECK(condition);
//   CHECK_EQ(actual, expected);
//   check::Case c("what this row is");  // named in the failures until it goes
//   return check::result();             // from main: 1 when anything failed
//
// A failed check prints where it is, the case, and both values; the test
// goes on to the next check, so one run shows every failure.
#pragma once

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace check {

inline int &failures()
{
    static int count = 0;
    return count;
}

inline std::vector<std::string> &cases()
{
    static std::vector<std::string> names;
    return names;
}

// Names the checks made while it lives.
class Case {
public:
    explicit Case(std::string name) { cases().push_back(std::move(name)); }
    ~Case() { cases().pop_back(); }
    Case(const Case &) = delete;
    Case &operator=(const Case &) = delete;
};

inline std::string show(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        }
    }
    return out + "\"";
}
inline std::string show(const std::string &text) { return show(std::string_view(text)); }
inline std::string show(const char *text) { return show(std::string_view(text)); }

inline std::string show(std::u16string_view text)
{
    std::string out = "u\"";
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'"') {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    return out + "\"";
}
inline std::string show(const std::u16string &text) { return show(std::u16string_view(text)); }

inline std::string show(bool value) { return value ? "true" : "false"; }

template <typename T> std::string show(const T &value);

template <typename T> std::string show(const std::optional<T> &value)
{
    return value ? show(*value) : std::string("nullopt");
}

template <typename T> std::string show(const std::vector<T> &values)
{
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i ? ", " : "") + show(values[i]);
    return out + "}";
}

template <typename T> std::string show(const T &value)
{
    if constexpr (std::is_enum_v<T>) {
        return std::to_string(static_cast<long long>(value));
    } else {
        std::ostringstream out;
        out << value;
        return out.str();
    }
}

inline void fail(const char *file, int line, const std::string &what)
{
    ++failures();
    std::fprintf(stderr, "%s:%d: FAIL %s\n", file, line, what.c_str());
    for (const auto &name : cases())
        std::fprintf(stderr, "    in case %s\n", name.c_str());
}

template <typename A, typename B>
void equal(const A &actual, const B &expected, const char *actualText, const char *expectedText, const char *file,
           int line)
{
    if (actual == expected)
        return;
    fail(file, line,
         std::string(actualText) + " == " + expectedText + "\n    actual:   " + show(actual) +
             "\n    expected: " + show(expected));
}

inline int result()
{
    if (failures() == 0) {
        std::puts("all checks passed");
        return 0;
    }
    std::fprintf(stderr, "%d check(s) failed\n", failures());
    return 1;
}

} // namespace check

#define CHECK(condition) ((condition) ? void() : check::fail(__FILE__, __LINE__, "CHECK(" #condition ")"))
#define CHECK_EQ(actual, expected) check::equal((actual), (expected), #actual, #expected, __FILE__, __LINE__)
