/*
 * Holds the database's stored format to literal texts. The schema array and indexNames give the
 * expected state, while names() and groupsRows() read the actual one back through the fixture's
 * connection. Several tests compare a new database with them, and others change or delete rows to
 * see what a repeated table creation or a missing parent row does. The last test has
 * writeDatabase() build an older file, opens it through SorelDB and expects the same indexes,
 * table count and groups as in a new database.
 */
#include "../support/StudyDbTest.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "studydb/queries/SitesController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

#include <set>
#include <string>
#include <vector>

namespace {

// The id is the number handed to SorelDB::model(), so an entry ties a model number to both a table
// name and its SQL. Renumbering a table breaks the test even when the SQL is unchanged.
struct TableSchema {
    int id;
    const char* name;
    // Compared as a whole string with the sql column of sqlite_master. SQLite keeps the column
    // definitions there as they were typed, so backquotes, letter case and blanks count: VARCHAR
    // (50) in groups differs from VARCHAR(50).
    const char* createSql;
};

// The file format: every table's CREATE TABLE text exactly as stored.
const std::vector<TableSchema> schema = {
    {0, "attributes",
     "CREATE TABLE `attributes` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER, name "
     "VARCHAR(250))"},
    {1, "attribute_groups",
     "CREATE TABLE `attribute_groups` (id INTEGER PRIMARY KEY AUTOINCREMENT, attribute_id INTEGER, "
     "name TEXT, selected BOOL)"},
    {2, "attributes_groups_tags",
     "CREATE TABLE `attributes_groups_tags` (id INTEGER PRIMARY KEY AUTOINCREMENT, tag_code "
     "VARCHAR(20), attribute_group_id INTEGER, tag_id INTEGER)"},
    {3, "bins",
     "CREATE TABLE `bins` (id INTEGER PRIMARY KEY AUTOINCREMENT, release_id INTEGER, "
     "tag_life_dataset_id INTEGER, name TEXT)"},
    {4, "datasets",
     "CREATE TABLE `datasets` (id INTEGER PRIMARY KEY AUTOINCREMENT, data_template_id INTEGER, "
     "name VARCHAR(250))"},
    {5, "data_templates",
     "CREATE TABLE `data_templates` (id INTEGER PRIMARY KEY AUTOINCREMENT, num_fields INTEGER)"},
    {6, "dets",
     "CREATE TABLE `dets` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER REFERENCES "
     "datasets(id) ON DELETE CASCADE, tag_id INTEGER, site_id INTEGER, hist VARCHAR(10), time "
     "DOUBLE, input_line INTEGER)"},
    {7, "groups", "CREATE TABLE `groups` (id INTEGER, name VARCHAR (50))"},
    {8, "groups_releases",
     "CREATE TABLE `groups_releases` (id INTEGER PRIMARY KEY AUTOINCREMENT, group_id INTEGER, "
     "release_id INTEGER)"},
    {9, "hold_times",
     "CREATE TABLE `hold_times` (id INTEGER PRIMARY KEY AUTOINCREMENT, tag_id INTEGER, site_id "
     "INTEGER, time DOUBLE, time_to_virtual DOUBLE, hold_time DOUBLE)"},
    {10, "lots",
     "CREATE TABLE `lots` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER, "
     "tag_life_dataset_id INTEGER, name TEXT)"},
    {11, "pure_travel_times",
     "CREATE TABLE `pure_travel_times` (id INTEGER PRIMARY KEY AUTOINCREMENT, tag_id INTEGER, "
     "site_id INTEGER, time_to_virtual DOUBLE, time DOUBLE)"},
    {12, "releases",
     "CREATE TABLE `releases` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER REFERENCES "
     "datasets(id) ON DELETE CASCADE, name VARCHAR(250))"},
    {13, "settings",
     "CREATE TABLE `settings` (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT, position INTEGER, "
     "value TEXT)"},
    {14, "sites",
     "CREATE TABLE `sites` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER REFERENCES "
     "datasets(id) ON DELETE CASCADE, sequence INT, name VARCHAR(250), active BOOL)"},
    {15, "tag_life_correction_estimates",
     "CREATE TABLE `tag_life_correction_estimates` (id INTEGER PRIMARY KEY AUTOINCREMENT, bin_id "
     "INTEGER, site_id INTEGER, estimate DOUBLE)"},
    {16, "tagLife_correction_no_data",
     "CREATE TABLE `tagLife_correction_no_data` (id INTEGER PRIMARY KEY AUTOINCREMENT, bin_id "
     "INTEGER, site_id INTEGER)"},
    {17, "tag_life_correction_variances",
     "CREATE TABLE `tag_life_correction_variances` (id INTEGER PRIMARY KEY AUTOINCREMENT, bin_id "
     "INTEGER, site_id INTEGER, variance DOUBLE)"},
    {18, "tag_life_correction_covariances",
     "CREATE TABLE `tag_life_correction_covariances` (id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "bin_1_id INTEGER, site_1_id INTEGER, bin_2_id INTEGER, site_2_id INTEGER, covariance "
     "DOUBLE)"},
    {19, "tag_life_data",
     "CREATE TABLE `tag_life_data` (id INTEGER PRIMARY KEY AUTOINCREMENT, tag_life_dataset_id "
     "INTEGER REFERENCES datasets(id) ON DELETE CASCADE, time DOUBLE)"},
    {20, "tag_life_datasets",
     "CREATE TABLE `tag_life_datasets` (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
     "survival_curve TEXT, truncation_count INTEGER, estimates_exist INTEGER)"},
    {21, "tags",
     "CREATE TABLE `tags` (id INTEGER PRIMARY KEY AUTOINCREMENT, dataset_id INTEGER REFERENCES "
     "datasets(id) ON DELETE CASCADE, bin_id INTEGER, tagcode VARCHAR(20), activation_time DOUBLE, "
     "release_time DOUBLE, input_line INTEGER, active BOOL)"},
    {22, "total_travel_times",
     "CREATE TABLE `total_travel_times` (id INTEGER PRIMARY KEY AUTOINCREMENT, tag_id INTEGER, "
     "site_id INTEGER, time_to_virtual DOUBLE, time DOUBLE)"},
};

// A set, because the order in which sqlite_master lists the indexes is of no concern. Four are on
// dets and two on tags.
const std::set<std::string> indexNames = {"idx_dets_dataset_id", "idx_dets_tag_id",
                                          "idx_dets_site_id",    "idx_dets_hist",
                                          "idx_tags_dataset_id", "idx_tags_tagcode"};

class SchemaTest : public StudyDbTest {
protected:
    std::set<std::string> names(const std::string& type)
    {
        // Tables with AUTOINCREMENT make SQLite add its own sqlite_sequence table. Without the NOT
        // LIKE condition it would be counted too, giving 24 tables instead of 23. The type is
        // pasted into the statement, so pass a plain word such as table or index.
        zor::TableData data(db(), "SELECT name FROM sqlite_master WHERE type = '" + type +
                                      "' AND name NOT LIKE 'sqlite_%'");
        std::set<std::string> found;
        for (int row = 0; row < data.rows(); ++row)
            found.insert(data.stringValue(row, 0).toStdString());
        return found;
    }

