/*
 * Repeats the analysis for a queue of groups without blocking the GUI thread. Each turn activates
 * the tags of the group at the front, starts the data manager and returns; the thread's finished()
 * signal then takes the group off the queue, exports its outputs once the reports are idle and
 * begins the next turn. An empty queue, a cancel or a refused activation ends the loop, and each
 * of these ends puts the single-run selection back. The state shared by these steps is reset in
 * start(), so a run must begin there.
 */
#include "app/multirun/MultiRunController.h"

#include "app/multirun/MultiRunHost.h"
#include "app/multirun/MultiRunPlan.h"
#include "app/multirun/MultiRunWizard.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "framework/mainwindow/Prompter.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "reports/export/OutputFileName.h"
#include "reports/export/SorelExporter.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/queries/AttributeGroupsController.h"
#include "studydb/queries/TagsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDialog>

#include <utility>

namespace sorel {

namespace {

const char* const CanceledText = "Multi-run canceled";

// Create suits callers that need the choices; GiveNull suits the cancel path, where a model that
// does not exist has nothing to restore.
OutputSelectionModel* outputSelection(IfMissing ifMissing)
{
    return ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind, ifMissing);
}

} // namespace

MultiRunController::MultiRunController(DataMgr* dataMgr, SorelExporter* exporter,
                                       MultiRunHost* host, QObject* parent)
    : QObject(parent), dataMgr_(dataMgr), exporter_(exporter), host_(host)
{
}

void MultiRunController::showMultiRunWizard()
{
    if (running_)
        return;
    // Has to be asked before the Create call below, after which the model would exist in either
    // case and a new one could not be told from a cached one.
    const bool groupsCached = ModelRegistry::get(MultiRunAttributeGroupSelectionModelKind,
                                                 IfMissing::GiveNull) != nullptr;
    auto* groups = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        MultiRunAttributeGroupSelectionModelKind, IfMissing::Create);
    auto* outputs = outputSelection(IfMissing::Create);
    auto* attributes =
        ModelRegistry::get<AttributesController>(AttributesModelKind, IfMissing::Create);
    SorelSettings* settings = SorelSettings::instance();
    if (groups && groupsCached) {
        groups->setDatasetId(host_->currentDataset());
        groups->setAttributeId(settings->value(SelectedAttributeKey).toInt());
    }
    if (attributes)
        attributes->setDatasetId(host_->currentDataset());

    QList<int> queue;
    QString prefix;
    {
        // The prefix is read from the wizard's page, so it is copied while the wizard is alive.
        // The scope then destroys the wizard before the loop starts.
        multi_run_wizard::MultiRunWizard wizard(groups, attributes, outputs);
        if (zor::prompter().exec(&wizard) != QDialog::Accepted)
            return;
        prefix = wizard.outputPrefix();
    }
    // The pooled run goes last: groups 3 and 7 with pooling give the queue 3, 7, -1. Without a
    // group model the queue stays empty and start() completes at once.
    if (groups) {
        queue = groups->selectedGroups();
        if (groups->isPoolAllSelected())
            queue.append(PooledGroupId);
    }
    start(queue, prefix);
}

// Expects no run in progress, which showMultiRunWizard() checks before it opens the wizard.
void MultiRunController::start(const QList<int>& groups, const QString& prefix)
{
    running_ = true;
    cancelRequested_ = false;
    host_->setBusy(true);
    host_->showBusyProgress(QString());
    queue_ = groups;
    prefix_ = prefix;
    // All file names are settled here, from the whole queue, because the number a clashing name
    // gets depends on the groups ahead of it and the queue shrinks as the loop runs.
    fileNames_ = multiRunFileNames(groups, AttributeGroupsController().groupNames(-1));
    failedFiles_.clear();
    failureReason_.clear();
    runNextGroup();
}

// Only records the request and passes it on. The loop itself ends later, in
// onRunNextGroupComplete(), when the thread has finished, so isRunning() stays true until then.
void MultiRunController::cancel()
{
    if (!running_)
        return;
    cancelRequested_ = true;
    dataMgr_->cancel();
}

