#pragma once

#include "framework/db/SqliteDb.h"
#include "framework/settings/SettingRows.h"

#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zor {

class DbModel;

// The database store's rows in memory and their way to the settings table.
//
// Readers see the copy, which every write changes at once. The table follows in the order of
// the writes, each write in a transaction of its own, whenever the connection is free (held by
// no thread and no transaction open on it, so that a write never joins another's transaction):
// at once when it is free as the write is made, else on the thread that frees it, and at the
// latest before the connection closes. A write the table refuses is taken back from the copy
// and reported to the refusal handler with the database's error text.
//
// Locks: the rows' lock is taken for short spells and never held while waiting for the
// connection, which is only ever tried (framework/THREADS.md).
class SettingsWriter : public SqliteDb::IdleListener {
public:
    // Called with a refused write's key and the database's error text, on the thread that
    // tried the write, holding no lock.
    using RefusalHandler = std::function<void(const QString& key, const QString& error)>;

    // Reads the table's rows now. model: the settings table's model, read here only.
    static std::shared_ptr<SettingsWriter> create(SqliteDb* db, const DbModel* model);

    QVariant value(const QString& key, int position) const;
    int countPositions(const QString& pattern) const;

    // One write: the changes between begin and end. A change outside a bracket is a write of
    // its own.
    void begin();
    void change(const SettingChange& change);
    void end();
    // Writes what waits if the connection is free now.
    void flush();

    quint64 writeCount() const;
    void whenWritten(quint64 after, std::function<void(bool written)> done);

    // Runs the change now, inside the transaction the caller has open; false when refused.
    // The copy is left alone.
    bool writeNow(const SettingChange& change);
    // After the caller's commit: the copy holds the change. The change counts as made now, so
    // when a write made before it reached the table after writeNow, or still waits, and alters
    // the row, the change is written once more after it.
    void publish(const SettingChange& change);

    void setRefusalHandler(RefusalHandler handler);

    void connectionIdle(bool closing) override;

private:
    struct Write {
        quint64 number = 0;
        std::vector<SettingChange> changes;
    };
    struct Waiter {
        quint64 after;
        quint64 upTo;
        bool written;
        std::function<void(bool)> done;
    };
    struct Outcome {
        QString key;
        QString error;
    };

    SettingsWriter(SqliteDb* db, const DbModel* model);
    void load(const DbModel* model);
    void write(bool closing);
    bool takeConnection(std::unique_lock<ConnectionMutex>& hold, bool closing);
    bool run(const SettingChange& change);
    // False when refused, with the refused change's key (the first one's when the transaction
    // itself failed) and the database's text in refusal.
    bool execute(const Write& write, Outcome* refusal);
    void queue(std::vector<SettingChange> changes);
    // With the lock held and no change waiting: whether the change sets a row to the text the
    // table and the copy hold already, a write that would change nothing. The window sets some
    // settings to what they are at every refresh, and each write is a transaction of its own.
    bool holdsAlready(const SettingChange& change) const;
    // After a refusal: the table's rows with every write still to come.
    void rebuildCopy();
    // Under mutex_: the waiters settled by the writes done so far, taken from the list.
    std::vector<Waiter> settledWaiters();

    SqliteDb* db_;
    std::string deleteRowSql_;
    std::string insertSql_;
    std::string removeSql_;
    std::string removeTailSql_;

    mutable std::mutex mutex_;
    SettingRows table_; // what the table holds, as far as this store wrote or read it
    SettingRows copy_;  // what readers see
    std::deque<Write> queue_;
    std::vector<SettingChange> open_;
    int depth_ = 0;
    quint64 made_ = 0;
    quint64 settled_ = 0;
    std::vector<quint64> refused_;
    std::vector<Waiter> waiters_;
    // Rows written by writeNow and not yet published: whether a write since has altered them.
    std::map<std::pair<QString, int>, bool> overwritten_;
    RefusalHandler refusalHandler_;
};

} // namespace zor
