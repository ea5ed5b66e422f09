#pragma once

namespace zor {

class DbModel;
class SqliteDb;

// Base of the short-lived table controllers: a connection and one table model, neither
// owned.
class DbController {
public:
    DbController() = default;
    explicit DbController(DbModel* model);
    DbController(SqliteDb* database, DbModel* model);
    virtual ~DbController();

    SqliteDb* database() const { return database_; }
    DbModel* model() const { return model_; }

protected:
    SqliteDb* database_ = nullptr;
    DbModel* model_ = nullptr;
};

} // namespace zor
