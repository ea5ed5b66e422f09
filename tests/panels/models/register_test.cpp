/*
 * Checks that the panel models registered with ModelRegistry are built on request and bound to the
 * current dataset and design. Both tests fill the database and settings first, call
 * registerPanelModels(), then fetch models by kind and class and look at their state. The registry
 * is reached through static calls and keeps what it builds, so each test ends by clearing it.
 */
#include "../../studydb/support/StudyDbTest.h"

#include "panels/RegisterPanels.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/models/CommonParamTableModel.h"
#include "panels/models/ConstrainIndexTableModels.h"
#include "panels/models/ConstrainTripleReleaseTableModels.h"
#include "panels/models/ReleaseSiteMappingModel.h"
#include "panels/models/SiteSelectionTableModel.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

namespace {

using RegisterPanelModelsTest = StudyDbTest;

TEST_F(RegisterPanelModelsTest, BuildsEachKindForTheCurrentDataset)
{
    const int dataset = addDataset(QStringLiteral("d"));
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
    sorel::registerPanelModels();
    // Registering a second time is deliberate: the lookups below must still work after a repeated
    // call.
    sorel::registerPanelModels();
    using sorel::ModelRegistry::get;
    ASSERT_NE(
        get<sorel::AttributesController>(sorel::AttributesModelKind, sorel::IfMissing::Create),
        nullptr);
    // GiveNull does not ask for a model to be built, so this relies on the registry having kept
    // the controller that the Create call above produced.
    EXPECT_EQ(
        get<sorel::AttributesController>(sorel::AttributesModelKind, sorel::IfMissing::GiveNull)
            ->datasetId(),
        dataset);
    auto* single = get<sorel::AttributeGroupSelectionTableModel>(
        sorel::AttributeGroupSelectionModelKind, sorel::IfMissing::Create);
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->poolAll());
    EXPECT_EQ(single->settingsKey(), sorel::SelectedAttributeGroupsKey);
    // The same class is registered under two kinds. The instances differ in pooling and settings
    // key, so the selection for multiple runs does not overwrite the ordinary one.
    auto* multi = get<sorel::AttributeGroupSelectionTableModel>(
        sorel::MultiRunAttributeGroupSelectionModelKind, sorel::IfMissing::Create);
    ASSERT_NE(multi, nullptr);
    EXPECT_TRUE(multi->poolAll());
    EXPECT_EQ(multi->settingsKey(), sorel::SelectedMultiRunAttributeGroupsKey);
    auto* common =
        get<CommonParamTableModel>(sorel::CommonParamModelKind, sorel::IfMissing::Create);
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->datasetId(), dataset);
    // Models left in the registry would still be tied to this test's dataset when the next test
    // asks for the same kind.
    sorel::ModelRegistry::clear();
}

TEST_F(RegisterPanelModelsTest, BuildsTheDesignsGridsAndTheStoredLotMapping)
{
    const int dataset = addDataset(QStringLiteral("d"));
    const int tagLife = addTagLifeDataset(QStringLiteral("T"));
    // The lot is assigned to the tag-life dataset in the database; the mapping expected at the end
    // comes from this.
    addLot(dataset, QStringLiteral("L"), tagLife);
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::CurrentDatsetKey, dataset);
    settings->setValue(sorel::StudyTypeKey, sorel::TripleReleaseStudy);
    settings->setValue(sorel::UsingVirtualReleaseKey, true);
    // Contradicts the database on purpose by marking column 0 for the lot.
    settings->setValue(sorel::TagLifeGroupMappingKey, QVariantMap{{"0:0", true}});
    sorel::registerPanelModels();
    using sorel::ModelRegistry::get;
    // The design in the settings decides the class, so the triple release grids are expected here.
    EXPECT_NE(get<ConstrainTripleReleaseCaptureTableModel>(sorel::ConstrainCaptureModelKind,
                                                           sorel::IfMissing::Create),
              nullptr);
    EXPECT_NE(get<ConstrainTripleReleaseSurvivalTableModel>(sorel::ConstrainSurvivalModelKind,
                                                            sorel::IfMissing::Create),
              nullptr);
    auto* roles =
        get<ReleaseSiteMappingModel>(sorel::ReleaseSiteMappingModelKind, sorel::IfMissing::Create);
    ASSERT_NE(roles, nullptr);
    // The flag comes from the settings, as the lookup passes no design of its own.
    EXPECT_TRUE(roles->isVirtualRelease());
    EXPECT_NE(get<SiteSelectionTableModel>(sorel::SiteSelectionModelKind, sorel::IfMissing::Create),
              nullptr);
    auto* lots = get<TagLifeGroupMappingModel>(sorel::TagLifeGroupMappingModelKind,
                                               sorel::IfMissing::Create);
    ASSERT_NE(lots, nullptr);
    // The lot's assignment in the database wins over the stored setting: row 0 is marked in column
    // 1 and the entry 0:0 is gone. The whole map is compared, so a leftover entry, even one
    // holding false, would fail.
    EXPECT_EQ(lots->checkMap(), (SorelTableModel::CheckMap{{{0, 1}, true}}));
    sorel::ModelRegistry::clear();
}

} // namespace
