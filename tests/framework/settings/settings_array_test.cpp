// Arrays of values under one id, in the per-user store and in the database store.
#include "tests/framework/settings/database_store.h"
#include "tests/framework/settings/memory_store.h"

#include <gtest/gtest.h>

using zor_test::TestSettings;

namespace {

enum class Store { User, Database };

// Runs each test once per store. The DatabaseStore base is constructed in both cases but opened
// only for Store::Database. As a base it is destroyed after the settings member, so the store
// outlives the settings that were given a pointer to it.
class SettingsArray : public ::testing::TestWithParam<Store>, protected zor_test::DatabaseStore {
protected:
    SettingsArray() : DatabaseStore(QStringLiteral("settings_array")) {}
    void SetUp() override
    {
        if (GetParam() == Store::Database) {
            // A fatal failure inside openStore returns only from openStore; this wrapper also ends
            // SetUp, before a null store could be added.
            ASSERT_NO_FATAL_FAILURE(openStore(QStringLiteral("s.db")));
            settings.addProxy(store.get());
        }
        settings.registerSetting(5, QStringLiteral("release_site_mapping"));
        settings.registerSetting(6, QStringLiteral("plain"));
    }

    // Turns each element into a string, so results compare alike whatever variant type a store
    // returns.
    static QList<QVariant> texts(const QList<QVariant>& values)
    {
        QList<QVariant> list;
        for (const QVariant& v : values)
            list << v.toString();
        return list;
    }

    TestSettings settings;
};

TEST_P(SettingsArray, WholeArraysAndElements)
{
    EXPECT_TRUE(settings.arrayValue(5).isEmpty());
    const QList<QVariant> values{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                 QStringLiteral("d")};
    settings.setArrayValue(5, values);
    EXPECT_EQ(texts(settings.arrayValue(5)), values);
    EXPECT_EQ(settings.arrayElement(5, 3).toString(), QStringLiteral("d"));
    // Four elements make 0 to 3 the valid indices; 4 and -1 read as invalid variants.
    EXPECT_FALSE(settings.arrayElement(5, 4).isValid());
    EXPECT_FALSE(settings.arrayElement(5, -1).isValid());

    settings.setArrayElement(5, 1, QStringLiteral("B"));
    EXPECT_EQ(settings.elementValue(5, 1).toString(), QStringLiteral("B"));
    // Writes outside the array are ignored: it neither grows to a fifth element nor changes an
    // existing one.
    settings.setArrayElement(5, 4, QStringLiteral("beyond"));
    settings.setArrayElement(5, -1, QStringLiteral("before"));
    EXPECT_EQ(texts(settings.arrayValue(5)),
              (QList<QVariant>{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c"),
                               QStringLiteral("d")}));

    // Id 99 was never registered, so the read gives an invalid variant.
    EXPECT_FALSE(settings.elementValue(99, 0).isValid());
    settings.setElementValue(5, 2, QStringLiteral("C"));
    // Index -1 addresses the plain value of the id, which stringValue then reads.
    settings.setElementValue(6, -1, QStringLiteral("plain value"));
    EXPECT_EQ(settings.elementValue(5, 2).toString(), QStringLiteral("C"));
    EXPECT_EQ(settings.stringValue(6), QStringLiteral("plain value"));
}

TEST_P(SettingsArray, RewritingWithFewerElementsDropsTheOldTail)
{
    settings.setArrayValue(5, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Shrinks the array from three elements to one and then to none; "b" and "c" must not
    // reappear.
    settings.setArrayValue(5, {QStringLiteral("x")});
    EXPECT_EQ(texts(settings.arrayValue(5)), (QList<QVariant>{QStringLiteral("x")}));
    settings.setArrayValue(5, {});
    EXPECT_TRUE(settings.arrayValue(5).isEmpty());
}

// The lambda's text ends the test name, as in Stores/SettingsArray.WholeArraysAndElements/User,
// and may hold only characters that are valid there.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsArray, ::testing::Values(Store::User, Store::Database),
                         [](const auto& info) {
                             return info.param == Store::User ? "User" : "Database";
                         });

} // namespace
