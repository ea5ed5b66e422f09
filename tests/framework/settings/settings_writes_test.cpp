// How the database store's writes reach the settings table: each setting's write in one
// transaction, never inside another's, in the order made; refusals; writes inside the caller's
// own transaction.
#include "framework/db/RowCursor.h"
#include "framework/db/SqliteTransaction.h"
#include "tests/framework/settings/database_store.h"
#include "tests/framework/settings/memory_store.h"
#include "tests/support/Latch.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using zor_test::TestSettings;

namespace {

enum Id { Precision = 42, Used = 70, Mapping = 53 };

const char* const ReadOnlyText = "settings are read-only";

// A worker thread with a transaction open on the connection (one row written in it), which it
// commits or rolls back when told. The transaction holds the connection meanwhile.
class OpenTransaction {
public:
    OpenTransaction(zor::SqliteDb& db, bool commit)
        : thread_([this, &db, commit] {
              zor::SqliteTransaction transaction(&db);
              opened_ = transaction.begun() == 0 &&
                        db.exec("INSERT INTO results VALUES (1)") == 0;
              ready_.open();
              end_.wait();
              // A rolled-back transaction ends with the object.
              ended_ = !commit || transaction.commit() == 0;
          })
    {
        ready_.wait();
    }
    ~OpenTransaction()
    {
        if (thread_.joinable())
            end();
    }
    bool opened() const { return opened_; }
    // Commits or rolls back; true when a commit went through.
    bool end()
    {
        end_.open();
        thread_.join();
        return ended_;
    }

private:
    sorel_test::Latch ready_;
    sorel_test::Latch end_;
    bool opened_ = false;
    bool ended_ = false;
    std::thread thread_;
};

class SettingsWritesTest : public ::testing::Test, protected zor_test::DatabaseStore {
protected:
    SettingsWritesTest() : DatabaseStore(QStringLiteral("settings_writes")) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openStore(QStringLiteral("s.db")));
        ASSERT_EQ(db.exec("CREATE TABLE results (v INTEGER)"), 0);
        settings.addProxy(store.get());
        settings.registerSetting(Precision, QStringLiteral("precision_est"), 4);
        settings.registerSetting(Used, QStringLiteral("tag_life_bootstrap_iterations_used"), 0);
        settings.registerSetting(Mapping, QStringLiteral("release_site_mapping"));
    }

    std::string path() const { return dir.filePath(QStringLiteral("s.db")).toStdString(); }

    // The table's text for a plain setting; invalid without a row.
    QVariant stored(const QString& key)
    {
        return db.scalar("SELECT value FROM settings WHERE key = ? AND position = 0", {key});
    }
    QStringList storedArray()
    {
        QStringList values;
        for (int i = 0; i < 10; ++i) {
            const QVariant value = db.scalar("SELECT value FROM settings WHERE key = "
                                             "'release_site_mapping_data' AND position = ?",
                                             {i});
            if (value.isValid())
                values << value.toString();
        }
        return values;
    }
    QStringList readArray()
    {
        QStringList values;
        for (const QVariant& value : settings.arrayValue(Mapping))
            values << value.toString();
        return values;
    }
    // Makes the table refuse the inserts the condition selects.
    void refuseInserts(const std::string& when = "1")
    {
        ASSERT_EQ(db.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN " + when +
                          " BEGIN SELECT RAISE(ABORT, '" + ReadOnlyText + "'); END"),
                  0)
            << db.lastErrorText();
    }

    // Asks whenWritten about the writes made after mark: each answer is counted in answers and
    // kept in written.
    void askWhenWritten(zor::ZorSettings::WriteMark mark)
    {
        settings.whenWritten(mark, &receiver, [this](bool ok) {
            ++answers;
            written = ok;
        });
    }

    TestSettings settings;
    QObject receiver;
    int answers = 0;
    bool written = false;
};

// The write's removal of the old row and its insert of the new one are one transaction.
TEST_F(SettingsWritesTest, ARefusedWriteLeavesTheEarlierValueAndIsReported)
{
    settings.setValue(Precision, 7);
    refuseInserts();
    QSignalSpy refused(&settings, &zor::ZorSettings::writeRefused);
    const zor::ZorSettings::WriteMark mark = settings.writeMark();
    settings.setValue(Precision, 8);

    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("7"));
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("7"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toString(), QStringLiteral("precision_est"));
    EXPECT_EQ(refused[0][1].toString(), QString::fromLatin1(ReadOnlyText));

    written = true;
    askWhenWritten(mark);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(written);
    // A later mark does not count the refusal before it.
    askWhenWritten(settings.writeMark());
    EXPECT_EQ(answers, 2);
    EXPECT_TRUE(written);
}

