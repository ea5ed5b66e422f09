#include "tests/estimation/compute/ComputeTest.h"
#include "tests/reports/support/ReportTest.h"

#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "reports/estimation/EstimationReportKinds.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QTextTable>

#include <cmath>

namespace {

const QChar Dagger(0x2020);

class ComputeReportsTest : public ComputeTest {
protected:
    void compute(int design = sorel::SingleReleaseStudy)
    {
        SorelSettings::instance()->setValue(sorel::PrecisionEstKey, 4);
        // Enough decimals to tell the full from the model standard errors.
        SorelSettings::instance()->setValue(sorel::PrecisionErrKey, 12);
        loadDesign(design, false, false);
        handOverCurve();
        run(sorel::DataMgr::DatasetDependencies | sorel::DataMgr::EstimationDependencies |
            sorel::DataMgr::ModeledEstimation | sorel::DataMgr::VarianceBootstrap);
    }
    ReportReading runReport(SorelReport& report)
    {
        report.setDataMgr(manager.get());
        report.run();
        return ReportReading(report.html());
    }
};

// After a finished bootstrap the survival columns take the full variances and are marked with
// the second mark, the capture columns keep the model's and carry the first; the notes explain
// both and the configuration shows the iterations used.
TEST_F(ComputeReportsTest, ModeledReportAfterAFinishedBootstrap)
{
    compute();
    const sorel::ModeledEstimates* modeled = manager->modeledEstimates();
    const sorel::VarianceBootstrapper* bootstrapper = manager->bootstrapper();
    ASSERT_NE(nullptr, modeled);
    ASSERT_TRUE(bootstrapper->isComplete());
    ParameterReport report(nullptr);
    const ReportReading doc = runReport(report);
    ASSERT_NE(nullptr, report.bootstrapper());
    EXPECT_TRUE(doc.hasLine(
        QStringLiteral("AIC: ") +
        QString::number(2.0 * (modeled->parameterCount() - modeled->logLikelihood()), 'g', 6)));
    ASSERT_EQ(0, doc.tableWith(1, 1, QStringLiteral("Estimate"))); // the survival table
    EXPECT_EQ(QStringLiteral("s.e.") + Dagger, doc.cell(0, 1, 2));
    EXPECT_EQ(QString::number(modeled->survival(0, 1), 'f', 4), doc.cell(0, 2, 1));
    EXPECT_EQ(QString::number(std::sqrt(bootstrapper->survivalFullVariance(0, 1)), 'f', 12),
              doc.cell(0, 2, 2));
    EXPECT_NE(QString::number(std::sqrt(modeled->survivalVariance(0, 1)), 'f', 12),
              doc.cell(0, 2, 2));
    EXPECT_EQ(QStringLiteral("s.e.*"), doc.cell(1, 1, 2));
    EXPECT_EQ(QString::number(std::sqrt(modeled->captureVariance(0, 1)), 'f', 12),
              doc.cell(1, 2, 2));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Notes:")));
    EXPECT_TRUE(
        doc.hasLine(QStringLiteral("* Standard error is based on only the inverse Hessian.")));
    EXPECT_TRUE(doc.hasLine(QString(Dagger) +
                            QStringLiteral(" Standard error is based on bootstrapping.")));
    const int config = doc.tableCount() - 1;
    const int row = doc.rowOf(config, QStringLiteral("Number of Variance Bootstrap Iterations"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(QString::number(fullVarianceIterations), doc.cell(config, row, 1));

    // The cumulative survival takes the full cumulative variances.
    sorel::ModeledCumulativeSurvivalReport cumulative(nullptr);
    const ReportReading cumulativeDoc = runReport(cumulative);
    const int table = cumulativeDoc.tableWith(1, 1, QStringLiteral("Estimate"));
    ASSERT_GE(table, 0);
    EXPECT_EQ(QStringLiteral("s.e.") + Dagger, cumulativeDoc.cell(table, 1, 2));
    EXPECT_EQ(QString::number(modeled->cumulativeSurvival(0, 2), 'f', 4),
              cumulativeDoc.cell(table, 2, 3));
    EXPECT_EQ(
        QString::number(std::sqrt(bootstrapper->cumulativeSurvivalFullVariance(0, 2)), 'f', 12),
        cumulativeDoc.cell(table, 2, 4));

    // The bootstrap no longer active (a new fit or correction clears the flag): the
    // model's standard errors, unmarked.
    SorelSettings::instance()->setValue(sorel::IsBootstrapActiveKey, false);
    const ReportReading after = runReport(report);
    EXPECT_EQ(nullptr, report.bootstrapper());
    EXPECT_EQ(QStringLiteral("s.e."), after.cell(0, 1, 2));
    EXPECT_EQ(QString::number(std::sqrt(modeled->survivalVariance(0, 1)), 'f', 12),
              after.cell(0, 2, 2));
    EXPECT_EQ(QStringLiteral("NA"), after.cell(after.tableCount() - 1, row, 1));
}

// The marks tell each survival column's source: in the paired table only the first reach is
// bootstrapped, in the triple table the first reaches of V1 (pair 0) and of R2 and R3 (pair 2);
// the design survival takes the full variance of the bootstrap.
void expectSurvivalMarks(const ReportReading& doc, int design, const QVector<bool>& bootstrapped,
                         double fullVariance)
{
    int detail = -1;
    for (int t = 0; t < doc.tableCount() && detail < 0; ++t)
        if (doc.table(t)->columns() == 2 * bootstrapped.size() + 1 &&
            doc.cell(t, 1, 1) == QStringLiteral("Estimate"))
            detail = t;
    ASSERT_GE(detail, 0) << doc.lines().join(QStringLiteral(" | ")).toStdString();
    for (int m = 0; m < bootstrapped.size(); ++m)
        EXPECT_EQ(QStringLiteral("s.e.") + (bootstrapped[m] ? Dagger : QChar(u'*')),
                  doc.cell(detail, 1, 2 * m + 2))
            << m;
    const int table = doc.tableWith(
        1, 0, design == 1 ? QStringLiteral("Paired Survival:") : QStringLiteral("Dam Survival:"));
    ASSERT_GE(table, 0);
    EXPECT_EQ(QStringLiteral("s.e.") + Dagger, doc.cell(table, 0, 2));
    EXPECT_EQ(QString::number(std::sqrt(fullVariance), 'f', 12), doc.cell(table, 1, 2));
}

TEST_F(ComputeReportsTest, MarksOfThePairedSurvivalTable)
{
    compute(sorel::PairedReleaseStudy);
    ASSERT_TRUE(manager->bootstrapper()->isComplete());
    ParameterReport report(nullptr);
    expectSurvivalMarks(runReport(report), 1, {true, false, false},
                        manager->bootstrapper()->fullVariance());
}

// The paired table's survival standard errors: the full variance for each release's first
// reach, the model's for every later reach, although the bootstrap has full variances there too.
TEST_F(ComputeReportsTest, PairedSurvivalTakesTheFullVarianceOfTheFirstReachOnly)
{
    compute(sorel::PairedReleaseStudy);
    const sorel::ModeledEstimates* modeled = manager->modeledEstimates();
    const sorel::VarianceBootstrapper* bootstrapper = manager->bootstrapper();
    ASSERT_NE(nullptr, modeled);
    ASSERT_TRUE(bootstrapper->isComplete());
    ParameterReport report(nullptr);
    const ReportReading doc = runReport(report);
    ASSERT_TRUE(doc.hasLine(QStringLiteral("Survival Detail for Fitted Model:")));
    const int table = doc.tableWith(1, 1, QStringLiteral("Estimate"));
    ASSERT_GE(table, 0);
    const int pairs = (doc.table(table)->columns() - 1) / 2;
    ASSERT_GE(pairs, 2);
    ASSERT_EQ(4, doc.table(table)->rows());
    auto error = [](double variance) { return QString::number(std::sqrt(variance), 'f', 12); };
    for (int k = 0; k < 2; ++k) {
        for (int m = 0; m < pairs; ++m) {
            SCOPED_TRACE(testing::Message() << "release " << k << ", reach " << m + 1);
            const QString full = error(bootstrapper->survivalFullVariance(k, m + 1));
            const QString model = error(modeled->survivalVariance(k, m + 1));
            ASSERT_NE(full, model);
            EXPECT_EQ(QString::number(modeled->survival(k, m + 1), 'f', 4),
                      doc.cell(table, k + 2, 2 * m + 1));
            EXPECT_EQ(m == 0 ? full : model, doc.cell(table, k + 2, 2 * m + 2));
        }
    }
}

TEST_F(ComputeReportsTest, MarksOfTheTripleSurvivalTable)
{
    compute(sorel::TripleReleaseStudy);
    ASSERT_TRUE(manager->bootstrapper()->isComplete());
    ParameterReport report(nullptr);
    expectSurvivalMarks(runReport(report), 2, {true, false, true, false},
                        manager->bootstrapper()->fullVariance());
    // R2 and R3 are the last two releases; the advice follows their first-reach survivals.
    const sorel::ModeledEstimates* modeled = manager->modeledEstimates();
    const int n = modeled->releaseCount();
    EXPECT_EQ(modeled->survival(n - 1, 1) < modeled->survival(n - 2, 1), report.ratioFlag());
}

// The correction table shows the data manager's factors with their standard errors.
TEST_F(ComputeReportsTest, CorrectionReportShowsTheFactors)
{
    compute();
    const sorel::TagLifeCorrectionI* correction = manager->correction();
    ASSERT_NE(nullptr, correction);
    // The study has data for every cell: the table must show factors, not "NA".
    ASSERT_TRUE(correction->isComplete());
    TagLifeCorrectionReport report(nullptr);
    const ReportReading doc = runReport(report);
    const int table = doc.tableWith(1, 0, QStringLiteral("Group"));
    ASSERT_GE(table, 0);
    // Single design without virtual release: column j asks for site j + 1.
    const int columns = doc.table(table)->columns();
    for (int j = 0; j + 3 < columns; ++j) {
        const double factor = correction->correction(0, 0, j + 1);
        ASSERT_NE(-1.0, factor) << j;
        ASSERT_GE(correction->correctionVariance(0, 0, j + 1), 0.0) << j;
        const QString expected =
            QString::number(factor, 'f', 4) + QStringLiteral(" (") +
            QString::number(std::sqrt(correction->correctionVariance(0, 0, j + 1)), 'f', 12) +
            QStringLiteral(")");
        EXPECT_EQ(expected, doc.cell(table, 2, 3 + j)) << j;
    }
    EXPECT_TRUE(doc.plainText().contains(QStringLiteral("Fit Curve: ")));
}

} // namespace
