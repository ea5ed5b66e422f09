#include "studydb/queries/StudyTransaction.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteTransaction.h"
#include "studydb/schema/SorelDB.h"

namespace sorel {

bool writeInOneTransaction(const std::function<int()>& writes, QString* error)
{
    zor::SqliteDb* db = SorelDB::instance()->sqliteDb();
    if (!db) {
        if (error)
            *error = QStringLiteral("No study database is open.");
        return false;
    }
    zor::SqliteTransaction transaction(db);
    const bool stored = transaction.begun() == 0 && writes() == 0 && transaction.commit() == 0;
    // Read before the transaction ends: its rollback must not be what is reported.
    if (!stored && error)
        *error = QString::fromStdString(db->lastErrorText());
    return stored;
}

} // namespace sorel
