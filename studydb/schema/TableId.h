#pragma once

namespace sorel {

// Fixed ids of the study database's tables, under which the study database
// registers their models. Every caller passes these numbers to
// zor::DbManager::model, so they never change.
enum TableId : int {
    AttributesTable = 0,
    AttributeGroupsTable = 1,
    AttributesGroupsTagsTable = 2,
    BinsTable = 3,
    DatasetsTable = 4,
    DataTemplatesTable = 5,
    DetsTable = 6,
    GroupsTable = 7,
    GroupsReleasesTable = 8,
    HoldTimesTable = 9,
    LotsTable = 10,
    PureTravelTimesTable = 11,
    ReleasesTable = 12,
    SettingsTable = 13,
    SitesTable = 14,
    TagLifeCorrectionEstimatesTable = 15,
    TagLifeCorrectionNoDataTable = 16,
    TagLifeCorrectionVariancesTable = 17,
    TagLifeCorrectionCovariancesTable = 18,
    TagLifeDataTable = 19,
    TagLifeDatasetsTable = 20,
    TagsTable = 21,
    TotalTravelTimesTable = 22,
    TableCount = 23
};

} // namespace sorel
