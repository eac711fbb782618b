#include "clause_text.h"

#include "tags.h"
#include "text_fold.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <vector>

namespace vorlane {
namespace {

// Skips an SQL string literal, quoted name or comment starting at text[i];
// returns the index after it (i itself when text[i] starts none of them).
std::size_t skipQuoted(const std::string &text, std::size_t i) {
    char c = text[i];
    if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
        std::size_t nl = text.find('\n', i);
        return nl == std::string::npos ? text.size() : nl + 1;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
        std::size_t end = text.find("*/", i + 2);
        return end == std::string::npos ? text.size() : end + 2;
    }
    char close = c == '[' ? ']' : c;
    if (c == '\'' || c == '"' || c == '`' || c == '[') {
        for (std::size_t j = i + 1; j < text.size(); ++j) {
            if (text[j] == close) {
                if (close != ']' && j + 1 < text.size() && text[j + 1] == close) {
                    ++j; // doubled quote inside the literal
                    continue;
                }
                return j + 1;
            }
        }
        return text.size();
    }
    return i;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Position of the keyword pair `first` `second` (e.g. ORDER BY) outside
// literals, names and comments, or npos.
std::size_t findWords(const std::string &text, const char *first, const char *second) {
    const std::size_t n1 = std::strlen(first), n2 = std::strlen(second);
    auto wordAt = [&](std::size_t at, const char *word, std::size_t n) {
        if (text.size() - at < n)
            return false;
        for (std::size_t k = 0; k < n; ++k)
            if (std::toupper(static_cast<unsigned char>(text[at + k])) != word[k])
                return false;
        return at + n == text.size() || !isWordChar(text[at + n]);
    };
    for (std::size_t i = 0; i < text.size();) {
        std::size_t after = skipQuoted(text, i);
        if (after != i) {
            i = after;
            continue;
        }
        if ((i == 0 || !isWordChar(text[i - 1])) && wordAt(i, first, n1)) {
            std::size_t j = i + n1;
            while (j < text.size() && isBlank(text[j]))
                ++j;
            if (j > i + n1 && wordAt(j, second, n2))
                return i;
        }
        ++i;
    }
    return std::string::npos;
}

std::size_t findOrderBy(const std::string &text) { return findWords(text, "ORDER", "BY"); }

// A cursor over the search clause.
struct Reader {
    std::string_view s;
    std::size_t i = 0;
    void blanks() {
        while (i < s.size() && isBlank(s[i]))
            ++i;
    }
    bool word(std::string_view w) { // case-insensitive, whole word
        if (s.size() - i < w.size())
            return false;
        for (std::size_t k = 0; k < w.size(); ++k)
            if (std::tolower(static_cast<unsigned char>(s[i + k])) != std::tolower(static_cast<unsigned char>(w[k])))
                return false;
        if (i + w.size() < s.size() && isWordChar(s[i + w.size()]))
            return false;
        i += w.size();
        return true;
    }
    bool quotedWord(std::string_view w) { // "w" with the same rules inside
        if (i >= s.size() || s[i] != '"')
            return false;
        std::size_t at = i++;
        if (word(w) && i < s.size() && s[i] == '"') {
            ++i;
            return true;
        }
        i = at;
        return false;
    }
    bool number(long long &value) { // 1 to 18 digits, then no word character
        std::size_t j = i;
        long long n = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9' && j - i < 18)
            n = n * 10 + (s[j++] - '0');
        if (j == i || (j < s.size() && isWordChar(s[j])))
            return false;
        i = j;
        value = n;
        return true;
    }
    bool nextWord(std::string_view w) {
        blanks();
        return word(w);
    }
    bool nextNumber(long long &value) {
        blanks();
        return number(value);
    }
    // Optional: "ORDER BY id", then "LIMIT n", then "OFFSET m" (a page of
    // the list in the order of the rows). False for a tail begun and not
    // ended so.
    bool pageTail(long long &limit, long long &offset) {
        if (nextWord("ORDER") && !(nextWord("BY") && nextWord("id")))
            return false;
        if (nextWord("LIMIT") && (!nextNumber(limit) || (nextWord("OFFSET") && !nextNumber(offset))))
            return false;
        blanks();
        return true;
    }
    std::optional<std::string> literal() { // '...' with '' inside
        if (i >= s.size() || s[i] != '\'')
            return std::nullopt;
        std::string out;
        for (++i; i < s.size(); ++i) {
            if (s[i] != '\'') {
                out.push_back(s[i]);
            } else if (i + 1 < s.size() && s[i + 1] == '\'') {
                out.push_back('\'');
                ++i;
            } else {
                ++i;
                return out;
            }
        }
        return std::nullopt; // unterminated
    }
};

} // namespace

bool hasGroupBy(const std::string &text) { return findWords(text, "GROUP", "BY") != std::string::npos; }

std::string groupedSql(const std::string &filter, const std::string &order) {
    // A filter that carries its own ORDER BY (the shows filter does) cannot take
    // a second one: the filter's ordering stands and the order text is dropped.
    if (findOrderBy(filter) != std::string::npos && findOrderBy(order) != std::string::npos) {
        std::size_t at = findOrderBy(order);
        if (std::all_of(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(at), isBlank))
            return filter;
    }
    return filter + " " + order;
}

std::optional<SearchMatch> searchMatchQuery(const std::string &clause) {
    Reader r{clause};
    r.blanks();
    if (!r.quotedWord("Field1") && !r.word("Field1"))
        return std::nullopt;
    r.blanks();
    if (!r.word("LIKE"))
        return std::nullopt;
    r.blanks();
    std::optional<std::string> pattern = r.literal();
    r.blanks();
    long long limit = -1, offset = 0;
    if (!pattern || !r.pageTail(limit, offset) || r.i != clause.size() || !isUtf8(*pattern) || pattern->find('\0') != std::string::npos)
        return std::nullopt;
    // The pieces of the folded pattern: media_text holds those of the folded
    // texts (folded_search.h), as the LIKE compares folded texts.
    const std::string folded = foldText(*pattern);
    std::string query;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= folded.size(); ++i) {
        if (i < folded.size() && folded[i] != '%' && folded[i] != '_')
            continue;
        std::string_view run(folded.data() + from, i - from);
        from = i + 1;
        // Start of each character of the run, and the run's end.
        std::vector<std::size_t> starts;
        for (std::size_t k = 0; k < run.size(); ++k)
            if ((static_cast<unsigned char>(run[k]) & 0xC0) != 0x80)
                starts.push_back(k);
        starts.push_back(run.size());
        for (std::size_t c = 0; c + 3 < starts.size(); ++c) {
            if (!query.empty())
                query += " AND ";
            query += '"';
            for (char ch : run.substr(starts[c], starts[c + 3] - starts[c])) {
                query += ch;
                if (ch == '"')
                    query += '"';
            }
            query += '"';
        }
    }
    if (query.empty())
        return std::nullopt;
    return SearchMatch{std::move(query), limit, offset};
}

} // namespace vorlane
