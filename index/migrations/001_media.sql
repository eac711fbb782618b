-- The media table: one row per indexed file.
--   Field1  search text: title, artist, album and file name joined by spaces
--   Field2  extension, lower case, without the dot
--   Field3  title (the file name without extension when untagged)
--   Field4  length as "M:SS" or "H:MM:SS"; compared by the DURATION collation
--   Field5  sortable date: the tag year "YYYY", else the file's modification
--           date "YYYY-MM-DD"; the first four characters are always the year
--   Field6  track number (INTEGER affinity, so it compares as a number)
--   Field7  album
--   Field8  album artist (the artist when the tag has none)
--   Field9  artist
--   FieldA  path, exactly as the walk produced it
--   FieldB  containing folder (path text up to the last separator)
--   FieldC  size in bytes           FieldD  modification time (ns)
--   FieldE  opened mark: grows with every open, NULL when never opened
--   bad     1 when the file could not be parsed (indexed by its name only)
CREATE TABLE media (
    id     INTEGER PRIMARY KEY,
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

-- The per-item text slot (the application keeps a lyric path there). Not tied
-- to media rows: id -1 is a valid, shared slot.
CREATE TABLE info (
    id   INTEGER PRIMARY KEY,
    text TEXT NOT NULL
);

-- Folders indexed as a whole: media files found by the last walk, and the
-- entries it had to skip (names that are not UTF-8, unreadable folders).
CREATE TABLE folders (
    path       TEXT PRIMARY KEY,
    files      INTEGER NOT NULL DEFAULT 0,
    skipped    INTEGER NOT NULL DEFAULT 0,
    indexed_at INTEGER NOT NULL DEFAULT 0
);
