/*
 * Describes a simulated three-release study with fixed numbers and gets it into the study database
 * by way of files. Loading writes the capture histories and the failure times into a folder, runs
 * one loader over each, and links the two resulting datasets by their ids. The database must be
 * open by then, since settings and queries go through shared instances. The first step that fails
 * ends the load with its message.
 */
#include "triple_study.h"
#include "study_home.h"

#include "tests/estimation/modeled/VitalityTagLife.h"

#include "framework/db/SqliteDb.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace bench {

SimulatedStudy tripleStudy()
{
    // With 3 * 1000 tags each release gets exactly 1000, and 6 sites add none to the base list.
    return tripleStudy(3 * fishPerRelease, 6);
}

SimulatedStudy tripleStudy(int tags, int sites)
{
    SimulatedStudy s;
    s.sites = {QStringLiteral("Dam"),   QStringLiteral("Spill"),  QStringLiteral("Bend"),
               QStringLiteral("Ferry"), QStringLiteral("Bridge"), QStringLiteral("Estuary")};
    // One entry per site, in site order, so these lists must stay as long as the site list; the
    // loop below appends to all four together.
    s.survival = {0.97, 0.95, 0.9, 0.92, 0.9, 0.93};
    s.detection = {0.95, 0.85, 0.8, 0.75, 0.8, 0.85};
    s.travelDays = {1.5, 2.0, 2.5, 3.0, 3.0, 3.5};
    s.tagLife = vitalityTagLife;
    const QString furtherSites[] = {QStringLiteral("Bay"),    QStringLiteral("Sound"),
                                    QStringLiteral("Strait"), QStringLiteral("Shelf"),
                                    QStringLiteral("Slope"),  QStringLiteral("Ocean")};
    // Only six further names exist, hence the bound of 12: sites = 8 adds names 0 and 1, and a
    // value below 6 still gives the six base sites.
    for (int site = 6; site < sites && site < 12; ++site) {
        s.sites.append(furtherSites[site - 6]);
        s.survival.append(0.95);
        s.detection.append(0.8);
        s.travelDays.append(2.0);
    }
    // Integer division: 3001 tags give fish = 1000, and the first release takes 3001 - 2000 =
    // 1001, so the total stays exact.
    const int fish = tags / 3;
    s.releases = {{QStringLiteral("Upper"), {{QStringLiteral("U"), tags - 2 * fish}}, 0},
                  {QStringLiteral("Middle"), {{QStringLiteral("M"), fish}}, 2},
                  {QStringLiteral("Lower"), {{QStringLiteral("L"), fish}}, 2}};
    s.seed = 20240917;
    return s;
}

QVector<double> failureTimes()
{
    QVector<double> times;
    // The midpoints run from 0.5 / 80 = 0.00625 to 79.5 / 80 = 0.99375, never 0 or 1. The trip
    // through text leaves the same three-decimal values that the file holds.
    for (int k = 1; k <= failureTimeCount; ++k)
        times.append(
            QString::number(vitalityTagLife((k - 0.5) / failureTimeCount), 'f', 3).toDouble());
    return times;
}

bool writeFailureTimes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (double time : failureTimes())
        out << QString::number(time, 'f', 3) << '\n';
    return true;
}

QString tripleStudyFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("triple.csv"));
}

const char* loadTripleStudy(const QString& folder, LoadedStudy* loaded)
{
    return loadTripleStudy(folder, tripleStudy(), loaded);
}

const char* loadTripleStudy(const QString& folder, const SimulatedStudy& study, LoadedStudy* loaded)
{
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::StudyTypeKey, sorel::TripleReleaseStudy);
    settings->setValue(sorel::UsingVirtualReleaseKey, true);
    const QString studyFile = tripleStudyFile(folder);
    const QString timesFile = QDir(folder).filePath(QStringLiteral("failures.csv"));
    if (!study.write(studyFile) || !writeFailureTimes(timesFile))
        return "cannot write the input files";
    DataLoader studyLoader;
    studyLoader.setFile(QStringLiteral("triple"), studyFile);
    studyLoader.run();
    // Stored before the check, so after a failed load the caller's struct holds the loader's
    // non-positive id.
    loaded->datasetId = studyLoader.datasetId();
    if (loaded->datasetId <= 0)
        return "the capture-history load failed";
    GroupsReleasesController().setDefaultGroupReleases(loaded->datasetId,
                                                       sorel::TripleReleaseStudy);
    settings->setValue(sorel::CurrentDatsetKey, loaded->datasetId);
    TagLifeDataLoader timesLoader;
    timesLoader.setFile(QStringLiteral("failures"), timesFile);
    timesLoader.run();
    loaded->tagLifeDatasetId =
        SorelDB::instance()->sqliteDb()->scalar("SELECT MAX(id) FROM tag_life_datasets").toInt();
    if (loaded->tagLifeDatasetId <= 0)
        return "the tag-life data load failed";
    BinsController().setDefaultTagLifeDataset(loaded->datasetId, loaded->tagLifeDatasetId);
    return nullptr;
}

const char* openTripleStudy(const QString& folder, int tagLifeIterations, LoadedStudy* loaded)
{
    if (!openStudyDatabase(QDir(folder).filePath(QStringLiteral("study.db"))))
        return "cannot open the study database";
    // Must follow the open, which attaches the settings to this database.
    SorelSettings::instance()->setValue(sorel::TagLifeBootstrapIterationsKey, tagLifeIterations);
    return loadTripleStudy(folder, loaded);
}

} // namespace bench
