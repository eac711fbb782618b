/*
 * Replaces SQLite's two-argument like() on a connection with a matcher that has a quick route for
 * one pattern shape. On each call likeFunction looks up the Compiled form kept with argument 0,
 * builds it with compile when the pattern is new, and then picks containsFolded or likeMatch. Both
 * routes must give the same answer, so both compare through fold. likeMatch needs no SQLite state,
 * so it also serves when the compiled form could not be kept.
 */
#include "like.h"

#include <string>

namespace vorlane {
namespace {

inline unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// Length of the UTF-8 character starting at s[i] (1 for stray bytes).
inline std::size_t charLen(std::string_view s, std::size_t i) {
    // The result is at least 1, which keeps likeMatch moving forward even on malformed text.
    std::size_t n = 1;
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

struct Compiled {
    std::string pattern;
    bool contains = false; // pattern is '%' + needle + '%' with no other wildcard
    std::string needle;    // folded
};

Compiled compile(std::string_view pattern) {
    Compiled c;
    c.pattern.assign(pattern);
    // A lone "%" would be front and back at once, hence the size test. "%Ab%" gives the needle
    // "ab", "%a_b%" is left to likeMatch, and "%%" gives an empty needle, which matches every
    // text.
    if (pattern.size() >= 2 && pattern.front() == '%' && pattern.back() == '%') {
        std::string_view inner = pattern.substr(1, pattern.size() - 2);
        if (inner.find_first_of("%_") == std::string_view::npos) {
            c.contains = true;
            for (char ch : inner)
                c.needle.push_back(static_cast<char>(fold(static_cast<unsigned char>(ch))));
        }
    }
    return c;
}

bool containsFolded(std::string_view text, const std::string &needle) {
    if (needle.empty())
        return true;
    char stackBuf[512];
    std::string heapBuf;
    char *buf = stackBuf;
    if (text.size() > sizeof stackBuf) {
        heapBuf.resize(text.size());
        buf = heapBuf.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i)
        buf[i] = static_cast<char>(fold(static_cast<unsigned char>(text[i])));
    return std::string_view(buf, text.size()).find(needle) != std::string_view::npos;
}

// SQLite passes "X LIKE Y" as like(Y, X), so argv[0] is the pattern.
void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    (void)argc;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL
    // Text before byte count: fetching the text may convert the value to UTF-8, and the count must
    // be that of the converted form.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    std::string_view pattern(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
    if (pattern.size() > static_cast<std::size_t>(sqlite3_limit(sqlite3_context_db_handle(ctx),
                                                                SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1))) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    const auto *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
    std::string_view text(t ? t : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));

    // The compiled pattern is kept with the statement while the pattern stays the same.
    auto *compiled = static_cast<Compiled *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || compiled->pattern != pattern) {
        compiled = new Compiled(compile(pattern));
        sqlite3_set_auxdata(ctx, 0, compiled, [](void *c) { delete static_cast<Compiled *>(c); });
        // SQLite owns the object now and may already have deleted it if it could not store it, so
        // the pointer is fetched again.
        compiled = static_cast<Compiled *>(sqlite3_get_auxdata(ctx, 0));
        if (!compiled) { // SQLite could not keep it: match without the cache
            sqlite3_result_int(ctx, likeMatch(pattern, text) ? 1 : 0);
            return;
        }
    }
    bool match = compiled->contains ? containsFolded(text, compiled->needle) : likeMatch(pattern, text);
    sqlite3_result_int(ctx, match ? 1 : 0);
}

} // namespace

// Only the last '%' is ever retried, so no recursion is needed. With "a%bc" on "abxbc", "b"
// matches at 1 but "c" fails on "x"; the retries start at 2, then at 3, where "bc" matches.
bool likeMatch(std::string_view pat, std::string_view str) {
    std::size_t p = 0, s = 0;
    std::size_t starP = std::string_view::npos, starS = 0;
    while (s < str.size()) {
        if (p < pat.size() && pat[p] == '%') {
            while (p < pat.size() && pat[p] == '%')
                ++p;
            starP = p;
            starS = s;
            continue;
        }
        if (p < pat.size() && pat[p] == '_') {
            s += charLen(str, s);
            ++p;
            continue;
        }
        if (p < pat.size() && fold(static_cast<unsigned char>(pat[p])) == fold(static_cast<unsigned char>(str[s]))) {
            ++p;
            ++s;
            continue;
        }
        if (starP == std::string_view::npos)
            return false;
        starS += charLen(str, starS); // retry the text after the last '%' one character later
        p = starP;
        s = starS;
    }
    // The text is used up, so the rest of the pattern may only be '%', which matches nothing as
    // well.
    while (p < pat.size() && pat[p] == '%')
        ++p;
    return p == pat.size();
}

// Only the two-argument form is replaced; LIKE with ESCAPE calls the three-argument one.
void registerLike(sqlite3 *db) {
    sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               likeFunction, nullptr, nullptr, nullptr);
}

} // namespace vorlane
