// The modeled covariance report on the estimates of a real fit: the single study estimated
// with tag-life corrections switched off.
#include "../support/ReportTest.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "reports/estimation/CovarianceReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>

#include <cmath>

namespace {

using ModeledCovarianceTest = ReportTest;

// Rel1 over Weir, Bridge and Mouth: two reaches, the matrix of the fit's survival parameters
// with its variances on the diagonal, symmetric, in 15 decimals.
TEST_F(ModeledCovarianceTest, MatrixOfTheFittedSurvivalParameters)
{
    loadDesign(0);
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    runStages(sorel::DataMgr::EstimationDependencies | sorel::DataMgr::ModeledEstimation);
    const sorel::ModeledEstimates* modeled = manager_->modeledEstimates();
    ASSERT_NE(nullptr, modeled);
    ASSERT_FALSE(modeled->varianceUnavailable());

    sorel::ModeledCovarianceReport report(nullptr);
    const ReportReading doc = runReport(report);
    EXPECT_EQ(QStringLiteral("Modeled Survival Covariance Report"), doc.lines().value(0));
    ASSERT_EQ(2, doc.tableCount());
    const QTextTable* matrix = doc.table(0);
    ASSERT_EQ(3, matrix->rows());
    ASSERT_EQ(3, matrix->columns());
    EXPECT_EQ(QStringLiteral("R1 S1"), doc.cell(0, 1, 0));
    EXPECT_EQ(QStringLiteral("R1 S2"), doc.cell(0, 0, 2));
    for (int s = 1; s <= 2; ++s) {
        const double variance = modeled->survivalVariance(0, s);
        ASSERT_GT(variance, 0.0) << s;
        EXPECT_EQ(QString::number(variance, 'f', 15), doc.cell(0, s, s)) << s;
    }
    const double covariance = modeled->survivalCovariance(0, 1, 0, 2);
    EXPECT_EQ(QString::number(covariance, 'f', 15), doc.cell(0, 1, 2));
    EXPECT_EQ(doc.cell(0, 1, 2), doc.cell(0, 2, 1));
    // A covariance of the fit, not a placeholder: bounded by the two standard errors.
    EXPECT_NE(-1.0, covariance);
    EXPECT_LE(std::abs(covariance),
              std::sqrt(modeled->survivalVariance(0, 1) * modeled->survivalVariance(0, 2)));

    EXPECT_TRUE(doc.hasLine(QStringLiteral("Note: Estimates are not adjusted for tag failure.")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Key")));
    EXPECT_EQ(QStringLiteral("Rel1, Release to Weir"), doc.cell(1, 0, 1));
    EXPECT_EQ(QStringLiteral("Rel1, Weir to Bridge"), doc.cell(1, 1, 1));
}

} // namespace
