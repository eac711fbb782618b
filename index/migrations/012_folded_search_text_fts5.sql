-- The search compares texts folded for case in every script and without
-- accents (the library's like(), folded_search.h): "zima" finds "Зима",
-- "lodz" finds "Łódź". media_text is made again over the same texts with
-- the tokenizer that folds them the same way before cutting them into
-- three-character pieces, so the index still names every row the LIKE can
-- take. The triggers of 009 go on feeding it; what they feed is folded by
-- the tokenizer. A change to the folding needs a migration like this one:
-- the index must drop a row's pieces as they were made.
DROP TABLE media_text;
CREATE VIRTUAL TABLE media_text USING fts5(
    Field1, content='media', content_rowid='id', tokenize='folded_trigram', columnsize=0, detail=none);
INSERT INTO media_text (media_text) VALUES ('rebuild');
