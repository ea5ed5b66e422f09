/*
 * Gives a test its own study database, helpers that fill it with plain SQL, and a way to make
 * reads fail part way. The helpers all work on the connection that db() takes from the
 * process-wide SorelDB instance, so SetUp has to open it first. The add functions go through
 * insert(), whose returned row ids link the rows: a dataset's id goes into addRelease, and the
 * release's id into addBin.
 */
#include "StudyDbTest.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SorelSettings.h"

#include <QSqlQuery>

#include <mutex>

void StudyDbTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("study.db"));
    ASSERT_EQ(0, SorelDB::instance()->open(path_.toStdString()));
    // The settings are handed the connection and the settings model of the instance, so this
    // follows open().
    SorelSettings::instance()->initDbSettings(SorelDB::instance()->sqliteDb(),
                                              SorelDB::instance()->model(sorel::SettingsTable));
}

zor::SqliteDb* StudyDbTest::db() const
{
    return SorelDB::instance()->sqliteDb();
}

void StudyDbTest::exec(const std::string& sql)
{
    // A failed assertion leaves only this function; the caller goes on with its next statement.
    ASSERT_EQ(0, db()->exec(sql)) << sql << ": " << db()->lastErrorText();
}

QVariant StudyDbTest::scalar(const std::string& sql)
{
    return db()->scalar(sql);
}

int StudyDbTest::rowCount(const std::string& table)
{
    return scalar("SELECT COUNT(*) FROM " + table).toInt();
}

int StudyDbTest::insert(const std::string& sql, const QVariantList& values)
{
    // Held until the row id is read: the id belongs to the connection, so an insert by another
    // thread in between would change it.
    std::lock_guard<zor::ConnectionMutex> lock(db()->mutex());
    QSqlQuery query(db()->handle());
    EXPECT_TRUE(query.prepare(QString::fromStdString(sql))) << sql;
    for (const QVariant& value : values)
        query.addBindValue(value);
    EXPECT_TRUE(query.exec()) << sql;
    return query.lastInsertId().toInt();
}

int StudyDbTest::addDataset(const QString& name)
{
    return insert("INSERT INTO datasets (data_template_id, name) VALUES (1, ?)", {name});
}

int StudyDbTest::addRelease(int datasetId, const QString& name)
{
    return insert("INSERT INTO releases (dataset_id, name) VALUES (?, ?)", {datasetId, name});
}

int StudyDbTest::addSite(int datasetId, int sequence, const QString& name, const QVariant& active)
{
    return insert("INSERT INTO sites (dataset_id, sequence, name, active) VALUES (?, ?, ?, ?)",
                  {datasetId, sequence, name, active});
}

// A default QVariant is bound as SQL NULL.
int StudyDbTest::addBin(int releaseId, const QString& name, const QVariant& tagLifeDatasetId)
{
    return insert("INSERT INTO bins (release_id, tag_life_dataset_id, name) VALUES (?, ?, ?)",
                  {releaseId, tagLifeDatasetId, name});
}

int StudyDbTest::addLot(int datasetId, const QString& name, const QVariant& tagLifeDatasetId)
{
    return insert("INSERT INTO lots (dataset_id, tag_life_dataset_id, name) VALUES (?, ?, ?)",
                  {datasetId, tagLifeDatasetId, name});
}

int StudyDbTest::addTag(int datasetId, int binId, const QString& code, bool active)
{
    // Both times are 0 and the input line is 1 for any tag added here; a test that needs other
    // values has to write them itself.
    return insert("INSERT INTO tags (dataset_id, bin_id, tagcode, activation_time, release_time, "
                  "input_line, active) VALUES (?, ?, ?, 0, 0, 1, ?)",
                  {datasetId, binId, code, active ? 1 : 0});
}

int StudyDbTest::addTagLifeDataset(const QString& name)
{
    return insert("INSERT INTO tag_life_datasets (name, survival_curve, truncation_count, "
                  "estimates_exist) VALUES (?, 'none', -1, 0)",
                  {name});
}

// Rebuilds the table's column list with the one column wrapped in a failing expression, then puts
// a view with that list under the table's name. Code that reads the table needs no change, but the
// name takes no plain inserts until restoreTable.
void StudyDbTest::failReadsAtFourthRow(const std::string& table, const std::string& column)
{
    const std::string kept = table + "_kept";
    std::string columns;
    {
        // The block ends the query and frees the mutex before the table is renamed.
        std::lock_guard<zor::ConnectionMutex> lock(db()->mutex());
        QSqlQuery info(db()->handle());
        ASSERT_TRUE(info.exec(QString::fromStdString("PRAGMA table_info(" + table + ")")));
        while (info.next()) {
            const std::string name = info.value(1).toString().toStdString();
            if (!columns.empty())
                columns += ", ";
            // With ids 2, 5, 7 and 9, OFFSET 3 picks 9, and only that row evaluates abs() of the
            // smallest 64-bit integer, whose positive value does not fit. With fewer than four
            // rows the subquery is NULL, so no row fails.
            columns += name == column ? "CASE WHEN id = (SELECT id FROM " + kept +
                                            " ORDER BY id LIMIT 1 OFFSET 3) THEN "
                                            "abs(-9223372036854775807 - 1) ELSE " +
                                            name + " END AS " + name
                                      : name;
        }
    }
    // Only the wrapped column gets an AS, so an unknown table or column stops here, before
    // anything is renamed.
    ASSERT_NE(std::string::npos, columns.find(" AS " + column)) << table << "." << column;
    exec("ALTER TABLE " + table + " RENAME TO " + kept);
    exec("CREATE VIEW " + table + " AS SELECT " + columns + " FROM " + kept);
}

void StudyDbTest::restoreTable(const std::string& table)
{
    // The view goes first, as it holds the name the table takes back.
    exec("DROP VIEW " + table);
    exec("ALTER TABLE " + table + "_kept RENAME TO " + table);
}
