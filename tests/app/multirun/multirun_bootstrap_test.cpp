// A multi-run with the tag-life correction and the full-variance bootstrap on a simulated
// study: the group's modeled report takes the bootstrapped standard errors of the bootstrap
// that finished in its run, and the flag is cleared afterwards.
#include "MultiRunTest.h"
#include "tests/estimation/compute/ComputeTest.h"

#include "app/multirun/MultiRunController.h"
#include "app/multirun/MultiRunPlan.h"
#include "panels/RegisterPanels.h"
#include "reports/export/SorelExporter.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/RegisterReports.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/ScriptedPrompter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sorel;

namespace {

// Runs a pooled multi-run from start to written file on a study with a tag-life curve. The fixture
// registers reports and models on top of the compute fixture and empties both registries
// afterwards. The test stores its settings and ticks one report before it starts the controller,
// then waits for the host's end signal. What the host recorded during the run is checked first,
// then the file and the state left behind.
class MultiRunBootstrapTest : public ComputeTest {
protected:
    void SetUp() override
    {
        ComputeTest::SetUp();
        registerReports();
        registerPanelModels();
        registerOutputSelectionModels();
        ModelRegistry::clear();
        SorelSettings::instance()->remove(SelectedOutputMultiKey);
    }
    void TearDown() override
    {
        // The bound is inclusive; a report kind numbered above TagLifeDataReportKind would stay
        // registered for later tests.
        for (int kind = 0; kind <= TagLifeDataReportKind; ++kind)
            ReportRegistry::remove(kind, OnRemove::Delete);
        ModelRegistry::clear();
        ComputeTest::TearDown();
    }
};

TEST_F(MultiRunBootstrapTest, FinishedBootstrapGivesTheGroupItsStandardErrors)
{
    loadDesign(SingleReleaseStudy, false, false);
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(CurrentDatsetKey, datasetId);
    // QVariantMap keys are strings, so the dataset id is stored as text.
    settings->setValue(TagLifeCurveKey, QVariantMap{{QString::number(tagLifeDatasetId), 2}});
    auto* outputs =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind, IfMissing::Create);
    ASSERT_NE(nullptr, outputs);
    tickReports(outputs, {ModeledReportKind});
    ASSERT_EQ(QList<int>{ModeledReportKind}, outputs->selectedReports());

    QTemporaryDir folder;
    sorel_test::ScriptedPrompter prompter;
    RecordingHost host(manager.get());
    host.beforeStart = [this] { handOverCurve(); };
    SorelExporter exporter;
    MultiRunController controller(manager.get(), &exporter, &host);
    // The spy must exist before start(), or an end signalled inside that call would be missed.
    QSignalSpy ended(&host, &RecordingHost::ended);
    controller.start({PooledGroupId}, folder.path() + QStringLiteral("/sim"));
    // wait() sees only later signals, so after an end already recorded it would run to its timeout
    // of 240 seconds.
    if (ended.isEmpty()) {
        ASSERT_TRUE(ended.wait(240000));
    }

    // Comparing whole lists also proves that exactly one run was started.
    EXPECT_EQ(QList<int>{requiredUpdateFlags({ModeledReportKind})}, host.startedFlags);
    EXPECT_EQ(QList<bool>{true}, host.bootstrapActiveAtOutputs);
    // The prefix "/sim" plus "_Pooled" and "_Modeled" gives the name; the content is HTML despite
    // the extension.
    QFile file(folder.path() + QStringLiteral("/sim_Pooled_Modeled.rtf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("Standard error is based on bootstrapping.")));
    EXPECT_FALSE(settings->value(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run complete.")}, prompter.messages());
}

} // namespace
