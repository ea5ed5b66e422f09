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
    SorelSettings::instance()->initDbSettings(SorelDB::instance()->sqliteDb(),
                                              SorelDB::instance()->model(sorel::SettingsTable));
}

zor::SqliteDb* StudyDbTest::db() const
{
    return SorelDB::instance()->sqliteDb();
}

void StudyDbTest::exec(const std::string& sql)
{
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
