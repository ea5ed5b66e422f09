#include "app/window/CaptureHistoryLoadJob.h"

#include "studydb/loaders/DataLoader.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"

namespace sorel {

CaptureHistoryLoadJob::CaptureHistoryLoadJob(DataLoader* loader, int design,
                                             zor::ThreadRunner* runner)
    : zor::ThreadRunnable(runner), loader_(loader), design_(design)
{
}

void CaptureHistoryLoadJob::run()
{
    setUp_ = false;
    loader_->run();
    // A load that did not commit was rolled back: there is nothing to set up.
    if (!loader_->isCommitted())
        return;
    const int d = loader_->datasetId();
    GroupsReleasesController().setDefaultGroupReleases(d, design_);
    SorelDB* db = SorelDB::instance();
    for (int table : {AttributesTable, AttributeGroupsTable, AttributesGroupsTagsTable})
        db->clearTable(table);
    TagLifeDatasetsController().assignFirstToDataset(d, true);
    setUp_ = true;
    // The study holds the new dataset: a cancel during the set-up came too late to stop it.
    setCanceled(false);
}

} // namespace sorel
