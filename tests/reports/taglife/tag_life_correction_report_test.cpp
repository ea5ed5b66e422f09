/*
 * Runs the tag-life correction report directly, parses its HTML back with ReportReading and
 * compares cells and lines with the expected text. The report gets its inputs in one of two ways.
 * With setInputs() a test hands over a correction and curves, so a fake can decide which cells are
 * known; with setDataMgr() the report takes what the data manager's stages produced. Each test
 * sets inputs or state first, then calls run(), then reads html(). Where a study is needed,
 * loadDesign() comes first, because the table's rows and site columns follow the loaded releases,
 * bins and sites.
 */
#include "../support/ReportTest.h"

#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>

#include <map>
#include <tuple>

namespace {

// Factors set per (release, bin, site); every other cell is unknown (-1), as a correction
// built before the sites or releases changed answers.
class FakeCorrection : public sorel::TagLifeCorrectionI {
public:
    using Cell = std::tuple<int, int, int>;
    // Release and bin count from 0 and site from 1, within the release: {0, 1, 3} is the first
    // release's second bin at its third site.
    std::map<Cell, double> factors;
    std::map<Cell, int> asked;

    double correction(int r, int b, int s) const override
    {
        // A lookup with find() keeps the map unchanged; operator[] would not compile in a const
        // method and would turn an unknown cell into a known factor of 0.
        const auto found = factors.find(Cell{r, b, s});
        return found == factors.end() ? -1.0 : found->second;
    }
    double correctionVariance(int r, int b, int s) const override
    {
        // The square root of 0.0004 is 0.02, which the report prints as "(0.020)" beside each
        // known factor.
        return factors.count(Cell{r, b, s}) ? 0.0004 : -1.0;
    }
    double correctionCovariance(int, int, int, int, int, int) const override { return 0.0; }
    bool isComplete() const override { return false; }
};

// Follows "NA" in a cell and opens the note that explains it. Built from its code point, the mark
// does not depend on the encoding of the source.
const QString Dagger(QChar(0x2020));
// Follows the label of a bin without active tags and opens that bin's note.
const QString DoubleDagger(QChar(0x2021));

class TagLifeCorrectionReportTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The expected cells depend on both precisions: with three decimals a factor of 0.98 and
        // an error of 0.02 read "0.980 (0.020)".
        SorelSettings::instance()->setValue(sorel::PrecisionEstKey, 3);
        SorelSettings::instance()->setValue(sorel::PrecisionErrKey, 3);
    }
};

TEST_F(TagLifeCorrectionReportTest, StateTexts)
{
    TagLifeCorrectionReport report(nullptr);
    report.run();
    // The whole list is compared here, so an additional line fails the test too; the later states
    // are only searched for their own line.
    EXPECT_EQ(QStringList({"Tag Correction Report",
                           "No tag life correction found. Select Calculate Tag Correction Table "
                           "from the navigation to calculate."}),
              ReportReading(report.html()).lines());
    report.setState(TagLifeCorrectionReport::Updating);
    report.run();
    EXPECT_TRUE(ReportReading(report.html())
                    .hasLine(QStringLiteral("Tag life correction data updating. Table will refesh "
                                            "when update is complete.")));
    report.setState(TagLifeCorrectionReport::FunctionChanged);
    report.run();
    EXPECT_TRUE(ReportReading(report.html())
                    .hasLine(QStringLiteral("Tag life function has changed. You must recalculate "
                                            "the tag correction table.")));
    // The state was FunctionChanged until here, so None shows that handing over a manager without
    // a correction replaces the earlier state.
    report.setDataMgr(manager_.get()); // no correction yet
    EXPECT_EQ(TagLifeCorrectionReport::None, report.state());
}

