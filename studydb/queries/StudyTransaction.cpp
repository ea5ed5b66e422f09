/*
 * Passes the writes to the framework's transaction on the study connection and turns its result
 * into a bool, 0 being success; without a connection the writes are not run.
 */
#include "studydb/queries/StudyTransaction.h"

#include "framework/db/SqliteTransaction.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/SorelDB.h"

namespace sorel {

bool writeInOneTransaction(const std::function<int()>& writes, QString* error)
{
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    if (!db) {
        if (error)
            *error = noStudyDatabaseText();
        return false;
    }
    return zor::inOneTransaction(db, writes, error) == 0;
}

} // namespace sorel
