/*
 * Loads a dataset's active tags and the last detection code of each at each active site, then
 * builds detection histories for whichever tags and sites a caller picks. The constructor fixes
 * the order: sites first, then tags, then detections, since the code table is sized from both. A
 * tag's position in tags_, its slot, also selects its row in codes_, so neither may be reordered
 * alone. Later calls to forEach() work from memory and do not query the database.
 */
#include "estimation/statistics/DatasetHistories.h"

#include "framework/db/DbModel.h"
#include "framework/db/RowCursor.h"
#include "numerics/statistics/HistoryCode.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/ReleasesController.h"
#include "studydb/queries/SitesController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/TagModel.h"

#include <QHash>

#include <limits>

namespace sorel {

namespace {
// Kept apart from NotDetected, so that a stored detection whose code equals NotDetected still
// counts as a detection in forEach().
constexpr int noDetection = std::numeric_limits<int>::min();
}

DatasetHistories::DatasetHistories(int datasetId)
    : datasetId_(datasetId), siteIds_(SitesController().activeSiteIds(datasetId))
{
    readTags();
    if (!tags_.empty())
        readDetections();
}

DatasetHistories DatasetHistories::ofRelease(int releaseId)
{
    return DatasetHistories(ReleasesController().datasetIdOfRelease(releaseId));
}

DatasetHistories DatasetHistories::ofBin(int binId)
{
    return ofRelease(BinsController().releaseIdOfBin(binId));
}

// The left join keeps active tags whose bin is missing or belongs to no release; an inner join
// would drop them. Sorting by id fixes the slot order and thereby the order in which forEach()
// delivers tags.
void DatasetHistories::readTags()
{
    StudyTables tables{TagsTable, BinsTable};
    if (!tables.isReady())
        return;
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* bins = tables.model(BinsTable);
    const std::string id = tags->qualifiedColumnName(TagModel::IdColumn);
    const std::string binId = tags->qualifiedColumnName(TagModel::BinIdColumn);
    const std::string sql =
        "select " + id + ", " + binId + ", " +
        bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + " from " + tags->tableName() +
        " left join " + bins->tableName() + " on " + binId + " = " +
        bins->qualifiedColumnName(BinModel::IdColumn) + " where " +
        tags->qualifiedColumnName(TagModel::DatasetIdColumn) + " = " + sqlInt(datasetId_) +
        " and " + tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1 order by " + id;
    zor::RowCursor rows(tables.db(), sql);
    while (rows.next())
        tags_.push_back({rows.intValue(0), rows.intValue(1), rows.intValue(2), false});
    // A failed read also ends the loop, so without this check it would pass for a complete but
    // shorter list.
    rows.throwIfFailed();
}

void DatasetHistories::readDetections()
{
    const int sites = siteIds_.size();
    // Filled before the table check because forEach() reads a row of codes for each accepted tag,
    // even when no detections could be loaded.
    codes_.assign(tags_.size() * static_cast<std::size_t>(sites), noDetection);
    StudyTables tables{DetsTable};
    if (!tables.isReady())
        return;
    // Both lookups turn database ids into table positions, so each detection row is placed without
    // searching the vectors.
    QHash<int, int> slotOfTag;
    slotOfTag.reserve(static_cast<int>(tags_.size()));
    for (std::size_t slot = 0; slot < tags_.size(); ++slot)
        slotOfTag.insert(tags_[slot].id, static_cast<int>(slot));
    QHash<int, int> positionOfSite;
    for (int k = 0; k < siteIds_.size(); ++k)
        positionOfSite.insert(siteIds_[k], k);

    const zor::DbModel* dets = tables.model(DetsTable);
    const std::string table = dets->tableName();
    const std::string id = dets->columnName(DetModel::IdColumn);
    // Used only to find the first and last detection id. For a dataset without detections both
    // bounds are null and the query selects nothing.
    const std::string inDataset =
        dets->columnName(DetModel::DatasetIdColumn) + " = " + sqlInt(datasetId_);
    // A load stores its dataset's detections together, so walking their id range reads few
    // rows of other datasets, and those carry other tags, which the lookup below skips. The
    // dataset index would cost a row search per detection.
    const std::string sql = "select " + dets->columnName(DetModel::SiteIdColumn) + ", " +
                            dets->columnName(DetModel::TagIdColumn) + ", " +
                            dets->columnName(DetModel::HistColumn) + " from " + table +
                            " not indexed where " + id + " between (select min(" + id + ") from " +
                            table + " where " + inDataset + ") and (select max(" + id + ") from " +
                            table + " where " + inDataset + ") order by " + id;
    zor::RowCursor rows(tables.db(), sql);
    while (rows.next()) {
        const auto slot = slotOfTag.constFind(rows.intValue(1));
        // Skips detections of inactive tags as well as those of other datasets; the next lookup
        // skips inactive sites.
        if (slot == slotOfTag.constEnd())
            continue;
        const auto position = positionOfSite.constFind(rows.intValue(0));
        if (position == positionOfSite.constEnd())
            continue;
        const int code = rows.intValue(2);
        // One row per tag: with 5 sites, slot 2 and position 3 give element 13. Rows arrive in id
        // order, so a later detection of the same tag at the same site overwrites the earlier one.
        codes_[static_cast<std::size_t>(*slot) * sites + *position] = code;
        // The flag is never taken back: code 1 followed by another code at the first site leaves
        // the later code in the table and the flag set.
        if (*position == 0 && code == zor::DetectedContinuing)
            tags_[static_cast<std::size_t>(*slot)].formsVirtualRelease = true;
    }
    rows.throwIfFailed();
}

void DatasetHistories::forEach(
    const QVector<int>& siteIds, const std::function<bool(const Tag&)>& accepts,
    const std::function<void(const Tag&, const QVector<int>&)>& take) const
{
    // Sites are translated once for all tags. One that is not active gets position -1 and reads as
    // not detected.
    QVector<int> positions;
    for (int siteId : siteIds)
        positions.append(siteIds_.indexOf(siteId));
    const std::size_t sites = static_cast<std::size_t>(siteIds_.size());
    // The same buffer is refilled for each tag, so take must copy the history if it wants to keep
    // it.
    QVector<int> history(siteIds.size() + 1);
    for (std::size_t slot = 0; slot < tags_.size(); ++slot) {
        if (!accepts(tags_[slot]))
            continue;
        const int* codes = codes_.data() + slot * sites;
        history[0] = zor::DetectedContinuing;
        bool detected = false;
        for (int k = 0; k < positions.size(); ++k) {
            // With stored codes 1, none, 2 and the second and third sites requested, the history
            // becomes 1, 0, 2.
            const int code = positions[k] < 0 ? noDetection : codes[positions[k]];
            detected = detected || code != noDetection;
            history[k + 1] = code == noDetection ? zor::NotDetected : code;
        }
        // Only the requested sites count here: an accepted tag detected solely elsewhere is left
        // out.
        if (detected)
            take(tags_[slot], history);
    }
}

} // namespace sorel
