/*
 * Checks the covariance reports: the CJS one against the estimates of a loaded study, the modeled
 * one on a FakeEstimates set where just the notes matter. The current dataset and the tag-life
 * switch are changed between runs of one report object, so these tests also require that run()
 * reads the settings anew and rebuilds the document.
 */
#include "../support/ReportTest.h"
#include "FakeEstimates.h"

#include "estimation/estimates/CjsClosedFormEstimates.h"
#include "reports/estimation/CovarianceReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>

namespace {

using CovarianceReportTest = ReportTest;

// Single release, sites Weir, Bridge, Mouth without a virtual release: two survival reaches,
// a 3 x 3 matrix with 15 decimals and a key naming release and reach.
TEST_F(CovarianceReportTest, CjsMatrixAndKey)
{
    loadDesign(0);
    const sorel::CjsClosedFormEstimates* cjs = manager_->cjsEstimates();
    sorel::CjsCovarianceReport report(nullptr);
    const ReportReading doc = runReport(report);
    EXPECT_EQ(QStringLiteral("CJS Survival Covariance Report"), doc.lines().value(0));
    ASSERT_EQ(2, doc.tableCount());
    ASSERT_EQ(3, doc.table(0)->rows());
    ASSERT_EQ(3, doc.table(0)->columns());
    EXPECT_EQ(QStringLiteral("R1 S1"), doc.cell(0, 1, 0));
    EXPECT_EQ(QStringLiteral("R1 S2"), doc.cell(0, 0, 2));
    // Row 0 and column 0 hold the labels, which shifts the values by one. Cell (1, 2) is thus the
    // covariance of reaches 1 and 2 of release 0.
    for (int p = 0; p < 2; ++p)
        for (int q = 0; q < 2; ++q)
            EXPECT_EQ(QString::number(cjs->survivalCovariance(0, p + 1, 0, q + 1), 'f', 15),
                      doc.cell(0, p + 1, q + 1));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Key")));
    // The key has no heading row: its row 0 explains R1 S1 and its row 1 R1 S2.
    EXPECT_EQ(QStringLiteral("R1 S2"), doc.cell(1, 1, 0));
    EXPECT_EQ(QStringLiteral("Rel1, Weir to Bridge"), doc.cell(1, 1, 1));
    EXPECT_EQ(QStringLiteral("Rel1, Release to Weir"), doc.cell(1, 0, 1));
}

TEST_F(CovarianceReportTest, OtherDesignsGetTheStateTextAndTheKey)
{
    loadDesign(1);
    sorel::CjsCovarianceReport report(nullptr);
    const ReportReading doc = runReport(report);
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Only valid for single-release study.")));
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Key")));
    // Without a matrix the key is table 0. Two reaches of the first release fill rows 0 and 1, so
    // R2 S1 is in row 2.
    ASSERT_EQ(1, doc.tableCount());
    EXPECT_EQ(QStringLiteral("R2 S1"), doc.cell(0, 2, 0));

    // A dataset id of -1 means none is active. The whole line list is compared, so nothing of the
    // earlier run may remain.
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, -1);
    report.run();
    EXPECT_EQ(QStringList({"CJS Survival Covariance Report", "No active dataset."}),
              ReportReading(report.html()).lines());
}

TEST_F(CovarianceReportTest, ModeledNotes)
{
    loadDesign(0);
    FakeEstimates fake(1, 3);
    sorel::ModeledCovarianceReport report(nullptr);
    report.setInputs(&fake, nullptr);
    report.run();
    ReportReading doc(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Note: all variances are based on only the inverse "
                                           "Hessian.")));
    SorelSettings::instance()->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    report.run();
    doc = ReportReading(report.html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Note: Estimates are not adjusted for tag failure.")));
}

} // namespace
