/*
 * Works out which release roles the stored design settings use, and rewrites the groups table from
 * a fixed code-to-name map. The same map serves releaseGroupName, so stored names and looked-up
 * names agree.
 */
#include "studydb/queries/GroupsController.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDesign.h"

GroupsController::GroupsController() = default;

GroupsController::GroupsController(zor::DbModel* groupsModel) : zor::DbController(groupsModel)
{
}

QMap<int, QString> GroupsController::groupNames()
{
    return {{sorel::V1Group, QStringLiteral("V1")},
            {sorel::R1Group, QStringLiteral("R1")},
            {sorel::R2Group, QStringLiteral("R2")},
            {sorel::R3Group, QStringLiteral("R3")}};
}

QVector<int> GroupsController::designGroups() const
{
    const bool usingVirtualRelease =
        SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool();
    QVector<int> groups;
    // Counting upwards works because the codes run without a gap from V1Group (1) to R3Group (4);
    // it also makes the result ascending.
    for (int code = sorel::V1Group; code <= sorel::R3Group; ++code) {
        if (isReleaseRoleUsed(code, usingVirtualRelease))
            groups.append(code);
    }
    return groups;
}

bool GroupsController::resetGroups()
{
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    if (!model_ || !db)
        return false;
    // The old rows go first, so that ids 1 to 4 are free when the fixed rows are inserted again.
    db->exec(model_->deleteSql(std::string()));
    zor::SqliteQuery insert(db);
    insert.prepare(model_->insertSql(0));
    const QMap<int, QString> names = groupNames();
    for (auto group = names.cbegin(); group != names.cend(); ++group) {
        insert.bindInt(1, group.key());
        insert.bindString(2, group.value().toStdString());
        insert.step();
        // A stepped statement has to be reset before the next row's values can be bound to it.
        insert.reset();
    }
    return true;
}

QString releaseGroupName(int code)
{
    return GroupsController::groupNames().value(code, QStringLiteral("NA"));
}
