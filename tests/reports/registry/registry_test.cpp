/*
 * Exercises the names and titles of report and plot kinds and the registries that build models,
 * reports and plots on demand. A creator is registered for a kind, the first Create runs it, and
 * later look-ups return the same object until it is removed or the registry cleared. The
 * registries are static, so their contents outlive a test, and each test takes out the objects it
 * made. Removal either deletes the object or only forgets it, and a forgotten object is the
 * caller's to delete.
 */
#include "framework/jobs/ThreadRunner.h"
#include "reports/SorelReport.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "reports/registry/SorelPlot.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "tests/support/WaitUntil.h"

#include <QPointer>
#include <QStandardItemModel>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Keeps the arguments its creator received, so that a test can see which dataset the registry
// passed.
struct BuiltModel : QStandardItemModel {
    BuiltModel(int dataset, bool virtualRelease) : dataset(dataset), virtualRelease(virtualRelease) {}
    int dataset;
    bool virtualRelease;
};

struct EmptyReport : SorelReport {
    using SorelReport::SorelReport;
    void writeDocument() override {}
};

// Writes (its own member) until canceled, 20 s at most.
struct RunningReport : SorelReport {
    using SorelReport::SorelReport;
    // Set on the runner's thread and polled by the test, hence atomic, like the two flags below.
    std::atomic<bool> started{false};
    // Points to a flag owned by the test, as does sawCancel: both are read after the report itself
    // has been deleted.
    std::atomic<bool>* ended = nullptr;
    std::atomic<bool>* sawCancel = nullptr;
    // Growing a member ties the run to a living object: deleting the report before its run has
    // ended would pull the list away under the loop.
    QStringList lines;
    void writeDocument() override
    {
        started = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The deadline keeps a run that is not canceled from hanging the test. It then ends with
        // sawCancel false, which tells the two endings apart.
        while (!isCanceled() && std::chrono::steady_clock::now() < end) {
            lines << QStringLiteral("line");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        *sawCancel = isCanceled();
        *ended = true;
    }
};

struct EmptyPlot : sorel::SorelPlot {
    void refresh() override {}
    QStringList exportImages(const QString&, int, int) override { return {}; }
};

} // namespace

TEST(OutputKinds, ShortNamesTitlesAndAxes)
{
    const QStringList reports{"CaptHist", "ClosedForm", "ClosedFormCum", "Cjs",
                              "CjsCum",   "CjsCovar",   "Dataset",       "ModeledCovar",
                              "ModeledCum", "Modeled",  "TagLife",       "TagLifeData"};
    // The list is in the order of the kind numbers, so a name's position is its kind.
    for (int k = 0; k < reports.size(); ++k)
        EXPECT_EQ(sorel::reportShortName(k), reports[k]) << k;
    // The kinds run from 0 to 11, so 12 and -1 lie just outside on either side and give an empty
    // name.
    EXPECT_TRUE(sorel::reportShortName(12).isEmpty());
    EXPECT_TRUE(sorel::reportShortName(-1).isEmpty());
    const QStringList plots{"Mixing", "TagLifeData", "TagLifeByDet", "TagLifeByRel"};
    for (int k = 0; k < plots.size(); ++k)
        EXPECT_EQ(sorel::plotShortName(k), plots[k]) << k;
    EXPECT_EQ(sorel::plotTitle(0), QStringLiteral("Downstream Mixing"));
    EXPECT_TRUE(sorel::plotTitle(1).isEmpty());
    // The second argument picks the axis: 2 carries the time, whose unit depends on the plot, and
    // 0 the percentage.
    EXPECT_EQ(sorel::plotAxisTitle(0, 2), QStringLiteral("Travel Time (Hours)"));
    EXPECT_EQ(sorel::plotAxisTitle(3, 2), QStringLiteral("Time (Days)"));
    EXPECT_EQ(sorel::plotAxisTitle(2, 0), QStringLiteral("Percent"));
    EXPECT_TRUE(sorel::plotAxisTitle(4, 0).isEmpty());
}

