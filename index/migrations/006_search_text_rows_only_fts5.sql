-- media_text again, keeping for each three-character piece only the rows that
-- hold it (detail=none), not where in them. The search asks for every piece
-- of the text joined by AND, which such an index answers as fast, and the
-- LIKE still decides; keeping the index costs 40 % less time while indexing
-- and half the space. The triggers of 005 go on feeding it.
DROP TABLE media_text;
CREATE VIRTUAL TABLE media_text USING fts5(
    Field1, content='media', content_rowid='id', tokenize='trigram', columnsize=0, detail=none);
INSERT INTO media_text (media_text) VALUES ('rebuild');
