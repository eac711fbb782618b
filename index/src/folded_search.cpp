#include "folded_search.h"

#include "text_fold.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

std::size_t utf8Length(unsigned char lead) {
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// One run of a LIKE pattern between two '%': folded literal texts and '_'.
struct Piece {
    std::string literal; // empty for '_'
    bool one = false;
};
using Group = std::vector<Piece>;

// A LIKE pattern, folded: the groups between its '%' (the first and the
// last empty when it begins or ends with one).
struct Pattern {
    std::string source; // as given, with the escape, to tell a cached one apart
    std::string escape;
    std::vector<Group> groups{1};
    bool matchesNothing = false; // ends in an escape with nothing after it
    std::string scratch;         // the text being matched, folded

    // The end of `g` matched at `at` in `text`, or kNone.
    static std::size_t matchAt(const Group &g, std::string_view text, std::size_t at) {
        for (const Piece &p : g) {
            if (p.one) {
                if (at >= text.size())
                    return kNone;
                at = std::min(at + utf8Length(static_cast<unsigned char>(text[at])), text.size());
            } else {
                if (text.compare(at, p.literal.size(), p.literal) != 0)
                    return kNone;
                at += p.literal.size();
            }
        }
        return at;
    }

    // Characters `g` matches: each literal's, one for each '_'.
    static std::size_t characters(const Group &g) {
        std::size_t n = 0;
        for (const Piece &p : g) {
            if (p.one)
                ++n;
            for (unsigned char c : p.literal)
                n += (c & 0xC0) != 0x80;
        }
        return n;
    }

    // Whether the folded `text` matches: the first group at its start, the
    // last at its end, each one between at its first place after the one
    // before (a later place could only leave less text to those after it).
    bool matches(std::string_view text) const {
        if (matchesNothing)
            return false;
        if (groups.size() == 1)
            return matchAt(groups[0], text, 0) == text.size();
        std::size_t at = matchAt(groups.front(), text, 0);
        if (at == kNone)
            return false;
        for (std::size_t g = 1; g + 1 < groups.size(); ++g) {
            const Group &group = groups[g];
            std::size_t end = kNone;
            for (;;) {
                if (!group.empty() && !group[0].one && (at = text.find(group[0].literal, at)) == kNone)
                    return false;
                if ((end = matchAt(group, text, at)) != kNone)
                    break;
                if (at >= text.size())
                    return false;
                at += utf8Length(static_cast<unsigned char>(text[at]));
            }
            at = end;
        }
        // The last group ends the text: it starts as many characters before
        // the end as it matches.
        std::size_t start = text.size();
        for (std::size_t k = characters(groups.back()); k > 0; --k) {
            if (start <= at)
                return false;
            do
                --start;
            while (start > at && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
        }
        return start >= at && matchAt(groups.back(), text, start) == text.size();
    }
};

// The pattern's characters, with the escape taken, folded into groups.
std::unique_ptr<Pattern> compile(std::string_view source, std::string_view escape) {
    auto p = std::make_unique<Pattern>();
    p->source = source;
    p->escape = escape;
    std::string raw; // literal characters not yet folded
    auto flush = [&] {
        Piece piece;
        appendFolded(raw, piece.literal);
        raw.clear();
        if (!piece.literal.empty())
            p->groups.back().push_back(std::move(piece));
    };
    auto next = [&](std::size_t i) { return source.substr(i, std::min(utf8Length(static_cast<unsigned char>(source[i])), source.size() - i)); };
    for (std::size_t i = 0; i < source.size();) {
        const std::string_view c = next(i);
        i += c.size();
        if (!escape.empty() && c == escape) {
            if (i >= source.size()) {
                p->matchesNothing = true;
                break;
            }
            const std::string_view taken = next(i);
            raw.append(taken);
            i += taken.size();
        } else if (c == "%") {
            flush();
            p->groups.emplace_back();
        } else if (c == "_") {
            flush();
            p->groups.back().push_back(Piece{{}, true});
        } else {
            raw.append(c);
        }
    }
    flush();
    return p;
}

std::string_view textOf(sqlite3_value *v) {
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

void foldedLike(sqlite3_context *ctx, int argc, sqlite3_value **argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return; // NULL
    const std::string_view pattern = textOf(argv[0]);
    const int limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
    if (pattern.size() > static_cast<std::size_t>(limit)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    std::string_view escape;
    if (argc == 3) {
        escape = textOf(argv[2]);
        if (escape.empty() || utf8Length(static_cast<unsigned char>(escape[0])) != escape.size()) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
    }
    auto *compiled = static_cast<Pattern *>(sqlite3_get_auxdata(ctx, 0));
    if (!compiled || compiled->source != pattern || compiled->escape != escape) {
        compiled = compile(pattern, escape).release();
        sqlite3_set_auxdata(ctx, 0, compiled, [](void *p) { delete static_cast<Pattern *>(p); });
        compiled = static_cast<Pattern *>(sqlite3_get_auxdata(ctx, 0));
        if (!compiled) { // SQLite could not keep it (out of memory): it is freed
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    // The text folded into the pattern's own buffer: the pattern belongs to
    // this statement, which runs on one thread at a time. (No thread_local:
    // its destructor would keep the library mapped after it is unloaded.)
    std::string &folded = compiled->scratch;
    folded.clear();
    appendFolded(textOf(argv[1]), folded);
    sqlite3_result_int(ctx, compiled->matches(folded) ? 1 : 0);
}

// The "folded_trigram" tokenizer: an instance of FTS5's trigram tokenizer
// (case-sensitive: the text comes folded) fed the folded text.
struct Trigram {
    fts5_tokenizer api{};
    void *context = nullptr;
};

struct FoldedTokenizer {
    const Trigram *trigram = nullptr;
    Fts5Tokenizer *inner = nullptr;
};

int createTokenizer(void *context, const char **, int argc, Fts5Tokenizer **out) {
    if (argc != 0)
        return SQLITE_ERROR;
    auto t = std::make_unique<FoldedTokenizer>();
    t->trigram = static_cast<const Trigram *>(context);
    const char *args[] = {"case_sensitive", "1"};
    const int rc = t->trigram->api.xCreate(t->trigram->context, args, 2, &t->inner);
    if (rc != SQLITE_OK)
        return rc;
    *out = reinterpret_cast<Fts5Tokenizer *>(t.release());
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *p) {
    std::unique_ptr<FoldedTokenizer> t(reinterpret_cast<FoldedTokenizer *>(p));
    t->trigram->api.xDelete(t->inner);
}

int tokenize(Fts5Tokenizer *p, void *ctx, int flags, const char *text, int bytes,
             int (*token)(void *, int, const char *, int, int, int)) {
    auto *t = reinterpret_cast<FoldedTokenizer *>(p);
    std::string folded;
    appendFolded(std::string_view(text, bytes > 0 ? static_cast<std::size_t>(bytes) : 0), folded);
    return t->trigram->api.xTokenize(t->inner, ctx, flags, folded.data(), static_cast<int>(folded.size()), token);
}

fts5_api *fts5Of(sqlite3 *db) {
    fts5_api *api = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(st, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    return api && api->iVersion >= 2 ? api : nullptr;
}

} // namespace

int registerFoldedSearch(sqlite3 *db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    for (int args : {2, 3}) {
        const int rc = sqlite3_create_function_v2(db, "like", args, flags, nullptr, foldedLike, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return rc;
    }
    fts5_api *fts5 = fts5Of(db);
    if (!fts5)
        return SQLITE_OK; // no FTS5: searches scan
    auto trigram = std::make_unique<Trigram>();
    if (fts5->xFindTokenizer(fts5, "trigram", &trigram->context, &trigram->api) != SQLITE_OK)
        return SQLITE_OK; // an FTS5 without trigrams: the migrations that need it are passed over
    fts5_tokenizer folded{createTokenizer, deleteTokenizer, tokenize};
    return fts5->xCreateTokenizer(fts5, "folded_trigram", trigram.release(), &folded,
                                  [](void *p) { delete static_cast<Trigram *>(p); });
}

} // namespace vorlane
