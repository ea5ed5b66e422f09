#pragma once

#include "framework/settings/ZorSettings.h"

#include <QString>

#include <memory>
#include <vector>

namespace zor {
class DbModel;
class SettingsController;
class SqliteDb;
} // namespace zor

// The application's settings: every sorel::SettingKey registered with its key
// name, store and default. The per-user keys are registered at construction; the
// keys that belong to the study go to the study database's settings table and are
// registered by initDbSettings once the database has opened. Until then they read
// as invalid.
class SorelSettings : public zor::ZorSettings {
    Q_OBJECT

public:
    // Built on the first call, which must come after the application's
    // organisation and application names are set; destroyed at exit after the
    // study database.
    static SorelSettings* instance();
    ~SorelSettings() override;

    // Registers the database keys on the settings table of database and writes
    // program_version and db_version, so the database always holds this program's.
    // Calling it again (another database opened) moves the keys to the new store.
    void initDbSettings(zor::SqliteDb* database, zor::DbModel* settingsModel);

    // The folder of the study database (the application-data folder, "ZOR",
    // "Sorel"), created when missing, followed by the file name held by key id.
    // Empty, with the error text "Unable to create db path.", when the folder
    // cannot be created.
    QString dbPath(int id);
    // The folder held by key id; when that is empty, the program's folder in the
    // user's documents. With create true a missing folder is made (a failure is not
    // reported).
    QString directory(int id, bool create);
    // 0 "None", 1 "Non-Parametric", 2 "Weibull 2-parameter", 3 "Weibull
    // 3-parameter", 4 "Vitality", any other "NA".
    static QString tagLifeCurveName(int type);

private:
    SorelSettings();

    std::vector<std::unique_ptr<zor::SettingsController>> databaseStores_;
};