TEST(ModelRegistry, CreatesOnceForTheDatasetOfItsCreationAndClearDeletes)
{
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, -1);
    sorel::ModelRegistry::registerCreator(sorel::CommonParamModelKind, [](int d, bool v) {
        return new BuiltModel(d, v);
    });
    // GiveNull only looks: the creator is registered by now but is not run.
    EXPECT_EQ(sorel::ModelRegistry::get(sorel::CommonParamModelKind, sorel::IfMissing::GiveNull),
              nullptr);
    // A QPointer turns null when its object is deleted, which is how the check after clear() sees
    // the deletion.
    QPointer<QAbstractItemModel> first =
        sorel::ModelRegistry::get(sorel::CommonParamModelKind, sorel::IfMissing::Create);
    ASSERT_TRUE(first);
    EXPECT_EQ(sorel::ModelRegistry::get(sorel::CommonParamModelKind, sorel::IfMissing::Create),
              first.data());
    auto* built = sorel::ModelRegistry::get<BuiltModel>(sorel::CommonParamModelKind,
                                                        sorel::IfMissing::GiveNull);
    ASSERT_NE(built, nullptr);
    // The -1 is the current dataset set at the top of the test; the registry hands it to the
    // creator.
    EXPECT_EQ(built->dataset, -1);
    // Create cannot help a kind that has no creator, so the result is null and callers have to
    // expect that.
    EXPECT_EQ(sorel::ModelRegistry::get(sorel::SiteSelectionModelKind, sorel::IfMissing::Create),
              nullptr);
    EXPECT_EQ(sorel::ModelRegistry::create(12), nullptr);
    sorel::ModelRegistry::clear();
    EXPECT_TRUE(first.isNull());
    // clear() drops the entry as well as the model, so no pointer to a deleted object is handed
    // out.
    EXPECT_EQ(sorel::ModelRegistry::get(sorel::CommonParamModelKind, sorel::IfMissing::GiveNull),
              nullptr);
}

TEST(ReportRegistry, NamesKeepsAndRemovesWithOrWithoutDeleting)
{
    // Counts the creator's runs, which shows directly whether a call built a report or returned
    // the one held.
    int built = 0;
    sorel::ReportRegistry::registerCreator(sorel::CjsReportKind, [&built](zor::ThreadRunner* r) {
        ++built;
        return new EmptyReport(sorel::CjsReportKind, r);
    });
    EXPECT_EQ(sorel::ReportRegistry::get(sorel::CjsReportKind, sorel::IfMissing::GiveNull),
              nullptr);
    SorelReport* report =
        sorel::ReportRegistry::get(sorel::CjsReportKind, sorel::IfMissing::Create);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->shortName, QStringLiteral("Cjs"));
    // create() also returns the report already held instead of building another, so the count
    // stays at 1.
    EXPECT_EQ(sorel::ReportRegistry::create(sorel::CjsReportKind, nullptr), report);
    EXPECT_EQ(built, 1);
    QPointer<SorelReport> kept = report;
    // Forget drops only the registry's pointer. The report lives on, the next Create builds a
    // second one, and the test has to delete the first itself.
    sorel::ReportRegistry::remove(sorel::CjsReportKind, sorel::OnRemove::Forget);
    EXPECT_FALSE(kept.isNull());
    SorelReport* second =
        sorel::ReportRegistry::get(sorel::CjsReportKind, sorel::IfMissing::Create);
    EXPECT_EQ(built, 2);
    delete kept.data();
    QPointer<SorelReport> secondKept = second;
    sorel::ReportRegistry::remove(sorel::CjsReportKind, sorel::OnRemove::Delete);
    EXPECT_TRUE(secondKept.isNull());
    EXPECT_EQ(sorel::ReportRegistry::get(sorel::DatasetReportKind, sorel::IfMissing::Create),
              nullptr);
}

