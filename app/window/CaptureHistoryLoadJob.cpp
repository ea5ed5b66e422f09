#include "app/window/CaptureHistoryLoadJob.h"

#include "framework/db/SqliteDb.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"

namespace sorel {

namespace {

// The set-up of a new dataset, inside its load's transaction; the error type of the first
// write the database refuses, 0 when all went through.
int setUpDataset(int datasetId, int design)
{
    if (const int result = GroupsReleasesController().setDefaultGroupReleases(datasetId, design))
        return result;
    SorelDB* db = SorelDB::instance();
    for (int table : {AttributesTable, AttributeGroupsTable, AttributesGroupsTagsTable}) {
        if (const int result = db->sqliteDb()->clearTable(db->model(table)))
            return result;
    }
    return TagLifeDatasetsController().assignFirstToDataset(datasetId, true);
}

} // namespace

CaptureHistoryLoadJob::CaptureHistoryLoadJob(DataLoader* loader, int design,
                                             zor::ThreadRunner* runner)
    : zor::ThreadRunnable(runner), loader_(loader)
{
    loader_->setDatasetSetUp([design](int datasetId) { return setUpDataset(datasetId, design); });
}

void CaptureHistoryLoadJob::run()
{
    loader_->run();
    // A load that did not commit was rolled back, its set-up with it.
    setUp_ = loader_->outcome().committed;
}

} // namespace sorel
