-- Indexes for the application's clauses at 100,000 rows.
-- The history clause touches only opened rows: a partial index keeps them.
-- No index on Field1: it would lure the planner into an index-order scan for
-- "GROUP BY Field1" over the whole table.
CREATE INDEX media_opened ON media(FieldE) WHERE FieldE IS NOT NULL;
-- Albums: "WHERE Field2 IN (...) GROUP BY Field7 ORDER BY Field5 DESC".
CREATE INDEX media_ext ON media(Field2);
CREATE INDEX media_album ON media(Field7);
