/*
 * Runs real estimations on the small fixture studies and checks that the reports print the numbers
 * held by the manager's estimate sets. Each test first estimates a design, then takes the set from
 * manager_, runs a report and compares its table cells and lines as text. Expected texts are
 * formatted here with the same decimals that SetUp puts into the settings, so the two have to
 * change together.
 */
#include "../support/ReportTest.h"

#include "estimation/estimates/CorrectedClosedFormEstimates.h"
#include "estimation/estimates/ModeledEstimates.h"
#include "reports/estimation/EstimationReportKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>

#include <cmath>

namespace {

// Studies estimated with tag-life corrections switched off, so that the data manager builds
// the corrected closed-form and the modeled estimates from the correction fixed at one.
class CorrectedModeledReportsTest : public ReportTest {
protected:
    // The settings are written after the base fixture's own setup. Estimates get 4 decimals and
    // errors 5, so a report that mixed up the two settings would fail the comparisons.
    void SetUp() override
    {
        ReportTest::SetUp();
        settings()->setValue(sorel::PrecisionEstKey, 4);
        settings()->setValue(sorel::PrecisionErrKey, 5);
    }
    static SorelSettings* settings() { return SorelSettings::instance(); }

    // The switch has to be set before the stages run, since they compute the estimates under it.
    // Callers fetch the estimate sets only after this returns.
    void estimate(int design)
    {
        loadDesign(design);
        settings()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
        runStages(sorel::DataMgr::EstimationDependencies | sorel::DataMgr::ModeledEstimation);
    }
    // Gives the text a standard-error cell should show. The negative variance is caught before the
    // square root, which would give NaN. A variance of 0.0004 with 5 decimals gives "0.02000".
    static QString se(const sorel::Estimates* set, double estimate, double variance, int decimals)
    {
        if (estimate == -1.0 || set->varianceUnavailable() || variance < 0.0)
            return QStringLiteral("NA");
        return QString::number(std::sqrt(variance), 'f', decimals);
    }
};

TEST_F(CorrectedModeledReportsTest, ClosedFormParameterReportOfEachDesign)
{
    // Designs 0, 1 and 2 are the single, paired and triple release studies.
    for (int design = 0; design < 3; ++design) {
        SCOPED_TRACE(design);
        estimate(design);
        const sorel::CorrectedClosedFormEstimates* corrected = manager_->correctedEstimates();
        ASSERT_NE(nullptr, corrected);
        CFParameterReport report(nullptr);
        const ReportReading doc = runReport(report);
        EXPECT_EQ(QStringLiteral("Closed Form Parameter Report"), doc.lines().value(0));
        EXPECT_TRUE(
            doc.hasLine(QStringLiteral("Note: Estimates are not adjusted for tag failure.")));
        // The table is found by its heading, as its position in the document is not fixed here; a
        // negative index means no table matched.
        const int survival = doc.tableWith(1, 1, QStringLiteral("Estimate"));
        ASSERT_GE(survival, 0);
        // Row 0 holds the reach titles and row 1 the headings, so release 0 is in row 2. A reach
        // takes two columns, the estimate and then its standard error, here columns 1 and 2.
        const int column = 1; // reach 1 of release 0 (a V1 release in the triple design)
        const double estimate = corrected->survival(0, 1);
        // Every fixture gives the cell a value: the report must print it, not "NA".
        ASSERT_NE(-1.0, estimate);
        // With this and the next check se() has to return a number, so two "NA" texts cannot match
        // and pass the test.
        ASSERT_FALSE(corrected->varianceUnavailable());
        ASSERT_GE(corrected->survivalVariance(0, 1), 0.0);
        EXPECT_EQ(QString::number(estimate, 'f', 4), doc.cell(survival, 2, column));
        EXPECT_EQ(se(corrected, estimate, corrected->survivalVariance(0, 1), 5),
                  doc.cell(survival, 2, column + 1));
        if (design != 0) {
            EXPECT_TRUE(doc.hasLine(QStringLiteral("Overall Survival:")));
            const int overall = doc.tableWith(1, 0,
                                              design == 1 ? QStringLiteral("Paired Survival:")
                                                          : QStringLiteral("Dam Survival:"));
            ASSERT_GE(overall, 0);
            const double value = corrected->designSurvival();
            if (design == 2) {
                // RelA has two lots: the closed-form dam survival needs one bin per release.
                EXPECT_EQ(-1.0, value);
                // Only the end of the cell is compared, so text in front of "NA" is accepted.
                EXPECT_TRUE(doc.cell(overall, 1, 1).endsWith(QStringLiteral("NA")));
                EXPECT_EQ(QStringLiteral("NA"), doc.cell(overall, 1, 2));
                continue;
            }
            ASSERT_NE(-1.0, value);
            ASSERT_GE(corrected->designSurvivalVariance(), 0.0);
            EXPECT_EQ(QString::number(value, 'f', 4), doc.cell(overall, 1, 1));
            EXPECT_EQ(se(corrected, value, corrected->designSurvivalVariance(), 5),
                      doc.cell(overall, 1, 2));
        }
    }
}

TEST_F(CorrectedModeledReportsTest, ModeledParameterReportOfEachDesign)
{
    for (int design = 0; design < 3; ++design) {
        SCOPED_TRACE(design);
        estimate(design);
        const sorel::ModeledEstimates* modeled = manager_->modeledEstimates();
        ASSERT_NE(nullptr, modeled);
        ParameterReport report(nullptr);
        const ReportReading doc = runReport(report);
        EXPECT_EQ(QStringLiteral("Modeled Parameter Report"), doc.lines().value(0));
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Log Likelihood: ") +
                                QString::number(modeled->logLikelihood(), 'f', 4)));
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Num Parameters: ") +
                                QString::number(modeled->parameterCount())));
        // AIC is twice the parameter count less the log likelihood, with six significant digits:
        // 12 parameters and -1234.5 give 2 * 1246.5, printed as 2493.
        EXPECT_TRUE(doc.hasLine(
            QStringLiteral("AIC: ") +
            QString::number(2.0 * (modeled->parameterCount() - modeled->logLikelihood()), 'g', 6)));
        const int survival = doc.tableWith(1, 1, QStringLiteral("Estimate"));
        ASSERT_GE(survival, 0);
        const double estimate = modeled->survival(0, 1);
        ASSERT_NE(-1.0, estimate);
        EXPECT_EQ(QString::number(estimate, 'f', 4), doc.cell(survival, 2, 1));
        // The small paired and triple fixtures fit without a covariance (their Hessians are
        // singular): their standard errors are not available; the single fixture's are.
        EXPECT_EQ(design != 0, modeled->varianceUnavailable());
        // A missing covariance affects only the error cell; the estimate beside it was already
        // checked as a number for all three designs.
        if (design != 0) {
            EXPECT_EQ(QStringLiteral("NA"), doc.cell(survival, 2, 2));
        } else {
            ASSERT_GE(modeled->survivalVariance(0, 1), 0.0);
            EXPECT_EQ(QString::number(std::sqrt(modeled->survivalVariance(0, 1)), 'f', 5),
                      doc.cell(survival, 2, 2));
        }
        // No finished bootstrap: no marks.
        EXPECT_EQ(QStringLiteral("s.e."), doc.cell(survival, 1, 2));
        // This note says "tag life failure" where the closed-form report says "tag failure"; the
        // lines are compared literally, so the wordings must stay apart.
        EXPECT_TRUE(
            doc.hasLine(QStringLiteral("Note: Estimates are not adjusted for tag life failure.")));
    }
}

