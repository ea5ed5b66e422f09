/*
 * Takes a simulated study from memory into the test database: the design settings are stored, the
 * CSV is written beside the database file, loaded, given its default release roles and made the
 * current dataset. Later loads in a test reuse the same file name and replace the current dataset.
 */
#include "SimulatedStudyTest.h"

#include "studydb/loaders/DataLoader.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDir>
#include <QFileInfo>

int SimulatedStudyTest::load(const SimulatedStudy& study, int studyType, bool usingVirtualRelease)
{
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::StudyTypeKey, studyType);
    settings->setValue(sorel::UsingVirtualReleaseKey, usingVirtualRelease);

    const QString path = QFileInfo(databasePath()).dir().filePath(QStringLiteral("simulated.csv"));
    EXPECT_TRUE(study.write(path));
    DataLoader loader;
    loader.setFile(QStringLiteral("simulated"), path);
    loader.run();
    EXPECT_TRUE(loader.errorMessage().isEmpty()) << loader.errorMessage().toStdString();
    const int datasetId = loader.datasetId();
    EXPECT_GT(datasetId, 0);
    // Fatal assertions need a void function, so the failed expectation above is followed by a
    // plain return, before roles are assigned to a dataset that does not exist.
    if (datasetId <= 0)
        return -1;
    GroupsReleasesController().setDefaultGroupReleases(datasetId, studyType);
    settings->setValue(sorel::CurrentDatsetKey, datasetId);
    return datasetId;
}

SimulatedStudy SimulatedStudyTest::study(const QVector<double>& survival,
                                         const QVector<double>& detection)
{
    SimulatedStudy s;
    for (int i = 0; i < survival.size(); ++i)
        s.sites.append(QStringLiteral("S%1").arg(i + 1));
    s.survival = survival;
    s.detection = detection;
    s.travelDays = QVector<double>(survival.size(), 1.0);
    return s;
}
