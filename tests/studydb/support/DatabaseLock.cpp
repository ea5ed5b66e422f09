/*
 * Opens a second SQLite connection on the file and leaves a transaction open on it, so its lock
 * lasts until the destructor rolls back.
 */
#include "DatabaseLock.h"

#include "framework/db/SqliteDb.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

// Qt replaces a connection that is added again under the same name, so only one lock can exist at
// a time.
const QString ConnectionName = QStringLiteral("database-lock");

} // namespace

DatabaseLock::DatabaseLock(const QString& path, Kind kind, zor::SqliteDb* waiting)
    : waiting_(waiting)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    if (kind == Write) {
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
    } else if (kind == Exclusive) {
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN EXCLUSIVE")));
    } else {
        // A plain BEGIN locks nothing yet: the read below takes the shared lock, which the open
        // transaction then keeps.
        EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("BEGIN")));
        QSqlQuery read(db);
        EXPECT_TRUE(read.exec(QStringLiteral("SELECT COUNT(*) FROM settings")) && read.next());
    }
    if (waiting_) {
        EXPECT_EQ(0, waiting_->exec("PRAGMA busy_timeout = 100"));
    }
}

DatabaseLock::~DatabaseLock()
{
    if (waiting_) {
        EXPECT_EQ(0, waiting_->exec("PRAGMA busy_timeout = 5000"));
    }
    {
        // This handle must be gone before removeDatabase, hence the block around it.
        QSqlDatabase db = QSqlDatabase::database(ConnectionName);
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        db.close();
    }
    QSqlDatabase::removeDatabase(ConnectionName);
}
