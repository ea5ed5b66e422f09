#include "studydb/settings/CurrentDataset.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <gtest/gtest.h>

// No study database is opened in this program, so the database keys stay unregistered.
TEST(UnregisteredSettingsTest, NoDatasetIsCurrentBeforeTheDatabaseKeysExist)
{
    ASSERT_FALSE(SorelSettings::instance()->hasKey(sorel::CurrentDatsetKey));
    EXPECT_EQ(-1, sorel::currentDatasetId());
}
