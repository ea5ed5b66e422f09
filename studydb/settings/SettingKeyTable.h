#pragma once

#include <QVariant>

#include <vector>

namespace sorel {

// Where a setting keeps its value: the per-user settings store of the platform
// (window geometry, folders, selections) or the study database's settings table
// (everything that belongs to the study and travels with the database file).
enum class SettingStore { PerUser, Database };

struct SettingKeyEntry {
    int id;
    const char* name;
    SettingStore store;
    QVariant defaultValue; // invalid: registered without a default
};

// Every setting of the application in id order. The default of data_dir is the
// user's home folder at the time of the call.
std::vector<SettingKeyEntry> settingKeyTable();

// The ids that a reset of the data (not a full reset) leaves alone.
std::vector<int> keptSettingIds();

} // namespace sorel