QString MultiRunController::groupName(int groupId)
{
    // The pooled run has a fixed name, so the group names need not be fetched.
    if (groupId == PooledGroupId)
        return multiRunGroupName(groupId, {});
    return multiRunGroupName(groupId, AttributeGroupsController().groupNames(-1));
}

void MultiRunController::report(const QString& text)
{
    host_->showBusyProgress(text);
    host_->out(text);
}

// The group stays at the front of the queue while it is computed and is removed only when its
// thread finishes.
void MultiRunController::runNextGroup()
{
    if (queue_.isEmpty()) {
        onMultiRunComplete();
        return;
    }
    const int group = queue_.first();
    QString error;
    // Tags come first, since the computation works on the active ones. On a refusal activeGroup_
    // is not touched: if group 3 ran and group 7 is refused, it still holds 3, the group that
    // reapplySingleRunSelection() has to report.
    if (!activateGroup(group, &error)) {
        host_->err(QStringLiteral("The tags of group \"") + groupName(group) +
                   QStringLiteral("\" could not be activated: ") + error);
        onMultiRunCanceled();
        return;
    }
    activeGroup_ = group;

    // The selected reports alone decide how much is computed; plots add no flags. With no model
    // the list is empty and only the basic estimates are requested.
    OutputSelectionModel* outputs = outputSelection(IfMissing::Create);
    runFlags_ = DataMgr::UpdateFlags(
        QFlag(requiredUpdateFlags(outputs ? outputs->selectedReports() : QList<int>())));
    report(QStringLiteral("Processing ") + groupName(group) + QStringLiteral("..."));
    // Only a bootstrap that finishes in this group's run may mark its variances active.
    SorelSettings::instance()->setValue(IsBootstrapActiveKey, false);
    // Connected before the start so that even a very short run is noticed, and for this one run
    // only.
    finishedConnection_ =
        connect(dataMgr_, &QThread::finished, this, &MultiRunController::onRunNextGroupComplete);
    host_->startDataMgr(runFlags_);
}

// The two calls report success differently: setAllActive() by returning 0,
// activateAttributeGroup() by a result that activated() has to interpret.
bool MultiRunController::activateGroup(int groupId, QString* error) const
{
    const int dataset = host_->currentDataset();
    if (groupId == PooledGroupId)
        return TagsController().setAllActive(dataset, true, error) == 0;
    return TagsController::activated(
        TagsController().activateAttributeGroup(dataset, groupId, error));
}

void MultiRunController::onRunNextGroupComplete()
{
    // Without this, later runs of the same data manager, such as the update that follows the loop,
    // would call this slot too, and each new group would add another connection.
    disconnect(finishedConnection_);
    // finished() comes just before the thread ends: the next start must find it ended.
    dataMgr_->wait();
    if (queue_.isEmpty())
        return;
    const int group = queue_.takeFirst();
    // Either sign is enough: a request made through cancel(), or a data manager that was canceled
    // by another route. The group is already off the queue and its outputs are skipped.
    if (cancelRequested_ || dataMgr_->isCanceled()) {
        onMultiRunCanceled();
        return;
    }
    // The step may run now or later, so it holds the group's id by value. Exporting must come
    // before runNextGroup(), which activates other tags and starts a new computation.
    host_->whenReportsIdle([this, group] {
        exportGroup(group);
        runNextGroup();
    });
}