// Single design without virtual release: R1 (Rel1) with bins A and B, three sites asked as
// sites 1 to 3; cells the correction does not know print "NA" with the second mark.
TEST_F(TagLifeCorrectionReportTest, SingleReleaseTableAndNotes)
{
    loadDesign(0);
    FakeCorrection correction;
    // These two factors land in row 2, column 3 and row 3, column 5 of the table; the other four
    // of the six cells stay unknown.
    correction.factors[{0, 0, 1}] = 0.98;
    correction.factors[{0, 1, 3}] = 0.9;
    TagLifeCorrectionReport report(nullptr);
    report.setInputs(&correction, {});
    EXPECT_EQ(TagLifeCorrectionReport::Ready, report.state());
    report.run();
    const ReportReading doc(report.html());
    // One table names the sites and one holds the factors. The empty curve map adds no fit summary
    // tables.
    ASSERT_EQ(2, doc.tableCount());
    EXPECT_EQ(QStringLiteral("D1: "), doc.cell(0, 0, 0));
    EXPECT_EQ(QStringLiteral("Weir"), doc.cell(0, 0, 1));
    const QTextTable* table = doc.table(1);
    // Two heading rows and one row each for bins A and B; the six columns are release, group and
    // bin followed by three sites.
    EXPECT_EQ(4, table->rows());
    EXPECT_EQ(6, table->columns());
    EXPECT_EQ(QStringLiteral("D1"), doc.cell(1, 1, 3));
    EXPECT_EQ(QStringLiteral("D3"), doc.cell(1, 1, 5));
    EXPECT_EQ(QStringLiteral("R1"), doc.cell(1, 2, 0));
    EXPECT_EQ(QStringLiteral("Rel1"), doc.cell(1, 2, 1));
    EXPECT_EQ(QStringLiteral("A"), doc.cell(1, 2, 2));
    EXPECT_EQ(QStringLiteral("0.980 (0.020)"), doc.cell(1, 2, 3));
    EXPECT_EQ(QStringLiteral("NA") + Dagger, doc.cell(1, 2, 4));
    EXPECT_EQ(QStringLiteral("B"), doc.cell(1, 3, 2));
    EXPECT_EQ(QStringLiteral("0.900 (0.020)"), doc.cell(1, 3, 5));
    // hasLine() compares whole lines, so the three leading spaces are part of the expected text.
    EXPECT_TRUE(doc.hasLine(QStringLiteral("   ") + Dagger +
                            QStringLiteral(" NAs indicate lack of sufficient data to estimate tag "
                                           "life corrections. Neither modeled nor closed form "
                                           "parameter estimates will be available.")));
}

TEST_F(TagLifeCorrectionReportTest, EmptyBinAndTripleDesign)
{
    const int dataset = loadDesign(2);
    // The fake correction knows nothing of tags, so the report can learn that this bin is empty
    // only from the study itself.
    exec("UPDATE tags SET active = 0 WHERE bin_id = " + std::to_string(binId("RelA", "b")));
    (void)dataset;
    FakeCorrection correction;
    // The release index runs over all groups (RelA 0, RelB 1, RelC 2), and site 1 is the first
    // site that counts for RelC. Its factor therefore appears in column 5, after two columns of
    // dashes.
    correction.factors[{2, 0, 1}] = 0.95; // R2, third site column
    TagLifeCorrectionReport report(nullptr);
    report.setInputs(&correction, {});
    report.run();
    const ReportReading doc(report.html());
    // Without curves the table of factors is the last one.
    const int t = doc.tableCount() - 1;
    // Rows: V1 RelA (bins a, b), RelB (c); R2 RelC (d); R3 RelD (e).
    ASSERT_EQ(7, doc.table(t)->rows());
    // The fake answers -1 for this bin as well, yet the cells show dashes and not "NA": having no
    // tags takes precedence over an unknown factor.
    EXPECT_EQ(QStringLiteral("b") + DoubleDagger, doc.cell(t, 3, 2));
    EXPECT_EQ(QStringLiteral("--"), doc.cell(t, 3, 3));
    EXPECT_EQ(QStringLiteral("d"), doc.cell(t, 5, 2));
    EXPECT_EQ(QStringLiteral("--"), doc.cell(t, 5, 3));
    EXPECT_EQ(QStringLiteral("--"), doc.cell(t, 5, 4));
    EXPECT_EQ(QStringLiteral("0.950 (0.020)"), doc.cell(t, 5, 5));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("  ") + DoubleDagger +
                            QStringLiteral(" indicates a bin with no tags for the current "
                                           "attribute group selection")));
}

