#include "../support/ReportTest.h"
#include "FakeEstimates.h"

#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "reports/SorelReport.h"
#include "reports/estimation/EstimationReportKinds.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>

namespace {

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// The expected standard-error text of a variance.
QString se(double estimate, double variance, int decimals)
{
    if (estimate == -1.0 || variance < 0.0)
        return QStringLiteral("NA");
    return fixed(std::sqrt(variance), decimals);
}

class EstimationReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        settings()->setValue(sorel::PrecisionEstKey, 4);
        settings()->setValue(sorel::PrecisionErrKey, 6);
    }
    static SorelSettings* settings() { return SorelSettings::instance(); }

    // The names of the dataset's active sites and design releases.
    QStringList siteNames(int dataset)
    {
        SitesController sites;
        const QMap<int, QString> names = sites.siteNameMap(dataset);
        QStringList list;
        for (int id : sites.activeSiteIds(dataset))
            list << names.value(id);
        return list;
    }
    QStringList releaseNames(int dataset)
    {
        const QMap<int, QString> names = ReleasesController().releaseNameMap(dataset);
        QStringList list;
        for (int id : GroupsReleasesController().designReleaseIds(dataset))
            list << names.value(id);
        return list;
    }
};

// The CJS report of each design: its survival and capture tables hold the CJS set's numbers
// with the settings' decimals, one row per design release, reaches titled from the sites.
TEST_F(EstimationReportTest, CjsReportOfEachDesignShowsTheCjsEstimates)
{
    for (int design = 0; design < 3; ++design) {
        SCOPED_TRACE(design);
        const int dataset = loadDesign(design);
        const sorel::CjsClosedFormEstimates* cjs = manager_->cjsEstimates();
        ASSERT_NE(nullptr, cjs);
        CjsReport report(nullptr);
        const ReportReading doc = runReport(report);
        EXPECT_EQ(QStringLiteral("Cormack-Jolly-Seber Report"), doc.lines().value(0));
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Survival Estimates:")));
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Capture Estimates:")));
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Configuration:")));
        ASSERT_EQ(3, doc.tableCount()); // survival, capture, configuration

        const QStringList sites = siteNames(dataset);
        const QStringList releases = releaseNames(dataset);
        const QTextTable* survival = doc.table(0);
        ASSERT_EQ(releases.size() + 2, survival->rows());
        ASSERT_EQ(2 * (sites.size() - 1) + 1, survival->columns());
        EXPECT_EQ(QStringLiteral("Release to ") + sites[design == 2 ? 2 : 0],
                  doc.cell(0, 0, design == 2 ? 5 : 1));
        EXPECT_EQ(QStringLiteral("Estimate"), doc.cell(0, 1, 1));
        EXPECT_EQ(QStringLiteral("s.e."), doc.cell(0, 1, 2));
        for (int k = 0; k < releases.size(); ++k) {
            EXPECT_EQ(releases[k], doc.cell(0, k + 2, 0));
            // Reach 1 of each release: V1 releases in the first pair, R2 and R3 (triple) in
            // the third.
            const bool actualTriple = design == 2 && k >= releases.size() - 2;
            const int column = actualTriple ? 5 : 1;
            const double estimate = cjs->survival(k, 1);
            // The fixtures give every release a first-reach survival with its variance.
            ASSERT_NE(-1.0, estimate) << k;
            ASSERT_GE(cjs->survivalVariance(k, 1), 0.0) << k;
            EXPECT_EQ(fixed(estimate, 4), doc.cell(0, k + 2, column)) << k;
            EXPECT_EQ(se(estimate, cjs->survivalVariance(k, 1), 6), doc.cell(0, k + 2, column + 1));
            if (actualTriple) {
                EXPECT_EQ(QStringLiteral("---"), doc.cell(0, k + 2, 1));
            }
        }
        // Capture: the last column pair is lambda, titled " Survival*Capture".
        const int lastPair = doc.table(1)->columns() - 2;
        ASSERT_NE(-1.0, cjs->lambda(0));
        ASSERT_GE(cjs->lambdaVariance(0), 0.0);
        EXPECT_EQ(sites.last() + QStringLiteral(" Survival*Capture"), doc.cell(1, 0, lastPair));
        EXPECT_EQ(fixed(cjs->lambda(0), 4), doc.cell(1, 2, lastPair));
        EXPECT_EQ(se(cjs->lambda(0), cjs->lambdaVariance(0), 6), doc.cell(1, 2, lastPair + 1));
        EXPECT_EQ(QStringLiteral("Dataset"), doc.cell(2, 0, 0));
    }
}

