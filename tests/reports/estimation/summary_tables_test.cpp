/*
 * Runs the modeled and closed-form parameter reports over designs of four, two and one releases
 * and checks the survival tables and notes they write. The fixture fixes the number of decimals;
 * each test then loads a design, fills a FakeEstimates, passes it to the report with setInputs,
 * runs the report and reads its html back through ReportReading. The estimates have to be in place
 * before run(), and the fake is declared first so that it outlives the report that points to it.
 */
#include "../support/ReportTest.h"
#include "FakeEstimates.h"

#include "reports/estimation/EstimationReportKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>

namespace {

// Opens with the double dagger, the same mark that stands before the dam survival in its table
// cell, and so ties the note to the number.
const QString Advice =
    QString(QChar(0x2021)) +
    QStringLiteral(" Since the R2/R3 ratio is greater than 1.0, it is recommended "
                   "that the \"V1\" value be used instead of \"Dam Survival\"");

class SummaryTablesTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // With these, 0.8 prints as "0.800" and a variance of 0.0004 as the error "0.0200".
        SorelSettings::instance()->setValue(sorel::PrecisionEstKey, 3);
        SorelSettings::instance()->setValue(sorel::PrecisionErrKey, 4);
    }
};

// Triple design, releases RelA, RelB (V1), RelC (R2), RelD (R3): the dam survival is marked
// and the notes advise V1 exactly when R3's first-reach survival is below R2's.
TEST_F(SummaryTablesTest, TripleDesignRatioMarkAndAdvice)
{
    loadDesign(2);
    FakeEstimates fake(4, 4);
    fake.design = 0.8;
    fake.designVariance = 0.0004;
    fake.virtualSurvival = 0.97;
    fake.virtualVariance = 0.0009;
    // The ratio is 0.95 / 0.90, about 1.06, in the first case and about 0.95 in the second. Equal
    // survivals give exactly 1.0, which is not greater than 1.0, so they bring no advice.
    const struct {
        double r2, r3;
        bool advice;
    } cases[] = {{0.95, 0.90, true}, {0.90, 0.95, false}, {0.9, 0.9, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r2);
        // The key is the release, counted from 0, and the reach, counted from 1: release 2 is RelC
        // (R2) and release 3 is RelD (R3).
        fake.survivals[{2, 1}] = c.r2;
        fake.survivals[{3, 1}] = c.r3;
        // A new report for each case, so a ratio flag set by the first cannot leak into the next.
        ParameterReport report(nullptr);
        report.setInputs(&fake, nullptr);
        report.run();
        const ReportReading doc(report.html());
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Dam Survival:")));
        const int design = doc.tableWith(1, 0, QStringLiteral("Dam Survival:"));
        ASSERT_GE(design, 0);
        EXPECT_EQ((c.advice ? QString(QChar(0x2021)) : QString()) + QStringLiteral("0.800"),
                  doc.cell(design, 1, 1));
        EXPECT_EQ(QStringLiteral("0.0200"), doc.cell(design, 1, 2));
        // The flag, the mark in the cell and the note must agree in every case.
        EXPECT_EQ(c.advice, report.ratioFlag());
        EXPECT_EQ(c.advice, doc.hasLine(Advice));

        const int summary = doc.tableWith(1, 0, QStringLiteral("V1"));
        ASSERT_GE(summary, 0);
        // The V1 row shows the virtual release's survival, 0.97 with the root of 0.0009 as its
        // error.
        EXPECT_EQ(QStringLiteral("0.970"), doc.cell(summary, 1, 1));
        EXPECT_EQ(QStringLiteral("0.0300"), doc.cell(summary, 1, 2));
        EXPECT_EQ(QStringLiteral("R2"), doc.cell(summary, 2, 0));
        EXPECT_EQ(QString::number(c.r2, 'f', 3), doc.cell(summary, 2, 1));
        // The fake holds no variance for R2's first reach, so its error is "NA" although the
        // estimate prints.
        EXPECT_EQ(QStringLiteral("NA"), doc.cell(summary, 2, 2));
    }
}

// A design survival that is not available prints "NA" beside the mark; the R2/R3 test runs.
TEST_F(SummaryTablesTest, DesignSurvivalNotAvailable)
{
    loadDesign(2);
    FakeEstimates fake(4, 4);
    fake.survivals[{2, 1}] = 0.95;
    fake.survivals[{3, 1}] = 0.90;
    CFParameterReport report(nullptr);
    report.setInputs(&fake, nullptr);
    report.run();
    const ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Overall Survival:")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Survival Summary:")));
    const int design = doc.tableWith(1, 0, QStringLiteral("Dam Survival:"));
    ASSERT_GE(design, 0);
    // The mark depends on the two first-reach survivals alone, 0.95 over 0.90 here, so it appears
    // even with no number to stand before.
    EXPECT_EQ(QString(QChar(0x2021)) + QStringLiteral("NA"), doc.cell(design, 1, 1));
    EXPECT_EQ(QStringLiteral("NA"), doc.cell(design, 1, 2));
}

TEST_F(SummaryTablesTest, PairedDesignSurvival)
{
    loadDesign(1);
    FakeEstimates fake(2, 3);
    fake.design = 0.75;
    fake.designVariance = 0.0025;
    ParameterReport report(nullptr);
    report.setInputs(&fake, nullptr);
    report.run();
    const ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Paired Survival:")));
    const int design = doc.tableWith(1, 0, QStringLiteral("Paired Survival:"));
    ASSERT_GE(design, 0);
    EXPECT_EQ(QStringLiteral("0.750"), doc.cell(design, 1, 1));
    EXPECT_EQ(QStringLiteral("0.0500"), doc.cell(design, 1, 2));
    // Two releases leave no R2 and R3 to compare, so the flag stays down.
    EXPECT_FALSE(report.ratioFlag());
}

// One design release: no pooled section; the closed-form report keeps its wider configuration
// cells over runs and writes its own note.
TEST_F(SummaryTablesTest, ClosedFormParameterReportOfOneRelease)
{
    loadDesign(0);
    FakeEstimates fake(1, 3);
    CFParameterReport report(nullptr);
    report.setInputs(&fake, nullptr);
    // The same report object runs twice: the second pass shows that a rerun keeps the cell padding
    // and writes the same sections.
    for (int run = 0; run < 2; ++run) {
        report.run();
        const ReportReading doc(report.html());
        EXPECT_FALSE(doc.hasLine(QStringLiteral("Pooled Survival:")));
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Survival Detail:")));
        EXPECT_TRUE(doc.hasLine(QStringLiteral("and the tag-life estimation.")));
        EXPECT_EQ(20, report.paddedCellFormat.leftPadding());
    }
}

} // namespace
