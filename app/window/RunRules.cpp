#include "app/window/RunRules.h"

#include "app/window/LoadKinds.h"
#include "app/window/RunOutcome.h"
#include "estimation/jobs/DataMgr.h"

namespace sorel {

UpdatePlan planUpdate(int flags, bool force, bool curvesAssigned, bool disabled,
                      bool estimatesExist)
{
    UpdatePlan plan;
    plan.correctionAsked = force && (flags & DataMgr::EstimationDependencies);
    // Leaving the tag-life stages out holds them back whatever the data manager still has
    // marked (a correction a cancel stopped waits for the next run that asks for it).
    if (!curvesAssigned && !disabled) {
        flags &= ~DataMgr::CorrectionStages;
        plan.heldBack = DataMgr::CorrectionStages;
        plan.curvesUnassigned = true;
    }
    plan.rebuildsEstimation = flags & DataMgr::EstimationDependencies;
    if (!estimatesExist && !force && !disabled) {
        flags &= ~DataMgr::CorrectionStages;
        plan.heldBack = DataMgr::CorrectionStages;
    }
    plan.flags = flags;
    return plan;
}

CancelProgress cancelProgress(int correctionPercent)
{
    if (correctionPercent < 0)
        return {QStringLiteral("Canceling..."), -1};
    return {QStringLiteral("Canceling... The tag life correction finishes first; the rest of the "
                           "run is then canceled."),
            correctionPercent};
}

bool runEndsCompleted(bool loadRun, bool committed, bool completed)
{
    return loadRun ? committed : completed;
}

DroppedStartTexts droppedStartTexts(int runType)
{
    if (runType == UpdateStart)
        return {QStringLiteral("Update canceled!"), QString(), QString()};
    if (estimationKind(runType))
        return {QString(), runEndText(runType, RunOutcome::Canceled, QString()), QString()};
    // Every other start kept is a load's.
    const QString message = QStringLiteral("Data load canceled.");
    return {message, message, QString::fromLatin1(loadKind(runType)->canceledText)};
}

} // namespace sorel
