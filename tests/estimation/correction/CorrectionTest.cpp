/*
 * Sets up a study with tag-life curves and runs the tag-life correction of its design on it.
 * Loading a study stores the failure times, assigns them to the lots and fits a curve. rebuild()
 * then creates the statistics, map, environment and correction as one set. After runCorrection() a
 * test reads factors, variances and covariances by lot and site name, which are translated to the
 * indices that the correction uses. Reference values come from a text file selected by kind and
 * study.
 */
#include "CorrectionTest.h"

#include "estimation/environment/SorelEnvironmentDb.h"
#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "estimation/taglife/CorrectionSettings.h"
#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/PairedReleaseMapDb.h"
#include "estimation/taglife/PairedReleaseTagLifeCorrection.h"
#include "estimation/taglife/SingleReleaseMapDb.h"
#include "estimation/taglife/SingleReleaseTagLifeCorrection.h"
#include "estimation/taglife/TripleReleaseMapDb.h"
#include "estimation/taglife/TripleReleaseTagLifeCorrection.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "numerics/statistics/Random.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QFile>
#include <QTextStream>

using namespace sorel;

const QVector<double> CorrectionTest::failureTimes = {5,  6.5, 8,  9,    10.5, 11, 12, 12.5,
                                                      13, 14,  15, 16.5, 18,   20, 25};

void CorrectionTest::SetUp()
{
    EstimationTest::SetUp();
    SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, iterations);
    // A fixed seed makes the random draws repeat from run to run, so results can be compared with
    // stored numbers.
    zor::Random::instance().seed(seed);
}

void CorrectionTest::TearDown()
{
    // The correction reads the statistics and the map.
    correction.reset();
    // The correction is already gone here, so what it was built on can be released, and the base
    // class comes last.
    releaseMap.reset();
    statistics.reset();
    environment.reset();
    EstimationTest::TearDown();
}

void CorrectionTest::loadCorrectionStudy(const QString& study, int type, bool usingVirtualRelease)
{
    studyType = type;
    virtualRelease = usingVirtualRelease;
    datasetId = loadStudy(QStringLiteral("taglife/correction_%1.csv").arg(study), type,
                          usingVirtualRelease);
    // A failed ASSERT leaves this function alone; the calling test carries on unless it checks for
    // a fatal failure itself.
    ASSERT_GT(datasetId, 0);
    SorelSettings::instance()->setValue(CurrentDatsetKey, datasetId);
    curveDataset = addTagLifeDataset(failureTimes);
    // Points every bin in the database at the one curve. A test can move single lots to another
    // curve afterwards with mapLot().
    exec("UPDATE bins SET tag_life_dataset_id = " + std::to_string(curveDataset));
    addNonParametricCurve(curveDataset);
    // Comes last, so that the objects are built on a database that already holds the curve
    // assignments.
    rebuild();
}

// Replaces the whole set of objects for the current dataset and design. The correction goes first
// because it was built on the other three. Call it after changing lots in the database to get
// objects built on the new state.
void CorrectionTest::rebuild()
{
    correction.reset();
    releaseMap.reset();
    statistics.reset();
    environment = std::make_unique<SorelEnvironmentDb>(datasetId);
    switch (studyType) {
    case 0: {
        // Kept under its concrete type because the correction's constructor takes that type. The
        // statistics member then shares ownership, so the object lives on after this block.
        auto holder = std::make_shared<SingleReleaseStatistics>(datasetId, virtualRelease);
        releaseMap = std::make_unique<SingleReleaseMapDb>(datasetId, virtualRelease);
        correction =
            std::make_unique<SingleReleaseTagLifeCorrection>(*holder, *environment, *releaseMap);
        statistics = holder;
        break;
    }
    case 1: {
        auto holder = std::make_shared<PairedReleaseStatistics>(datasetId);
        releaseMap = std::make_unique<PairedReleaseMapDb>(datasetId);
        correction =
            std::make_unique<PairedReleaseTagLifeCorrection>(*holder, *environment, *releaseMap);
        statistics = holder;
        break;
    }
    // Study type 2, and any value other than 0 and 1, is handled as the triple design.
    default: {
        auto holder = std::make_shared<TripleReleaseStatistics>(datasetId);
        releaseMap = std::make_unique<TripleReleaseMapDb>(datasetId);
        correction =
            std::make_unique<TripleReleaseTagLifeCorrection>(*holder, *environment, *releaseMap);
        statistics = holder;
        break;
    }
    }
}

