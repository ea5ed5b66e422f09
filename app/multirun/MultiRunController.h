#pragma once

#include "estimation/jobs/DataMgr.h"

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace sorel {

class MultiRunHost;
class SorelExporter;

// The multi-run mode of the main window: runs the wizard, then computes the analysis once per
// chosen attribute group (and once pooled over all tags) on the data manager's thread and, on the
// GUI thread between two computations, writes the chosen reports and plots of that group under
// "<folder>/<dataset name up to its first '.'>_<group>". The loop is driven by the data
// manager's finished(); the single-run selection is re-applied when it ends. Groups whose names
// would give the same file names get numbered ones (a warning names them); a loop that could
// not write every file ends by naming those files instead of "Multi-run complete.".
//
// Cancel ends the multi-run after the group being computed: that group's outputs are not
// written, "Multi-run canceled" goes to the output pane as a warning and in a warning box.
// A group whose tags the database refuses to make active ends it the same way, after the error
// line "The tags of group "<name>" could not be activated: " + the database's text; the files
// of the groups before it stay. When the single-run selection cannot be re-applied either, an
// error line says which group's tags are still active.
// The bootstrapped standard errors are used only for a group whose bootstrap finished.
class MultiRunController : public QObject {
    Q_OBJECT

public:
    // None owned; all must outlive this object.
    MultiRunController(DataMgr* dataMgr, SorelExporter* exporter, MultiRunHost* host,
                       QObject* parent = nullptr);

    // Gets the models MultiRunAttributeGroupSelectionModelKind, OutputSelectionMultiModelKind and
    // AttributesModelKind (created when missing), runs the wizard modally through the prompter
    // and, when it is accepted, starts the loop over the groups it chose.
    void showMultiRunWizard();
    // Disables the window, shows the busy progress and runs the groups in order (PooledGroupId
    // for all tags) with outputs under prefix; with no group it completes at once.
    void start(const QList<int>& groups, const QString& prefix);
    // Asks the running group's computation to stop; the loop ends when it has.
    void cancel();

    bool isRunning() const { return running_; }
    // The update flags of the group being computed; none outside a run.
    DataMgr::UpdateFlags runFlags() const { return runFlags_; }
    // The groups not yet written, the one being computed first.
    const QList<int>& queue() const { return queue_; }

signals:
    // After the outputs of one group were written; failedFiles are those that could not be.
    void groupExported(int groupId, const QStringList& failedFiles);

private slots:
    void onRunNextGroupComplete();

private:
    void runNextGroup();
    void onMultiRunComplete();
    void onMultiRunCanceled();
    // Makes the group's tags the dataset's only active ones (every tag for PooledGroupId); on a
    // refusal *error receives the database's text.
    bool activateGroup(int groupId, QString* error) const;
    // The single-run selection back on the tags, through the host.
    void reapplySingleRunSelection();
    // The group's name as shown ("Pooled" for the pooled run).
    static QString groupName(int groupId);
    void exportGroup(int groupId);
    // Shows text as the progress label and writes it to the output pane.
    void report(const QString& text);

    DataMgr* dataMgr_;
    SorelExporter* exporter_;
    MultiRunHost* host_;
    QList<int> queue_;
    QString prefix_;
    // The name each queued group gives its files, the files not written so far and the
    // system's text of why the first of them was not.
    QMap<int, QString> fileNames_;
    QStringList failedFiles_;
    QString failureReason_;
    DataMgr::UpdateFlags runFlags_;
    // The group whose tags the loop made active last; none before its first.
    std::optional<int> activeGroup_;
    bool running_ = false;
    bool cancelRequested_ = false;
    QMetaObject::Connection finishedConnection_;
};

} // namespace sorel
