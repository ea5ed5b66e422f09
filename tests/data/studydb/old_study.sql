-- A study database of an earlier version: its sites table has no active
-- column, dets and tags carry no indexes, groups holds a stale row and one
-- table (hold_times) is missing altogether. One statement per line.
CREATE TABLE `datasets` (id INTEGER PRIMARY KEY AUTOINCREMENT, data_template_id INTEGER, name VARCHAR(250))
CREATE TABLE `sites` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER REFERENCES datasets(id) ON DELETE CASCADE, sequence INT, name VARCHAR(250))
CREATE TABLE `dets` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER REFERENCES datasets(id) ON DELETE CASCADE, tag_id INTEGER, site_id INTEGER, hist VARCHAR(10), time DOUBLE, input_line INTEGER)
CREATE TABLE `tags` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER REFERENCES datasets(id) ON DELETE CASCADE, bin_id INTEGER, tagcode VARCHAR(20), activation_time DOUBLE, release_time DOUBLE, input_line INTEGER, active BOOL)
CREATE TABLE `groups` (id INTEGER, name VARCHAR (50))
CREATE TABLE `settings` (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT, position INTEGER, value TEXT)
INSERT INTO datasets (data_template_id, name) VALUES (1, 'spring')
INSERT INTO sites (dataset_id, sequence, name) VALUES (1, 1, 'Bridge')
INSERT INTO sites (dataset_id, sequence, name) VALUES (1, 2, 'Weir')
INSERT INTO groups (id, name) VALUES (9, 'old')
INSERT INTO settings (key, position, value) VALUES ('study_type', 0, '1')
