/*
 * UTF-8 and UTF-16, strictly, both ways: the one conversion between the
 * UTF-8 texts of the program and the UTF-16 of the Windows API (command-line
 * arguments, file names, watch notifications). C++17, no Qt, no system call,
 * so the rule is the same on every platform and tested on each.
 *
 * Strict means that text which is not what it claims to be converts to the
 * empty text, never to a best guess: UTF-16 with an unpaired surrogate;
 * UTF-8 with a stray continuation byte, a sequence cut short, an overlong
 * form, an encoded surrogate or a code point past U+10FFFF. (The Windows API
 * does the same given WC_ERR_INVALID_CHARS and MB_ERR_INVALID_CHARS.) A file
 * name that cannot be converted then names nothing, and an argument that
 * cannot be reaches the application as "".
 */
#ifndef VORLANE_UTF16_TEXT_H
#define VORLANE_UTF16_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane {

inline std::string utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        if (c >= 0xDC00 && c <= 0xDFFF)
            return {}; // a low surrogate without its high one
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return {}; // a high surrogate without its low one
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint32_t>(text[++i]) - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t c;
        std::size_t extra;
        std::uint32_t least; // the smallest code point this length may carry
        if (lead < 0x80) {
            c = lead, extra = 0, least = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            c = lead & 0x1F, extra = 1, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            c = lead & 0x0F, extra = 2, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            c = lead & 0x07, extra = 3, least = 0x10000;
        } else {
            return {}; // a continuation byte, an overlong lead (C0, C1) or past U+10FFFF (F5 and up)
        }
        if (text.size() - i - 1 < extra)
            return {};
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return {};
            c = (c << 6) | (next & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return {};
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        i += extra + 1;
    }
    return out;
}

#ifdef _WIN32
// wchar_t is a UTF-16 unit on Windows: the same conversions for the API's texts.
inline std::wstring utf8ToWide(std::string_view text) {
    const std::u16string wide = utf8ToUtf16(text);
    return std::wstring(wide.begin(), wide.end());
}

inline std::string wideToUtf8(std::wstring_view text) {
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t *>(text.data()), text.size()));
}
#endif

} // namespace vorlane

#endif
