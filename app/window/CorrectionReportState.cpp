/*
 * Passes the state on through a dynamic_cast, whose null result covers both a missing report and
 * one of another class.
 */
#include "app/window/CorrectionReportState.h"

#include "reports/taglife/TagLifeCorrectionReport.h"

namespace sorel {

void setCorrectionReportState(zor::QtReport* report, int state)
{
    if (auto* correction = dynamic_cast<TagLifeCorrectionReport*>(report))
        correction->setState(state);
}

} // namespace sorel