TEST_F(SettingsWritesTest, AnArrayIsWrittenWholeOrNotAtAll)
{
    settings.setArrayValue(Mapping,
                           {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    refuseInserts("NEW.position = 2");
    settings.setArrayValue(Mapping,
                           {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    EXPECT_EQ(storedArray(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(readArray(), (QStringList{"a", "b", "c"}));
}

TEST_F(SettingsWritesTest, AGroupOfWritesReachesTheTableTogetherOrNotAtAll)
{
    settings.setValue(Precision, 7);
    settings.setValue(Used, 1);
    refuseInserts("NEW.key = 'tag_life_bootstrap_iterations_used'");
    QSignalSpy refused(&settings, &zor::ZorSettings::writeRefused);
    {
        const zor::ZorSettings::WriteGroup group(settings);
        settings.setValue(Precision, 8);
        settings.setValue(Used, 2);
        EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("8"));
    }
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("7"));
    EXPECT_EQ(settings.value(Used).toString(), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("7"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toString(), QStringLiteral("tag_life_bootstrap_iterations_used"));

    ASSERT_EQ(db.exec("DROP TRIGGER refuse"), 0);
    {
        const zor::ZorSettings::WriteGroup group(settings);
        settings.setValue(Precision, 8);
        settings.setValue(Used, 2);
    }
    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("8"));
    EXPECT_EQ(stored(QStringLiteral("tag_life_bootstrap_iterations_used")).toString(),
              QStringLiteral("2"));
}

// A write made while another thread has a transaction open would join it and be rolled back
// with it: it waits for the transaction's end instead, and readers see it meanwhile.
TEST_F(SettingsWritesTest, AWriteWaitsForAnotherThreadsTransactionInsteadOfJoiningIt)
{
    settings.setValue(Precision, 7);
    zor::SqliteDb probe(QStringLiteral("settings_writes_probe"));
    ASSERT_EQ(probe.open(path()), 0);
    OpenTransaction worker(db, false);
    ASSERT_TRUE(worker.opened());
    settings.setValue(Precision, 8);
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("8"));
    // The table as another connection reads it while the transaction holds this one.
    EXPECT_EQ(probe.scalar("SELECT value FROM settings WHERE key = 'precision_est'").toString(),
              QStringLiteral("7"));
    ASSERT_TRUE(worker.end());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM results").toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("8"));
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("8"));
}

// Setting a value the table holds makes no write of its own, unless writes wait before it: then
// it keeps its place in their order.
TEST_F(SettingsWritesTest, AValueTheTableHoldsIsNotWrittenAgain)
{
    settings.setValue(Precision, 7);
    const quint64 writes = store->writeCount();
    settings.setValue(Precision, 7);
    EXPECT_EQ(store->writeCount(), writes);
    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("7"));

    OpenTransaction worker(db, true);
    ASSERT_TRUE(worker.opened());
    settings.setValue(Precision, 8);
    settings.setValue(Precision, 7);
    EXPECT_EQ(store->writeCount(), writes + 2);
    ASSERT_TRUE(worker.end());
    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("7"));
    EXPECT_EQ(settings.value(Precision).toInt(), 7);
    // A default the table has no row for is written.
    settings.setValue(Used, 0);
    EXPECT_EQ(store->writeCount(), writes + 3);
    EXPECT_EQ(stored(QStringLiteral("tag_life_bootstrap_iterations_used")).toString(),
              QStringLiteral("0"));
}

TEST_F(SettingsWritesTest, WaitingWritesReachTheTableInTheOrderMade)
{
    settings.setValue(Used, 3);
    OpenTransaction worker(db, true);
    const zor::ZorSettings::WriteMark mark = settings.writeMark();
    settings.setValue(Precision, 1);
    settings.setValue(Precision, 2);
    settings.setArrayValue(Mapping,
                           {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    settings.setArrayValue(Mapping, {QStringLiteral("x")});
    settings.remove(Used);
    settings.setValue(Used, 5);
    settings.remove(Used);

    askWhenWritten(mark);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("2"));
    EXPECT_EQ(readArray(), QStringList{"x"});
    EXPECT_EQ(settings.value(Used).toInt(), 0) << "the default";

    ASSERT_TRUE(worker.end());
    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("2"));
    EXPECT_EQ(storedArray(), QStringList{"x"});
    EXPECT_FALSE(stored(QStringLiteral("tag_life_bootstrap_iterations_used")).isValid());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM results").toInt(), 1);
    // The answer comes on the receiver's thread.
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 10000));
    EXPECT_TRUE(written);
}

