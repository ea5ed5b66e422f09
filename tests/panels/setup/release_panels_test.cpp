/*
 * Checks that the release panel and the release wizard leave their shared ReleaseSiteMappingModel
 * and the stored settings in agreement after an apply, a close or a finish. The fixture stores a
 * design, adds three releases and saves a first mapping, so a test starts with nothing to apply.
 * Edits then go through the model's check cells, the panel's box or the wizard's pages. The
 * outcome is read from the first column header (V1 for virtual, R1 for actual), the selected pairs
 * and the settings, where mapping keys have the form row:column.
 */
#include "../../support/ScriptedPrompter.h"
#include "../support/PanelModelTest.h"

#include "panels/models/ReleaseSiteMappingModel.h"
#include "panels/setup/ReleaseSiteMappingWidget.h"
#include "panels/wizard/ReleaseSiteMappingWizard.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <memory>

#include <ostream>

namespace {

// Releases A, B, C of one dataset; A holds the design's first role.
class ReleasePanelTest : public PanelModelTest {
protected:
    std::unique_ptr<ReleaseSiteMappingModel> model(int studyType, bool virtualRelease)
    {
        setDesign(studyType, virtualRelease);
        // With no stored mapping left, the model takes its first marks from the role assigned in
        // the database, so A is marked at 0:0 without a click.
        SorelSettings::instance()->remove(sorel::ReleaseSiteMappingKey);
        const int dataset = addDataset(QStringLiteral("d"));
        const int a = addRelease(dataset, QStringLiteral("A"));
        addRelease(dataset, QStringLiteral("B"));
        addRelease(dataset, QStringLiteral("C"));
        // The group depends on the design: model(0, true) puts A in group 1, model(0, false) puts
        // it in group 2, and study type 1 uses group 2 whatever the flag is.
        assignRole(studyType == 0 ? (virtualRelease ? 1 : 2) : 2, a);
        auto built = std::make_unique<ReleaseSiteMappingModel>(dataset, virtualRelease);
        // Stores the mapping that was removed above, so that the panel finds the model equal to
        // the settings and starts with Apply disabled.
        built->save();
        return built;
    }

    // The single-release design with A, B and C forming the stored virtual release.
    std::unique_ptr<ReleaseSiteMappingModel> virtualGroupOfThree()
    {
        auto roles = model(0, true);
        // A is already marked through its role, so B and C are the ones clicked. A click flips a
        // cell, and one on row 0 would take A out of the group.
        click(*roles, 1, 0);
        click(*roles, 2, 0);
        roles->save();
        return roles;
    }

    // Shows the wizard and goes on from its first page with virtual or actual releases chosen.
    static void goPastTheTypePage(ReleaseSiteMappingWizard& wizard, bool virtualRelease)
    {
        // QWizard enters its start page when it is shown; before that, next() has no current page
        // to leave.
        wizard.show();
        auto* type = static_cast<ReleaseTypeSelectionPage*>(wizard.page(0));
        (virtualRelease ? type->virtualReleaseRadioButton : type->actualReleaseRadioButton)
            ->setChecked(true);
        // Leads to page 1 for a virtual release and to page 2 for an actual one; both are followed
        // by the review page, 3.
        wizard.next();
    }

    static QVector<ReleaseSiteMappingModel::RoleRelease>
    virtualPairs(const ReleaseSiteMappingModel& roles)
    {
        // The pairs follow releaseIds(), and the vectors are compared element by element, so the
        // order counts as well as the content.
        QVector<ReleaseSiteMappingModel::RoleRelease> pairs;
        for (int release : roles.releaseIds())
            pairs.append({sorel::V1Group, release});
        return pairs;
    }
};

TEST_F(ReleasePanelTest, PairedPanelHasNoBoxAndAppliesOnlyTheRoles)
{
    auto roles = model(1, true);
    ReleaseSiteMappingWidget panel(roles.get());
    EXPECT_EQ(panel.virtualCheckBox(), nullptr);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Select Release Site Roles"));
    QSignalSpy applied(&panel, &ReleaseSiteMappingWidget::releaseMappingChanged);
    click(*roles, 1, 1);
    EXPECT_TRUE(panel.applyButton_->isEnabled());
    // The fixture stored true. Turning the flag to false behind the panel makes a write by Apply
    // visible: without a box, the panel must leave the flag as it finds it.
    SorelSettings::instance()->setValue(sorel::UsingVirtualReleaseKey, false);
    panel.applyButton_->click();
    EXPECT_EQ(applied.count(), 1);
    EXPECT_FALSE(SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(SorelSettings::instance()->value(sorel::ReleaseSiteMappingKey).toMap(),
              (QVariantMap{{"0:0", true}, {"1:1", true}}));
}

// Apply depends on the difference from the stored state, not on whether something was touched:
// virtual to actual enables it, and back to virtual disables it again.
TEST_F(ReleasePanelTest, TogglingTheBoxBackLeavesApplyDisabled)
{
    auto roles = model(0, true);
    ReleaseSiteMappingWidget panel(roles.get());
    ASSERT_NE(panel.virtualCheckBox(), nullptr);
    EXPECT_TRUE(panel.virtualCheckBox()->isChecked());
    panel.virtualCheckBox()->click();
    EXPECT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("R1"));
    EXPECT_TRUE(panel.applyButton_->isEnabled());
    panel.virtualCheckBox()->click();
    EXPECT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("V1"));
    EXPECT_FALSE(panel.applyButton_->isEnabled());
}

