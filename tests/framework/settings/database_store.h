#pragma once

#include "framework/db/SqliteDb.h"
#include "framework/settings/SettingModel.h"
#include "framework/settings/SettingsController.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace zor_test {

// The database store on the settings table of a SQLite file in a temporary folder.
struct DatabaseStore {
    explicit DatabaseStore(const QString& connection) : db(connection) {}

    // Opens the file of that name in the folder, creates the settings table and makes the store
    // on it; a fatal failure where that does not go through.
    void openStore(const QString& file)
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(db.open(dir.filePath(file).toStdString()), 0);
        model = std::make_unique<zor::SettingModel>(&db);
        ASSERT_EQ(db.createTable(model.get()), 0);
        store = std::make_unique<zor::SettingsController>(&db, model.get());
    }

    QTemporaryDir dir;
    zor::SqliteDb db;
    std::unique_ptr<zor::SettingModel> model;
    std::unique_ptr<zor::SettingsController> store;
};

} // namespace zor_test
