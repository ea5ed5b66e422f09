#pragma once

#include "framework/db/DbController.h"
#include "framework/settings/BufferedSettingsStore.h"
#include "framework/settings/SettingsWriter.h"
#include "framework/settings/ZorSettingsProxy.h"

#include <memory>

namespace zor {

// The database store: settings as rows (key, position, value) of the settings table, so
// that analysis settings travel with the study database. Values come back as text.
//
// Reads come from a copy of the table made at construction (when the study database has
// opened) and kept up to date by every write; the table follows as SettingsWriter says, each
// setting's write in one transaction. A write the table refuses leaves the earlier value, in
// the table and in the copy, and goes to the refusal handler. Keys and values are always bound
// parameters.
class SettingsController : public DbController,
                           public ZorSettingsProxy,
                           public BufferedSettingsStore {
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

    // Operations outside a beginWrite/endWrite bracket are a write each, sent at once.
    void beginWrite() override;
    void endWrite() override;
    void flush() override;
    quint64 writeCount() const override;
    void whenWritten(quint64 after, std::function<void(bool written)> done) override;
    bool writeInTransaction(const QString& key, const QVariant& value) override;
    void publish(const QString& key, const QVariant& value) override;

    void setRefusalHandler(RefusalHandler handler) override;

private:
    QString fullKey(const QString& key, bool inArray) const;
    void submit(const SettingChange& change);

    // Shared with the connection, which calls it back when it becomes free.
    std::shared_ptr<SettingsWriter> writer_;
    int writeDepth_ = 0;
    QString group_;
    bool writingArray_ = false;
    bool readingArray_ = false;
    int position_ = 0;
    int lastWrittenPosition_ = -1;
};

} // namespace zor
