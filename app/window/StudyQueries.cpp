#include "app/window/StudyQueries.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/LotsController.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/schema/AttributeModel.h"
#include "studydb/schema/DatasetModel.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"

#include <string>

namespace sorel {

QList<int> attributeIdsOfDataset(int datasetId)
{
    SorelDB* db = SorelDB::instance();
    zor::DbModel* model = db->model(AttributesTable);
    if (datasetId < 0 || !model || !db->sqliteDb())
        return {};
    // Only the program's own id goes into the text.
    const std::string sql = "SELECT " + model->quotedColumnName(AttributeModel::IdColumn) + ", " +
                            model->quotedColumnName(AttributeModel::NameColumn) + " FROM " +
                            model->tableName() + " WHERE " +
                            model->quotedColumnName(AttributeModel::DatasetIdColumn) + " = " +
                            std::to_string(datasetId);
    return db->sqliteDb()->queryMap(sql).keys();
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
