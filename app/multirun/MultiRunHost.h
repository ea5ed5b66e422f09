#pragma once

#include "estimation/jobs/DataMgr.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sorel {

// What the multi-run loop asks of the main window that owns it. Every call comes on the GUI
// thread, while the data manager is not running.
class MultiRunHost {
public:
    virtual ~MultiRunHost() = default;

    // The dataset the multi-run repeats the analysis of.
    virtual int currentDataset() const = 0;
    // The window busy with the loop (true) or free again: its menus, actions and navigation
    // items and the widgets of every sub-window are disabled, or enabled again.
    virtual void setBusy(bool busy) = 0;
    // Shows the progress dialog reset, indeterminate, with the label.
    virtual void showBusyProgress(const QString& label) = 0;
    virtual void cancelProgress() = 0;
    // Lines of the output pane: plain and warning.
    virtual void out(const QString& text) = 0;
    virtual void warn(const QString& text) = 0;
    virtual void err(const QString& text) = 0;
    // Message boxes titled with the program name, through zor::prompter(), button Ok.
    virtual void information(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
    // The report generator's box naming the files an export could not write, and the system's
    // text of why the first could not.
    virtual void showUnwrittenFiles(const QStringList& files, const QString& reason) = 0;
    // Starts the data manager with the flags as every run of the window starts it: after the
    // report runner, with the worker models created and the tag-life curves handed over.
    virtual void startDataMgr(DataMgr::UpdateFlags flags) = 0;
    // Runs the step now when the report runner and the data manager are idle, otherwise once
    // they are: an export runs reports on this thread.
    virtual void whenReportsIdle(std::function<void()> step) = 0;
    // Creates the missing reports of the kinds (without a runner) and the missing plots.
    virtual void createSelectedOutputs(const QList<int>& reportKinds,
                                       const QList<int>& plotKinds) = 0;
    // After an export of these plot kinds: every panel showing one of them draws its own
    // selection again (the export drew its images on the same plots).
    virtual void redrawExportedPlots(const QList<int>& plotKinds) = 0;
    // Applies the single-run attribute-group selection to the tags, clears the data manager's
    // results and starts an update run, whose end frees the window again.
    // activeGroup: the group whose tags the loop left active (PooledGroupId: every tag), none
    // when it activated none. When the database refuses the tags, the window says why, shows
    // and stores the selection the tags still follow (that group alone, else the single-run
    // selection), is freed again and calls refused (at once, or once the workers are idle
    // when the change had to wait for them).
    virtual void reapplyAttributeGroupSelection(std::optional<int> activeGroup,
                                                std::function<void()> refused) = 0;
};

} // namespace sorel