void MultiRunController::exportGroup(int groupId)
{
    OutputSelectionModel* outputs = outputSelection(IfMissing::Create);
    const QList<int> reports = outputs ? outputs->selectedReports() : QList<int>();
    const QList<int> plots = outputs ? outputs->selectedPlots() : QList<int>();
    // The modeled reports take the bootstrapped variances only from a bootstrap that finished
    // in this group's run; a cancelled or failed one leaves the model's.
    SorelSettings* settings = SorelSettings::instance();
    const VarianceBootstrapper* bootstrapper = dataMgr_->bootstrapper();
    // Three things must hold: this run asked for a bootstrap, the setting cleared before the start
    // has been turned on since, and the bootstrapper says it is complete. The result is stored
    // before the outputs are created, so that they are made under the right setting.
    const bool bootstrapFinished = runFlags_.testFlag(DataMgr::VarianceBootstrap) &&
                                   settings->value(IsBootstrapActiveKey).toBool() && bootstrapper &&
                                   bootstrapper->isComplete();
    settings->setValue(IsBootstrapActiveKey, bootstrapFinished);
    host_->createSelectedOutputs(reports, plots);

    const QString name = groupName(groupId);
    report(QStringLiteral("Writing output for ") + name + QStringLiteral("..."));
    const QString fileName = fileNames_.value(groupId);
    const QString prefix = prefixedName(prefix_, {fileName});
    // The two differ only when the name had to be numbered. If "a/b" already took "a_b", the group
    // "a_b" writes under "a_b_2" and the user is told so.
    if (fileName != safeFileNamePart(name))
        host_->warn(QStringLiteral("The files of group \"") + name +
                    QStringLiteral("\" would replace those of another group; they are written "
                                   "under the prefix ") +
                    prefix + QLatin1Char('.'));

    // One failureReason_ is passed to every export of the run and cleared only in start(), so it
    // carries over from group to group as failedFiles_ does.
    QStringList failed = exporter_->exportReports(dataMgr_, prefix, reports, &failureReason_);
    failed << exporter_->exportPlots(dataMgr_, prefix, plots, &failureReason_);
    host_->redrawExportedPlots(plots);
    for (const QString& file : failed)
        host_->warn(QStringLiteral("Could not write ") + file);
    failedFiles_ << failed;

    runFlags_ = {};
    // Cleared again so that neither the next group nor the single-run mode takes this group's
    // bootstrap for its own.
    settings->setValue(IsBootstrapActiveKey, false);
    emit groupExported(groupId, failed);
}

// Reached when the queue is empty, including when it was empty from the start. Files that could
// not be written do not stop the loop; they only change the closing message.
void MultiRunController::onMultiRunComplete()
{
    running_ = false;
    runFlags_ = {};
    host_->cancelProgress();
    if (failedFiles_.isEmpty()) {
        const QString text = QStringLiteral("Multi-run complete.");
        host_->information(text);
        host_->out(text);
    } else {
        host_->showUnwrittenFiles(failedFiles_, failureReason_);
        host_->err(SorelExporter::unwrittenFilesText(failedFiles_, failureReason_));
    }
    reapplySingleRunSelection();
}

// Serves both a canceled computation and a refused activation. Groups still queued are dropped,
// and the output and single-run group models go back to their stored state before the selection is
// applied to the tags.
void MultiRunController::onMultiRunCanceled()
{
    running_ = false;
    runFlags_ = {};
    queue_.clear();
    SorelSettings::instance()->setValue(IsBootstrapActiveKey, false);
    host_->cancelProgress();
    const QString text = QString::fromLatin1(CanceledText);
    host_->warn(text);
    host_->warning(text);
    if (OutputSelectionModel* outputs = outputSelection(IfMissing::GiveNull))
        outputs->loadSelection();
    if (auto* single = ModelRegistry::get<SorelTableModel>(AttributeGroupSelectionModelKind,
                                                           IfMissing::GiveNull))
        single->revert();
    reapplySingleRunSelection();
}

// The host's update run frees the window, which is why neither ending calls setBusy(false). The
// exchange empties activeGroup_ so that the next run does not inherit it, and the callback keeps
// its own copy because it may be called later. If no group was activated, the callback writes
// nothing.
void MultiRunController::reapplySingleRunSelection()
{
    const std::optional<int> left = std::exchange(activeGroup_, std::nullopt);
    host_->reapplyAttributeGroupSelection(left, [this, left] {
        if (left)
            host_->err(QStringLiteral("The tags of group \"") + groupName(*left) +
                       QStringLiteral("\" are still active."));
    });
}

} // namespace sorel
