/*
 * Keeps the settings rows in memory twice, as the table holds them and as readers see them, and
 * carries changes from the second to the database. A change alters the readers' rows at once and
 * joins the open bracket or becomes a numbered write in the queue; flush() and the connection's
 * idle call drain the queue through write(). A success is applied to the table's rows, a refusal
 * rebuilds the readers' rows. A worker with its own transaction goes round the queue: writeNow(),
 * then its commit, then publish().
 */
#include "framework/settings/SettingsWriter.h"

#include "framework/db/DbModel.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "framework/db/TableData.h"
#include "framework/settings/SettingModel.h"

namespace zor {

namespace {

using Lock = std::lock_guard<std::mutex>;

} // namespace

// Construction goes through here because addIdleListener() is given a shared pointer, which exists
// only once the object is made. With a null db or model the writer is still returned, but it has
// no rows and ignores changes.
std::shared_ptr<SettingsWriter> SettingsWriter::create(SqliteDb* db, const DbModel* model)
{
    std::shared_ptr<SettingsWriter> writer(new SettingsWriter(db, model));
    if (db && model) {
        writer->load(model);
        db->addIdleListener(writer);
    }
    return writer;
}

SettingsWriter::SettingsWriter(SqliteDb* db, const DbModel* model) : db_(model ? db : nullptr)
{
    if (!db_)
        return;
    // The texts are made now: the model may be gone before the last write.
    const std::string table = model->tableName();
    const std::string key = model->qualifiedColumnName(SettingModel::Key);
    const std::string position = model->qualifiedColumnName(SettingModel::Position);
    deleteRowSql_ = "DELETE FROM " + table + " WHERE " + key + " = ? AND " + position + " = ?";
    insertSql_ = model->insertSqlNoId();
    removeSql_ = "DELETE FROM " + table + " WHERE " + key + " LIKE ?";
    // The prefix is compared as it stands: in a LIKE pattern its "_" would match any character.
    removeTailSql_ = "DELETE FROM " + table + " WHERE substr(" + key + ", 1, length(?)) = ? AND " +
                     position + " > ?";
}

void SettingsWriter::load(const DbModel* model)
{
    TableData rows;
    db_->query(&rows, "SELECT " + model->qualifiedColumnName(SettingModel::Key) + ", " +
                          model->qualifiedColumnName(SettingModel::Position) + ", " +
                          model->qualifiedColumnName(SettingModel::Value) + " FROM " +
                          model->tableName() + " ORDER BY " +
                          model->qualifiedColumnName(SettingModel::Id));
    Lock lock(mutex_);
    for (int row = 0; row < rows.rows(); ++row)
        table_.add(rows.stringValue(row, 0), rows.intValue(row, 1), rows.value(row, 2));
    copy_ = table_;
}

QVariant SettingsWriter::value(const QString& key, int position) const
{
    Lock lock(mutex_);
    return copy_.value(key, position);
}

int SettingsWriter::countPositions(const QString& pattern) const
{
    Lock lock(mutex_);
    return copy_.countPositions(pattern);
}

void SettingsWriter::begin()
{
    Lock lock(mutex_);
    ++depth_;
}

void SettingsWriter::change(const SettingChange& change)
{
    if (!db_)
        return;
    Lock lock(mutex_);
    // Equal text is proof enough only when nothing waits. With "a" in the table and "b", then "a"
    // queued, another "a" must still be queued: should the earlier one be refused, the row would
    // end as "b".
    if (queue_.empty() && open_.empty() && holdsAlready(change))
        return;
    copy_.apply(change);
    if (depth_ > 0)
        open_.push_back(change);
    else
        queue({change});
}

bool SettingsWriter::holdsAlready(const SettingChange& change) const
{
    if (change.kind != SettingChange::Set)
        return false;
    const QVariant inTable = table_.value(change.key, change.position);
    const QVariant inCopy = copy_.value(change.key, change.position);
    return inTable.type() == QVariant::String && inTable.toString() == change.value &&
           inCopy == inTable;
}

// The depth belongs to the writer, not to a thread, so a change from another thread joins an open
// bracket. Only the outermost end() queues: begin, begin, end, end takes depth_ through 1, 2, 1, 0
// and makes one write. An end() without a begin() is ignored.
void SettingsWriter::end()
{
    Lock lock(mutex_);
    if (depth_ == 0 || --depth_ > 0)
        return;
    std::vector<SettingChange> changes;
    changes.swap(open_);
    if (!changes.empty())
        queue(std::move(changes));
}

// Needs mutex_ held. Numbers start at 1 and rise by one in queue order, so settled_ < made_ means
// that writes are waiting. The list must not be empty, since write() reads the first change's key.
void SettingsWriter::queue(std::vector<SettingChange> changes)
{
    queue_.push_back({++made_, std::move(changes)});
}

void SettingsWriter::flush()
{
    write(false);
}

void SettingsWriter::connectionIdle(bool closing)
{
    write(closing);
}

bool SettingsWriter::takeConnection(std::unique_lock<ConnectionMutex>& hold, bool closing)
{
    if (closing) {
        // The closing thread holds the connection already.
        hold = std::unique_lock<ConnectionMutex>(db_->mutex());
        return !db_->inTransaction();
    }
    if (db_->holdIfFree(hold))
        return true;
    // Asked for before the second try, so that a holder letting go after the first one calls
    // this store back.
    db_->wantIdle();
    return db_->holdIfFree(hold);
}

void SettingsWriter::write(bool closing)
{
    {
        Lock lock(mutex_);
        if (queue_.empty())
            return;
    }
    std::unique_lock<ConnectionMutex> hold;
    if (!takeConnection(hold, closing))
        return;
    // Only the connection's holder takes writes off the queue, so they go in the order made.
    std::vector<Outcome> refusals;
    std::vector<Waiter> settled;
    for (;;) {
        Write next;
        {
            Lock lock(mutex_);
            if (queue_.empty())
                break;
            // Copied, not taken off: while the statements run without mutex_, the write has to
            // stay in queue_ for change() and publish() to see it as waiting.
            next = queue_.front();
        }
        Outcome refusal{next.changes.front().key, QString()};
        const bool written = execute(next, &refusal);
        Lock lock(mutex_);
        queue_.pop_front();
        settled_ = next.number;
        if (written) {
            for (const SettingChange& change : next.changes) {
                table_.apply(change);
                for (auto& row : overwritten_)
                    row.second = row.second || change.touches(row.first.first, row.first.second);
            }
        } else {
            refused_.push_back(next.number);
            // A waiter made at number 5 with after 3 answers for writes 4 and 5: a refused 4 turns
            // it false, a refused 3 does not.
            for (Waiter& waiter : waiters_) {
                if (waiter.after < next.number && next.number <= waiter.upTo)
                    waiter.written = false;
            }
            rebuildCopy();
            refusals.push_back(refusal);
        }
        for (Waiter& waiter : settledWaiters())
            settled.push_back(std::move(waiter));
    }
    // Let go before the callbacks, so that they don't run with the connection held.
    hold.unlock();

    RefusalHandler handler;
    {
        Lock lock(mutex_);
        handler = refusalHandler_;
    }
    if (handler) {
        for (const Outcome& refusal : refusals)
            handler(refusal.key, refusal.error);
    }
    for (const Waiter& waiter : settled)
        waiter.done(waiter.written);
}

bool SettingsWriter::execute(const Write& write, Outcome* refusal)
{
    const auto writeChanges = [&] {
        for (const SettingChange& change : write.changes) {
            if (!run(change)) {
                refusal->key = change.key;
                return -1;
            }
        }
        return 0;
    };
    return inOneTransaction(db_, writeChanges, &refusal->error) == 0;
}

bool SettingsWriter::run(const SettingChange& change)
{
    switch (change.kind) {
    case SettingChange::Set: {
        // Delete and insert together replace the row, whether or not it exists. Both callers run
        // inside a transaction, which is what lets a failed insert undo the delete.
        if (db_->exec(deleteRowSql_, {change.key, change.position}) != 0)
            return false;
        SqliteQuery insert(db_);
        return insert.prepare(insertSql_) == 0 &&
               insert.bindString(1, change.key.toStdString()) == 0 &&
               insert.bindInt(2, change.position) == 0 &&
               insert.bindString(3, change.value.toStdString()) == 0 && insert.step() == SQL_DONE;
    }
    case SettingChange::RemoveLike:
        return db_->exec(removeSql_, {change.key}) == 0;
    case SettingChange::RemoveTail:
        // The prefix is bound twice, for its length and for the comparison. With "a_b" and
        // position 3 the rows of "a_b/data" from 4 up go, while those of "axb/data" stay.
        return db_->exec(removeTailSql_, {change.key, change.key, change.position}) == 0;
    }
    return false;
}

// Starts from table_ because a refused write can't simply be undone in copy_: a later change may
// have covered the same row. The waiting writes are replayed oldest first, then the open bracket;
// the refused write must be off the queue by now.
void SettingsWriter::rebuildCopy()
{
    copy_ = table_;
    for (const Write& write : queue_) {
        for (const SettingChange& change : write.changes)
            copy_.apply(change);
    }
    for (const SettingChange& change : open_)
        copy_.apply(change);
}

std::vector<SettingsWriter::Waiter> SettingsWriter::settledWaiters()
{
    std::vector<Waiter> settled;
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        if (it->upTo <= settled_) {
            settled.push_back(std::move(*it));
            it = waiters_.erase(it);
        } else {
            ++it;
        }
    }
    return settled;
}

