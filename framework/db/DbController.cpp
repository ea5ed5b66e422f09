/*
 * Only stores the two pointers it is given; destroying a controller deletes neither object.
 */
#include "framework/db/DbController.h"

namespace zor {

DbController::DbController(DbModel* model) : model_(model)
{
}

DbController::DbController(SqliteDb* database, DbModel* model) : database_(database), model_(model)
{
}

DbController::~DbController() = default;

} // namespace zor
