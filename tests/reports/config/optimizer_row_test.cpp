// The configuration section's "Optimizer" row: the description of the optimizer the stored
// optimizer text builds, its name and every parameter with its value.
#include "../support/ReportTest.h"

#include "reports/estimation/EstimationReportKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <ostream>

namespace {

struct OptimizerCase {
    const char* stored;
    const char* row;
};

void PrintTo(const OptimizerCase& c, std::ostream* os)
{
    *os << '"' << c.stored << '"';
}

class OptimizerRowTest : public ReportTest, public ::testing::WithParamInterface<OptimizerCase> {};

TEST_P(OptimizerRowTest, DescribesTheStoredOptimizer)
{
    loadDesign(0);
    SorelSettings::instance()->setValue(sorel::OptimizerKey,
                                        QString::fromLatin1(GetParam().stored));
    CjsReport report(nullptr);
    const ReportReading doc = runReport(report);
    const int t = doc.tableCount() - 1;
    const int row = doc.rowOf(t, QStringLiteral("Optimizer"));
    ASSERT_GE(row, 0);
    // Right below the three active sites.
    EXPECT_EQ(QStringLiteral("D2: Mouth"), doc.cell(t, row - 1, 1));
    EXPECT_EQ(QString::fromLatin1(GetParam().row), doc.cell(t, row, 1));
}

INSTANTIATE_TEST_SUITE_P(
    StoredTexts, OptimizerRowTest,
    ::testing::Values(
        OptimizerCase{"0", "Fletch, maxIterations=200, stepSize=1e-06, precision=1e-06"},
        OptimizerCase{"0;maxIterations=80;precision=0.0005",
                      "Fletch, maxIterations=80, stepSize=1e-06, precision=0.0005"},
        OptimizerCase{"1;gradConv=1e-05", "Quasi-Newton, maxIterations=200, gradConv=1e-05"},
        OptimizerCase{"2;maxIterations=50;funcTolerance=0.001",
                      "Direction Set (Powell's), maxIterations=50, funcTolerance=0.001"},
        OptimizerCase{"3;maxFuncEvalualtions=700;stepSize=0.25",
                      "Simplex, maxFuncEvalualtions=700, convergenceTolerance=1e-08, "
                      "stepSize=0.25"},
        // An unknown type is the Fletch optimizer, which ignores the simplex's field.
        OptimizerCase{"9;convergenceTolerance=0.5;precision=0.01",
                      "Fletch, maxIterations=200, stepSize=1e-06, precision=0.01"}));

} // namespace
