#include "framework/db/SqliteTransaction.h"

#include "framework/db/SqliteDb.h"

namespace zor {

SqliteTransaction::SqliteTransaction(SqliteDb* db)
    : db_(db), lock_(db->mutex()), begun_(db->transaction()), open_(begun_ == 0)
{
}

SqliteTransaction::~SqliteTransaction()
{
    if (open_)
        db_->rollback();
}

int SqliteTransaction::commit()
{
    if (!open_)
        return begun_;
    open_ = false;
    const int result = db_->commit();
    // SQLite keeps a transaction open when its commit fails, unless it rolled back itself (a
    // full disk): then a rollback of ours would fail and hide why the commit did.
    if (result != 0 && db_->inTransaction())
        db_->rollback();
    return result;
}

int inOneTransaction(SqliteDb* db, const std::function<int()>& writes, QString* error)
{
    SqliteTransaction transaction(db);
    int result = transaction.begun();
    if (result == 0)
        result = writes();
    if (result == 0)
        result = transaction.commit();
    if (result != 0 && error)
        *error = QString::fromStdString(db->lastErrorText());
    return result;
}

} // namespace zor
