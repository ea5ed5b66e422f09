/*
 * Checks the capture history report against the statistics it is built from, and the registry that
 * builds reports by kind. Loading a design sets the study type; the factory picks the report class
 * by that setting, so it has to be called after the load. The report's tables are then read back
 * from its document and compared with the history maps of the statistics in manager_. Reports made
 * by the registry are removed through it, not deleted by the test.
 */
#include "../support/ReportTest.h"

#include "estimation/statistics/PairedReleaseStatistics.h"
#include "estimation/statistics/SingleReleaseStatistics.h"
#include "estimation/statistics/SorelStatistics.h"
#include "estimation/statistics/TripleReleaseStatistics.h"
#include "numerics/statistics/HistoryCode.h"
#include "reports/capthist/CaptHistReport.h"
#include "reports/capthist/CreateCaptHistReport.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/RegisterReports.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QTextTable>

#include <memory>
#include <vector>

namespace {

using CaptureHistoryReportTest = ReportTest;

// The table lists every key of the history map in map order, the seeded histories no fish
// has included, each as its codes after the release code and its count.
void expectHistoryTable(const ReportReading& doc, int table, const sorel::SorelStatistics* stats)
{
    // A failed ASSERT leaves only this function, not the calling test, which goes on to its next
    // table.
    ASSERT_NE(nullptr, stats);
    ASSERT_LT(table, doc.tableCount());
    // One row for each history and no header row, so row numbers follow the map; checked before
    // any cell is read.
    ASSERT_EQ(stats->historyCount(), doc.table(table)->rows());
    int row = 0;
    bool zeroListed = false;
    for (const auto& entry : stats->historyMap()) {
        EXPECT_EQ(zor::historyToString(entry.first, false) + QStringLiteral(": "),
                  doc.cell(table, row, 0));
        EXPECT_EQ(QString::number(entry.second), doc.cell(table, row, 1));
        zeroListed = zeroListed || entry.second == 0;
        ++row;
    }
    EXPECT_TRUE(zeroListed); // fewer than seven sites: the zero-count histories are seeded
}

TEST_F(CaptureHistoryReportTest, EachDesignListsTheHistoriesOfItsReleases)
{
    // The design numbers are the study type values: 0 single, 1 paired, 2 triple.
    const struct {
        int design;
        QStringList headings;
    } cases[] = {{0, {"Rel1"}},
                 {1, {"Upper (R1)", "Lower (R2)"}},
                 {2, {"RelA (V1)", "RelB (V1)", "RelC (R2)", "RelD (R3)"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        loadDesign(c.design);
        std::unique_ptr<CaptHistReport> report(createCaptHistReport(nullptr));
        ASSERT_NE(nullptr, report);
        const ReportReading doc = runReport(*report);
        EXPECT_EQ(QStringLiteral("Capture History Report"), doc.lines().value(0));
        for (const QString& heading : c.headings)
            EXPECT_TRUE(doc.hasLine(heading)) << heading.toStdString();
        EXPECT_TRUE(doc.hasLine(QStringLiteral("Configuration:")));
        // Filled in the order of the report's tables, since table i is compared with entry i.
        std::vector<const sorel::SorelStatistics*> releases;
        if (c.design == 0) {
            releases.push_back(manager_->singleStatistics()->release(0));
        } else if (c.design == 1) {
            releases.push_back(manager_->pairedStatistics()->release(0));
            releases.push_back(manager_->pairedStatistics()->release(1));
        } else {
            // Releases 0 and 1 are the V1 releases, 2 is R2 and 3 is R3.
            for (int i = 0; i < 4; ++i)
                releases.push_back(manager_->tripleStatistics()->release(i));
        }
        // The extra table is the configuration, which stands last.
        ASSERT_EQ(static_cast<int>(releases.size()) + 1, doc.tableCount());
        for (size_t i = 0; i < releases.size(); ++i)
            expectHistoryTable(doc, static_cast<int>(i), releases[i]);
        EXPECT_EQ(QStringLiteral("Dataset"), doc.cell(doc.tableCount() - 1, 0, 0));
    }
}

// The triple design's R2 and R3 tables come from the statistics' own release count: after the
// stored V1 list shrank and before the statistics are built again, R2 and R3 still show their
// own histories, not those of a V1 release.
TEST_F(CaptureHistoryReportTest, TripleReportPlacesR2AndR3ByTheStatisticsOwnCount)
{
    const int dataset = loadDesign(2);
    const sorel::TripleReleaseStatistics* statistics = manager_->tripleStatistics();
    ASSERT_NE(nullptr, statistics);
    // Counts the V1 releases only, so R2 sits at index 2 and R3 at 3.
    ASSERT_EQ(2, statistics->releaseCount());
    // Removes only the stored link between RelB and the V1 group; the statistics already built
    // keep both V1 releases.
    exec("DELETE FROM groups_releases WHERE group_id = 1 AND release_id = "
         "(SELECT id FROM releases WHERE name = 'RelB' AND dataset_id = " +
         std::to_string(dataset) + ")");

    std::unique_ptr<CaptHistReport> report(createCaptHistReport(nullptr));
    ASSERT_NE(nullptr, report);
    const ReportReading doc = runReport(*report);
    EXPECT_TRUE(doc.hasLine(QStringLiteral("RelA (V1)")));
    EXPECT_FALSE(doc.hasLine(QStringLiteral("RelB (V1)")));
    // RelA, R2, R3, then the configuration.
    ASSERT_EQ(4, doc.tableCount());
    expectHistoryTable(doc, 0, statistics->release(0));
    // With the stored list's single V1 release as the offset, R2 would be looked up at index 1,
    // which is RelB; the statistics' own count of 2 leads to R2.
    expectHistoryTable(doc, 1, statistics->release(2));
    expectHistoryTable(doc, 2, statistics->release(3));
}

TEST_F(CaptureHistoryReportTest, NoDatasetAndNoStatistics)
{
    SorelSettings::instance()->setValue(sorel::StudyTypeKey, sorel::SingleReleaseStudy);
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, -1);
    std::unique_ptr<CaptHistReport> report(createCaptHistReport(nullptr));
    report->run();
    // These two lines are the whole document: without a dataset the report ends after the message.
    EXPECT_EQ(QStringList({"Capture History Report", "No datset set."}),
              ReportReading(report->html()).lines());

    // A dataset without statistics built: headings and configuration, no history table.
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), sorel::SingleReleaseStudy);
    // The report was made while no dataset was set; the same object has to pick up the new one
    // when it runs.
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
    // Without a manager there are no statistics to list, so the configuration becomes table 0.
    report->setDataMgr(nullptr);
    report->run();
    const ReportReading doc(report->html());
    EXPECT_TRUE(doc.hasLine(QStringLiteral("Rel1")));
    ASSERT_EQ(1, doc.tableCount());
    EXPECT_EQ(QStringLiteral("Dataset"), doc.cell(0, 0, 0));
}

