#pragma once

#include "framework/db/DbManager.h"

// The study database of the process: the 23 table models registered under their
// sorel::TableId, the one connection, and the start-up steps that create and
// upgrade the tables. Everything that touches the study reaches it through
// instance().
//
// Start-up calls open(path), which creates the models and then the tables (a
// damaged file, another program's database, or a file that is not a whole study,
// it refuses untouched); the
// data reset calls resetTables (keeping the settings model), createModels and
// createTables. Opening another path later (tests do) replaces the connection
// and registers fresh models; the earlier models stay alive until exit.
class SorelDB : public zor::DbManager {
public:
    // Built on the first call and destroyed at exit; start-up fetches the settings
    // object first, so the database goes before it.
    static SorelDB* instance();

    // Registers a new model for every table id, in id order.
    void createModels() override;
    // Creates the missing tables, then the six indexes of dets and tags, then
    // rewrites the four groups rows and adds the active column to an old sites
    // table. An existing index ends it with its statement error: a database this
    // schema made before is left as it is. 0 when all went through.
    int createTables() override;

protected:
    // A file without any of the six indexes is of the layout before them: it may lack
    // tables, and its sites table the active column, which createTables adds.
    bool isOlderLayout() override;
    bool upgradeAdds(const zor::DbModel* model, int column) const override;

private:
    SorelDB() = default;
};
