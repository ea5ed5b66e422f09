#include "ComputeTest.h"

#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/taglife/ReleaseMap.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QSignalSpy>

#include <cmath>
#include <string>

using namespace sorel;

namespace {

struct ComputeCase {
    const char* name;
    int studyType;
    bool usingVirtualRelease;
    bool perDetection;
    // The lots of each release row of the release map, in bin order, and the number of sites of
    // each row (an actual release's row starts with the release itself).
    QVector<QStringList> rows;
    QVector<int> rowSites;
};

std::string caseName(const testing::TestParamInfo<ComputeCase>& info)
{
    return std::string(info.param.name) + (info.param.perDetection ? "_per_detection" : "_per_tag");
}

class WholeCompute : public ComputeTest, public testing::WithParamInterface<ComputeCase> {
protected:
    QStringList rowLots(int release)
    {
        QStringList lots;
        for (int bin : manager->releaseMap()->releaseBinIds()[release])
            lots << binName(bin);
        return lots;
    }
};

// Every flag at once: statistics, release map, a freshly computed correction (the stored tables
// emptied first), corrected closed forms, the modeled fit and the full-variance bootstrap.
TEST_P(WholeCompute, EveryStageFromLoadedFiles)
{
    const ComputeCase& c = GetParam();
    loadDesign(c.studyType, c.usingVirtualRelease, c.perDetection);
    handOverCurve();
    QSignalSpy updated(manager.get(), &DataMgr::estimationDependenciesUpdated);
    QSignalSpy failures(manager.get(), &DataMgr::bootstrapFailureError);
    QSignalSpy unavailable(manager.get(), &DataMgr::estimatesUnavailable);
    run(EveryStage);

    EXPECT_FALSE(manager->isCanceled());
    EXPECT_EQ(0, manager->status());
    EXPECT_EQ(0, manager->dirtyFlags());
    EXPECT_EQ(1, updated.count());
    EXPECT_EQ(0, failures.count());

    // The release map of the design.
    ASSERT_NE(nullptr, manager->releaseMap());
    ASSERT_EQ(c.rows.size(), manager->releaseMap()->releaseCount());
    for (int r = 0; r < c.rows.size(); ++r) {
        EXPECT_EQ(c.rows[r], rowLots(r)) << "release row " << r;
        EXPECT_EQ(c.rowSites[r], manager->releaseMap()->releaseSiteIds()[r].size());
    }

    // The correction, complete, stored in the correction tables: at most 1, falling along each
    // row as the tags age, and below 1 at the row's last site.
    const TagLifeCorrectionI* correction = manager->correction();
    ASSERT_NE(nullptr, correction);
    EXPECT_TRUE(manager->correctionComplete());
    EXPECT_EQ(0, unavailable.count());
    const ReleaseMap& map = *manager->releaseMap();
    for (int r = 0; r < map.releaseCount(); ++r) {
        double previous = 1.0;
        for (int s = 1; s < map.releaseSiteIds()[r].size(); ++s) {
            const double factor = correction->correction(r, 0, s);
            EXPECT_TRUE(factor > 0.0 && factor <= previous) << r << " " << s << ": " << factor;
            previous = factor;
        }
        EXPECT_LT(previous, 1.0) << "release row " << r;
    }
    EXPECT_TRUE(TagLifeDatasetsController().estimatesExist());

    // Corrected closed forms: each bin's CJS survival of a reach times the ratio of the factors
    // at its two ends; the first reach starts at factor 1 (at an actual release, or at the first
    // site, where the virtual release is formed and to which the other factors are relative).
    const CjsClosedFormEstimates* cjs = manager->cjsEstimates();
    const CorrectedClosedFormEstimates* corrected = manager->correctedEstimates();
    ASSERT_NE(nullptr, cjs);
    ASSERT_NE(nullptr, corrected);
    EXPECT_EQ(cjs->releaseCount(), corrected->releaseCount());
    int checkedReaches = 0;
    for (int r = 0; r < map.releaseCount(); ++r) {
        for (int b = 0; b < map.releaseBinIds()[r].size(); ++b) {
            for (int j = 1; j < map.releaseSiteIds()[r].size(); ++j) {
                const double before = j == 1 ? 1.0 : correction->correction(r, b, j - 1);
                const double after = correction->correction(r, b, j);
                const double raw = cjs->binSurvival(r, b, j);
                if (before <= 0.0 || after <= 0.0 || !(raw > 0.0))
                    continue;
                EXPECT_NEAR(raw * before / after, corrected->binSurvival(r, b, j),
                            1e-12 * raw * before / after)
                    << "release " << r << " bin " << b << " reach " << j;
                ++checkedReaches;
            }
        }
    }
    EXPECT_GT(checkedReaches, 0);

    // The modeled fit and the finished bootstrap.
    const ModeledEstimates* modeled = manager->modeledEstimates();
    ASSERT_NE(nullptr, modeled) << runner.errorText();
    EXPECT_EQ("", runner.errorText());
    EXPECT_EQ(cjs->releaseCount(), modeled->releaseCount());
    EXPECT_GT(modeled->parameterCount(), 0);
    // The fit of a corrected model lies near the corrected closed forms.
    for (int g = 0; g < modeled->releaseCount(); ++g)
        EXPECT_NEAR(corrected->survival(g, 1), modeled->survival(g, 1), 0.05) << "release " << g;
    const VarianceBootstrapper* bootstrapper = manager->bootstrapper();
    EXPECT_TRUE(bootstrapper->isComplete());
    EXPECT_TRUE(SorelSettings::instance()->value(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(fullVarianceIterations,
              SorelSettings::instance()->value(FullVarianceBootstrapIterationsUsedKey).toInt());
    // The full variance adds the spread of the replicate fits to the model variance: at the
    // first row's last reach, where the tags fail and the factors spread whatever is drawn (at
    // the first reach of an actual release they hardly spread at all).
    const int last = modeled->lastReach(0);
    ASSERT_GE(last, 2);
    EXPECT_GT(bootstrapper->survivalFullVariance(0, last), modeled->survivalVariance(0, last));
}

const QStringList singleRow{QStringLiteral("A"), QStringLiteral("B")};
const QVector<QStringList> pairedRows{{QStringLiteral("U")}, {QStringLiteral("L")}};
const QVector<QStringList> tripleRows{
    {QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}, {QStringLiteral("d")}};

INSTANTIATE_TEST_SUITE_P(
    Designs, WholeCompute,
    testing::Values(
        ComputeCase{"single", SingleReleaseStudy, false, false, {singleRow}, {5}},
        ComputeCase{"single", SingleReleaseStudy, false, true, {singleRow}, {5}},
        ComputeCase{"single_virtual", SingleReleaseStudy, true, false, {singleRow}, {4}},
        ComputeCase{"single_virtual", SingleReleaseStudy, true, true, {singleRow}, {4}},
        ComputeCase{"paired", PairedReleaseStudy, false, false, pairedRows, {5, 5}},
        ComputeCase{"paired", PairedReleaseStudy, false, true, pairedRows, {5, 5}},
        ComputeCase{"triple", TripleReleaseStudy, true, false, tripleRows, {5, 5, 4, 4}},
        ComputeCase{"triple", TripleReleaseStudy, true, true, tripleRows, {5, 5, 4, 4}}),
    caseName);

} // namespace
