-- The albums clause groups by Field7 over audio rows and orders by Field5.
-- One index on (Field7, Field2, Field5) lets the grouping read the rows in
-- album order without a sort and without touching the table (the query selects
-- only the id, see queries.cpp). The older single-column indexes led the
-- planner to a lookup per row through Field2 and a temporary sort instead.
DROP INDEX IF EXISTS media_ext;
DROP INDEX IF EXISTS media_album;
CREATE INDEX media_album_date ON media(Field7, Field2, Field5);
