#include "app/window/RunRules.h"

#include "app/window/LoadKinds.h"
#include "app/window/RunOutcome.h"

namespace sorel {

UpdatePlan planUpdate(DataMgr::UpdateFlags flags, const UpdateConditions& conditions)
{
    UpdatePlan plan;
    plan.correctionAsked = conditions.force && flags.testFlag(DataMgr::EstimationDependencies);
    // Leaving the tag-life stages out holds them back whatever the data manager still has
    // marked (a correction a cancel stopped waits for the next run that asks for it).
    if (!conditions.curvesAssigned && !conditions.disabled) {
        flags &= ~DataMgr::CorrectionStages;
        plan.heldBack = DataMgr::CorrectionStages;
        plan.curvesUnassigned = true;
    }
    plan.rebuildsEstimation = flags.testFlag(DataMgr::EstimationDependencies);
    if (!conditions.estimatesExist && !conditions.force && !conditions.disabled) {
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

DroppedStartTexts droppedStartTexts(std::optional<RunType> runType)
{
    if (runType == UpdateStart)
        return {QStringLiteral("Update canceled!"), QString(), QString()};
    if (estimationKind(*runType))
        return {QString(), runEndText(*runType, RunOutcome::Canceled, QString()), QString()};
    // Every other start kept is a load's; one asked for a kind that is no load starts nothing.
    const LoadKind* load = loadKind(*runType);
    if (!load)
        return {};
    const QString message = QStringLiteral("Data load canceled.");
    return {message, message, QString::fromLatin1(load->canceledText)};
}

} // namespace sorel
