#pragma once

#include "app/window/RunKinds.h"
#include "estimation/jobs/DataMgr.h"

#include <QString>

#include <optional>

namespace sorel {

// The decisions of the window's run control, as pure functions of what they look at.

// What an update looks at besides the flags asked for.
struct UpdateConditions {
    bool force = false;          // a forced run (it asks for the tag-life correction)
    bool curvesAssigned = false; // every tag-life dataset the dataset's bins use has a curve
    bool disabled = false;       // tag-life corrections are switched off
    bool estimatesExist = false; // tag-life correction estimates are stored
};

// The update flags of SorelWindow::updateData and what it does around them.
struct UpdatePlan {
    DataMgr::UpdateFlags flags;    // the stages the run asks for
    DataMgr::UpdateFlags heldBack; // the stages left out whatever the data manager has marked
    // The run asked for the correction: when it ends without one it says why.
    bool correctionAsked = false;
    // The correction is left out for want of curves: its results are cleared first.
    bool curvesUnassigned = false;
    // The estimation dependencies are rebuilt: the modeled results go first.
    bool rebuildsEstimation = false;
};
UpdatePlan planUpdate(DataMgr::UpdateFlags flags, const UpdateConditions& conditions);

// Whether a run on the load runner ends as completed: a load by its commit alone, whichever
// signal its runner ended with (one that committed changed the study, whatever a cancel that
// came too late said; one that did not was rolled back, whatever error it kept or reported); any
// other run by the signal (completed: runComplete()). The one place that decides it.
bool runEndsCompleted(bool loadRun, bool committed, bool completed);

// What the progress dialog shows once Cancel is pressed: "Canceling..." with a busy bar (percent
// -1); while the tag-life correction is built, which goes on to its end (correctionPercent, -1
// when it is not), its percentage with a label saying so.
struct CancelProgress {
    QString label;
    int percent = -1;
};
CancelProgress cancelProgress(int correctionPercent);

// What the run queue's drops know of an update start: update runs have no run type of their own.
inline constexpr std::optional<RunType> UpdateStart;

// The texts that end a start a Cancel dropped before it ran, as its run would end canceled:
// an update (UpdateStart), an estimation or bootstrap run, or a load (its run type; none for a
// kind that is no load, which starts no run). Shown in the order err, critical, out; empty
// where nothing is shown.
struct DroppedStartTexts {
    QString critical; // a critical message box
    QString err;      // an error line
    QString out;      // an output line, after the others
};
DroppedStartTexts droppedStartTexts(std::optional<RunType> runType);

} // namespace sorel