// The fit summary of each curve the correction used, from the report's own copies.
TEST_F(TagLifeCorrectionReportTest, FitSummaryOfTheCurves)
{
    loadDesign(0);
    const int lab = addTagLifeDataset(QStringLiteral("Lab"));
    // With corrections disabled the stages still build a correction, one whose factors are known
    // in advance whatever the curve looks like.
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    sorel::NonParametricSurvivalFunction curve(0);
    curve.fitAndStore({10.0, 12.0, 15.0, 20.0});
    // The curves go in before the stages run, since setting new ones discards a correction that
    // was already built.
    manager_->setSurvivalFunctions({{lab, &curve}});
    runStages(sorel::DataMgr::EstimationDependencies);
    // Without a correction the report would print only a state text, and the checks below would
    // fail for the wrong reason.
    ASSERT_NE(nullptr, manager_->correction());
    TagLifeCorrectionReport report(nullptr);
    report.setDataMgr(manager_.get());
    report.run();
    const ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Tag Life Dataset: Lab")));
    const int fit = doc.tableWith(0, 0, QStringLiteral("Fit Curve: "));
    // tableWith() answers -1 when nothing matches, so the test stops before using that as a table
    // index.
    ASSERT_GE(fit, 0);
    EXPECT_EQ(QStringLiteral("Log-Likelihood: "), doc.cell(fit, 1, 0));
    // Formatted with the same three decimals that SetUp() sets for estimates.
    EXPECT_EQ(QString::number(curve.logLikelihood(), 'f', 3), doc.cell(fit, 1, 1));
    // The fixed correction of disabled corrections: every factor 1 with no spread.
    const int table = doc.tableWith(1, 0, QStringLiteral("Group"));
    ASSERT_GE(table, 0);
    EXPECT_EQ(QStringLiteral("1.000 (0.000)"), doc.cell(table, 2, 3));
    EXPECT_FALSE(doc.plainText().contains(QStringLiteral("NAs indicate")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Parameters: ")));
}

// New curves make the data manager delete the correction built from the old ones; a report
// handed that correction before says so instead of reading it.
TEST_F(TagLifeCorrectionReportTest, CorrectionDeletedSinceIsNeverRead)
{
    loadDesign(0);
    const int lab = addTagLifeDataset(QStringLiteral("Lab"));
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    sorel::NonParametricSurvivalFunction curve(0);
    curve.fitAndStore({10.0, 12.0, 15.0, 20.0});
    manager_->setSurvivalFunctions({{lab, &curve}});
    runStages(sorel::DataMgr::EstimationDependencies);
    TagLifeCorrectionReport report(nullptr);
    report.setDataMgr(manager_.get());
    // The report received the manager while the correction still existed; clearing the curves
    // afterwards deletes it behind the report's back.
    manager_->clearSurvivalFunctions();
    ASSERT_EQ(nullptr, manager_->correction());
    report.run();
    EXPECT_TRUE(
        ReportReading(report.html()).hasLine(QStringLiteral("Invalid tag life correction.")));
}

// The curves are the report's own: the map it was given may go away.
TEST_F(TagLifeCorrectionReportTest, CurvesAreCopied)
{
    loadDesign(0);
    const int lab = addTagLifeDataset(QStringLiteral("Lab"));
    FakeCorrection correction;
    TagLifeCorrectionReport report(nullptr);
    {
        // The map and its curve are destroyed at the end of this block, before run(). A report
        // that had kept only pointers to them would read freed memory.
        std::map<int, std::unique_ptr<sorel::SurvivalFunction>> curves;
        auto curve = std::make_unique<sorel::NonParametricSurvivalFunction>(0);
        curve->fitAndStore({5.0, 8.0, 9.0});
        curves[lab] = std::move(curve);
        report.setInputs(&correction, curves);
    }
    report.run();
    EXPECT_TRUE(ReportReading(report.html()).hasLine(QStringLiteral("Tag Life Dataset: Lab")));
}

} // namespace