    // Joins the rows as "id name" with commas, for example "1 V1,2 R1". The id of groups is a
    // plain INTEGER without a key, so equal ids may occur; ordering by rowid shows the rows as
    // stored, and a second set of groups would lengthen the text.
    QString groupsRows()
    {
        zor::TableData data(db(), "SELECT id, name FROM groups ORDER BY rowid");
        QStringList rows;
        for (int row = 0; row < data.rows(); ++row)
            rows << data.stringValue(row, 0) + QLatin1Char(' ') + data.stringValue(row, 1);
        return rows.join(QLatin1Char(','));
    }
};

TEST_F(SchemaTest, NewDatabaseStoresEveryTableWithItsExactTypeTexts)
{
    for (const TableSchema& table : schema) {
        SCOPED_TRACE(table.name);
        // An assertion that ends the test here, since the next line dereferences the model.
        ASSERT_NE(nullptr, SorelDB::instance()->model(table.id));
        EXPECT_EQ(table.name, SorelDB::instance()->model(table.id)->tableName());
        EXPECT_EQ(table.createSql, scalar(std::string("SELECT sql FROM sqlite_master WHERE "
                                                      "type = 'table' AND name = '") +
                                          table.name + "'")
                                       .toString()
                                       .toStdString());
    }
    // The loop looks up expected tables and would not notice an extra one; the count does. Ids run
    // from 0 to 22, so 23 is the first without a model.
    EXPECT_EQ(23u, names("table").size());
    EXPECT_EQ(nullptr, SorelDB::instance()->model(23));
}

TEST_F(SchemaTest, NewDatabaseHasTheSixIndexesAndTheFourGroups)
{
    EXPECT_EQ(indexNames, names("index"));
    EXPECT_EQ(QStringLiteral("1 V1,2 R1,3 R2,4 R3"), groupsRows());
}

TEST_F(SchemaTest, CreatingTablesOnAnExistingDatabaseStopsAtTheFirstIndex)
{
    // The changed name acts as a marker: writing the groups afresh would bring V1 back, and
    // inserting them again would give more than four rows.
    exec("UPDATE groups SET name = 'changed' WHERE id = 1");
    EXPECT_NE(0, SorelDB::instance()->createTables());
    EXPECT_EQ(QStringLiteral("1 changed,2 R1,3 R2,4 R3"), groupsRows());
}

TEST_F(SchemaTest, ReleasesHaveNoInputLineColumn)
{
    // The id is left out so that SQLite assigns it. The text is compared exactly, including the
    // two blanks before VALUES.
    EXPECT_EQ("INSERT INTO releases (`dataset_id`, `name`)  VALUES (?, ?)",
              SorelDB::instance()->model(sorel::ReleasesTable)->insertSqlNoId());
}

TEST_F(SchemaTest, ReferenceClausesAreNotEnforced)
{
    const int dataset = addDataset(QStringLiteral("d"));
    addRelease(dataset, QStringLiteral("r"));
    addSite(dataset, 1, QStringLiteral("s"));
    exec("INSERT INTO dets (dataset_id, tag_id, site_id, hist, time, input_line) VALUES (" +
         std::to_string(dataset) + ", 1, 1, '1', 0, 1)");
    exec("DELETE FROM datasets");
    EXPECT_EQ(1, rowCount("releases"));
    EXPECT_EQ(1, rowCount("sites"));
    EXPECT_EQ(1, rowCount("dets"));
}

// Writes the statements of a fixture file (one a line, "--" lines skipped) into
// a new database file through a connection of its own.
void writeDatabase(const QString& path, const QString& fixture)
{
    // ASSERT_ macros return without a value, so this helper has to stay void.
    QFile file(fixture);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << fixture.toStdString();
    {
        // A named connection leaves the default one alone. The inner block destroys the handle and
        // its queries before removeDatabase(), which Qt requires to be called with no open use of
        // the connection.
        QSqlDatabase fixtureDb =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        fixtureDb.setDatabaseName(path);
        ASSERT_TRUE(fixtureDb.open());
        QTextStream in(&file);
        while (!in.atEnd()) {
            // Each line is executed by itself, so a fixture statement must not be spread over
            // several lines.
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1String("--")))
                continue;
            QSqlQuery statement(fixtureDb);
            ASSERT_TRUE(statement.exec(line)) << line.toStdString();
        }
        fixtureDb.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

TEST_F(SchemaTest, StartUpUpgradesAnOlderDatabaseFile)
{
    // The suffix gives a file apart from the one the fixture already uses.
    const QString path = databasePath() + QStringLiteral(".old");
    writeDatabase(path, QStringLiteral(SOREL_TEST_DATA_DIR "/studydb/old_study.sql"));
    ASSERT_EQ(0, SorelDB::instance()->open(path.toStdString()));

    EXPECT_EQ(indexNames, names("index"));
    EXPECT_EQ(23u, names("table").size());
    EXPECT_EQ(QStringLiteral("1 V1,2 R1,3 R2,4 R3"), groupsRows());
    // The old sites read 'true' in the added column, which counts as active.
    EXPECT_EQ(QStringLiteral("true"), scalar("SELECT active FROM sites WHERE id = 1").toString());
    // Text that is not a number stays text in a BOOL column, so a comparison with 1 would miss
    // these sites. The test adds no sites itself; ids 1 and 2 belong to the older file.
    EXPECT_EQ(QVector<int>({1, 2}), SitesController().activeSiteIds(1));
    EXPECT_EQ(QStringLiteral("1"),
              scalar("SELECT value FROM settings WHERE key = 'study_type'").toString());
}

} // namespace