TEST_F(EstimationReportTest, DecimalsFollowTheSettingsAtEveryRun)
{
    loadDesign(0);
    const sorel::CjsClosedFormEstimates* cjs = manager_->cjsEstimates();
    CjsReport report(nullptr);
    EXPECT_EQ(3, report.estimateDecimals());
    EXPECT_EQ(4, report.errorDecimals());
    settings()->setValue(sorel::PrecisionEstKey, 2);
    settings()->setValue(sorel::PrecisionErrKey, 5);
    const ReportReading doc = runReport(report);
    ASSERT_NE(-1.0, cjs->survival(0, 2));
    ASSERT_GE(cjs->survivalVariance(0, 2), 0.0);
    EXPECT_EQ(fixed(cjs->survival(0, 2), 2), doc.cell(0, 2, 3));
    EXPECT_EQ(se(cjs->survival(0, 2), cjs->survivalVariance(0, 2), 5), doc.cell(0, 2, 4));
    EXPECT_EQ(2, report.estimateDecimals());
    EXPECT_EQ(5, report.errorDecimals());
}

// Single release with the virtual release: the first site is the release point, so survival
// runs Weir to Bridge only and the cumulative pair is Weir to Bridge.
TEST_F(EstimationReportTest, VirtualReleaseTitlesOfTheSingleDesign)
{
    loadDesign(sorel::SingleReleaseStudy, true);
    CumulativeCjsReport report(nullptr);
    const ReportReading doc = runReport(report);
    EXPECT_EQ(QStringLiteral("Cormack-Jolly-Seber Cumulative Survival Report"),
              doc.lines().value(0));
    ASSERT_GE(doc.tableCount(), 1);
    EXPECT_EQ(3, doc.table(0)->columns());
    EXPECT_EQ(QStringLiteral("Weir to Bridge"), doc.cell(0, 0, 1));
}

// The cumulative CJS report serves every design; its closed-form and modeled cousins refuse
// the paired one.
TEST_F(EstimationReportTest, CumulativeReportsOfThePairedDesign)
{
    const int dataset = loadDesign(1);
    CumulativeCjsReport cjs(nullptr);
    const ReportReading doc = runReport(cjs);
    ASSERT_GE(doc.tableCount(), 1);
    const QStringList releases = releaseNames(dataset);
    ASSERT_EQ(2, releases.size());
    EXPECT_EQ(releases[0], doc.cell(0, 2, 0));
    EXPECT_EQ(releases[1], doc.cell(0, 3, 0));
    EXPECT_EQ(fixed(manager_->cjsEstimates()->cumulativeSurvival(1, 2), 4), doc.cell(0, 3, 3));

    FakeEstimates fake(2, 3);
    sorel::CFCumulativeSurvivalReport closedForm(nullptr);
    closedForm.setInputs(&fake, nullptr);
    closedForm.run();
    EXPECT_TRUE(ReportReading(closedForm.html())
                    .hasLine(QStringLiteral("Only valid for a single-release study.")));
    sorel::ModeledCumulativeSurvivalReport modeled(nullptr);
    modeled.setInputs(&fake, nullptr);
    modeled.run();
    const ReportReading modeledDoc(modeled.html());
    EXPECT_TRUE(modeledDoc.hasLine(QStringLiteral("Only valid for a single-release study.")));
    EXPECT_TRUE(modeledDoc.hasLine(QStringLiteral("Estimates:")));
}

