#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDataReset.h"
#include "studydb/settings/StudyStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test starts the program on its own application-data folder.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appData_.isValid());
        savedAppData_ = qgetenv("APPDATA");
        qputenv("APPDATA", appData_.path().toUtf8());
    }

    void TearDown() override { qputenv("APPDATA", savedAppData_); }

    QString studyFolder() const { return appData_.path() + QStringLiteral("/ZOR/Sorel"); }
    QString studyFile() const { return studyFolder() + QStringLiteral("/sorel.db"); }

    SorelSettings* settings() { return SorelSettings::instance(); }
    zor::SqliteDb* db() { return SorelDB::instance()->sqliteDb(); }

    int rowCount(const std::string& table)
    {
        return db()->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }

    QTemporaryDir appData_;
    QByteArray savedAppData_;
};

TEST_F(StartupTest, DatabasePathFollowsTheApplicationDataFolder)
{
    EXPECT_EQ(studyFile(), settings()->dbPath(sorel::DbNameKey));
    EXPECT_TRUE(QFileInfo(studyFolder()).isDir());
}

TEST_F(StartupTest, FirstStartKeepsOnlyTheKeepListOfThePerUserKeys)
{
    const QVector<int> kept = {2, 4, 5, 6, 17, 39, 44, 46, 47};
    const QVector<int> dropped = {1, 3, 7, 22, 64, 72, 82};
    for (int id : kept + dropped)
        settings()->setValue(id, QStringLiteral("before"));

    ASSERT_EQ(QString(), sorel::openStudyDatabase());

    EXPECT_TRUE(QFileInfo::exists(studyFile()));
    for (int id : kept)
        EXPECT_EQ(QStringLiteral("before"), settings()->stringValue(id)) << id;
    EXPECT_FALSE(settings()->value(1).isValid());
    EXPECT_FALSE(settings()->value(82).isValid());
    EXPECT_TRUE(settings()->value(sorel::CleanExitKey).toBool());
    EXPECT_TRUE(settings()->value(sorel::ShowStudyDesignDialogKey).toBool());
    // The database keys are registered on the new file.
    EXPECT_EQ(2, settings()->value(sorel::StudyTypeKey).toInt());
    EXPECT_EQ(QStringLiteral("1.5.3"),
              db()->scalar("SELECT value FROM settings WHERE key = 'program_version'").toString());
    EXPECT_EQ(4, rowCount("groups"));
}

TEST_F(StartupTest, LaterStartLeavesThePerUserKeysAlone)
{
    ASSERT_EQ(QString(), sorel::openStudyDatabase());
    settings()->setValue(sorel::GeomMainWindowKey, QStringLiteral("geometry"));
    settings()->setValue(sorel::StudyTypeKey, 1);
    ASSERT_EQ(QString(), sorel::openStudyDatabase());
    EXPECT_EQ(QStringLiteral("geometry"), settings()->stringValue(sorel::GeomMainWindowKey));
    EXPECT_EQ(1, settings()->value(sorel::StudyTypeKey).toInt());
}

TEST_F(StartupTest, FolderThatCannotBeCreatedIsReportedAndNothingOpens)
{
    // A file where the folder ZOR should be.
    QFile blocker(appData_.path() + QStringLiteral("/ZOR"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const zor::SqliteDb* before = db();

    EXPECT_EQ(QString(), settings()->dbPath(sorel::DbNameKey));
    EXPECT_EQ(QStringLiteral("Unable to create db path."), settings()->errorText());
    EXPECT_EQ(QStringLiteral("Unable to create db path."), sorel::openStudyDatabase());
    EXPECT_EQ(before, db());
}

TEST_F(StartupTest, EmptyDatabaseNameIsRefused)
{
    settings()->setValue(sorel::DbNameKey, QString());
    const QString error = sorel::openStudyDatabase();
    settings()->remove(sorel::DbNameKey);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(studyFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(StartupTest, DatabaseFileThatCannotBeOpenedIsReported)
{
    ASSERT_TRUE(QDir().mkpath(studyFile())); // a folder in place of the file
    const QString error = sorel::openStudyDatabase();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to open the study database \"") +
                                 studyFile() + QStringLiteral("\"")))
        << error.toStdString();
}

class DataResetTest : public StartupTest {
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        ASSERT_EQ(QString(), sorel::openStudyDatabase());
        ASSERT_EQ(0, db()->exec("INSERT INTO datasets (data_template_id, name) VALUES (1, 'd')"));
        ASSERT_EQ(0, db()->exec("INSERT INTO tags (dataset_id, tagcode) VALUES (1, 'G00000001')"));
        settings()->setValue(sorel::PrecisionEstKey, 7);
        settings()->setValue(sorel::CurrentDatsetKey, 1);
        settings()->setValue(sorel::GeomCjsReportKey, QStringLiteral("geometry"));
        settings()->setValue(sorel::OptimizerKey, QStringLiteral("3"));
        settings()->setValue(sorel::EstimationEndingCriterionKey, 0.5);
    }
};

TEST_F(DataResetTest, DataResetEmptiesTheStudyAndKeepsTheDesign)
{
    settings()->setValue(sorel::StudyTypeKey, 1);
    zor::DbModel* oldTags = SorelDB::instance()->model(sorel::TagsTable);

    sorel::resetStudyData(false);

    for (const char* table : {"datasets", "tags", "dets", "sites", "releases"})
        EXPECT_EQ(0, rowCount(table)) << table;
    EXPECT_EQ(4, rowCount("groups"));
    EXPECT_EQ(6, db()->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                              "name LIKE 'idx_%'")
                     .toInt());
    EXPECT_NE(oldTags, SorelDB::instance()->model(sorel::TagsTable));

    EXPECT_EQ(1, settings()->value(sorel::StudyTypeKey).toInt());
    EXPECT_FALSE(settings()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(-1, settings()->value(sorel::CurrentDatsetKey).toInt());
    EXPECT_EQ(7, settings()->value(sorel::PrecisionEstKey).toInt());
    EXPECT_EQ(QStringLiteral("geometry"), settings()->stringValue(sorel::GeomCjsReportKey));
    // The optimizer goes back to the (reset) default optimizer's text.
    EXPECT_EQ(QStringLiteral("0"), settings()->stringValue(sorel::OptimizerKey));
    EXPECT_EQ(0.0001, settings()->value(sorel::EstimationEndingCriterionKey).toDouble());
}

TEST_F(DataResetTest, FullResetForgetsTheKeepListTooAndTheTripleDesignUsesV1)
{
    settings()->setValue(sorel::StudyTypeKey, 2);

    sorel::resetStudyData(true);

    EXPECT_EQ(4, settings()->value(sorel::PrecisionEstKey).toInt());
    EXPECT_FALSE(settings()->value(sorel::GeomCjsReportKey).isValid());
    EXPECT_EQ(2, settings()->value(sorel::StudyTypeKey).toInt());
    EXPECT_TRUE(settings()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(QStringLiteral("0"), settings()->stringValue(sorel::OptimizerKey));
    EXPECT_EQ(0, rowCount("datasets"));
}

} // namespace
