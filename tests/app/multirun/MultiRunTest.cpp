/*
 * Implements the recording host and the fixture on which the multi-run tests stand. SetUp clears
 * stored selections, registers the models, loads a single-release study and then its attribute
 * groups, which need the dataset id from the first load. During a run the host passes starts on to
 * the data manager and creates reports in the registry, noting what it was asked. TearDown empties
 * the registries again, and the tick functions set an output tree to an exact selection.
 */
#include "MultiRunTest.h"

#include "framework/db/SqliteDb.h"
#include "framework/mainwindow/Prompter.h"
#include "panels/RegisterPanels.h"
#include "reports/export/UnwrittenFilesBox.h"
#include "reports/output/OutputSelectionItem.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <functional>

void RecordingHost::information(const QString& text)
{
    zor::prompter().information(nullptr, QStringLiteral("Sorel"), text);
    emit ended();
}

void RecordingHost::warning(const QString& text)
{
    zor::prompter().warning(nullptr, QStringLiteral("Sorel"), text);
    emit ended();
}

void RecordingHost::showUnwrittenFiles(const QStringList& files, const QString& reason)
{
    // The qualifier is needed: the bare name would find this two-argument member and hide the free
    // function.
    sorel::showUnwrittenFiles(nullptr, files, reason);
    emit ended();
}

void RecordingHost::startDataMgr(sorel::DataMgr::UpdateFlags flags)
{
    // Recorded before the start, so the list's size is the 1-based number of this run: afterStart
    // gets 1 for the first group, 2 for the second.
    startedFlags << flags;
    if (beforeStart)
        beforeStart();
    dataMgr_->start(flags);
    if (afterStart)
        afterStart(startedFlags.size());
}

void RecordingHost::createSelectedOutputs(const QList<int>& reportKinds, const QList<int>&)
{
    bootstrapActiveAtOutputs
        << SorelSettings::instance()->value(sorel::IsBootstrapActiveKey).toBool();
    // A report already registered is kept, so later groups of a run reuse the one made for the
    // first. Plot kinds are ignored here.
    for (int kind : reportKinds)
        if (!sorel::ReportRegistry::get(kind, sorel::IfMissing::GiveNull))
            sorel::ReportRegistry::create(kind, nullptr);
}

void MultiRunTest::SetUp()
{
    ReportTest::SetUp();
    SorelSettings* settings = SorelSettings::instance();
    // The settings object lives as long as the process, so selections stored by an earlier test
    // could otherwise reach this one.
    for (int key :
         {sorel::SelectedMultiRunAttributeKey, sorel::SelectedMultiRunAttributeGroupsKey,
          sorel::SelectedOutputMultiKey, sorel::SelectedAttributeKey, sorel::ReportsDirectoryKey})
        settings->remove(key);
    settings->setValue(sorel::TagLifeCorrectionsDisabledKey, true);
    // The multi-run output tree offers the modeled reports once every curve is chosen.
    settings->setValue(sorel::TagLifeCurveKey, QVariantMap{{QStringLiteral("1"), 2}});
    sorel::ModelRegistry::clear();
    sorel::registerPanelModels();
    sorel::registerOutputSelectionModels();

    datasetId = loadStudy(QStringLiteral("../app/multirun.study.csv"), sorel::SingleReleaseStudy);
    ASSERT_GT(datasetId, 0);
    settings->setValue(sorel::CurrentDatsetKey, datasetId);
    manager_->setDataset(datasetId);
    AttributeGroupDataLoader groups;
    groups.setFile(QStringLiteral("multirun_groups"),
                   QStringLiteral(SOREL_TEST_DATA_DIR "/app/multirun_groups.csv"));
    groups.setDatasetId(datasetId);
    groups.run();
    ASSERT_TRUE(groups.errorMessage().isEmpty()) << groups.errorMessage().toStdString();
}

void MultiRunTest::TearDown()
{
    // The bound must be the highest report kind. A report left registered would be found by
    // createSelectedOutputs in the next test and not created anew.
    for (int kind = 0; kind <= sorel::TagLifeDataReportKind; ++kind)
        sorel::ReportRegistry::remove(kind, sorel::OnRemove::Delete);
    sorel::ModelRegistry::clear();
    ReportTest::TearDown();
}

int MultiRunTest::attributeId(const QString& name)
{
    const QVariant id = db()->scalar("SELECT id FROM attributes WHERE name = ?", {name});
    // An invalid QVariant would convert to 0, so absence is tested first and given as -1.
    return id.isValid() ? id.toInt() : -1;
}

int MultiRunTest::groupId(const QString& name)
{
    const QVariant id = db()->scalar("SELECT id FROM attribute_groups WHERE name = ?", {name});
    return id.isValid() ? id.toInt() : -1;
}

void tickReports(sorel::OutputSelectionModel* model, const QList<int>& kinds)
{
    // The empty plot list also unticks any plot leaf that was ticked.
    tickOutputs(model, kinds, {});
}

void tickOutputs(sorel::OutputSelectionModel* model, const QList<int>& reportKinds,
                 const QList<int>& plotKinds)
{
    // A std::function, because the lambda calls itself by name to descend into groups.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            auto* item = static_cast<sorel::OutputSelectionItem*>(model->item(index));
            if (item->outputType() == sorel::GroupOutput) {
                walk(index);
                continue;
            }
            // The output type picks the list, so a report and a plot with the same id are not
            // confused. Any leaf that is not a report counts as a plot.
            const QList<int>& kinds =
                item->outputType() == sorel::ReportOutput ? reportKinds : plotKinds;
            const bool wanted = kinds.contains(item->outputId());
            // Only leaves in the wrong state are written. With kinds {2}, an unticked leaf 2 is
            // ticked, a ticked leaf 5 is unticked, and an unticked leaf 5 is left alone without a
            // setData call.
            if ((item->checkState() == Qt::Checked) != wanted)
                model->setData(index, wanted ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
    };
    walk(QModelIndex());
}