int CorrectionTest::addTagLifeDataset(const QVector<double>& times)
{
    // The name counts curves, not datasets: tags0 before the first curve is added, tags1 after it.
    const int id = StudyDbTest::addTagLifeDataset(QStringLiteral("tags%1").arg(curves.size()));
    for (double time : times)
        insert("INSERT INTO tag_life_data (tag_life_dataset_id, time) VALUES (?, ?)", {id, time});
    return id;
}

void CorrectionTest::mapLot(const QString& lot, int tagLifeDatasetId)
{
    // Changes the database alone and matches by name, without limiting the update to the current
    // dataset.
    insert("UPDATE bins SET tag_life_dataset_id = ? WHERE name = ?", {tagLifeDatasetId, lot});
}

void CorrectionTest::setLotActive(const QString& lot, bool active)
{
    insert("UPDATE tags SET active = ? WHERE bin_id IN (SELECT id FROM bins WHERE name = ?)",
           {active ? 1 : 0, lot});
}

// Fits a curve to the stored times of a dataset. The curves container owns it, while functions
// holds a plain pointer under the dataset id, so a second curve for the same dataset replaces the
// entry but the first one stays alive.
SurvivalFunction* CorrectionTest::addNonParametricCurve(int tagLifeDatasetId)
{
    auto curve = std::make_unique<NonParametricSurvivalFunction>(0);
    QVector<double> times;
    zor::TableData rows(db(), "SELECT time FROM tag_life_data WHERE tag_life_dataset_id = " +
                                  std::to_string(tagLifeDatasetId));
    for (int row = 0; row < rows.rows(); ++row)
        times.append(rows.doubleValue(row, 0));
    curve->fitAndStore(times);
    // The pointer must be taken before the move on the next line, which leaves curve empty.
    functions[tagLifeDatasetId] = curve.get();
    curves.push_back(std::move(curve));
    return curves.back().get();
}

void CorrectionTest::runCorrection()
{
    // The settings are read at this moment, so a test changes them before the call.
    correction->run(functions, CorrectionSettings::current(datasetId));
}

int CorrectionTest::lotBin(const QString& lot) const
{
    const QVariant id =
        db()->scalar("SELECT bins.id FROM bins JOIN releases ON bins.release_id = releases.id "
                     "WHERE releases.dataset_id = ? AND bins.name = ?",
                     {datasetId, lot});
    // -1 stands for a lot name that the current dataset does not have.
    return id.isValid() ? id.toInt() : -1;
}

CorrectionTest::Position CorrectionTest::position(const QString& lot, const QString& site) const
{
    const QPair<int, int> bin = releaseMap->findBin(lotBin(lot));
    const QVariant siteId =
        db()->scalar("SELECT id FROM sites WHERE dataset_id = ? AND name = ?", {datasetId, site});
    // The site index is looked up for the lot's release, so one site may have different indices in
    // two releases. A site name without a match goes in as id 0, because toInt() on an invalid
    // QVariant gives 0.
    return {bin.first, bin.second, releaseMap->siteIndex(bin.first, siteId.toInt())};
}

double CorrectionTest::factor(const QString& lot, const QString& site) const
{
    const Position p = position(lot, site);
    return correction->correction(p.release, p.bin, p.site);
}

double CorrectionTest::variance(const QString& lot, const QString& site) const
{
    const Position p = position(lot, site);
    return correction->correctionVariance(p.release, p.bin, p.site);
}

double CorrectionTest::covariance(const QString& lot1, const QString& site1, const QString& lot2,
                                  const QString& site2) const
{
    const Position a = position(lot1, site1);
    const Position b = position(lot2, site2);
    return correction->correctionCovariance(a.release, a.bin, a.site, b.release, b.bin, b.site);
}

// Returns the words after kind and study for each matching line: the line "a b 1 2" yields "1",
// "2" for kind a and study b. A line with nothing after these two words is skipped. If the file
// cannot be opened the list is empty, so a test looping over it should first check that it has
// entries.
QVector<QStringList> CorrectionTest::expected(const QString& kind, const QString& study)
{
    QFile file(QStringLiteral(SOREL_TEST_DATA_DIR "/estimation/taglife/correction_expected.txt"));
    QVector<QStringList> lines;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QTextStream in(&file);
    while (!in.atEnd()) {
        QStringList words = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() > 2 && words[0] == kind && words[1] == study)
            lines.append(words.mid(2));
    }
    return lines;
}
