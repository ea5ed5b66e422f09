#include "../../studydb/support/StudyDbTest.h"

#include "panels/RegisterPanels.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/models/CommonParamTableModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

namespace {

using RegisterPanelModelsTest = StudyDbTest;

TEST_F(RegisterPanelModelsTest, BuildsEachKindForTheCurrentDataset)
{
    const int dataset = addDataset(QStringLiteral("d"));
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
    sorel::registerPanelModels();
    sorel::registerPanelModels();
    using sorel::ModelRegistry::get;
    ASSERT_NE(get<sorel::AttributesController>(sorel::AttributesModelKind, true), nullptr);
    EXPECT_EQ(get<sorel::AttributesController>(sorel::AttributesModelKind, false)->datasetId(),
              dataset);
    auto* single = get<sorel::AttributeGroupSelectionTableModel>(
        sorel::AttributeGroupSelectionModelKind, true);
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->poolAll());
    EXPECT_EQ(single->settingsKey(), sorel::SelectedAttributeGroupsKey);
    auto* multi = get<sorel::AttributeGroupSelectionTableModel>(
        sorel::MultiRunAttributeGroupSelectionModelKind, true);
    ASSERT_NE(multi, nullptr);
    EXPECT_TRUE(multi->poolAll());
    EXPECT_EQ(multi->settingsKey(), sorel::SelectedMultiRunAttributeGroupsKey);
    auto* common = get<CommonParamTableModel>(sorel::CommonParamModelKind, true);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->datasetId(), dataset);
    sorel::ModelRegistry::clear();
}

} // namespace
