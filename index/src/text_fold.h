// Folding text for search: case folded for every script (Unicode full case
// folding) and without accents (the marks of the combining diacritical
// blocks, decomposed or combined), the letters that do not decompose written
// as their plain letters ("ø" -> "o", "æ" -> "ae", "ł" -> "l", "ß" -> "ss",
// "þ" -> "th"). Other scripts' marks (kana voicing, Indic vowel signs) and
// CJK stay as they are. The table is generated from the Unicode Character
// Database by scripts/make-text-fold.py (text_fold_table.inc); a change to it
// changes what the search index holds (see the migrations that rebuild it).
//
// Folding a folded text gives it back unchanged. Bytes that are not UTF-8
// are kept as they are.
//
// Thread: any; pure functions over a constant table.
#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// Appends the folded `text` to `out`.
void appendFolded(std::string_view text, std::string &out);

inline std::string foldText(std::string_view text) {
    std::string out;
    appendFolded(text, out);
    return out;
}

} // namespace vorlane
