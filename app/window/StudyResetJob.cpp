/*
 * Resets the study tables on a worker thread and keeps any refusal text, which also decides
 * whether the data manager's results are cleared.
 */
#include "app/window/StudyResetJob.h"

#include "estimation/jobs/DataMgr.h"
#include "studydb/settings/StudyDataReset.h"

namespace sorel {

StudyResetJob::StudyResetJob(bool all, const QVariant& design, DataMgr* dataMgr,
                             zor::ThreadRunner* runner)
    : zor::ThreadRunnable(runner), all_(all), design_(design), dataMgr_(dataMgr)
{
}

void StudyResetJob::run()
{
    refusal_ = resetStudyTables(all_, design_);
    if (refusal_.isEmpty())
        dataMgr_->clear(DataMgr::DatasetAndEstimationDependencies);
}

} // namespace sorel
