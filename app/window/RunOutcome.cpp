#include "app/window/RunOutcome.h"

#include "app/window/RunKinds.h"

namespace sorel {

RunOutcome runOutcome(bool canceled, bool built)
{
    if (canceled)
        return RunOutcome::Canceled;
    return built ? RunOutcome::Completed : RunOutcome::Failed;
}

QString runEndText(int runType, RunOutcome outcome, const QString& error)
{
    const bool bootstrap = runType == sorel::BootstrapRun;
    const QString what = bootstrap ? QStringLiteral("Bootstrapping") : QStringLiteral("Estimation");
    switch (outcome) {
    case RunOutcome::Completed:
        return bootstrap ? QStringLiteral("Bootstrapping complete.")
                         : QStringLiteral("Estimation complete.");
    case RunOutcome::Canceled:
        return what + QStringLiteral(" canceled.");
    case RunOutcome::Failed:
        break;
    }
    if (!error.isEmpty())
        return what + QStringLiteral(" failed: ") + error;
    return what + (bootstrap
                       ? QStringLiteral(" failed: the bootstrap did not complete its iterations.")
                       : QStringLiteral(" failed: no modeled estimates were built."));
}

} // namespace sorel
