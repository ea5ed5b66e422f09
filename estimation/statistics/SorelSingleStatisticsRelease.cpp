#include "estimation/statistics/SorelSingleStatisticsRelease.h"

#include "framework/db/DbModel.h"
#include "framework/db/RowCursor.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/TagModel.h"

#include <QHash>
#include <QSet>

namespace sorel {

namespace {

// The release's active tags: their ids, or the given columns of the tags table.
std::string releaseTagsSql(int releaseId, const std::vector<int>& columns = {TagModel::IdColumn})
{
    StudyTables tables{TagsTable, BinsTable};
    if (!tables.isReady())
        return std::string();
    const zor::DbModel* tags = tables.model(TagsTable);
    const zor::DbModel* bins = tables.model(BinsTable);
    std::string selected;
    for (int column : columns)
        selected += (selected.empty() ? "" : ", ") + tags->qualifiedColumnName(column);
    return "select " + selected + " from " + tags->tableName() + " join " + bins->tableName() +
           " on " + tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
           bins->qualifiedColumnName(BinModel::IdColumn) + " where " +
           bins->qualifiedColumnName(BinModel::ReleaseIdColumn) + " = " + sqlInt(releaseId) +
           " and " + tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1";
}

// A bin's statistics filled from the histories of its release's read.
class BinShare : public SorelStatistics {
public:
    explicit BinShare(int occasions) { resize(1, occasions); }
    void finish() { accumulateHistories(); }
};

} // namespace

SorelSingleStatisticsRelease::SorelSingleStatisticsRelease(int releaseId,
                                                           const QVector<int>& siteIds)
{
    load(releaseTagsSql(releaseId), siteIds);
}

SorelSingleStatisticsRelease::SorelSingleStatisticsRelease(int releaseId,
                                                           const QVector<int>& siteIds,
                                                           StatisticsList* bins)
{
    resize(1, siteIds.size());
    QHash<int, BinShare*> shareOfBin;
    for (int binId : BinsController().binIds(releaseId)) {
        auto share = std::make_unique<BinShare>(siteIds.size());
        shareOfBin.insert(binId, share.get());
        bins->push_back(std::move(share));
    }
    QVector<int> tagIds;
    QVector<BinShare*> shareOfTag;
    int datasetId = -1;
    StudyTables tables{TagsTable, BinsTable};
    if (tables.isReady()) {
        zor::RowCursor rows(tables.db(),
                            releaseTagsSql(releaseId, {TagModel::IdColumn, TagModel::BinIdColumn,
                                                       TagModel::DatasetIdColumn}));
        while (rows.next()) {
            tagIds.append(rows.intValue(0));
            shareOfTag.append(shareOfBin.value(rows.intValue(1)));
            datasetId = rows.intValue(2);
        }
    }
    bool added = false;
    QSet<BinShare*> filled;
    readDatasetHistories(datasetId, tagIds, siteIds, [&](int tag, const QVector<int>& history) {
        addHistory(history);
        added = true;
        if (BinShare* share = shareOfTag[tag]) {
            share->addHistory(history);
            filled.insert(share);
        }
    });
    if (added)
        accumulateHistories();
    for (BinShare* share : filled)
        share->finish();
}

} // namespace sorel
