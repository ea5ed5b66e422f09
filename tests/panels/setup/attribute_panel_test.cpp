/*
 * Checks the attribute panel together with its two models, one listing the attributes of the
 * dataset and one holding the groups of the chosen attribute. A choice goes from the combo box, or
 * from a click on the grid, into the group model and reaches SorelSettings on Apply, while Reset
 * and a confirmed close bring back the stored ticks. The panel takes its starting state from the
 * settings, so tests write the attribute or the groups they need before they call panel().
 */
#include "../../support/ScriptedPrompter.h"
#include "../support/PanelModelTest.h"

#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/setup/AttributeGroupSelectionWidget.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QPushButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Attributes 4 (groups a, b) and 7 (groups x, y) of the current dataset.
class AttributePanelTest : public PanelModelTest {
protected:
    void SetUp() override
    {
        PanelModelTest::SetUp();
        dataset = addDataset(QStringLiteral("d"));
        insert("INSERT INTO attributes (id, dataset_id, name) VALUES (4, ?, 'origin')", {dataset});
        insert("INSERT INTO attributes (id, dataset_id, name) VALUES (7, ?, 'size')", {dataset});
        // Inserted in this order, a, b, x and y are grid rows 0 to 3. Stored ticks use those rows
        // as "row:column", so x is "2:2" even when it is shown in view row 0.
        for (const auto& [attribute, name] :
             std::vector<std::pair<int, const char*>>{{4, "a"}, {4, "b"}, {7, "x"}, {7, "y"}})
            insert("INSERT INTO attribute_groups (attribute_id, name, selected) VALUES (?, ?, 1)",
                   {attribute, QString::fromLatin1(name)});
        SorelSettings* settings = SorelSettings::instance();
        settings->setValue(sorel::CurrentDatsetKey, dataset);
        // With -1 and no stored groups nothing has been chosen yet, and the panel starts with
        // every group ticked.
        settings->setValue(sorel::SelectedAttributeKey, -1);
        settings->remove(sorel::SelectedAttributeGroupsKey);
        attributes = std::make_unique<sorel::AttributesController>(dataset);
        groups = std::make_unique<sorel::AttributeGroupSelectionTableModel>(
            dataset, false, sorel::SelectedAttributeGroupsKey);
    }

    // Built on demand and not in SetUp, so that a test can write settings first. The panel gets
    // plain pointers to the fixture's models, which outlive it because the tests keep the panel in
    // a local variable.
    std::unique_ptr<AttributeGroupSelectionWidget> panel()
    {
        return std::make_unique<AttributeGroupSelectionWidget>(groups.get(), attributes.get());
    }

    int dataset = 0;
    std::unique_ptr<sorel::AttributesController> attributes;
    std::unique_ptr<sorel::AttributeGroupSelectionTableModel> groups;
};

TEST_F(AttributePanelTest, ChoosingAnotherAttributeEnablesApplyButNotReset)
{
    SorelSettings::instance()->setValue(sorel::SelectedAttributeKey, 4);
    auto p = panel();
    EXPECT_EQ(p->attributeComboBox_->currentText(), QStringLiteral("origin"));
    EXPECT_EQ(SorelSettings::instance()->value(sorel::SelectedAttributeKey).toInt(), 4);
    EXPECT_FALSE(p->applyButton_->isEnabled());
    EXPECT_EQ(p->restButton_->objectName(), QStringLiteral("restButton_"));
    // Index 1 is 'size', attribute 7. The grid switches at once while the setting still says 4,
    // and that difference enables Apply. Reset stays off because no tick has been changed.
    p->attributeComboBox_->setCurrentIndex(1);
    EXPECT_EQ(groups->attributeId(), 7);
    EXPECT_TRUE(p->applyButton_->isEnabled());
    EXPECT_FALSE(p->restButton_->isEnabled());
    QSignalSpy applied(p.get(), &AttributeGroupSelectionWidget::selectionChanged);
    p->applyButton_->click();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(SorelSettings::instance()->value(sorel::SelectedAttributeKey).toInt(), 7);
    EXPECT_FALSE(p->applyButton_->isEnabled());
}