TEST_F(EstimationReportTest, StateTextsOfMissingInputs)
{
    ParameterReport parameters(nullptr);
    sorel::ModeledCumulativeSurvivalReport cumulative(nullptr);
    settings()->setValue(sorel::CurrentDatsetKey, -1);
    parameters.run();
    EXPECT_EQ(QStringList({"Modeled Parameter Report", "No active dataset."}),
              ReportReading(parameters.html()).lines());

    loadDesign(0);
    parameters.setDataMgr(manager_.get());
    parameters.run();
    EXPECT_EQ(QStringList({"Modeled Parameter Report", "No estimates found."}),
              ReportReading(parameters.html()).lines());
    // No estimate header before any estimation.
    cumulative.setDataMgr(manager_.get());
    cumulative.run();
    EXPECT_EQ(QStringList({"Modeled Cumulative Survival Report", "No estimates found."}),
              ReportReading(cumulative.html()).lines());

    FakeEstimates incomplete(1, 3);
    incomplete.complete = false;
    parameters.setInputs(&incomplete, nullptr);
    parameters.run();
    EXPECT_EQ(QStringList({"Modeled Parameter Report", "Insufficient data for estimates"}),
              ReportReading(parameters.html()).lines());

    settings()->setValue(sorel::StudyTypeKey, 5);
    CjsReport cjs(nullptr);
    const ReportReading unknown = runReport(cjs);
    EXPECT_EQ(2, unknown.lines().count(QStringLiteral("Study type not implemented yet.")));
}

// The header's AIC is 2 (k - log L) in 'g' format; a value of -1 prints "NA" and so does the
// standard error of a set without variances.
TEST_F(EstimationReportTest, ModeledHeaderAicAndNotAvailableCells)
{
    loadDesign(0);
    settings()->setValue(sorel::PrecisionEstKey, 2);
    settings()->setValue(sorel::PrecisionErrKey, 3);
    FakeEstimates fake(1, 3);
    fake.logLikelihoodValue = -1234.5;
    fake.parameters = 12;
    fake.survivals[{0, 1}] = 0.912;
    fake.survivalVariances[{0, 1}] = 0.012 * 0.012;
    fake.survivals[{0, 2}] = 0.8; // no variance: -1
    fake.captures[{0, 1}] = 0.95;
    fake.captureVariances[{0, 1}] = 0.0004;
    ParameterReport report(nullptr);
    report.setInputs(&fake, nullptr);
    report.run();
    ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Log Likelihood: -1234.50")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Num Parameters: 12")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("AIC: 2493")));
    EXPECT_EQ(QStringLiteral("0.91"), doc.cell(0, 2, 1));
    EXPECT_EQ(QStringLiteral("0.012"), doc.cell(0, 2, 2));
    EXPECT_EQ(QStringLiteral("0.80"), doc.cell(0, 2, 3));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(0, 2, 4));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(1, 2, 3)); // capture at Bridge not available
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(1, 2, 4));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Note: all standard errors are based on only the "
                                           "inverse Hessian.")));

    fake.setVarianceUnavailable(true);
    report.run();
    doc = ReportReading(report.html());
    EXPECT_EQ(QStringLiteral("0.91"), doc.cell(0, 2, 1));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(0, 2, 2));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(1, 2, 2));

    settings()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    report.run();
    EXPECT_TRUE(
        ReportReading(report.html())
            .hasLine(QStringLiteral("Note: Estimates are not adjusted for tag life failure.")));
}

