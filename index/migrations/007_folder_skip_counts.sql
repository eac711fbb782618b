-- What a folder's last walk passed over, by reason: `skipped` counts media
-- names (not UTF-8, or not a regular file: a FIFO), these count folders.
--   skipped_folders  folders that could not be opened (no access)
--   too_deep         folders below the walk's depth limit, not entered
ALTER TABLE folders ADD COLUMN skipped_folders INTEGER NOT NULL DEFAULT 0;
ALTER TABLE folders ADD COLUMN too_deep INTEGER NOT NULL DEFAULT 0;
