-- The history clause, "WHERE FieldE NOT NULL GROUP BY Field1 ORDER BY
-- CAST(FieldE AS INTEGER) DESC", reads only opened rows. Keeping them in
-- Field1 order with their mark lets SQLite group them straight from this
-- index (no temporary b-tree for the grouping, no table access), and the row
-- each group keeps is its last one in index order: the most recent open.
-- The index is partial, so it cannot lure the planner into scanning the
-- whole table in Field1 order for other clauses.
CREATE INDEX media_history ON media(Field1, FieldE) WHERE FieldE IS NOT NULL;
