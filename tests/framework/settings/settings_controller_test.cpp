// The database store on a real SQLite file.
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "framework/settings/SettingModel.h"
#include "framework/settings/SettingsController.h"
#include "tests/framework/settings/database_store.h"

#include <gtest/gtest.h>

namespace {

class SettingsControllerTest : public ::testing::Test, protected zor_test::DatabaseStore {
protected:
    SettingsControllerTest() : DatabaseStore(QStringLiteral("settings_store")) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openStore(QStringLiteral("study.db"))); }

    // Puts the condition into the SQL text as it is; the default "1" is true for each row and so
    // counts the whole table.
    int rows(const std::string& where = "1")
    {
        return db.scalar("SELECT COUNT(*) FROM settings WHERE " + where).toInt();
    }
};

TEST(SettingModel, SchemaOfTheSettingsTable)
{
    zor::SettingModel model;
    EXPECT_EQ(zor::SqliteDb::createTableSql(&model),
              "CREATE TABLE `settings` (id INTEGER PRIMARY KEY AUTOINCREMENT, key TEXT, "
              "position INTEGER, value TEXT)");
    // The id is left out so that SQLite assigns it, which leaves three placeholders for the four
    // columns counted below.
    EXPECT_EQ(model.insertSqlNoId(),
              "INSERT INTO settings (`key`, `position`, `value`)  VALUES (?, ?, ?)");
    EXPECT_EQ(model.columnTotal(), 4);
}

TEST_F(SettingsControllerTest, ValuesComeBackAsText)
{
    const struct {
        const char* key;
        QVariant value;
        QString stored;
    } cases[] = {
        {"estimation_ending_criterion", 0.0001, QStringLiteral("0.0001")},
        {"is_bootstrap_active", true, QStringLiteral("true")},
        {"tag_life_corrections_disabled", false, QStringLiteral("false")},
        {"study_type", 2, QStringLiteral("2")},
        {"program_version", QStringLiteral("1.5.3"), QStringLiteral("1.5.3")},
        {"input_files", QByteArray("raw bytes"), QStringLiteral("raw bytes")},
        {"empty", QString(), QString()},
        {"quoted \"key\"", QStringLiteral("it's"), QStringLiteral("it's")},
        {"value", QStringLiteral("a key named like a column"),
         QStringLiteral("a key named like a column")},
    };
    // Writes each value and reads it back with a default that no case stores, so a failed lookup
    // cannot pass for a hit.
    for (const auto& c : cases) {
        const QString key = QString::fromUtf8(c.key);
        store->setValue(key, c.value);
        const QVariant read = store->value(key, QStringLiteral("default"));
        // Numbers and booleans lose their type in the TEXT column; a caller gets a string and has
        // to convert it.
        EXPECT_EQ(read.userType(), QMetaType::QString) << c.key;
        EXPECT_EQ(read.toString(), c.stored) << c.key;
    }
    EXPECT_EQ(store->value(QStringLiteral("missing"), 17).toInt(), 17);
    // Nine cases give nine rows, so reading the missing key has not added one.
    EXPECT_EQ(rows(), 9);
}

TEST_F(SettingsControllerTest, WritingAKeyAgainLeavesOneRow)
{
    store->setValue(QStringLiteral("precision_est"), 4);
    store->setValue(QStringLiteral("precision_est"), 5);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(store->value(QStringLiteral("precision_est"), 0).toInt(), 5);
    // Plain values are kept at position 0.
    EXPECT_EQ(rows("key = 'precision_est' AND position = 0"), 1);
}

