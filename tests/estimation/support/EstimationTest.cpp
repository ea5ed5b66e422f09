/*
 * Loads a fixture study into the test's database and lets tests refer to its rows by name. A test
 * calls loadStudy first, since the id lookups and the site switch work on the rows it stores.
 * Lookups match names across the whole database, not within one dataset.
 */
#include "EstimationTest.h"

#include "framework/db/SqliteDb.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QFileInfo>

int EstimationTest::loadStudy(const QString& fileName, int studyType, bool usingVirtualRelease)
{
    // The settings object is shared by the whole process, so both values are written on every load
    // and none carries over from an earlier one.
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::StudyTypeKey, studyType);
    settings->setValue(sorel::UsingVirtualReleaseKey, usingVirtualRelease);

    const QString path = QStringLiteral(SOREL_TEST_DATA_DIR "/estimation/") + fileName;
    DataLoader loader;
    loader.setFile(QFileInfo(fileName).completeBaseName(), path);
    loader.run();
    EXPECT_TRUE(loader.errorMessage().isEmpty()) << loader.errorMessage().toStdString();
    const int datasetId = loader.datasetId();
    EXPECT_GT(datasetId, 0) << fileName.toStdString();
    // EXPECT records the failure without leaving the function, so this return keeps default roles
    // from being assigned to a dataset that doesn't exist.
    if (datasetId <= 0)
        return -1;
    GroupsReleasesController().setDefaultGroupReleases(datasetId, studyType);
    return datasetId;
}

int EstimationTest::releaseId(const QString& name)
{
    const QVariant id = db()->scalar("SELECT id FROM releases WHERE name = ?", {name});
    return id.isValid() ? id.toInt() : -1;
}

int EstimationTest::binId(const QString& releaseName, const QString& binName)
{
    const QVariant id =
        db()->scalar("SELECT bins.id FROM bins JOIN releases ON bins.release_id = releases.id "
                     "WHERE releases.name = ? AND bins.name = ?",
                     {releaseName, binName});
    return id.isValid() ? id.toInt() : -1;
}

int EstimationTest::siteId(const QString& name)
{
    const QVariant id = db()->scalar("SELECT id FROM sites WHERE name = ?", {name});
    return id.isValid() ? id.toInt() : -1;
}

void EstimationTest::dropDetectionIndexes()
{
    // IF EXISTS lets a test call this once per fixture, even when the indexes are already gone.
    for (const char* column : {"dataset_id", "tag_id", "site_id", "hist"})
        exec(std::string("DROP INDEX IF EXISTS idx_dets_") + column);
}

void EstimationTest::setFirstSitesActive(int datasetId, int count)
{
    SitesController sites;
    QVector<bool> flags(sites.siteIds(datasetId).size(), false);
    // Flags start false, so later sites are switched off: count 3 of seven gives three true, four
    // false. A count above the number of sites activates them all.
    for (int i = 0; i < count && i < flags.size(); ++i)
        flags[i] = true;
    sites.setSitesActive(datasetId, flags);
}

QVector<int> history(const char* siteCodes)
{
    // Each character is one site's code, so "120" becomes 1, 1, 2, 0.
    QVector<int> codes{1};
    for (const char* c = siteCodes; *c; ++c)
        codes.append(*c - '0');
    return codes;
}
