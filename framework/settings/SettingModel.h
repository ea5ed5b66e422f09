#pragma once

#include "framework/db/DbModel.h"

namespace zor {

// The table "settings" of the database store: id, key, position, value. A plain setting
// is the row (key, 0, text); array element i of n is the row (n + "_data", i, text).
class SettingModel : public DbModel {
    Q_OBJECT

public:
    enum Column { Id = 0, Key = 1, Position = 2, Value = 3 };

    // db null: the process's connection (as for every DbModel).
    explicit SettingModel(SqliteDb* db = nullptr);

    int columnTotal() const override { return 4; }
};

} // namespace zor
