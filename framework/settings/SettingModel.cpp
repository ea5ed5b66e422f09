/*
 * Describes the settings table's columns to DbModel as two parallel lists, both in the order of
 * SettingModel::Column.
 */
#include "framework/settings/SettingModel.h"

namespace zor {

namespace {

const char* const kNames[] = {"id", "key", "position", "value"};
const char* const kTypes[] = {"INTEGER PRIMARY KEY AUTOINCREMENT", "TEXT", "INTEGER", "TEXT"};

} // namespace

SettingModel::SettingModel(SqliteDb* db) : DbModel("settings", 4, db)
{
    setColumns(4, kNames, kTypes);
}

} // namespace zor