TEST_F(ReleasePanelTest, UnvirtualizingKeepsTheFirstReleaseAndApplyWritesTheFlag)
{
    auto roles = model(0, true);
    ReleaseSiteMappingWidget panel(roles.get());
    // Marks C beside A and applies, so the stored group is rows 0 and 2. Unchecking the box below
    // must then drop C, because one actual release can hold the R1 role.
    click(*roles, 2, 0);
    panel.applyButton_->click();
    panel.virtualCheckBox()->click();
    EXPECT_EQ(roles->selectedPairs(),
              (QVector<ReleaseSiteMappingModel::RoleRelease>{{2, roles->releaseIds()[0]}}));
    EXPECT_TRUE(panel.applyButton_->isEnabled());
    panel.applyButton_->click();
    EXPECT_FALSE(SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(SorelSettings::instance()->value(sorel::ReleaseSiteMappingKey).toMap(),
              (QVariantMap{{"0:0", true}}));
}

TEST_F(ReleasePanelTest, CloseAfterABoxToggleRestoresTheStoredFlagWithTheMarks)
{
    auto roles = virtualGroupOfThree();
    ReleaseSiteMappingWidget panel(roles.get());
    panel.show();
    sorel_test::ScriptedPrompter prompter;
    // The answers are used in order: No keeps the panel open with its edit, Yes lets the second
    // close go through and discards it.
    prompter.buttons << QMessageBox::No << QMessageBox::Yes;
    panel.virtualCheckBox()->click();
    ASSERT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("R1"));
    EXPECT_FALSE(panel.close());
    EXPECT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("R1"));
    EXPECT_TRUE(panel.close());
    EXPECT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Confirm exit"));

    // The box, the header and the marks have to come back together. Restoring the marks without
    // the flag would show a group of three under the R1 column.
    EXPECT_TRUE(panel.virtualCheckBox()->isChecked());
    EXPECT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("V1"));
    EXPECT_EQ(roles->selectedPairs(), virtualPairs(*roles));
    EXPECT_FALSE(panel.hasUnappliedChanges());

    // Opened again there is nothing to apply, and an Apply stores the roles the flag names.
    panel.show();
    EXPECT_FALSE(panel.applyButton_->isEnabled());
    // Called directly because click() does nothing on a disabled button.
    panel.onApplyButtonClicked();
    EXPECT_TRUE(SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(SorelSettings::instance()->value(sorel::ReleaseSiteMappingKey).toMap(),
              (QVariantMap{{"0:0", true}, {"1:0", true}, {"2:0", true}}));
}

TEST_F(ReleasePanelTest, AWizardClosedWithoutFinishGivesTheModelBack)
{
    auto roles = virtualGroupOfThree();
    ReleaseSiteMappingWidget panel(roles.get());
    {
        // The panel outlives this wizard and both edit the same model, so what the wizard leaves
        // behind on rejection is what the panel goes on with.
        ReleaseSiteMappingWizard wizard(roles.get());
        goPastTheTypePage(wizard, false);
        ASSERT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("R1"));
        click(*roles, 1, 0);
        EXPECT_TRUE(wizard.close());
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
    }
    EXPECT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("V1"));
    EXPECT_EQ(roles->selectedPairs(), virtualPairs(*roles));
    EXPECT_TRUE(panel.virtualCheckBox()->isChecked());
    EXPECT_FALSE(panel.hasUnappliedChanges());

    // Clears C from the restored group. Apply then stores rows 0 and 1 with the virtual flag,
    // which shows that the panel still edits the virtual design.
    click(*roles, 2, 0);
    panel.applyButton_->click();
    EXPECT_TRUE(SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(SorelSettings::instance()->value(sorel::ReleaseSiteMappingKey).toMap(),
              (QVariantMap{{"0:0", true}, {"1:0", true}}));
}