quint64 SettingsWriter::writeCount() const
{
    Lock lock(mutex_);
    return made_;
}

void SettingsWriter::whenWritten(quint64 after, std::function<void(bool)> done)
{
    bool written = true;
    {
        Lock lock(mutex_);
        if (settled_ < made_) {
            waiters_.push_back({after, made_, true, std::move(done)});
            // Writes refused earlier count too: with after 3, made_ 6, settled_ 5 and 4 refused,
            // the answer is false whatever becomes of 6.
            for (quint64 number : refused_)
                waiters_.back().written &= number <= after || number > made_;
            return;
        }
        for (quint64 number : refused_)
            written &= number <= after;
    }
    done(written);
}

bool SettingsWriter::writeNow(const SettingChange& change)
{
    if (!db_)
        return false;
    {
        Lock lock(mutex_);
        // Set afresh on each call: this write covers whatever reached the table before it, so only
        // later writes matter.
        overwritten_[{change.key, change.position}] = false;
    }
    return run(change);
}

void SettingsWriter::publish(const SettingChange& change)
{
    if (!db_)
        return;
    Lock lock(mutex_);
    const auto watched = overwritten_.find({change.key, change.position});
    bool overwritten = watched != overwritten_.end() && watched->second;
    if (watched != overwritten_.end())
        overwritten_.erase(watched);
    for (const Write& write : queue_) {
        for (const SettingChange& waiting : write.changes)
            overwritten = overwritten || waiting.touches(change.key, change.position);
    }
    copy_.apply(change);
    // Example: write 7 sets a row to "a" and waits, a worker stores "b" and commits, then 7
    // reaches the table. The mark is true, so "b" is queued as write 8 and, once that is written,
    // the table agrees with the copy again.
    if (overwritten)
        queue({change});
    else
        table_.apply(change);
}

void SettingsWriter::setRefusalHandler(RefusalHandler handler)
{
    Lock lock(mutex_);
    refusalHandler_ = std::move(handler);
}

} // namespace zor
