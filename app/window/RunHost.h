#pragma once

#include <QString>

class QWidget;

namespace sorel {

// What the run control asks of the main window that owns it. Every call comes on the GUI
// thread.
class RunHost {
public:
    virtual ~RunHost() = default;

    // The window: the parent of the dialogs the runs ask through the prompter, its design and
    // its current dataset.
    virtual QWidget* dialogParent() = 0;
    virtual int studyDesign() const = 0;
    virtual int currentDataset() const = 0;
    // The window busy with a run (true) or free again: its menus, actions and navigation items
    // and the widgets of every sub-window are disabled, or enabled again.
    virtual void setBusy(bool busy) = 0;
    // Lines of the output pane, and message boxes titled with the program name (button Ok).
    virtual void out(const QString& text) = 0;
    virtual void err(const QString& text) = 0;
    virtual void critical(const QString& text) = 0;
    virtual void information(const QString& text) = 0;
    // The progress dialog: reset and shown with the label, indeterminate (busy) or from 0 to
    // 100; its label alone; stopped.
    virtual void showRunProgress(const QString& label, bool busy) = 0;
    virtual void setRunProgressLabel(const QString& label) = 0;
    virtual void stopRunProgress() = 0;

    // What the runs look at in the study: whether every tag-life dataset the current dataset's
    // bins use has a curve; whether the release groups of the dataset are completely defined
    // for the design (with the virtual release when it is used); whether tag-life correction
    // estimates are stored; the number of tag-life datasets.
    virtual bool tagLifeCurvesAssigned() const = 0;
    virtual bool groupDefinitionComplete(int dataset) const = 0;
    virtual bool tagLifeEstimatesExist() const = 0;
    virtual int tagLifeDatasetCount() const = 0;
    // Before an update that rebuilds the estimation dependencies: the tag-life correction
    // report shows it is updating, and the modeled results' reports and panels go.
    virtual void prepareEstimationRebuild() = 0;
    // After an update run: the study index, models, panels and every report take the new
    // results.
    virtual void takeUpdatedResults() = 0;
    // After a completed estimation (or bootstrap) run: its reports take the new results.
    virtual void takeEstimationResults(bool bootstrap) = 0;
    // The end of a completed load of capture histories, attribute groups, tag-life data.
    virtual void onDataLoaded() = 0;
    virtual void onAttributeGroupsLoaded() = 0;
    virtual void onTagLifeDataLoaded() = 0;
    // After every run's end: the navigation, the actions and sub-windows enabled again, and
    // the reports refreshed.
    virtual void finishRun() = 0;
};

} // namespace sorel
