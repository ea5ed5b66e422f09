#pragma once

#include "framework/db/DbController.h"

#include <QMap>
#include <QString>
#include <QVector>

// The release groups (release roles) V1, R1, R2 and R3: their codes and names,
// which of them the current design uses, and the four fixed rows of the groups
// table.
class GroupsController : public zor::DbController {
public:
    GroupsController();
    // The groups model is needed only by resetGroups.
    explicit GroupsController(zor::DbModel* groupsModel);

    // 1 "V1", 2 "R1", 3 "R2", 4 "R3"; built without reading the database.
    static QMap<int, QString> groupNames();

    // The group codes the current design uses, ascending: single release [1] with
    // the virtual release or [2] without; paired [2, 3]; triple [1, 3, 4]; other
    // designs none.
    QVector<int> designGroups() const;

    // Replaces the rows of groups by the four fixed ones. False, doing nothing,
    // without a groups model; otherwise true whatever the statements reported.
    bool resetGroups();
};

// "V1", "R1", "R2", "R3" for codes 1 to 4, "NA" for any other code.
QString releaseGroupName(int code);
