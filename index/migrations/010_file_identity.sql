-- Who a file is, so that a row follows its file through renames, moves and
-- retagging, and a different file never takes a row that was not made for it.
--   dev, ino       the device and inode (on Windows the volume serial number
--                  and the file index) the file was last seen with
--   born           its birth time (ns), NULL where the file system keeps none
--   payload_size,  the length of the audio or video data past the tag blocks
--   payload_hash   and a hash of a fixed span of it: unchanged by retagging
-- Rows from before carry none of it; the next walk reads them again.
ALTER TABLE media ADD COLUMN dev INTEGER;
ALTER TABLE media ADD COLUMN ino INTEGER;
ALTER TABLE media ADD COLUMN born INTEGER;
ALTER TABLE media ADD COLUMN payload_size INTEGER;
ALTER TABLE media ADD COLUMN payload_hash INTEGER;
CREATE INDEX media_inode ON media(ino) WHERE ino IS NOT NULL;
CREATE INDEX media_payload ON media(payload_hash) WHERE payload_hash IS NOT NULL;

-- Rows whose files were proven gone, kept for a while by who they were: a
-- file that comes back (restored, or moved in from a folder walked later)
-- takes its old id and opened mark again, and finds its text slot, which
-- stays in `info` until the departed row expires.
CREATE TABLE departed (
    id           INTEGER PRIMARY KEY,
    path         TEXT NOT NULL,
    dev          INTEGER,
    ino          INTEGER,
    born         INTEGER,
    payload_size INTEGER,
    payload_hash INTEGER,
    opened       INTEGER,
    gone_at      INTEGER NOT NULL
);
CREATE INDEX departed_inode ON departed(ino) WHERE ino IS NOT NULL;
CREATE INDEX departed_payload ON departed(payload_hash) WHERE payload_hash IS NOT NULL;
CREATE INDEX departed_age ON departed(gone_at);
