// The triple design's survival and capture tables beyond their first reach: which reach of the
// estimate set each column of a V1 row and of an R2 or R3 row shows, where "---" stands, and
// which estimates are flagged red.
#include "../support/ReportTest.h"
#include "FakeEstimates.h"

#include "reports/estimation/EstimationReportKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextBlock>
#include <QTextTable>

#include <cmath>
#include <memory>

namespace {

// Survival of release k at reach r, and its standard error: distinct for every cell.
double survival(int k, int r)
{
    return 0.9 - 0.1 * (r - 1) - 0.01 * k;
}
double survivalError(int k, int r)
{
    return 0.01 * r + 0.001 * k;
}
double capture(int k, int r)
{
    return 0.5 + 0.1 * r + 0.01 * k;
}
double captureError(int k, int r)
{
    return 0.002 * r + 0.0001 * k;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Whether every character of the cell is drawn red.
bool isRed(const QTextTable* table, int row, int column)
{
    const QTextBlock block = table->cellAt(row, column).firstCursorPosition().block();
    bool any = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().foreground().color() != QColor(0xff, 0, 0))
            return false;
        any = true;
    }
    return any;
}

// The triple fixture (V1: RelA, RelB; R2: RelC; R3: RelD) with two more sites, so that the six
// active sites Dam, Spill, Bend, Estuary, Sea, Ocean give every kind of column.
class TripleLayoutTest : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        SorelSettings::instance()->setValue(sorel::PrecisionEstKey, 3);
        SorelSettings::instance()->setValue(sorel::PrecisionErrKey, 4);
        const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), 2, true);
        ASSERT_NE(-1, dataset);
        SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
        addSite(dataset, 5, QStringLiteral("Sea"));
        addSite(dataset, 6, QStringLiteral("Ocean"));
        for (int k = 0; k < 4; ++k) {
            for (int r = 1; r <= 4; ++r) {
                fake.survivals[{k, r}] = survival(k, r);
                fake.survivalVariances[{k, r}] = std::pow(survivalError(k, r), 2);
                fake.captures[{k, r}] = capture(k, r);
                fake.captureVariances[{k, r}] = std::pow(captureError(k, r), 2);
            }
            fake.lambdas[k] = 0.4 + 0.01 * k;
            fake.lambdaVariances[k] = 0.0025;
        }
        report.setInputs(&fake, nullptr);
        report.run();
        doc = std::make_unique<ReportReading>(report.html());
    }

    FakeEstimates fake{4, 6};
    CjsReport report{nullptr};
    std::unique_ptr<ReportReading> doc;
};

// Reach of the estimate set shown in each column pair, 0 for "---": V1 releases start at the
// dam, R2 and R3 are released below Spill and their first reach ends at Bend.
const int V1SurvivalReaches[] = {1, 2, 0, 3, 4};
const int ActualSurvivalReaches[] = {0, 0, 1, 2, 3};

TEST_F(TripleLayoutTest, SurvivalColumnsOfEachRelease)
{
    ASSERT_TRUE(doc->hasLine(QStringLiteral("Survival Estimates:")));
    const QTextTable* table = doc->table(0);
    ASSERT_EQ(6, table->rows());
    ASSERT_EQ(11, table->columns());
    const QStringList titles{"Dam to Spill", "Spill to Bend", "Release to Bend", "Bend to Estuary",
                             "Estuary to Sea"};
    const QStringList releases{"RelA", "RelB", "RelC", "RelD"};
    for (int q = 0; q < 5; ++q)
        EXPECT_EQ(titles[q], doc->cell(0, 0, 2 * q + 1)) << q;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(releases[k], doc->cell(0, k + 2, 0));
        const bool v1 = k < 2;
        for (int q = 0; q < 5; ++q) {
            SCOPED_TRACE(testing::Message() << "release " << k << ", pair " << q);
            const int r = v1 ? V1SurvivalReaches[q] : ActualSurvivalReaches[q];
            const QString estimate = doc->cell(0, k + 2, 2 * q + 1);
            const QString error = doc->cell(0, k + 2, 2 * q + 2);
            if (r == 0) {
                EXPECT_EQ(QStringLiteral("---"), estimate);
                EXPECT_EQ(QStringLiteral("---"), error);
                continue;
            }
            EXPECT_EQ(fixed(survival(k, r), 3), estimate);
            EXPECT_EQ(fixed(survivalError(k, r), 4), error);
            // Only each release's first reach is red.
            EXPECT_EQ(r == 1, isRed(table, k + 2, 2 * q + 1));
            EXPECT_FALSE(isRed(table, k + 2, 2 * q + 2));
        }
    }
}

// The dam (site 0) is the virtual release and has no capture column; the last column is lambda.
const int V1CaptureReaches[] = {1, 2, 3, 4, -1};
const int ActualCaptureReaches[] = {0, 1, 2, 3, -1};

TEST_F(TripleLayoutTest, CaptureColumnsOfEachRelease)
{
    ASSERT_TRUE(doc->hasLine(QStringLiteral("Capture Estimates:")));
    const QTextTable* table = doc->table(1);
    ASSERT_EQ(6, table->rows());
    ASSERT_EQ(11, table->columns());
    const QStringList titles{"Spill", "Bend", "Estuary", "Sea", "Ocean Survival*Capture"};
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(titles[t], doc->cell(1, 0, 2 * t + 1)) << t;
        EXPECT_EQ(QStringLiteral("s.e."), doc->cell(1, 1, 2 * t + 2)) << t;
    }
    for (int k = 0; k < 4; ++k) {
        const bool v1 = k < 2;
        for (int t = 0; t < 5; ++t) {
            SCOPED_TRACE(testing::Message() << "release " << k << ", pair " << t);
            const int r = v1 ? V1CaptureReaches[t] : ActualCaptureReaches[t];
            const QString estimate = doc->cell(1, k + 2, 2 * t + 1);
            const QString error = doc->cell(1, k + 2, 2 * t + 2);
            if (r == 0) {
                EXPECT_EQ(QStringLiteral("---"), estimate);
                EXPECT_EQ(QStringLiteral("---"), error);
            } else if (r == -1) {
                EXPECT_EQ(fixed(0.4 + 0.01 * k, 3), estimate);
                EXPECT_EQ(QStringLiteral("0.0500"), error);
            } else {
                EXPECT_EQ(fixed(capture(k, r), 3), estimate);
                EXPECT_EQ(fixed(captureError(k, r), 4), error);
            }
        }
    }
}

} // namespace
