-- Where the user stopped watching a video, by item id, so that the video
-- opened again starts there. Like the text slot in `info`, a place follows
-- its row's id through renames and moves, and goes when the row expires.
--   position  milliseconds into the video
--   length    the video's length in milliseconds when the place was kept
CREATE TABLE IF NOT EXISTS resume (
    id       INTEGER PRIMARY KEY,
    position INTEGER NOT NULL,
    length   INTEGER NOT NULL
);
