-- The triggers that keep media_text in step went with the table media was
-- made again from (008); the index itself still holds the same ids and texts.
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
