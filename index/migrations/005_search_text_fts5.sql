-- Substring index for the search box. The application searches with
-- "Field1" LIKE '%text%', a scan of every row. media_text is an FTS5 trigram
-- index of Field1 (the text itself stays in media: external content), which
-- finds the rows holding every three-character piece of the text; the query
-- code narrows the scan to those rows and still applies the LIKE itself, so
-- results are exactly LIKE's. Kept in step with media by the triggers below.
-- Skipped when SQLite is built without FTS5 (searches then scan).
CREATE VIRTUAL TABLE media_text USING fts5(
    Field1, content='media', content_rowid='id', tokenize='trigram', columnsize=0);

CREATE TRIGGER media_text_insert AFTER INSERT ON media BEGIN
    INSERT INTO media_text (rowid, Field1) VALUES (new.id, new.Field1);
END;
CREATE TRIGGER media_text_delete AFTER DELETE ON media BEGIN
    INSERT INTO media_text (media_text, rowid, Field1) VALUES ('delete', old.id, old.Field1);
END;
CREATE TRIGGER media_text_update AFTER UPDATE OF id, Field1 ON media BEGIN
    INSERT INTO media_text (media_text, rowid, Field1) VALUES ('delete', old.id, old.Field1);
    INSERT INTO media_text (rowid, Field1) VALUES (new.id, new.Field1);
END;

INSERT INTO media_text (media_text) VALUES ('rebuild');
