#pragma once

#include "tests/reports/support/ReportTest.h"

#include "app/multirun/MultiRunHost.h"
#include "studydb/settings/CurrentDataset.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace sorel {
class OutputSelectionModel;
}

// The window's side of the multi-run loop, as a test sees it: runs the data manager without
// tag-life curves (the fixture runs with corrections switched off), creates the reports it is
// asked for, shows the boxes through the prompter and records every call.
class RecordingHost : public QObject, public sorel::MultiRunHost {
    Q_OBJECT

public:
    explicit RecordingHost(sorel::DataMgr* dataMgr) : dataMgr_(dataMgr) {}

    int currentDataset() const override { return sorel::currentDatasetId(); }
    // Recorded as the window does it: its actions, then its sub-windows.
    void setBusy(bool busy) override
    {
        record("actions", !busy);
        record("subwindows", !busy);
    }
    void showBusyProgress(const QString& label) override { progressLabels << label; }
    void cancelProgress() override { calls << QStringLiteral("cancelProgress"); }
    void out(const QString& text) override { lines << text; }
    void warn(const QString& text) override { warnings << text; }
    void err(const QString& text) override { errors << text; }
    void information(const QString& text) override;
    void warning(const QString& text) override;
    void showUnwrittenFiles(const QStringList& files, const QString& reason) override;
    void startDataMgr(sorel::DataMgr::UpdateFlags flags) override;
    void whenReportsIdle(std::function<void()> step) override { step(); }
    void createSelectedOutputs(const QList<int>& reportKinds, const QList<int>& plotKinds) override;
    void redrawExportedPlots(const QList<int>& plotKinds) override { redrawnPlots << plotKinds; }
    void reapplyAttributeGroupSelection(std::optional<int> activeGroup,
                                        std::function<void()> refused) override
    {
        calls << QStringLiteral("reapplySelection");
        leftActive = activeGroup;
        if (refuseReapply)
            refused();
    }

    QStringList calls;
    QStringList progressLabels;
    QStringList lines;
    QStringList warnings;
    QStringList errors;
    QList<int> startedFlags;
    // The plot kinds of every redraw asked for after an export, in order.
    QList<QList<int>> redrawnPlots;
    // is_bootstrap_active when the outputs of a group were about to be written.
    QList<bool> bootstrapActiveAtOutputs;
    // Called before each data-manager start (a test hands over tag-life curves here).
    std::function<void()> beforeStart;
    // Called after each data-manager start (the test may cancel from here).
    std::function<void(int run)> afterStart;
    // The database refuses the single-run selection when it is re-applied.
    bool refuseReapply = false;
    // The group whose tags the loop said it left active when it re-applied the selection.
    std::optional<int> leftActive;

signals:
    // A box ended the multi-run.
    void ended();

private:
    void record(const char* what, bool enabled)
    {
        calls << QString::fromLatin1(what) +
                     (enabled ? QStringLiteral(" on") : QStringLiteral(" off"));
    }

    sorel::DataMgr* dataMgr_;
};

// Ticks exactly the report leaves of the kinds in an output selection.
void tickReports(sorel::OutputSelectionModel* model, const QList<int>& kinds);
// Ticks exactly the report leaves of reportKinds and the plot leaves of plotKinds.
void tickOutputs(sorel::OutputSelectionModel* model, const QList<int>& reportKinds,
                 const QList<int>& plotKinds);

// The fixture study "multirun.study": the single-release fixture with tag codes an
// attribute-group file can name, and its attribute-group file: attribute Origin with the groups
// "Hatchery/Net" and "Wild" (every other tag), attribute Sex with F and M. Corrections are
// switched off, so the modeled reports need no tag-life data.
class MultiRunTest : public ReportTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Ids by name; -1 when absent.
    int attributeId(const QString& name);
    int groupId(const QString& name);

    int datasetId = -1;
};
