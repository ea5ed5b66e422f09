// Registration, values, stores, reset and the per-user store on disk.
#include "tests/framework/settings/memory_store.h"

#include <QDir>
#include <QSettings>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

using zor_test::MemoryStore;
using zor_test::TestSettings;

namespace {

TEST(ZorSettings, UnregisteredIdsReadInvalidAndIgnoreWrites)
{
    TestSettings settings;
    EXPECT_FALSE(settings.hasKey(9));
    EXPECT_FALSE(settings.value(9).isValid());
    EXPECT_FALSE(settings.defaultValue(9).isValid());
    settings.setValue(9, 4);
    settings.remove(9);
    EXPECT_FALSE(settings.hasKey(9));
    EXPECT_FALSE(settings.value(9).isValid());
    // A QSettings made without arguments opens the application's default store, so an empty key
    // list shows that the write to id 9 left no stray entry there.
    EXPECT_TRUE(QSettings().allKeys().isEmpty());
}

TEST(ZorSettings, ArrayWritesOfAnUnregisteredIdLeaveTheStoreAlone)
{
    TestSettings settings;
    settings.registerSetting(1, QStringLiteral("geom_main_window"));
    // This value is the witness. If the missing key were passed on as an empty one, an array write
    // that first removes the old entries could clear the whole store, since QSettings::remove with
    // an empty key removes every key in the current group.
    settings.setValue(1, QStringLiteral("kept"));
    settings.setArrayValue(9, {1, 2});
    settings.setArrayElement(9, 0, 3);
    settings.setElementValue(9, 1, 4);
    EXPECT_EQ(settings.stringValue(1), QStringLiteral("kept"));
    // The whole key list is compared, so a leftover array size or element entry would fail the
    // test too.
    EXPECT_EQ(QSettings().allKeys(), QStringList{QStringLiteral("geom_main_window")});
    EXPECT_TRUE(settings.arrayValue(9).isEmpty());
}

TEST(ZorSettings, RegistrationDefaultsAndValues)
{
    TestSettings settings;
    settings.registerSetting(5, QStringLiteral("five"), 3);
    settings.registerSetting(5, QStringLiteral("five"), QVariant());
    EXPECT_EQ(settings.defaultValue(5).toInt(), 3) << "a null default keeps the earlier one";
    EXPECT_EQ(settings.value(5).toInt(), 3);

    settings.registerSetting(6, QStringLiteral("six"));
    EXPECT_TRUE(settings.hasKey(6));
    EXPECT_FALSE(settings.value(6).isValid());

    settings.setValue(5, 11);
    settings.setValue(6, QStringLiteral("text"));
    EXPECT_EQ(settings.value(5).toInt(), 11);
    EXPECT_EQ(settings.stringValue(6), QStringLiteral("text"));
    EXPECT_EQ(QSettings().value(QStringLiteral("six")).toString(), QStringLiteral("text"));

    // Removing drops the stored 11 but not the registration, so reads fall back to the default of
    // 3.
    settings.remove(5);
    EXPECT_EQ(settings.value(5).toInt(), 3);
    settings.setErrorText(QStringLiteral("Unable to create db path."));
    EXPECT_EQ(settings.errorText(), QStringLiteral("Unable to create db path."));
}

TEST(ZorSettings, IdsGoToTheStoreAddedLastAtRegistration)
{
    TestSettings settings;
    MemoryStore memory;
    settings.registerSetting(1, QStringLiteral("user_key"), 1);
    // The store is noted before another is added, to show below that setting 1 stays with the
    // store it was registered under. An id that was never registered, such as 77, gets the store
    // added last.
    zor::ZorSettingsProxy* userStore = settings.proxyFor(1);
    settings.addProxy(&memory);
    settings.registerSetting(2, QStringLiteral("study_key"), 2);
    EXPECT_EQ(settings.proxyFor(1), userStore);
    EXPECT_EQ(settings.proxyFor(2), &memory);
    EXPECT_EQ(settings.proxyFor(77), &memory);

    settings.setValue(1, 10);
    settings.setValue(2, 20);
    EXPECT_EQ(memory.values.value(QStringLiteral("study_key")).toInt(), 20);
    EXPECT_FALSE(memory.values.contains(QStringLiteral("user_key")));
    EXPECT_EQ(QSettings().value(QStringLiteral("user_key")).toInt(), 10);
}

TEST(ZorSettings, ResetKeepsTheKeepIdsUnlessAll)
{
    TestSettings settings;
    MemoryStore memory;
    // The defaults are a hundred times the id and the values written below are the id itself, so a
    // read tells which it got: 3 is stored, 300 is the default. These three ids go to the per-user
    // store, 42 and 50 to the memory store.
    for (int id : {3, 17, 20})
        settings.registerSetting(id, QStringLiteral("q%1").arg(id), id * 100);
    settings.addProxy(&memory);
    for (int id : {42, 50})
        settings.registerSetting(id, QStringLiteral("d%1").arg(id));
    // One id of each store is kept, so the reset has to respect the list in both.
    settings.setKeepIds({17, 42});
    for (int id : {3, 17, 20, 42, 50})
        settings.setValue(id, id);

    settings.reset(false);
    EXPECT_EQ(settings.value(17).toInt(), 17);
    EXPECT_EQ(settings.value(42).toInt(), 42);
    EXPECT_EQ(settings.value(3).toInt(), 300) << "back to its default";
    EXPECT_EQ(settings.value(20).toInt(), 2000);
    // Setting 50 was registered without a default, so after its removal nothing is left to read.
    EXPECT_FALSE(settings.value(50).isValid());

    // A full reset ignores the keep list: 17 falls back to 1700, and 42, which has no default,
    // reads invalid.
    settings.reset(true);
    EXPECT_EQ(settings.value(17).toInt(), 1700);
    EXPECT_FALSE(settings.value(42).isValid());
    EXPECT_TRUE(memory.values.isEmpty());
}

TEST(ZorSettings, WriteDefaultsLeavesStoredValues)
{
    TestSettings settings;
    settings.registerSetting(1, QStringLiteral("a"), 1);
    settings.setValue(1, 5);
    // The default is 1 and the stored value 5; writing the defaults must not replace a value
    // already there.
    settings.writeDefaults();
    EXPECT_EQ(settings.value(1).toInt(), 5);
}

TEST(ZorSettings, SetDirFromFileStoresTheFolder)
{
    TestSettings settings;
    settings.registerSetting(17, QStringLiteral("data_dir"));
    settings.setDirFromFile(17, QStringLiteral("/data/study/fish.csv"));
    EXPECT_EQ(settings.stringValue(17), QStringLiteral("/data/study"));
}

TEST(ZorSettings, PerUserStoreIsTheNativeFileOfZorSorel)
{
    {
        // The inner scope ends the settings object before its file is opened by path.
        TestSettings settings;
        settings.registerSetting(1, QStringLiteral("geom_main_window"));
        settings.setValue(1, QStringLiteral("kept"));
    }
    const QString file = QSettings().fileName();
    // QSettings builds the end of this path from the organisation and application names. The file
    // is then read as INI, the form of Qt's native .conf files on Unix.
    EXPECT_TRUE(file.endsWith(QStringLiteral("/ZOR/Sorel.conf"))) << file.toStdString();
    QSettings reread(file, QSettings::IniFormat);
    EXPECT_EQ(reread.value(QStringLiteral("geom_main_window")).toString(), QStringLiteral("kept"));
}

TEST(ZorSettings, ReadsAndWritesFromWorkerThreads)
{
    TestSettings settings;
    MemoryStore memory;
    // Settings 1 to 4 belong to the per-user store and setting 10 to the memory store, so the
    // threads use both stores at once.
    for (int id = 1; id <= 4; ++id)
        settings.registerSetting(id, QStringLiteral("user%1").arg(id), 0);
    settings.addProxy(&memory);
    settings.registerSetting(10, QStringLiteral("list"));

    std::vector<std::unique_ptr<QThread>> workers;
    for (int id = 1; id <= 4; ++id) {
        // The id is captured by copy because the loop changes it while the threads already run.
        workers.emplace_back(QThread::create([&settings, id] {
            for (int i = 1; i <= 300; ++i) {
                settings.setValue(id, i);
                settings.value(id);
                settings.setArrayValue(10, {id, i});
                settings.arrayValue(10);
            }
        }));
        workers.back()->start();
    }
    for (auto& worker : workers)
        ASSERT_TRUE(worker->wait(60000));
    // Each of these settings has a single writer, whose last value is 300.
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(settings.value(id).toInt(), 300);
    // All four threads write this list, so which id ends up first is left open. The last write of
    // all is some thread's final one, though, so the second element must be 300, and a size of 2
    // shows that no two writes were mixed.
    const QList<QVariant> last = settings.arrayValue(10);
    ASSERT_EQ(last.size(), 2);
    EXPECT_EQ(last.at(1).toInt(), 300);
}

} // namespace
