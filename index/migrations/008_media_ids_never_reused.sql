-- A media row's id is never given to another file: the application keeps
-- links by id (the text slot in `info`, the lyric linked to a song), and a
-- new file that took a removed row's id would find them. SQLite reuses the
-- highest id once its row is deleted unless the key is AUTOINCREMENT, which
-- a column cannot become in place: the table is made again with the same
-- rows and ids, then its indexes.
CREATE TABLE media_kept (
    id     INTEGER PRIMARY KEY AUTOINCREMENT,
    Field1 TEXT,
    Field2 TEXT,
    Field3 TEXT,
    Field4 TEXT COLLATE DURATION,
    Field5 TEXT,
    Field6 INTEGER,
    Field7 TEXT,
    Field8 TEXT,
    Field9 TEXT,
    FieldA TEXT NOT NULL UNIQUE,
    FieldB TEXT,
    FieldC INTEGER,
    FieldD INTEGER,
    FieldE INTEGER,
    bad    INTEGER NOT NULL DEFAULT 0
);
INSERT INTO media_kept (id, Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8, Field9,
                        FieldA, FieldB, FieldC, FieldD, FieldE, bad)
    SELECT id, Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8, Field9,
           FieldA, FieldB, FieldC, FieldD, FieldE, bad FROM media;
DROP TABLE media;
ALTER TABLE media_kept RENAME TO media;
CREATE INDEX media_opened ON media(FieldE) WHERE FieldE IS NOT NULL;
CREATE INDEX media_album_date ON media(Field7, Field2, Field5);
CREATE INDEX media_history ON media(Field1, FieldE) WHERE FieldE IS NOT NULL;
-- Ids handed out before this change and removed since are not known; the
-- text slots name the highest any link can point to.
DELETE FROM sqlite_sequence WHERE name = 'media';
INSERT INTO sqlite_sequence (name, seq)
    VALUES ('media', max(ifnull((SELECT max(id) FROM media), 0), ifnull((SELECT max(id) FROM info), 0)));
