// A result lets go of its statement under the connection's lock: once released (by a new query,
// also one that fails), it holds nothing of the connection's driver, so that its base class's
// destructor, which runs after the lock is given up, has nothing of the connection to finalise
// while another thread uses it.
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TableDataRelease, AReleasedResultHoldsNothingOfTheConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zor::SqliteDb db(QStringLiteral("release_test"));
    ASSERT_EQ(0, db.open(dir.filePath(QStringLiteral("study.db")).toStdString()));
    ASSERT_EQ(0, db.exec("CREATE TABLE t (x INTEGER)"));
    ASSERT_EQ(0, db.exec("INSERT INTO t VALUES (1), (2)"));
    const QSqlDriver* driver = db.handle().driver();

    zor::TableData data(&db, "SELECT x FROM t");
    ASSERT_EQ(2, data.rows());
    ASSERT_EQ(driver, data.query().driver());

    data.setQuery(&db, QStringLiteral("SELECT x FROM no_such_table"));
    EXPECT_EQ(-1, data.rows());
    EXPECT_NE(driver, data.query().driver());
}

} // namespace