// Uses the single design because both reports answer a paired study with a refusal text.
TEST_F(CorrectedModeledReportsTest, CumulativeReportsOfTheSingleDesign)
{
    estimate(0);
    sorel::CFCumulativeSurvivalReport closedForm(nullptr);
    ReportReading doc = runReport(closedForm);
    const sorel::CorrectedClosedFormEstimates* corrected = manager_->correctedEstimates();
    ASSERT_GE(doc.tableCount(), 2);
    // Reach 2 has its estimate in column 2 * 2 - 1 = 3, and release 0 is in row 2.
    EXPECT_EQ(QString::number(corrected->cumulativeSurvival(0, 2), 'f', 4), doc.cell(0, 2, 3));

    sorel::ModeledCumulativeSurvivalReport modeled(nullptr);
    // The reading is replaced here, so the lines below no longer see the closed-form document.
    doc = runReport(modeled);
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Estimates:")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Cumulative Survival Detail for the Fitted Model:")));
    const int table = doc.tableWith(1, 1, QStringLiteral("Estimate"));
    ASSERT_GE(table, 0);
    EXPECT_EQ(QString::number(manager_->modeledEstimates()->cumulativeSurvival(0, 1), 'f', 4),
              doc.cell(table, 2, 1));
}

} // namespace
