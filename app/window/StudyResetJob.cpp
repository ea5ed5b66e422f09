#include "app/window/StudyResetJob.h"

#include "estimation/jobs/DataMgr.h"
#include "studydb/settings/StudyDataReset.h"

namespace sorel {

StudyResetJob::StudyResetJob(bool all, DataMgr* dataMgr, zor::ThreadRunner* runner)
    : zor::ThreadRunnable(runner), all_(all), dataMgr_(dataMgr)
{
}

void StudyResetJob::run()
{
    emptyStudyData(all_);
    if (dataMgr_)
        dataMgr_->clear(DataMgr::DatasetAndEstimationDependencies);
}

} // namespace sorel
