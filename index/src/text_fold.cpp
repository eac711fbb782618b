/*
 * Folds UTF-8 text in a single pass. ASCII bytes are lowered directly; other bytes are decoded to
 * a code point, which is looked up by binary search in a table whose hits point to a run of bytes
 * in a shared pool. Code points the table lacks, and bytes that do not decode, are copied through
 * unchanged.
 */
#include "text_fold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace vorlane {
namespace {

struct FoldEntry {
    char32_t cp;
    std::uint16_t at;
    std::uint8_t length;
};

#include "text_fold_table.inc"

// The code point of the UTF-8 sequence at s[0, n) and its length; length 0
// when s does not start with a well-formed sequence.
std::pair<char32_t, std::size_t> decode(const unsigned char *s, std::size_t n) {
    const unsigned char c = s[0];
    std::size_t length;
    char32_t cp;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07;
    } else {
        return {0, 0};
    }
    if (n < length)
        return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return {0, 0};
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Refuses overlong forms, surrogates and values above U+10FFFF. For example E0 80 80 passes
    // the loop with cp 0, which is below 0x800.
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return {0, 0};
    return {cp, length};
}

// Needs kFoldTable sorted by cp, as the search halves it. Null means the character stays as it is.
const FoldEntry *entryFor(char32_t cp) {
    const FoldEntry *end = std::end(kFoldTable);
    const FoldEntry *it = std::lower_bound(std::begin(kFoldTable), end, cp,
                                           [](const FoldEntry &e, char32_t c) { return e.cp < c; });
    return it != end && it->cp == cp ? it : nullptr;
}

} // namespace

void appendFolded(std::string_view text, std::string &out) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
            ++i;
            continue;
        }
        const auto [cp, length] = decode(s + i, n - i);
        if (length == 0) { // not UTF-8: the byte as it is
            out.push_back(static_cast<char>(c));
            // Moves one byte only, so a valid sequence right after a stray byte is still found.
            ++i;
            continue;
        }
        if (const FoldEntry *e = entryFor(cp))
            out.append(kFoldPool + e->at, e->length);
        else
            out.append(text.data() + i, length);
        i += length;
    }
}

} // namespace vorlane