TEST_F(ReleasePanelTest, TheBoxFollowsAFinishedWizard)
{
    auto roles = virtualGroupOfThree();
    ReleaseSiteMappingWidget panel(roles.get());
    ReleaseSiteMappingWizard wizard(roles.get());
    goPastTheTypePage(wizard, false);
    // Moves from the page for actual releases to the review page, where Finish is clicked.
    wizard.next();
    wizard.button(QWizard::FinishButton)->click();
    ASSERT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_FALSE(SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
    // The panel did not make this change; its box has to follow the flag that the wizard stored.
    EXPECT_FALSE(panel.virtualCheckBox()->isChecked());
    EXPECT_FALSE(panel.hasUnappliedChanges());
}

// The stored flag decides which type page opens, markedRows are the rows checked in column 0, and
// %1 in the expected text stands for the Finish button's caption.
struct ReviewCase {
    bool storedVirtual;
    QVector<int> markedRows;
    const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case;
// without it the struct would be printed as raw bytes.
void PrintTo(const ReviewCase& c, std::ostream* os)
{
    *os << (c.storedVirtual ? "virtual" : "actual") << ", " << c.markedRows.size() << " marked";
}

class WizardReview : public ReleasePanelTest, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(WizardReview, TypeFromTheStoredFlagAndTheSummaryOfTheMarks)
{
    const ReviewCase c = GetParam();
    auto roles = model(0, c.storedVirtual);
    ReleaseSiteMappingWizard wizard(roles.get());
    wizard.show();
    auto* type = static_cast<ReleaseTypeSelectionPage*>(wizard.page(0));
    EXPECT_EQ(type->virtualReleaseRadioButton->isChecked(), c.storedVirtual);
    EXPECT_EQ(type->actualReleaseRadioButton->text(), QStringLiteral("Actual "));
    wizard.next();
    EXPECT_EQ(wizard.currentId(), c.storedVirtual ? 1 : 2);
    // Drops the mark A has from its role, so the summary counts just the rows of the case. With
    // markedRows empty it must say 0.
    roles->setSelectedPairs({});
    for (int row : c.markedRows)
        roles->setChecked(row, 0, true);
    wizard.next();
    EXPECT_EQ(wizard.currentId(), 3);
    // The caption may carry an ampersand for its keyboard shortcut, which the summary text does
    // not show.
    const QString finish = wizard.buttonText(QWizard::FinishButton).remove('&');
    EXPECT_EQ(static_cast<ReviewPage*>(wizard.page(3))->label()->text(),
              QString::fromLatin1(c.expected).arg(finish));
}

// The two cases cover both wordings: "a Virtual" with the plural for 0 groups, and "an Actual"
// with the singular for 1.
INSTANTIATE_TEST_SUITE_P(
    Reviews, WizardReview,
    ::testing::Values(
        ReviewCase{true,
                   {},
                   "<p>You have selected a <strong>Virtual</strong> release made up of "
                   "<strong>0</strong> release groups.</p><p>Click %1 to accept the "
                   "settings.</p><p><em>Note: You can change this later by selecting "
                   "<strong>Define Release Groups</strong> from the Navigation "
                   "Panel.<em></p>"},
        ReviewCase{false,
                   {1},
                   "<p>You have selected an <strong>Actual</strong> release made up of "
                   "<strong>1</strong> release group.</p><p>Click %1 to accept the "
                   "settings.</p><p><em>Note: You can change this later by selecting "
                   "<strong>Define Release Groups</strong> from the Navigation "
                   "Panel.<em></p>"}));

TEST_F(ReleasePanelTest, WizardFinishStoresTheVirtualGroupAndTheFlag)
{
    auto roles = model(0, false);
    SorelSettings::instance()->setValue(sorel::UsingVirtualReleaseKey, false);
    ReleaseSiteMappingWizard wizard(roles.get());
    goPastTheTypePage(wizard, true);
    EXPECT_EQ(roles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("V1"));
    // A keeps its mark when the design changes from actual to virtual, so two clicks are enough
    // for the stored group of three.
    click(*roles, 1, 0);
    click(*roles, 2, 0);
    wizard.next();
    wizard.button(QWizard::FinishButton)->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(SorelSettings::instance()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(SorelSettings::instance()->value(sorel::ReleaseSiteMappingKey).toMap(),
              (QVariantMap{{"0:0", true}, {"1:0", true}, {"2:0", true}}));
    EXPECT_FALSE(wizard.button(QWizard::CancelButton)->isVisible());
}

} // namespace
