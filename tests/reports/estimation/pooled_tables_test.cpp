// The pooled survival and pooled cumulative survival tables of the four report kinds that
// write them, and the notes that stand in their place when survival is not equated.
#include "../support/ReportTest.h"
#include "FakeEstimates.h"

#include "reports/estimation/EstimationReportKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QTextTable>

#include <functional>
#include <memory>
#include <ostream>

namespace {

// The two notes differ only in their first words, so the tests match whole lines: a kind that
// writes the other's note fails.
const QString PooledNote = QStringLiteral(
    "Pooled survival is calculated only when survival parameters are equated across releases.");
const QString CumulativeNote =
    QStringLiteral("Cumulative pooled survival is calculated only when survival parameters are "
                   "equated across releases.");

// One report kind under test. The cumulative flag picks the caption, column titles, numbers and
// note to expect; create makes a fresh report for each test, so nothing carries over from an
// earlier run.
struct PooledCase {
    const char* name;
    std::function<std::unique_ptr<EstimationReport>()> create;
    bool cumulative;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the kind's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const PooledCase& c, std::ostream* os)
{
    *os << c.name;
}

// The single design with the first site as virtual release and two V1 releases, Rel7 and Rel8,
// five active sites S1 to S5: three reaches.
class PooledTablesTest : public ReportTest, public ::testing::WithParamInterface<PooledCase> {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // Three decimals for estimates and four for standard errors: 0.8 must print as "0.800" and
        // the root of 0.0004 as "0.0200".
        SorelSettings::instance()->setValue(sorel::PrecisionEstKey, 3);
        SorelSettings::instance()->setValue(sorel::PrecisionErrKey, 4);
        const int dataset = loadStudy(QStringLiteral("seven_sites_per_detection.csv"), 0, true);
        // A fatal failure here also keeps GoogleTest from running the test body on a study that
        // did not load.
        ASSERT_NE(-1, dataset);
        SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
        const int second = addRelease(dataset, QStringLiteral("Rel8"));
        // Joins Rel8 to group 1, so that both releases pool into one V1 row.
        insert("INSERT INTO groups_releases (group_id, release_id) VALUES (1, ?)", {second});
        setFirstSitesActive(dataset, 5);

        // The keys are reaches counted from 1. The report prints square roots of the variances,
        // 0.0004 as 0.0200 and 0.000225 as 0.0150; reach 3 has an estimate without a variance and
        // must show "0.800" beside "NA".
        fake.pooled = {{1, 0.912}, {2, 0.874}, {3, 0.8}};
        fake.pooledVariances = {{1, 0.0004}, {2, 0.000225}}; // reach 3: none
        // These differ from the values above at every reach, so a report reading the wrong set is
        // caught. The roots of the variances are 0.03, 0.04 and 0.05.
        fake.pooledCumulatives = {{1, 0.95}, {2, 0.83}, {3, 0.71}};
        fake.pooledCumulativeVariances = {{1, 0.0009}, {2, 0.0016}, {3, 0.0025}};
    }

    ReportReading run(EstimationReport& report)
    {
        // The estimates must be handed over before run(), which writes the document that html()
        // returns.
        report.setInputs(&fake, nullptr);
        report.run();
        return ReportReading(report.html());
    }

    // Two releases and five sites, to match the study loaded in SetUp.
    FakeEstimates fake{2, 5};
};

TEST_P(PooledTablesTest, OneRowV1WithTheReachesOfItsKind)
{
    const PooledCase& c = GetParam();
    const std::unique_ptr<EstimationReport> report = c.create();
    const ReportReading doc = run(*report);
    EXPECT_TRUE(doc.hasLine(c.cumulative ? QStringLiteral("Cumulative Pooled Survival:")
                                         : QStringLiteral("Pooled Survival:")));
    EXPECT_FALSE(doc.hasLine(c.cumulative ? CumulativeNote : PooledNote));
    // The pooled table comes first, before the detail tables.
    ASSERT_EQ(0, doc.tableWith(2, 0, QStringLiteral("V1")));
    const QTextTable* table = doc.table(0);
    // Two heading rows and the single V1 row; the seven columns are the row label and an estimate
    // and error pair for each of three reaches.
    ASSERT_EQ(3, table->rows());
    ASSERT_EQ(7, table->columns());
    // Cumulative survival always starts at S1, while the other kinds start each reach where the
    // one before it ended.
    const QStringList titles = c.cumulative ? QStringList{"S1 to S2", "S1 to S3", "S1 to S4"}
                                            : QStringList{"S1 to S2", "S2 to S3", "S3 to S4"};
    const QStringList estimates = c.cumulative ? QStringList{"0.950", "0.830", "0.710"}
                                               : QStringList{"0.912", "0.874", "0.800"};
    const QStringList errors = c.cumulative ? QStringList{"0.0300", "0.0400", "0.0500"}
                                            : QStringList{"0.0200", "0.0150", "NA"};
    // Reach m fills columns 2m+1 and 2m+2, so the last one, m = 2, is in columns 5 and 6; its
    // title is read from the first of the pair.
    for (int m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(titles[m], doc.cell(0, 0, 2 * m + 1));
        EXPECT_EQ(QStringLiteral("Estimate"), doc.cell(0, 1, 2 * m + 1));
        EXPECT_EQ(QStringLiteral("s.e."), doc.cell(0, 1, 2 * m + 2));
        EXPECT_EQ(estimates[m], doc.cell(0, 2, 2 * m + 1));
        EXPECT_EQ(errors[m], doc.cell(0, 2, 2 * m + 2));
    }
}

TEST_P(PooledTablesTest, NotEquatedSurvivalLeavesOnlyTheNote)
{
    const PooledCase& c = GetParam();
    // Set before the report runs. The pooled numbers stay in the fake, so the table's absence
    // comes from this flag and not from a lack of values.
    fake.equated = false;
    const std::unique_ptr<EstimationReport> report = c.create();
    const ReportReading doc = run(*report);
    EXPECT_TRUE(doc.hasLine(c.cumulative ? CumulativeNote : PooledNote));
    EXPECT_FALSE(doc.hasLine(c.cumulative ? PooledNote : CumulativeNote));
    EXPECT_EQ(-1, doc.tableWith(2, 0, QStringLiteral("V1")));
    // The detail tables follow as usual: their rows are the releases.
    EXPECT_GE(doc.tableWith(2, 0, QStringLiteral("Rel7")), 0);
}

// The last argument names each test after its kind. GoogleTest needs these names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PooledTablesTest,
    ::testing::Values(
        PooledCase{"ClosedFormParameter",
                   [] { return std::make_unique<CFParameterReport>(nullptr); }, false},
        PooledCase{"ModeledParameter", [] { return std::make_unique<ParameterReport>(nullptr); },
                   false},
        PooledCase{"ClosedFormCumulative",
                   [] { return std::make_unique<sorel::CFCumulativeSurvivalReport>(nullptr); },
                   true},
        PooledCase{"ModeledCumulative",
                   [] { return std::make_unique<sorel::ModeledCumulativeSurvivalReport>(nullptr); },
                   true}),
    [](const ::testing::TestParamInfo<PooledCase>& info) { return std::string(info.param.name); });

} // namespace
