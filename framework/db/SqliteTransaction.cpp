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
    // SQLite keeps a transaction open when its commit fails.
    if (result != 0)
        db_->rollback();
    return result;
}

} // namespace zor
