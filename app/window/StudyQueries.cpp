/*
 * Answers small questions about datasets and assigns tag-life datasets to bins and lots through
 * short-lived query controllers.
 */
#include "app/window/StudyQueries.h"

#include "studydb/queries/BinsController.h"
#include "studydb/queries/DatasetAttributesController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/DatasetModel.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"

namespace sorel {

QList<int> attributeIdsOfDataset(int datasetId)
{
    return DatasetAttributesController().attributes(datasetId).keys();
}

bool datasetExists(int datasetId)
{
    return SorelDB::instance()
        ->columnMap(DatasetsTable, DatasetModel::IdColumn, DatasetModel::NameColumn)
        .contains(datasetId);
}

void assignDefaultTagLifeDataset(int datasetId, bool reassign)
{
    TagLifeDatasetsController tagLife;
    const int count = tagLife.count();
    // With no tag-life dataset the old assignments are cleared and nothing follows. With some,
    // reassign clears first so that the defaults below reach every bin and lot; without it,
    // existing assignments stay.
    if (count == 0 || reassign) {
        BinsController().clearTagLifeDatasets(datasetId);
        LotsController().clearTagLifeDatasets(datasetId);
        if (count == 0)
            return;
    }
    const int t = tagLife.firstId();
    BinsController().setDefaultTagLifeDataset(datasetId, t);
    LotsController().setDefaultTagLifeDataset(datasetId, t);
}

} // namespace sorel
