/*
 * Answers questions about the tags of one capture-history dataset and writes their active flag,
 * with SQL built from the table and column names of the schema models. Each query first obtains
 * its tables through StudyTables; when they are not ready, a read gives an empty result or -1 and
 * a write gives -1 with a text. The active column is the state the methods share: the activation
 * methods write it, and the counts and the bin list filter on it. A new selection replaces the old
 * one by first clearing the whole dataset and then marking the chosen groups, in one transaction.
 */
#include "studydb/queries/TagsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/AttributeGroupTagModel.h"
#include "studydb/schema/BinModel.h"
#include "studydb/schema/DetModel.h"
#include "studydb/schema/ReleaseModel.h"
#include "studydb/schema/SiteModel.h"
#include "studydb/schema/TagModel.h"

using sorel::sqlInt;
using sorel::StudyTables;

namespace {

// The answer of a write asked for before the study database is open.
int noDatabase(QString* error)
{
    if (error)
        *error = sorel::noStudyDatabaseText();
    // Differs from 0, the success of setAllActive, so a caller that tests only the number still
    // sees that nothing was written.
    return -1;
}

} // namespace

TagsController::TagsController() = default;

int TagsController::tagId(int datasetId, const QString& tagCode)
{
    StudyTables tables{sorel::TagsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* tags = tables.model(sorel::TagsTable);
    // The unary "+" keeps SQLite from searching by the dataset index, which would
    // scan every tag of the dataset; the tag-code index finds the row at once.
    const QVariant id = tables.db()->scalar(
        "SELECT " + tags->quotedColumnName(TagModel::IdColumn) + " FROM " + tags->tableName() +
            " WHERE " + tags->quotedColumnName(TagModel::TagcodeColumn) + " = ? AND +" +
            tags->quotedColumnName(TagModel::DatasetIdColumn) + " = " + sqlInt(datasetId),
        {tagCode});
    // An invalid QVariant means no row was found. Without the test toInt would turn it into 0,
    // which a caller could take for an id.
    return id.isValid() ? id.toInt() : -1;
}

QMap<int, int> TagsController::activeTagCounts(int datasetId)
{
    // When the tables are not ready the map is empty, just as for a dataset without active tags;
    // callers cannot tell the two apart from the result.
    StudyTables tables{sorel::TagsTable, sorel::BinsTable, sorel::ReleasesTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* tags = tables.model(sorel::TagsTable);
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    const zor::DbModel* releases = tables.model(sorel::ReleasesTable);
    const std::string releaseId = releases->qualifiedColumnName(ReleaseModel::IdColumn);
    // A tag has no release of its own here: it is counted under the release of its bin. Three
    // active tags spread over two bins of release 7 give the single row (7, 3). The inner joins
    // leave out a release that no active tag reaches, so a caller must read a missing key as zero.
    zor::TableData data(
        tables.db(),
        "SELECT " + releaseId + ", COUNT(*) AS num_tags FROM " + tags->tableName() + " JOIN " +
            bins->tableName() + " ON " + tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
            bins->qualifiedColumnName(sorel::BinModel::IdColumn) + " JOIN " +
            releases->tableName() + " ON " +
            bins->qualifiedColumnName(sorel::BinModel::ReleaseIdColumn) + " = " + releaseId +
            " WHERE " + tags->qualifiedColumnName(TagModel::DatasetIdColumn) + " = " +
            sqlInt(datasetId) + " AND " + tags->qualifiedColumnName(TagModel::ActiveColumn) +
            " = 1 GROUP BY " + releaseId);
    QMap<int, int> counts;
    // GROUP BY gives one row for each release, so no insert replaces an earlier count.
    for (int row = 0; row < data.rows(); ++row)
        counts.insert(data.intValue(row, 0), data.intValue(row, 1));
    return counts;
}

QMap<int, int> TagsController::firstSiteDetectionCounts(int datasetId)
{
    const StudyTables tables{sorel::DetsTable, sorel::SitesTable, sorel::TagsTable,
                             sorel::BinsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* dets = tables.model(sorel::DetsTable);
    const zor::DbModel* sites = tables.model(sorel::SitesTable);
    const zor::DbModel* tags = tables.model(sorel::TagsTable);
    const zor::DbModel* bins = tables.model(sorel::BinsTable);
    const std::string releaseId = bins->qualifiedColumnName(sorel::BinModel::ReleaseIdColumn);
    // COUNT(*) counts detection rows, so the result equals the number of tags as long as a tag has
    // one such row at the first site. The dataset is tested on the detection, not on the tag as in
    // activeTagCounts. The release is selected before the count, in the order of the map's key and
    // value.
    return tables.db()->queryIntMap(
        "SELECT " + releaseId + ", COUNT(*) AS count FROM " + dets->tableName() + " JOIN " +
        sites->tableName() + " ON " + dets->qualifiedColumnName(DetModel::SiteIdColumn) + " = " +
        sites->qualifiedColumnName(SiteModel::IdColumn) + " JOIN " + tags->tableName() + " ON " +
        dets->qualifiedColumnName(DetModel::TagIdColumn) + " = " +
        tags->qualifiedColumnName(TagModel::IdColumn) + " JOIN " + bins->tableName() + " ON " +
        tags->qualifiedColumnName(TagModel::BinIdColumn) + " = " +
        bins->qualifiedColumnName(sorel::BinModel::IdColumn) + " WHERE " +
        sites->qualifiedColumnName(SiteModel::SequenceColumn) + " = 1 AND " +
        dets->qualifiedColumnName(DetModel::HistColumn) + " = 1 AND " +
        dets->qualifiedColumnName(DetModel::DatasetIdColumn) + " = " + sqlInt(datasetId) + " AND " +
        tags->qualifiedColumnName(TagModel::ActiveColumn) + " = 1 GROUP BY " + releaseId);
}

int TagsController::setAllActive(int datasetId, bool active, QString* error)
{
    StudyTables tables{sorel::TagsTable};
    if (!tables.isReady())
        return noDatabase(error);
    zor::SqliteDb* db = tables.db();
    const zor::DbModel* tags = tables.model(sorel::TagsTable);
    // Held across the statement and its text, so that no other thread's error comes between.
    const std::lock_guard<zor::ConnectionMutex> hold(db->mutex());
    const int result = db->exec(
        "UPDATE " + tags->tableName() + " SET " + tags->quotedColumnName(TagModel::ActiveColumn) +
        " = " + sqlInt(active ? 1 : 0) + " WHERE " +
        tags->quotedColumnName(TagModel::DatasetIdColumn) + " = " + sqlInt(datasetId));
    // On success *error is left as it was, so a caller must judge by the result and not by whether
    // the text is empty.
    if (result != 0 && error)
        *error = QString::fromStdString(db->lastErrorText());
    return result;
}

int TagsController::activateAttributeGroups(int datasetId, const QList<int>& attributeGroupIds,
                                            QString* error)
{
    StudyTables tables{sorel::TagsTable, sorel::AttributesGroupsTagsTable};
    if (!tables.isReady())
        return noDatabase(error);
    zor::SqliteDb* db = tables.db();
    const zor::DbModel* tags = tables.model(sorel::TagsTable);
    const zor::DbModel* members = tables.model(sorel::AttributesGroupsTagsTable);
    // The steps to run inside the transaction. Returning 0 lets it be committed; any other value
    // is the error type of the step that failed and undoes the steps before it.
    const auto activate = [&] {
        // The clearing must come first, because the statement below only ever sets the flag to 1:
        // without it, tags of an earlier selection would stay active. No error pointer is passed
        // on, since inOneTransaction is given it and reports the failure.
        if (const int result = setAllActive(datasetId, false))
            return result;
        // Prepared once and run for each group, with the group id as its only parameter. The
        // dataset condition keeps tags of other datasets untouched even when a group id matches
        // some of them.
        zor::SqliteQuery update(db);
        if (const int result = update.prepare(
                "UPDATE " + tags->tableName() + " SET " +
                tags->quotedColumnName(TagModel::ActiveColumn) + " = 1 WHERE " +
                tags->quotedColumnName(TagModel::DatasetIdColumn) + " = " + sqlInt(datasetId) +
                " AND " + tags->quotedColumnName(TagModel::IdColumn) + " IN (SELECT " +
                members->quotedColumnName(sorel::AttributeGroupTagModel::TagIdColumn) + " FROM " +
                members->tableName() + " WHERE " +
                members->quotedColumnName(sorel::AttributeGroupTagModel::AttributeGroupIdColumn) +
                " = ?)"))
            return result;
        // The groups add up: with tags 1 and 2 in one group and 2 and 3 in the next, tags 1, 2 and
        // 3 end up active, and tag 2 is merely set twice. A group without tags changes no row and
        // is not an error.
        for (int group : attributeGroupIds) {
            if (const int bound = update.bindInt(1, group))
                return bound;
            // An UPDATE returns no rows, so one step runs it to the end and SQL_DONE is its
            // success, unlike the 0 of prepare and bindInt.
            if (const int stepped = update.step(); stepped != zor::SQL_DONE)
                return stepped;
            // SQLite refuses to bind a parameter of a statement that was stepped and not reset, so
            // the next group needs this.
            update.reset();
        }
        return 0;
    };
    if (const int result = zor::inOneTransaction(db, activate, error))
        return result;
    // Reached only after the transaction succeeded. With an empty list only the clearing ran, and
    // its 0 is passed on; otherwise the answer is that of the last group's step.
    return attributeGroupIds.isEmpty() ? 0 : zor::SQL_DONE;
}

int TagsController::activateAttributeGroup(int datasetId, int attributeGroupId, QString* error)
{
    // The list has one element, so success is reported as SQL_DONE here and never as 0.
    return activateAttributeGroups(datasetId, {attributeGroupId}, error);
}

bool TagsController::activated(int result)
{
    // Success has two values, so comparing a result with 0 alone would take a stored selection for
    // a failure.
    return result == 0 || result == zor::SQL_DONE;
}

QVector<int> TagsController::activeBinIds(int datasetId)
{
    StudyTables tables{sorel::TagsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* tags = tables.model(sorel::TagsTable);
    // One active tag is enough for its bin to be listed, and DISTINCT lists that bin once however
    // many it holds. A bin whose tags are all inactive is left out.
    return tables.intColumn(
        "SELECT DISTINCT(" + tags->quotedColumnName(TagModel::BinIdColumn) + ") FROM " +
        tags->tableName() + " WHERE " + tags->quotedColumnName(TagModel::DatasetIdColumn) + " = " +
        sqlInt(datasetId) + " AND " + tags->quotedColumnName(TagModel::ActiveColumn) + " = 1");
}
