#include "app/window/RunRules.h"

#include "app/window/RunKinds.h"
#include "app/window/RunOutcome.h"
#include "estimation/jobs/DataMgr.h"
#include "studydb/settings/SettingKey.h"

namespace sorel {

LoadKind loadKind(int runType)
{
    switch (runType) {
    case sorel::AttributeGroupLoadRun:
        return {"Loading attribute grouping file...", PrevFileKey, PrevTagLifeFileKey};
    case sorel::CaptureHistoryLoadRun:
        return {"Loading data file...", PrevFileKey, PrevTagLifeFileKey};
    case sorel::TagLifeLoadRun:
        return {"Loading tag life data...", PrevTagLifeFileKey, PrevFileKey};
    default:
        return {nullptr, -1, -1};
    }
}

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

bool runEndsCompleted(bool loadRun, bool committed, bool completed)
{
    return loadRun ? committed : completed;
}

QString loadCanceledText(int runType)
{
    return runType == sorel::AttributeGroupLoadRun
               ? QStringLiteral("Attribute groups load canceled.")
               : QStringLiteral("Load canceled.");
}

DroppedStartTexts droppedStartTexts(int runType)
{
    switch (runType) {
    case UpdateStart:
        return {QStringLiteral("Update canceled!"), QString(), QString()};
    case sorel::EstimationRun:
    case sorel::BootstrapRun:
        return {QString(), runEndText(runType, RunOutcome::Canceled, QString()), QString()};
    default: {
        const QString message = QStringLiteral("Data load canceled.");
        return {message, message, loadCanceledText(runType)};
    }
    }
}

} // namespace sorel
