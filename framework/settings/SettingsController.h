#pragma once

#include "framework/db/DbController.h"
#include "framework/settings/ZorSettingsProxy.h"

namespace zor {

// The database store: settings as rows (key, position, value) of the settings table, so
// that analysis settings travel with the study database. Values come back as text.
// Database failures are not reported: a failed write leaves the table as it was and a
// failed read gives the default. Keys and values are always bound parameters.
class SettingsController : public DbController, public ZorSettingsProxy {
public:
    // model: the settings table's model (SettingModel or one of its layout); neither owned.
    SettingsController(SqliteDb* database, DbModel* model);

    // Replaces the row of the key at the current position (the array index while an
    // array is written, else 0). Byte arrays are stored as their bytes, other values as
    // their text form.
    void setValue(const QString& key, const QVariant& value) override;
    // The stored text, or defaultValue when there is no row.
    QVariant value(const QString& key, const QVariant& defaultValue) override;
    // Counts the distinct positions of the keys LIKE prefix + "_%".
    int beginReadArray(const QString& prefix) override;
    void beginWriteArray(const QString& prefix, int size) override;
    void setArrayIndex(int index) override;
    // After a write, removes the array's rows beyond the last position written, so an array
    // rewritten with fewer elements reads back with its new size.
    void endArray() override;
    // Deletes the rows whose key is LIKE key (no wildcard added).
    void remove(const QString& key) override;

private:
    std::string fullKey(const QString& key, bool inArray) const;
    void removeArrayTail();

    QString group_;
    bool writingArray_ = false;
    bool readingArray_ = false;
    int position_ = 0;
    int lastWrittenPosition_ = -1;
};

} // namespace zor
