/*
 * Answers questions about attribute groups by building one SQL statement per call. Each method
 * opens its own StudyTables for the tables it names, and the reads return an empty result, or -1
 * for an id, when those are not ready. The methods keep no state between calls, so they can be
 * called in any order. Table and column names come from the DbModel objects, and numbers enter the
 * text through sqlInt. Only setAllSelected writes.
 */
#include "studydb/queries/AttributeGroupsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/AttributeGroupModel.h"
#include "studydb/schema/AttributeGroupTagModel.h"

using sorel::AttributeGroupModel;
using sorel::sqlInt;
using sorel::StudyTables;

QMap<int, QString> AttributeGroupsController::groupNames(int attributeId)
{
    StudyTables tables{sorel::AttributeGroupsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* groups = tables.model(sorel::AttributeGroupsTable);
    std::string sql = "SELECT " + groups->qualifiedColumnName(AttributeGroupModel::IdColumn) +
                      ", " + groups->qualifiedColumnName(AttributeGroupModel::NameColumn) +
                      " FROM " + groups->tableName();
    // For -1 the filter is left out, so the same statement covers the groups of all attributes.
    if (attributeId != -1)
        sql += " WHERE " + groups->qualifiedColumnName(AttributeGroupModel::AttributeIdColumn) +
               " = " + sqlInt(attributeId);
    sql += " ORDER BY " + groups->qualifiedColumnName(AttributeGroupModel::NameColumn);
    return tables.db()->queryMap(sql);
}

// The list keeps the name order of the query, whereas the map from groupNames is walked in id
// order. There is no special case for -1 here: it is compared like any other id.
QList<int> AttributeGroupsController::groupIds(int attributeId)
{
    StudyTables tables{sorel::AttributeGroupsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* groups = tables.model(sorel::AttributeGroupsTable);
    return tables
        .intColumn("SELECT " + groups->qualifiedColumnName(AttributeGroupModel::IdColumn) +
                   " FROM " + groups->tableName() + " WHERE " +
                   groups->qualifiedColumnName(AttributeGroupModel::AttributeIdColumn) + " = " +
                   sqlInt(attributeId) + " ORDER BY " +
                   groups->qualifiedColumnName(AttributeGroupModel::NameColumn))
        .toList();
}

int AttributeGroupsController::attributeId(int groupId)
{
    StudyTables tables{sorel::AttributeGroupsTable};
    if (!tables.isReady())
        return -1;
    const zor::DbModel* groups = tables.model(sorel::AttributeGroupsTable);
    const QVector<int> found = tables.intColumn(
        "SELECT " + groups->qualifiedColumnName(AttributeGroupModel::AttributeIdColumn) + " FROM " +
        groups->tableName() + " WHERE " +
        groups->qualifiedColumnName(AttributeGroupModel::IdColumn) + " = " + sqlInt(groupId));
    // The -1 returned here is the same as for tables that are not ready, so a caller cannot tell
    // the two apart.
    return found.isEmpty() ? -1 : found.first();
}

QMap<int, int> AttributeGroupsController::groupCounts()
{
    StudyTables tables{sorel::AttributeGroupsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* groups = tables.model(sorel::AttributeGroupsTable);
    const std::string attribute =
        groups->qualifiedColumnName(AttributeGroupModel::AttributeIdColumn);
    // The counts come from the group rows themselves, so an attribute without groups forms no SQL
    // group and gets no entry.
    return tables.db()->queryIntMap("SELECT " + attribute + ", COUNT(*) FROM " +
                                    groups->tableName() + " GROUP BY " + attribute);
}

// Counts membership rows per group. The inner join drops groups without members: with groups 1, 2
// and 3 and membership rows for 1, 1 and 3, the result is 1 to 2 and 3 to 1, with no entry for 2.
QMap<int, int> AttributeGroupsController::groupTagCounts(int attributeId)
{
    StudyTables tables{sorel::AttributeGroupsTable, sorel::AttributesGroupsTagsTable};
    if (!tables.isReady())
        return {};
    const zor::DbModel* groups = tables.model(sorel::AttributeGroupsTable);
    const zor::DbModel* members = tables.model(sorel::AttributesGroupsTagsTable);
    // The group's own id serves as join key, result key and grouping key, so the three have to
    // stay the same expression.
    const std::string groupId = groups->qualifiedColumnName(AttributeGroupModel::IdColumn);
    std::string sql =
        "SELECT " + groupId + ", COUNT(*) as count FROM " + members->tableName() + " JOIN " +
        groups->tableName() + " ON " +
        members->qualifiedColumnName(sorel::AttributeGroupTagModel::AttributeGroupIdColumn) +
        " = " + groupId;
    if (attributeId != -1)
        sql += " WHERE " + groups->qualifiedColumnName(AttributeGroupModel::AttributeIdColumn) +
               " = " + sqlInt(attributeId);
    sql += " GROUP BY " + groupId;
    return tables.db()->queryIntMap(sql);
}

void AttributeGroupsController::setAllSelected(bool selected)
{
    StudyTables tables{sorel::AttributeGroupsTable};
    if (!tables.isReady())
        return;
    const zor::DbModel* groups = tables.model(sorel::AttributeGroupsTable);
    // Without a WHERE clause the one statement reaches every group, whichever attribute it belongs
    // to.
    tables.db()->exec("UPDATE " + groups->tableName() + " SET " +
                      groups->columnName(AttributeGroupModel::SelectedColumn) + " = " +
                      sqlInt(selected ? 1 : 0) + " ");
}