// A bootstrapper without finished results never supplies standard errors: the titles carry
// no mark and the notes name the inverse Hessian, also with is_bootstrap_active set.
TEST_F(EstimationReportTest, UnfinishedBootstrapIsNotUsed)
{
    loadDesign(0);
    settings()->setValue(sorel::IsBootstrapActiveKey, true);
    sorel::VarianceBootstrapper bootstrapper(nullptr);
    ASSERT_FALSE(bootstrapper.isComplete());
    FakeEstimates fake(1, 3);
    fake.survivals[{0, 1}] = 0.9;
    fake.survivalVariances[{0, 1}] = 0.0001;
    ParameterReport report(nullptr);
    report.setInputs(&fake, &bootstrapper);
    EXPECT_EQ(nullptr, report.bootstrapper());
    report.run();
    const ReportReading doc(report.html());
    EXPECT_EQ(QStringLiteral("s.e."), doc.cell(0, 1, 2));
    EXPECT_EQ(QStringLiteral("0.010000"), doc.cell(0, 2, 2));
    EXPECT_FALSE(doc.hasLine(QStringLiteral("Notes:")));
    // The configuration's bootstrap row says no iterations stand behind the numbers.
    const int config = doc.tableCount() - 1;
    const int row = doc.rowOf(config, QStringLiteral("Number of Variance Bootstrap Iterations"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(config, row, 1));
}

// With too few active sites for a reach the tables print "NA" instead of a table of no width.
TEST_F(EstimationReportTest, NoReachPrintsNotAvailable)
{
    const int dataset = loadDesign(0);
    setFirstSitesActive(dataset, 1);
    CumulativeCjsReport report(nullptr);
    const ReportReading doc = runReport(report);
    EXPECT_TRUE(doc.hasLine(QStringLiteral("NA")));
    EXPECT_EQ(QStringLiteral("Dataset"), doc.cell(0, 0, 0)); // only the configuration table
}

// Every kind's window title; the cumulative CJS report has none of its own and, like any value
// outside the kinds, takes the default.
TEST(SorelReportTitles, WindowTitlesOfTheKinds)
{
    using namespace sorel;
    const struct {
        int kind;
        const char* title;
    } titles[] = {
        {CaptHistReportKind, "Capture History Report"},
        {ClosedFormReportKind, "Closed Form Parameter Report"},
        {ClosedFormCumReportKind, "Closed Form Cumulative Survival Report"},
        {CjsReportKind, "Cormac-Jolly-Seber Report"},
        {CjsCumReportKind, "Sorel Report"},
        {CjsCovarReportKind, "Cormac-Jolly-Seber Covariance Report"},
        {DatasetReportKind, "Dataset Report"},
        {ModeledCovarReportKind, "Survival Covariance Report"},
        {ModeledCumReportKind, "Cumulative Survival Report"},
        {ModeledReportKind, "Modeled Parameter Report"},
        {TagLifeReportKind, "Tag Life Correction Table Report"},
        {TagLifeDataReportKind, "Tag Life Data Report"},
        {ReportKindCount, "Sorel Report"},
        {-1, "Sorel Report"},
    };
    for (const auto& t : titles)
        EXPECT_EQ(QString::fromLatin1(t.title), SorelReport::reportTitle(t.kind)) << t.kind;
}

} // namespace

namespace {

struct PlainReport : SorelReport {
    PlainReport() : SorelReport(sorel::DatasetReportKind, nullptr) {}
    void writeDocument() override {}
};

// Header rows shaded and centred, column 0 shaded and left-aligned, all others centred; a
// one-row table with two header rows formats its one row only.
TEST(SorelReportBase, FormatTable)
{
    PlainReport report;
    QTextDocument document;
    QTextCursor cursor(&document);
    const QBrush shade(QColor(245, 250, 255));
    QTextTable* table = cursor.insertTable(3, 3);
    report.formatTable(table, true);
    auto block = [&](QTextTable* t, int r, int c) {
        return t->cellAt(r, c).firstCursorPosition().blockFormat();
    };
    EXPECT_EQ(shade, block(table, 1, 2).background());
    EXPECT_EQ(Qt::AlignHCenter, block(table, 1, 2).alignment());
    EXPECT_EQ(Qt::AlignLeft, block(table, 0, 0).alignment());
    EXPECT_EQ(shade, block(table, 2, 0).background());
    EXPECT_EQ(Qt::NoBrush, block(table, 2, 1).background().style());
    EXPECT_EQ(Qt::AlignHCenter, block(table, 2, 1).alignment());

    cursor.movePosition(QTextCursor::End);
    QTextTable* one = cursor.insertTable(1, 2);
    report.formatTable(one, true);
    EXPECT_EQ(shade, block(one, 0, 1).background());
    // The default data-manager hook takes nothing.
    report.setDataMgr(nullptr);
}

} // namespace
