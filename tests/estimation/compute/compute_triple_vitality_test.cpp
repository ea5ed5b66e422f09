// A triple study whose lots are all mapped to a tag-life dataset with a vitality curve that is
// not the study's first tag-life dataset (a sample loaded before it stays unused), as a new
// user sets it up: the correction is built, stored and known to be stored, so the window offers
// "Compute", and the next update reads it back instead of computing it again.
#include "ComputeTest.h"
#include "tests/estimation/modeled/VitalityTagLife.h"

#include "estimation/taglife/TagLifeCorrection.h"
#include "estimation/taglife/VitalitySurvivalFunction.h"
#include "numerics/statistics/Random.h"
#include "numerics/statistics/RandomGenerator.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/StudyType.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTextStream>

#include <cmath>

using namespace sorel;

namespace {

class TripleVitality : public ComputeTest {
protected:
    // Loads 80 failure times of the vitality process as a second tag-life dataset and maps
    // every lot and bin of the study to it; returns its id.
    int loadVitalityDataset()
    {
        const QString path =
            QFileInfo(databasePath()).dir().filePath(QStringLiteral("vitality_sample.txt"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        for (int k = 1; k <= 80; ++k)
            out << QString::number(vitalityTagLife((k - 0.5) / 80), 'f', 3) << '\n';
        out.flush();
        file.close();
        TagLifeDataLoader loader;
        loader.setFile(QStringLiteral("vitality_sample"), path);
        loader.run();
        EXPECT_TRUE(loader.errorMessage().isEmpty()) << loader.errorMessage().toStdString();
        const int id = scalar("SELECT MAX(id) FROM tag_life_datasets").toInt();
        // As the tag-life group mapping stores the user's choice.
        QVector<LotsController::LotTagLife> pairs;
        for (int lot : LotsController().lotNames(datasetId).keys())
            pairs.append({lot, id});
        EXPECT_EQ(0, LotsController().setTagLifeDatasets(pairs));
        EXPECT_EQ(0, BinsController().setTagLifeDatasetsByName(pairs, datasetId));
        return id;
    }
};

} // namespace

TEST_F(TripleVitality, CorrectionOfALaterTagLifeDatasetIsStoredAndReadBack)
{
    loadDesign(TripleReleaseStudy, true, false);
    const int vitalityDataset = loadVitalityDataset();
    ASSERT_GT(vitalityDataset, tagLifeDatasetId);
    ASSERT_EQ(QVector<int>{vitalityDataset}, BinsController().tagLifeDatasetIds(datasetId));
    VitalitySurvivalFunction curve(0);
    curve.fitAndStore(TagLifeDataController().failureTimes(vitalityDataset));
    manager->setSurvivalFunctions({{vitalityDataset, &curve}});
    QSignalSpy failures(manager.get(), &DataMgr::bootstrapFailureError);
    QSignalSpy unavailable(manager.get(), &DataMgr::estimatesUnavailable);
    run(DataMgr::DatasetDependencies | DataMgr::EstimationDependencies |
        DataMgr::StoredCorrections);

    EXPECT_EQ(0, failures.count());
    EXPECT_EQ(0, unavailable.count());
    const auto* correction = dynamic_cast<const TagLifeCorrection*>(manager->correction());
    ASSERT_NE(nullptr, correction);
    EXPECT_TRUE(manager->correctionComplete());
    EXPECT_FALSE(correction->variances().empty());
    EXPECT_EQ(QStringLiteral("Vitality"), TagLifeDatasetsController().curveName(vitalityDataset));
    EXPECT_TRUE(TagLifeDatasetsController().estimatesExist());
    const TagLifeCorrection::CellMap variances = correction->variances();

    // An update without the stored-tables flag reads the correction back: the same values,
    // and no bootstrap draws.
    zor::RandomGenerator before = zor::Random::instance().state();
    manager->setSurvivalFunctions({{vitalityDataset, &curve}});
    run(DataMgr::EstimationDependencies);
    const auto* readBack = dynamic_cast<const TagLifeCorrection*>(manager->correction());
    ASSERT_NE(nullptr, readBack);
    EXPECT_TRUE(readBack->isStored());
    ASSERT_EQ(variances.size(), readBack->variances().size());
    for (const auto& [cell, variance] : variances)
        EXPECT_NEAR(variance, readBack->variances().at(cell), 1e-14 * std::fabs(variance));
    zor::RandomGenerator after = zor::Random::instance().state();
    EXPECT_EQ(before.next(), after.next());
}
