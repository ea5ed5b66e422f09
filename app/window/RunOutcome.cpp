/*
 * Judges how an estimation or bootstrap run ended and words the result, with what differs between
 * the two kinds held in one table row each.
 */
#include "app/window/RunOutcome.h"

#include "studydb/settings/SettingKey.h"

namespace sorel {

namespace {

// Rows are filled by position, in the order of EstimationKind's fields. The notBuilt texts begin
// with a space because runEndText appends them directly to what.
const EstimationKind EstimationKinds[] = {
    {RunType::Bootstrap, true, "Bootstrapping", "Bootstrapping complete.",
     " failed: the bootstrap did not complete its iterations.", IsBootstrapActiveKey,
     DataMgr::VarianceBootstrap},
    {RunType::Estimation, false, "Estimation", "Estimation complete.",
     " failed: no modeled estimates were built.", IsEstimateActiveKey, DataMgr::ModeledEstimation},
};

} // namespace

RunOutcome runOutcome(bool canceled, bool built)
{
    if (built)
        return RunOutcome::Completed;
    return canceled ? RunOutcome::Canceled : RunOutcome::Failed;
}

const EstimationKind* estimationKind(RunType runType)
{
    for (const EstimationKind& kind : EstimationKinds)
        if (kind.runType == runType)
            return &kind;
    return nullptr;
}

QString runEndText(RunType runType, RunOutcome outcome, const QString& error)
{
    // Dereferenced unchecked, so callers must pass Bootstrap or Estimation; droppedStartTexts
    // tests estimationKind first.
    const EstimationKind& kind = *estimationKind(runType);
    const QString what = QString::fromLatin1(kind.what);
    switch (outcome) {
    case RunOutcome::Completed:
        return QString::fromLatin1(kind.completed);
    case RunOutcome::Canceled:
        return what + QStringLiteral(" canceled.");
    case RunOutcome::NotStored:
        return what + QStringLiteral(" failed: its completion could not be stored.");
    case RunOutcome::Failed:
        break;
    }
    // Only Failed gets here: an Estimation with error "x" gives "Estimation failed: x", with none
    // "Estimation failed: no modeled estimates were built."
    if (!error.isEmpty())
        return what + QStringLiteral(" failed: ") + error;
    return what + QString::fromLatin1(kind.notBuilt);
}

} // namespace sorel