TEST(ReportRegistry, RemovingARunningReportEndsItsRunBeforeDeletingIt)
{
    // Replaces the creator that an earlier test may have registered for this kind; the static_cast
    // below relies on it.
    sorel::ReportRegistry::registerCreator(sorel::CjsReportKind, [](zor::ThreadRunner* r) {
        return new RunningReport(sorel::CjsReportKind, r);
    });
    zor::ThreadRunner runner;
    std::atomic<bool> ended{false};
    std::atomic<bool> sawCancel{false};
    auto* report =
        static_cast<RunningReport*>(sorel::ReportRegistry::create(sorel::CjsReportKind, &runner));
    ASSERT_NE(report, nullptr);
    // Both pointers start as null and are written through at the end of the run, so they must be
    // set before the runner starts.
    report->ended = &ended;
    report->sawCancel = &sawCancel;
    runner.setRunnable(report);
    runner.start();
    // Without this wait the removal could come before the run has begun, and there would be no
    // running report to end.
    ASSERT_TRUE(sorel_test::waitUntil([report] { return report->started.load(); }))
        << "the report's run did not start";
    // Has to cancel the run, wait for its end and only then delete the report. The checks that
    // follow do not wait, so all of this must be done when remove() returns.
    sorel::ReportRegistry::remove(sorel::CjsReportKind, sorel::OnRemove::Delete);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(sawCancel);
    EXPECT_TRUE(runner.isFinished());
}

TEST(PlotRegistry, SetsUpTitlesAndClearsWithOrWithoutDeleting)
{
    sorel::PlotRegistry::registerCreator(sorel::MixingPlotKind, [] { return new EmptyPlot; });
    sorel::PlotRegistry::registerCreator(sorel::TagLifeDataPlotKind, [] { return new EmptyPlot; });
    sorel::SorelPlot* mixing =
        sorel::PlotRegistry::get(sorel::MixingPlotKind, sorel::IfMissing::Create);
    ASSERT_NE(mixing, nullptr);
    // EmptyPlot is given no kind, so its title, axis titles and short name can only come from the
    // registry.
    EXPECT_EQ(mixing->title().text(), QStringLiteral("Downstream Mixing"));
    EXPECT_EQ(mixing->axisTitle(2).text(), QStringLiteral("Travel Time (Hours)"));
    EXPECT_EQ(mixing->shortName, QStringLiteral("Mixing"));
    EXPECT_FALSE(mixing->autoDelete());
    sorel::SorelPlot* data =
        sorel::PlotRegistry::get(sorel::TagLifeDataPlotKind, sorel::IfMissing::Create);
    EXPECT_TRUE(data->title().text().isEmpty());
    EXPECT_EQ(sorel::PlotRegistry::get(sorel::MixingPlotKind, sorel::IfMissing::Create), mixing);
    EXPECT_EQ(sorel::PlotRegistry::get(sorel::TagLifeByRelPlotKind, sorel::IfMissing::Create),
              nullptr);
    QPointer<sorel::SorelPlot> kept = mixing;
    // After Forget both plots belong to the test, which deletes them below.
    sorel::PlotRegistry::clear(sorel::OnRemove::Forget);
    EXPECT_FALSE(kept.isNull());
    EXPECT_EQ(sorel::PlotRegistry::get(sorel::MixingPlotKind, sorel::IfMissing::GiveNull), nullptr);
    delete kept.data();
    delete data;
    // The forgotten plot is not found again, so Create builds a new one, which the clear with
    // Delete then destroys.
    QPointer<sorel::SorelPlot> fresh =
        sorel::PlotRegistry::get(sorel::MixingPlotKind, sorel::IfMissing::Create);
    sorel::PlotRegistry::clear(sorel::OnRemove::Delete);
    EXPECT_TRUE(fresh.isNull());
}