TEST_F(CaptureHistoryReportTest, FactoryReadsTheDesignOnEveryCall)
{
    SorelSettings* settings = SorelSettings::instance();
    // Design 3 has no report, and the factory answers with null.
    for (int design : {0, 1, 2, 3}) {
        settings->setValue(sorel::StudyTypeKey, design);
        std::unique_ptr<CaptHistReport> report(createCaptHistReport(nullptr));
        switch (design) {
        case 0:
            // A dynamic_cast of null gives null, so a missing report fails here too.
            EXPECT_NE(nullptr, dynamic_cast<SingleReleaseCaptHistReport*>(report.get()));
            break;
        case 1:
            EXPECT_NE(nullptr, dynamic_cast<PairedReleaseCaptHistReport*>(report.get()));
            break;
        case 2:
            EXPECT_NE(nullptr, dynamic_cast<TripleReleaseCaptHistReport*>(report.get()));
            break;
        default:
            EXPECT_EQ(nullptr, report);
        }
        if (report) {
            // The design changes the class, not the kind: the three classes share kind 0.
            EXPECT_EQ(0, report->reportKind());
        }
    }
}

// A report run on a runner thread writes the same text as one run on the GUI thread.
TEST_F(CaptureHistoryReportTest, RunnerThreadGivesTheSameText)
{
    loadDesign(2);
    for (int kind : {0, 3, 6}) {
        SCOPED_TRACE(kind);
        SorelReport* onGui = sorel::ReportRegistry::create(kind, nullptr);
        ASSERT_NE(nullptr, onGui);
        onGui->setDataMgr(manager_.get());
        onGui->run();
        // Copied before the report is removed, as the object is gone afterwards.
        const QString guiHtml = onGui->html();
        sorel::ReportRegistry::remove(kind, sorel::OnRemove::Delete);

        zor::ThreadRunner reportRunner;
        SorelReport* onRunner = sorel::ReportRegistry::create(kind, &reportRunner);
        onRunner->setDataMgr(manager_.get());
        reportRunner.setRunnable(onRunner);
        reportRunner.start();
        // The thread must have ended before the test reads the html it wrote.
        ASSERT_TRUE(reportRunner.wait(60000));
        // Needed beside the comparison below, which two empty texts would pass.
        EXPECT_FALSE(onRunner->html().isEmpty());
        EXPECT_EQ(guiHtml, onRunner->html());
        // Removed inside the loop body, while the runner it was created with still exists.
        sorel::ReportRegistry::remove(kind, sorel::OnRemove::Delete);
    }
}

} // namespace

namespace {

using RegisterReportsTest = ReportTest;

// Every report kind is registered, builds the report of its own kind and carries its short
// name; registering again changes nothing.
TEST_F(RegisterReportsTest, EveryKindIsBuilt)
{
    sorel::registerReports();
    for (int kind = 0; kind < 12; ++kind) {
        SCOPED_TRACE(kind);
        SorelReport* report = sorel::ReportRegistry::create(kind, nullptr);
        ASSERT_NE(nullptr, report);
        EXPECT_EQ(kind, report->reportKind());
        EXPECT_EQ(sorel::reportShortName(kind), report->shortName);
        sorel::ReportRegistry::remove(kind, sorel::OnRemove::Delete);
    }
    // Kinds run from 0 to 11, so 12 is the first number past them and create returns null.
    EXPECT_EQ(nullptr, sorel::ReportRegistry::create(12, nullptr));
}

} // namespace
