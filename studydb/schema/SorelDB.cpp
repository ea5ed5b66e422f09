/*
 * Registers the study's table models, creates the tables and their indexes, and tells databases of
 * the layout before the indexes from later ones. createModels has to run first, because
 * createTables, isOlderLayout and upgradeAdds look models up by TableId. One list of indexed
 * columns drives both the making of the indexes and the test for their absence, so the two stay in
 * step.
 */
#include "studydb/schema/SorelDB.h"

#include "framework/db/SqliteDb.h"
#include "framework/settings/SettingModel.h"
#include "studydb/queries/GroupsController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/schema/AttributeGroupModel.h"
#include "studydb/schema/AttributeGroupTagModel.h"
#include "studydb/schema/AttributeModel.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/DataTemplateModel.h"
#include "studydb/schema/DatasetModel.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/GroupModel.h"
#include "studydb/schema/GroupReleaseModel.h"
#include "studydb/schema/HoldTimeModel.h"
#include "studydb/schema/LotModel.h"
#include "studydb/schema/PureTravelTimeModel.h"
#include "studydb/schema/ReleaseModel.h"
#include "studydb/schema/SiteModel.h"
#include "studydb/schema/TableId.h"
#include "studydb/schema/TagLifeCorrectionCovarianceModel.h"
#include "studydb/schema/TagLifeCorrectionEstimateModel.h"
#include "studydb/schema/TagLifeCorrectionNoDataModel.h"
#include "studydb/schema/TagLifeCorrectionVarianceModel.h"
#include "studydb/schema/TagLifeDatasetModel.h"
#include "studydb/schema/TagLifeDatumModel.h"
#include "studydb/schema/TagModel.h"
#include "studydb/schema/TotalTravelTimeModel.h"

namespace {

// The six indexes, in the order createTables makes them.
struct IndexedColumn {
    // Turned into a model at each use, so the list holds no pointer that a fresh createModels
    // would leave out of date.
    sorel::TableId table;
    int column;
};
// Columns are positions in the model's Column enum: 1, 2, 3 and 4 of dets, then 1 and 3 of tags.
// An entry added here is also counted by isOlderLayout.
const IndexedColumn indexedColumns[] = {
    {sorel::DetsTable, DetModel::DatasetIdColumn}, {sorel::DetsTable, DetModel::TagIdColumn},
    {sorel::DetsTable, DetModel::SiteIdColumn},    {sorel::DetsTable, DetModel::HistColumn},
    {sorel::TagsTable, TagModel::DatasetIdColumn}, {sorel::TagsTable, TagModel::TagcodeColumn},
};

} // namespace

SorelDB* SorelDB::instance()
{
    // C++ runs this initialisation once, even when threads race for the first call.
    static SorelDB studyDb;
    return &studyDb;
}

void SorelDB::createModels()
{
    using namespace sorel;
    // Read once and given to all 23 models, so a replaced connection needs a fresh set of models.
    zor::SqliteDb* db = sqliteDb();
    addModel(AttributesTable, new AttributeModel("attributes", db));
    addModel(AttributeGroupsTable, new AttributeGroupModel("attribute_groups", db));
    addModel(AttributesGroupsTagsTable, new AttributeGroupTagModel("attributes_groups_tags", db));
    addModel(BinsTable, new BinModel("bins", db));
    addModel(DatasetsTable, new DatasetModel("datasets", db));
    addModel(DataTemplatesTable, new DataTemplateModel("data_templates", db));
    addModel(DetsTable, new DetModel("dets", db));
    addModel(GroupsTable, new GroupModel("groups", db));
    addModel(GroupsReleasesTable, new GroupReleaseModel("groups_releases", db));
    addModel(HoldTimesTable, new HoldTimeModel("hold_times", db));
    addModel(LotsTable, new LotModel("lots", db));
    addModel(PureTravelTimesTable, new PureTravelTimeModel("pure_travel_times", db));
    addModel(ReleasesTable, new ReleaseModel("releases", db));
    addModel(SettingsTable, new zor::SettingModel(db));
    addModel(SitesTable, new SiteModel("sites", db));
    addModel(TagLifeCorrectionEstimatesTable,
             new TagLifeCorrectionEstimateModel("tag_life_correction_estimates", db));
    // SQLite ignores the case of the L but not the missing underscore: tag_life_correction_no_data
    // would be a different table.
    addModel(TagLifeCorrectionNoDataTable,
             new TagLifeCorrectionNoDataModel("tagLife_correction_no_data", db));
    addModel(TagLifeCorrectionVariancesTable,
             new TagLifeCorrectionVarianceModel("tag_life_correction_variances", db));
    addModel(TagLifeCorrectionCovariancesTable,
             new TagLifeCorrectionCovarianceModel("tag_life_correction_covariances", db));
    addModel(TagLifeDataTable, new TagLifeDatumModel("tag_life_data", db));
    addModel(TagLifeDatasetsTable, new TagLifeDatasetModel("tag_life_datasets", db));
    addModel(TagsTable, new TagModel("tags", db));
    addModel(TotalTravelTimesTable, new TotalTravelTimeModel("total_travel_times", db));
}

int SorelDB::createTables()
{
    // Tables come first, since SQLite cannot index a table that does not exist.
    if (const int result = zor::DbManager::createTables())
        return result;
    for (const IndexedColumn& index : indexedColumns) {
        // A nonzero result leaves at once, so neither the group reset nor the active column step
        // runs after a failed index.
        if (const int result = sqliteDb()->createIndex(model(index.table), index.column))
            return result;
    }
    // Both below fail harmlessly on a database that already has what they add.
    GroupsController(model(sorel::GroupsTable)).resetGroups();
    SitesController(model(sorel::SitesTable)).addActiveColumn();
    return 0;
}

bool SorelDB::isOlderLayout()
{
    std::string names;
    QVariantList values;
    for (const IndexedColumn& index : indexedColumns) {
        // Adds one placeholder per index, so the six entries give "?, ?, ?, ?, ?, ?", in step with
        // the six bound values.
        names += names.empty() ? "?" : ", ?";
        values << QString::fromStdString(
            zor::SqliteDb::indexName(model(index.table), index.column));
    }
    const QVariant held = sqliteDb()->scalar(
        "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name IN (" + names + ")",
        values);
    // toInt turns an invalid value into 0, which would pass for an older layout, so an invalid
    // answer is ruled out first. Even one index found gives false.
    return held.isValid() && held.toInt() == 0;
}

bool SorelDB::upgradeAdds(const zor::DbModel* table, int column) const
{
    // Both tests are needed: column 4 is active in sites but activation_time in tags. The table
    // test compares pointers, so another SiteModel for the same table does not match.
    return table == model(sorel::SitesTable) && column == SiteModel::ActiveColumn;
}
