/*
 * Pins down the settings registry: which of two stores each id writes to, its key name, its
 * default and what a data reset keeps. The tests work on the one SorelSettings instance, write a
 * value under an id, then look in the settings table or in QSettings to see where it landed. That
 * instance is shared by the tests, so the probes remove what they wrote. Later tests check results
 * derived from settings, such as directories and the current dataset.
 */
#include "../support/StudyDbTest.h"

#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QDir>
#include <QSettings>

namespace {

enum Store { PerUser, Database };

struct KeyCase {
    int id;
    const char* name;
    Store store;
    QVariant defaultValue; // invalid: none
};

class SettingsKeysTest : public StudyDbTest {
protected:
    SorelSettings* settings() { return SorelSettings::instance(); }

    // Where a value written under the id lands: the settings table or the
    // per-user store, found by the key name.
    Store storeOf(int id, const QString& name)
    {
        settings()->setValue(id, QStringLiteral("probe"));
        // Exactly one row must carry the name, so a duplicate would count as not stored here.
        const bool inDatabase =
            scalar("SELECT COUNT(*) FROM settings WHERE key = '" + name.toStdString() + "'")
                .toInt() == 1;
        // The value is compared as well as the name, so an old entry under the same name is not
        // taken for the probe.
        const bool perUser = QSettings().value(name).toString() == QStringLiteral("probe");
        settings()->remove(id);
        // A value found in both stores or in neither fails here; the return alone would call both
        // Database and neither PerUser.
        EXPECT_NE(inDatabase, perUser) << name.toStdString();
        return inDatabase ? Database : PerUser;
    }
};

TEST_F(SettingsKeysTest, SpotChecksOfTheKeyTable)
{
    // The stores are searched for these names letter for letter, so a spelling such as
    // current_datset is part of the stored format. A default of {} means the key has none, which
    // differs from false or 0.
    const QVector<KeyCase> cases = {
        {1, "geom_attribute_selection", PerUser, {}},
        {2, "geom_capthist_report", PerUser, {}},
        {7, "clean_exit", PerUser, true},
        {8, "common_params", PerUser, {}},
        {11, "geom_contrain_params_report", PerUser, {}},
        {15, "current_datset", Database, -1},
        {16, "current_tag_life", Database, -1},
        {17, "data_dir", PerUser, QDir::homePath()},
        {18, "db_dir", PerUser, QStringLiteral("db")},
        {19, "db_name", PerUser, QStringLiteral("sorel.db")},
        {20, "db_mr_name", PerUser, QStringLiteral("sorel_mr.db")},
        {21, "db_version", Database, 1},
        {23, "estimation_ending_criterion", Database, 0.0001},
        {24, "full_variance_bootstrap_iterations", Database, 1000},
        {28, "input_files", Database, {}},
        {29, "is_bootstrap_active", Database, false},
        {31, "min_sites", Database, 4},
        {32, "min_releases", Database, 3},
        {37, "optimizer", Database, 0},
        {40, "plot_symbols_release", PerUser, false},
        {42, "precision_est", Database, 4},
        {43, "precision_err", Database, 6},
        {48, "program_name", Database, QStringLiteral("Sorel")},
        {49, "program_version", Database, QStringLiteral("1.5.3")},
        {55, "reports_directory", PerUser, {}},
        {56, "selected_attribute", Database, -1},
        {64, "show_study_design_dialog", PerUser, true},
        {66, "study_type", Database, 2},
        {67, "sub_win_height", PerUser, 600},
        {72, "tag_life_curve", PerUser, {}},
        {73, "tag_life_detection_Site", Database, 0},
        {76, "tag_life_file", Database, {}},
        {80, "tag_life_truncation", PerUser, {}},
        {81, "using_virtual_release", Database, false},
        {82, "geom_main_window", PerUser, {}},
    };
    for (const KeyCase& key : cases) {
        SCOPED_TRACE(key.name);
        const QString name = QString::fromLatin1(key.name);
        ASSERT_TRUE(settings()->hasKey(key.id));
        EXPECT_EQ(key.store, storeOf(key.id, name));
        const QVariant defaultValue = settings()->defaultValue(key.id);
        EXPECT_EQ(key.defaultValue.isValid(), defaultValue.isValid());
        if (key.defaultValue.isValid()) {
            // QVariant may convert when it compares, so an int 4 could equal a double 4.0; the
            // type is checked on its own.
            EXPECT_EQ(key.defaultValue.type(), defaultValue.type());
            EXPECT_EQ(key.defaultValue, defaultValue);
        }
    }
}

TEST_F(SettingsKeysTest, EveryIdButSixtyThreeIsRegisteredInItsStore)
{
    int perUser = 0;
    int database = 0;
    for (int id = 1; id <= 82; ++id) {
        if (id == 63) {
            EXPECT_FALSE(settings()->hasKey(63));
            EXPECT_FALSE(settings()->value(63).isValid());
            continue;
        }
        ASSERT_TRUE(settings()->hasKey(id)) << id;
        // The key name is what a value is stored under; probe through a copy of it.
        const QString marker = QStringLiteral("marker %1").arg(id);
        settings()->setValue(id, marker);
        // Searching by value needs no list of names: "marker 15" is written for id 15 alone, so a
        // row holding it belongs to that id.
        const QVariant stored =
            scalar("SELECT key FROM settings WHERE value = '" + marker.toStdString() + "'");
        if (stored.isValid())
            ++database;
        else
            ++perUser;
        settings()->remove(id);
    }
    // 82 ids less the gap at 63 leave 81, which is 50 + 31. A key that changes stores moves both
    // counts.
    EXPECT_EQ(50, perUser);
    EXPECT_EQ(31, database);
    EXPECT_FALSE(settings()->hasKey(0));
    EXPECT_FALSE(settings()->hasKey(83));
}

TEST_F(SettingsKeysTest, KeepListOfADataReset)
{
    // The order counts too, as vectors compare element by element.
    EXPECT_EQ(std::vector<int>({17, 44, 46, 47, 5, 6, 2, 4, 39, 42, 43}), settings()->keepIds());
}

TEST_F(SettingsKeysTest, DatabaseAlwaysHoldsThisProgramsVersions)
{
    settings()->setValue(sorel::ProgramVersionKey, QStringLiteral("0.9"));
    settings()->setValue(sorel::DbVersionKey, 7);
    // Initialises again over a table that holds 0.9 and 7: the program's own versions must replace
    // the stored ones.
    settings()->initDbSettings(db(), SorelDB::instance()->model(sorel::SettingsTable));
    EXPECT_EQ(QStringLiteral("1.5.3"), settings()->stringValue(sorel::ProgramVersionKey));
    EXPECT_EQ(1, settings()->value(sorel::DbVersionKey).toInt());
    EXPECT_EQ(QStringLiteral("1.5.3"),
              scalar("SELECT value FROM settings WHERE key = 'program_version'").toString());
}

TEST_F(SettingsKeysTest, TagLifeCurveNames)
{
    const QStringList names = {"None", "Non-Parametric", "Weibull 2-parameter",
                               "Weibull 3-parameter", "Vitality"};
    for (int type = 0; type < names.size(); ++type)
        EXPECT_EQ(names[type], SorelSettings::tagLifeCurveName(type));
    // Both sides of the range 0 to 4 give NA.
    EXPECT_EQ(QStringLiteral("NA"), SorelSettings::tagLifeCurveName(5));
    EXPECT_EQ(QStringLiteral("NA"), SorelSettings::tagLifeCurveName(-1));
}

TEST_F(SettingsKeysTest, DirectoryFallsBackToTheProgramsDocumentsFolder)
{
    settings()->remove(sorel::ReportsDirectoryKey);
    const QString expected = zor::ZorSettings::documentsFolder() + QStringLiteral("/ZOR/Sorel");
    EXPECT_EQ(expected, settings()->directory(sorel::ReportsDirectoryKey, false));
    // With false the path is worked out but not created. The check needs a documents folder
    // without a ZOR/Sorel in it.
    EXPECT_FALSE(QDir(expected).exists());

    // The path has a parent, ending in .out, so true must create the whole chain.
    const QString folder = databasePath() + QStringLiteral(".out/reports");
    settings()->setValue(sorel::PrevOutFileKey, folder);
    EXPECT_EQ(folder, settings()->directory(sorel::PrevOutFileKey, true));
    EXPECT_TRUE(QDir(folder).exists());
    settings()->remove(sorel::PrevOutFileKey);
}

} // namespace

TEST_F(SettingsKeysTest, CurrentDatasetIsTheStoredOneOrMinusOneWhenNoneIsStored)
{
    settings()->remove(sorel::CurrentDatsetKey);
    EXPECT_EQ(-1, sorel::currentDatasetId());
    settings()->setValue(sorel::CurrentDatsetKey, 3);
    EXPECT_EQ(3, sorel::currentDatasetId());
    // 0 is a stored id like 3 and must not be read as no dataset.
    settings()->setValue(sorel::CurrentDatsetKey, 0);
    EXPECT_EQ(0, sorel::currentDatasetId());
}