TEST_F(SettingsControllerTest, ArraysAreRowsByPosition)
{
    // Prefix and key are joined as "n_data", and the array index becomes the position, so index 2
    // is stored as the row with value '20'.
    store->beginWriteArray(QStringLiteral("n"), 3);
    for (int i = 0; i < 3; ++i) {
        store->setArrayIndex(i);
        store->setValue(QStringLiteral("data"), i * 10);
        // A read while writing uses the plain key.
        EXPECT_FALSE(store->value(QStringLiteral("data"), QVariant()).isValid());
    }
    store->endArray();
    EXPECT_EQ(rows("key = 'n_data'"), 3);
    EXPECT_EQ(rows("key = 'n_data' AND position = 2 AND value = '20'"), 1);

    store->setValue(QStringLiteral("after"), 1);
    EXPECT_EQ(rows("key = 'after' AND position = 0"), 1) << "endArray resets the position";

    // Keys of the same prefix count alike, by distinct position.
    store->beginWriteArray(QStringLiteral("n"), 1);
    // Writes position 3 before 0, with a declared size of 1. Neither that size nor the most recent
    // index may limit what endArray keeps: the highest position written counts, here 3.
    store->setArrayIndex(3);
    store->setValue(QStringLiteral("x"), 3);
    store->setArrayIndex(0);
    store->setValue(QStringLiteral("x"), 0);
    store->endArray();
    // n_data holds positions 0, 1 and 2, and n_x holds 0 and 3. Together these are the distinct
    // positions 0 to 3, hence 4.
    EXPECT_EQ(store->beginReadArray(QStringLiteral("n")), 4);
    store->setArrayIndex(2);
    // The value from the first write is still there after the second one, which wrote only the key
    // "x".
    EXPECT_EQ(store->value(QStringLiteral("data"), QVariant()).toString(), QStringLiteral("20"));
    store->endArray();
    EXPECT_EQ(store->beginReadArray(QStringLiteral("none")), 0);
    store->endArray();
}

// Ending a write removes the rows beyond the last position written, of that array only: a key
// that a LIKE pattern "n_%" would also match keeps its rows.
TEST_F(SettingsControllerTest, AnArrayWriteRemovesItsOldTail)
{
    store->beginWriteArray(QStringLiteral("n"), 3);
    for (int i = 0; i < 3; ++i) {
        store->setArrayIndex(i);
        store->setValue(QStringLiteral("data"), i);
    }
    store->endArray();
    // "nX_data" is the neighbour at risk, because "_" in a LIKE pattern stands for any single
    // character.
    store->beginWriteArray(QStringLiteral("nX"), 3);
    for (int i = 0; i < 3; ++i) {
        store->setArrayIndex(i);
        store->setValue(QStringLiteral("data"), i);
    }
    store->endArray();

    // Only position 0 is written this time, so endArray has to delete positions 1 and 2 of
    // "n_data".
    store->beginWriteArray(QStringLiteral("n"), 1);
    store->setArrayIndex(0);
    store->setValue(QStringLiteral("data"), 7);
    store->endArray();
    EXPECT_EQ(rows("key = 'n_data'"), 1);
    EXPECT_EQ(rows("key = 'n_data' AND position = 0 AND value = '7'"), 1);
    EXPECT_EQ(rows("key = 'nX_data'"), 3);
}

// The key acts as a LIKE pattern: "_" matches any one character and ASCII case is ignored, so
// "a_b", "aXb" and "A_B" all go. "a_b_data" is too long to match and "ab" too short.
TEST_F(SettingsControllerTest, RemoveMatchesWithLike)
{
    for (const char* key : {"a_b", "aXb", "A_B", "a_b_data", "ab"})
        store->setValue(QString::fromLatin1(key), 1);
    store->remove(QStringLiteral("a_b"));
    zor::TableData left;
    // The ordering fixes the row numbers checked below; "_" sorts before "b", so "a_b_data" comes
    // first.
    db.query(&left, "SELECT key FROM settings ORDER BY key");
    ASSERT_EQ(left.rows(), 2);
    EXPECT_EQ(left.stringValue(0, 0), QStringLiteral("a_b_data"));
    EXPECT_EQ(left.stringValue(1, 0), QStringLiteral("ab"));
}

// With the table dropped, the SQL behind each store call fails. Reads must then give the caller's
// default or a size of 0, while setValue and remove only have to return.
TEST_F(SettingsControllerTest, FailuresReadAsTheDefault)
{
    ASSERT_EQ(db.dropTable(model.get()), 0);
    store->setValue(QStringLiteral("k"), 1);
    EXPECT_EQ(store->value(QStringLiteral("k"), QStringLiteral("fallback")).toString(),
              QStringLiteral("fallback"));
    EXPECT_EQ(store->beginReadArray(QStringLiteral("k")), 0);
    store->remove(QStringLiteral("k"));
}

} // namespace
