// UTF-16 to UTF-8 and back (index/include/utf16_text.h). On Windows the same
// table is also put to the system's own conversions with the flags that
// refuse invalid input, which must agree.
#include "check.h"

#include "utf16_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

using vorlane::utf16ToUtf8;
using vorlane::utf8ToUtf16;

namespace {

// Puts a table of UTF-16 and UTF-8 pairs through the conversions both ways, then a table of
// malformed UTF-8 through the decoder alone. The converters answer invalid input with empty text,
// which is also the right answer for empty input, so the tests work out validity from the row. The
// Windows helpers return nullopt for a refusal, which keeps the two cases apart.
struct Row {
    const char *name;
    std::u16string utf16;
    std::string utf8; // "" where the UTF-16 is invalid
};

const Row rows[] = {
    {"empty", u"", ""},
    {"ASCII", u"C:\\Music\\a song.mp3", "C:\\Music\\a song.mp3"},
    {"two-byte forms", u"Dvo\u0159\u00e1k", "Dvo\xC5\x99\xC3\xA1k"},
    {"three-byte forms", u"\u97f3\u697d\u20ac", "\xE9\x9F\xB3\xE6\xA5\xBD\xE2\x82\xAC"},
    {"the last of each length", u"\u007f\u07ff\uffff", "\x7F\xDF\xBF\xEF\xBF\xBF"},
    {"a surrogate pair", u"a\U0001F3B5b", "a\xF0\x9F\x8E\xB5" "b"},
    {"the last code point", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    {"an unpaired high surrogate", std::u16string(u"ab") + char16_t(0xD83C) + u"c", ""},
    {"an unpaired high surrogate at the end", std::u16string(u"ab") + char16_t(0xD83C), ""},
    {"an unpaired low surrogate", std::u16string(u"ab") + char16_t(0xDFB5) + u"c", ""},
    {"a pair the wrong way round", std::u16string(u"") + char16_t(0xDFB5) + char16_t(0xD83C), ""},
};

// UTF-8 that is not: each gives the empty text.
const std::pair<const char *, std::string> invalidUtf8[] = {
    {"a lone continuation byte", "a\x80" "b"},
    {"a sequence cut short", "a\xE9\x9F"},
    {"a lead byte followed by ASCII", "\xC3" "A"},
    {"an overlong slash", "\xC0\xAF"},
    {"an overlong three-byte form", "\xE0\x80\xAF"},
    {"an encoded high surrogate", "\xED\xA0\x80"},
    {"past U+10FFFF", "\xF4\x90\x80\x80"},
    {"a five-byte lead", "\xF8\x88\x80\x80\x80"},
};

#ifdef _WIN32
std::optional<std::string> systemUtf8(const std::u16string &text)
{
    // The system call fails on a length of 0, which would look like a refusal.
    if (text.empty())
        return std::string();
    // wchar_t is 16 bits on Windows, so the units can be read in place.
    const auto *wide = reinterpret_cast<const wchar_t *>(text.data());
    // With no output buffer the call only returns the size needed; the flag makes a lone surrogate
    // fail with 0 rather than become a replacement character.
    const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
    if (n <= 0)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, static_cast<int>(text.size()), out.data(), n, nullptr,
                          nullptr);
    return out;
}

std::optional<std::u16string> systemUtf16(const std::string &text)
{
    if (text.empty())
        return std::u16string();
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                        nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), n);
    // Copies unit for unit, so surrogate pairs stay as they are.
    return std::u16string(out.begin(), out.end());
}
#endif

} // namespace

int main()
{
    for (const Row &row : rows) {
        check::Case c(row.name);
        CHECK_EQ(utf16ToUtf8(row.utf16), row.utf8);
        // An empty utf8 means invalid unless the utf16 is empty too: the first row is valid, the
        // lone surrogate rows are not.
        const bool valid = !row.utf8.empty() || row.utf16.empty();
        if (valid)
            CHECK_EQ(utf8ToUtf16(row.utf8), row.utf16);
#ifdef _WIN32
        // The system refuses what this refuses, and agrees on the rest.
        const std::optional<std::string> system = systemUtf8(row.utf16);
        CHECK_EQ(system.has_value(), valid);
        // Tests system as well, since a failed check above does not stop the run and an empty
        // optional must not be read.
        if (system && valid)
            CHECK_EQ(*system, row.utf8);
        CHECK_EQ(vorlane::wideToUtf8(std::wstring(row.utf16.begin(), row.utf16.end())), row.utf8);
#endif
    }
    for (const auto &[name, text] : invalidUtf8) {
        check::Case c(name);
        CHECK_EQ(utf8ToUtf16(text), std::u16string());
#ifdef _WIN32
        CHECK_EQ(systemUtf16(text).has_value(), false);
        CHECK_EQ(vorlane::utf8ToWide(text).size(), std::size_t{0});
#endif
    }
    return check::result();
}