TEST_F(AttributePanelTest, SelectAllFollowsTheGridAndResetRestoresIt)
{
    auto p = panel();
    EXPECT_TRUE(p->selectAllCheckBox_->isChecked());
    // Column 2 holds the ticks. Unticking one of the two groups clears Select all, and that change
    // must not travel back to the grid, where it would untick the other group as well.
    click(*groups, 0, 2);
    EXPECT_FALSE(p->selectAllCheckBox_->isChecked());
    EXPECT_EQ(groups->selectedGroups().size(), 1) << "clearing the box unchecked nothing more";
    EXPECT_TRUE(p->applyButton_->isEnabled());
    EXPECT_TRUE(p->restButton_->isEnabled());
    click(*groups, 0, 2);
    EXPECT_TRUE(p->selectAllCheckBox_->isChecked());
    EXPECT_FALSE(p->restButton_->isEnabled());
    // Changed at the box itself, the state does go to the grid and unticks both groups. Reset then
    // has to bring back the grid and the box together.
    p->selectAllCheckBox_->setChecked(false);
    EXPECT_TRUE(groups->selectedGroups().isEmpty());
    p->restButton_->click();
    EXPECT_TRUE(groups->allSelected());
    EXPECT_TRUE(p->selectAllCheckBox_->isChecked());
}

TEST_F(AttributePanelTest, CloseAsksAboutUnappliedChoices)
{
    auto p = panel();
    p->show();
    sorel_test::ScriptedPrompter prompter;
    // No leaves the panel open with the group still unticked; Yes closes it and restores the
    // stored ticks.
    prompter.buttons << QMessageBox::No << QMessageBox::Yes;
    click(*groups, 1, 2);
    EXPECT_FALSE(p->close());
    EXPECT_FALSE(groups->allSelected());
    EXPECT_TRUE(p->close());
    EXPECT_TRUE(groups->allSelected());
    EXPECT_EQ(prompter.messages(), (QStringList{"You have un-applied changes. Quit anyway?",
                                                "You have un-applied changes. Quit anyway?"}));
}

TEST_F(AttributePanelTest, AStoredAttributeTheDatasetLacksGivesItsFirstWithAllGroups)
{
    // No attribute has the id 99, so the panel falls back to 4 and writes that to the settings.
    // The empty map holds no tick, yet both groups come up ticked: ticks stored beside an unknown
    // attribute are not taken over.
    SorelSettings::instance()->setValue(sorel::SelectedAttributeKey, 99);
    SorelSettings::instance()->setValue(sorel::SelectedAttributeGroupsKey, QVariantMap{});
    auto p = panel();
    EXPECT_EQ(groups->attributeId(), 4);
    EXPECT_TRUE(groups->allSelected());
    EXPECT_EQ(SorelSettings::instance()->value(sorel::SelectedAttributeKey).toInt(), 4);

    // The new dataset has no attributes, so updating the panel empties the combo box and stores
    // -1, the value for no attribute.
    SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, addDataset(QStringLiteral("e")));
    p->updateWidget();
    EXPECT_EQ(p->attributeComboBox_->count(), 0);
    EXPECT_EQ(SorelSettings::instance()->value(sorel::SelectedAttributeKey).toInt(), -1);
}

TEST_F(AttributePanelTest, ResetRedrawsEveryTickItTakesAway)
{
    // Stored: only x (grid row 2) of attribute 7, whose x and y are view rows 0 and 1.
    SorelSettings::instance()->setValue(sorel::SelectedAttributeKey, 7);
    SorelSettings::instance()->setValue(sorel::SelectedAttributeGroupsKey,
                                        QVariantMap{{"2:2", true}});
    auto p = panel();
    ASSERT_EQ(groups->attributeId(), 7);
    // Ticks y, which is not stored, so Reset has one tick to take away.
    click(*groups, 1, 2);
    ASSERT_EQ(groups->data(groups->index(1, 2), Qt::CheckStateRole).toInt(), Qt::Checked);

    // Made after the click, so that only the signals of Reset are examined.
    QSignalSpy changed(groups.get(), &QAbstractItemModel::dataChanged);
    p->restButton_->click();
    ASSERT_EQ(groups->data(groups->index(1, 2), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    bool announced = false;
    for (const QList<QVariant>& signal : changed) {
        const QModelIndex topLeft = signal.at(0).toModelIndex();
        const QModelIndex bottomRight = signal.at(1).toModelIndex();
        // One signal is enough if its rectangle takes in row 1, column 2. A range over rows 0 to 1
        // and columns 0 to 2 passes; one for row 0 alone does not, as a view would then not redraw
        // y.
        announced |= topLeft.row() <= 1 && bottomRight.row() >= 1 && topLeft.column() <= 2 &&
                     bottomRight.column() >= 2;
    }
    EXPECT_TRUE(announced) << "the view keeps drawing the tick Reset took away";
}

} // namespace