TEST_F(SettingsWritesTest, AWaitingWriteThatIsRefusedLaterIsTakenBack)
{
    settings.setValue(Precision, 7);
    refuseInserts("NEW.value = '8'");
    QSignalSpy refused(&settings, &zor::ZorSettings::writeRefused);
    OpenTransaction worker(db, true);
    const zor::ZorSettings::WriteMark mark = settings.writeMark();
    settings.setValue(Precision, 8);
    settings.setValue(Used, 9);
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("8"));

    written = true;
    askWhenWritten(mark);
    ASSERT_TRUE(worker.end());
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("7"));
    EXPECT_EQ(settings.value(Used).toString(), QStringLiteral("9"));
    EXPECT_EQ(stored(QStringLiteral("precision_est")).toString(), QStringLiteral("7"));
    EXPECT_EQ(stored(QStringLiteral("tag_life_bootstrap_iterations_used")).toString(),
              QStringLiteral("9"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toString(), QStringLiteral("precision_est"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers == 1; }, 10000));
    EXPECT_FALSE(written);
}

TEST_F(SettingsWritesTest, AWriteInTheCallersTransactionShowsOnlyWithItsCommit)
{
    const QString key = QStringLiteral("tag_life_bootstrap_iterations_used");
    settings.setValue(Used, 10);

    {
        zor::SqliteTransaction transaction(&db);
        ASSERT_EQ(transaction.begun(), 0);
        const zor::ZorSettings::TransactionWrite used = settings.writeInTransaction(Used, 100);
        EXPECT_TRUE(used.written);
        EXPECT_EQ(settings.value(Used).toInt(), 10);
        EXPECT_EQ(stored(key).toString(), QStringLiteral("100")) << "in the open transaction";
        ASSERT_EQ(transaction.commit(), 0);
        settings.publish(used);
    }
    EXPECT_EQ(settings.value(Used).toInt(), 100);
    EXPECT_EQ(stored(key).toString(), QStringLiteral("100"));

    {
        zor::SqliteTransaction dropped(&db);
        ASSERT_EQ(dropped.begun(), 0);
        EXPECT_TRUE(settings.writeInTransaction(Used, 200).written);
    }
    EXPECT_EQ(settings.value(Used).toInt(), 100);
    EXPECT_EQ(stored(key).toString(), QStringLiteral("100"));

    refuseInserts();
    {
        zor::SqliteTransaction refused(&db);
        ASSERT_EQ(refused.begun(), 0);
        EXPECT_FALSE(settings.writeInTransaction(Used, 300).written);
    }
    EXPECT_EQ(settings.value(Used).toInt(), 100);
}

// A write made before a worker's commit, and waiting for it, reaches the table after the
// worker's write in the transaction: the worker's value counts as the later one.
TEST_F(SettingsWritesTest, ACommittedWriteStaysAfterAnEarlierWriteThatWaitedForTheCommit)
{
    const QString key = QStringLiteral("tag_life_bootstrap_iterations_used");
    sorel_test::Latch wroteInTransaction;
    sorel_test::Latch commit;
    bool committed = false;
    std::thread worker([&] {
        zor::SqliteTransaction transaction(&db);
        const bool began = transaction.begun() == 0;
        const zor::ZorSettings::TransactionWrite used = settings.writeInTransaction(Used, 100);
        wroteInTransaction.open();
        commit.wait();
        committed = began && used.written && transaction.commit() == 0;
        if (committed)
            settings.publish(used);
    });
    wroteInTransaction.wait();
    settings.setValue(Used, 5);
    EXPECT_EQ(settings.value(Used).toInt(), 5);
    commit.open();
    worker.join();
    ASSERT_TRUE(committed) << db.lastErrorText();
    EXPECT_EQ(settings.value(Used).toInt(), 100);
    EXPECT_EQ(stored(key).toString(), QStringLiteral("100"));
}

// A write this thread makes while it reads the connection waits for the end of the read; the
// connection's closing does not wait for that.
TEST_F(SettingsWritesTest, AWaitingWriteReachesTheTableBeforeTheConnectionCloses)
{
    settings.setValue(Precision, 7);
    zor::SqliteDb probe(QStringLiteral("settings_writes_probe"));
    ASSERT_EQ(probe.open(path()), 0);
    const std::string select = "SELECT value FROM settings WHERE key = 'precision_est'";
    {
        zor::RowCursor rows(&db, "SELECT 1");
        settings.setValue(Precision, 8);
        EXPECT_EQ(probe.scalar(select).toString(), QStringLiteral("7"));
        ASSERT_EQ(db.close(), 0);
        EXPECT_EQ(probe.scalar(select).toString(), QStringLiteral("8"));
    }
    EXPECT_EQ(settings.value(Precision).toString(), QStringLiteral("8"));
}

} // namespace
