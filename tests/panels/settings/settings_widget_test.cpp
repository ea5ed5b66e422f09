/*
 * Drives the settings panel through its own widgets and compares what it shows with what
 * SorelSettings holds. The panel takes its fields from the store when it is built, so tests that
 * need particular values write them first. Edits then go into the spin boxes and the check box,
 * and Apply, Done or a close event either stores them or drops them. SorelSettings is one shared
 * instance, which lets a test check the result independently of the panel, and a scripted prompter
 * answers the question that a close with pending edits raises.
 */
#include "panels/settings/SorelSettingsWidget.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "tests/support/ScriptedPrompter.h"

#include "../../studydb/support/StudyDbTest.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sorel;

namespace {

// sendEvent delivers synchronously, so the close handler and its question are finished when the
// flag is read. A QCloseEvent starts out accepted, so false means that a handler ignored it.
// Unlike QWidget::close(), this does not hide the widget.
bool closeAccepted(QWidget* widget)
{
    QCloseEvent event;
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Reads the shared settings object and not the panel, so it tells what Apply really stored.
// toInt() gives 0 for a missing or non-numeric value.
int stored(int key)
{
    return SorelSettings::instance()->value(key).toInt();
}

// The panel's change signals as they come: "precision" and "disabled". Made after the panel.
struct SignalOrder : QList<QString> {
    // The connections have no receiver object and last until the panel is destroyed, so the panel
    // must emit neither signal once this list is gone.
    explicit SignalOrder(SorelSettingsWidget& panel)
    {
        QObject::connect(&panel, &SorelSettingsWidget::precisionChanged,
                         [this] { *this << QStringLiteral("precision"); });
        QObject::connect(&panel, &SorelSettingsWidget::tagLifeDisabledChanged,
                         [this] { *this << QStringLiteral("disabled"); });
    }
    // The connected lambdas hold this object's address: a copy would stay as it was while the
    // signals went on filling the original.
    SignalOrder(const SignalOrder&) = delete;
    SignalOrder& operator=(const SignalOrder&) = delete;
};

} // namespace

class SettingsWidgetTest : public StudyDbTest {};

// Nothing is written before the panel is built, so the 600 by 400 expected below must come from
// the state the fixture sets up.
TEST_F(SettingsWidgetTest, ShowsTheStoredValuesOnTheAdvancedTab)
{
    SorelSettingsWidget panel;
    EXPECT_EQ(panel.tabWidget->currentIndex(), 2);
    EXPECT_EQ(panel.precisionEstSpin_->value(), stored(PrecisionEstKey));
    EXPECT_EQ(panel.graphWidthSpin_->value(), 600);
    EXPECT_EQ(panel.graphHeightSpin_->value(), 400);
    EXPECT_EQ(panel.tagLifeBootIterationSpinBox_->maximum(), 1000000);
    EXPECT_EQ(panel.tagLifeBootIterationSpinBox_->singleStep(), 100);
    EXPECT_EQ(panel.graphWidthSpin_->singleStep(), 10);
    // Filling the fields must not count as an edit, although a spin box emits valueChanged for a
    // value set in code just as for a typed one.
    EXPECT_FALSE(panel.applyButton_->isEnabled());
    EXPECT_FALSE(panel.hasUnappliedChanges());
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Settings"));
}

// Apply follows a comparison with the stored values, not a flag raised by the first edit. With a
// stored width of 600, going to 610 enables it and going back to 600 disables it, though the
// second step is a change of the field too.
TEST_F(SettingsWidgetTest, ChangingAFieldBackDisablesApply)
{
    SorelSettingsWidget panel;
    const int width = panel.graphWidthSpin_->value();
    panel.graphWidthSpin_->setValue(width + 10);
    EXPECT_TRUE(panel.applyButton_->isEnabled());
    panel.graphWidthSpin_->setValue(width);
    EXPECT_FALSE(panel.applyButton_->isEnabled());
    panel.disableTagsCheckBox_->toggle();
    EXPECT_TRUE(panel.applyButton_->isEnabled());
    panel.disableTagsCheckBox_->toggle();
    EXPECT_FALSE(panel.applyButton_->isEnabled());
}

TEST_F(SettingsWidgetTest, ApplyWritesEverySettingAndSignalsOnlyWhatChanged)
{
    SorelSettingsWidget panel;
    SignalOrder order(panel);

    // The height belongs to neither signal, so this Apply stores 500 and leaves the list empty.
    panel.graphHeightSpin_->setValue(500);
    panel.applyButton_->click();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_EQ(stored(GraphOutputHeightKey), 500);
    EXPECT_FALSE(panel.applyButton_->isEnabled());

    // Three edits and two signals: the new iteration count is stored without an entry in the list,
    // and the comparison below also fixes the order, precision before disabled.
    panel.precisionErrSpin_->setValue(3);
    // Flipped from its present state, so that it is a real change whichever value was stored.
    panel.disableTagsCheckBox_->setChecked(!panel.disableTagsCheckBox_->isChecked());
    panel.fullVarianceIterationSpinBox_->setValue(2500);
    panel.applyButton_->click();
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("precision"), QStringLiteral("disabled")}));
    EXPECT_EQ(stored(PrecisionErrKey), 3);
    EXPECT_EQ(stored(FullVarianceBootstrapIterationsKey), 2500);
    EXPECT_EQ(SorelSettings::instance()->value(TagLifeCorrectionsDisabledKey).toBool(),
              panel.disableTagsCheckBox_->isChecked());
}

// Apply stores its fields together: when the study database refuses one, none changes, the
// panel signals nothing and can apply its edits again.
TEST_F(SettingsWidgetTest, ARefusedApplySignalsNothingAndCanBeAppliedAgain)
{
    // Written before the trigger exists, which would refuse the second key, and before the panel
    // is built, so that it loads 7 and an unticked box. Both differ from the edits made below.
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(PrecisionEstKey, 7);
    settings->setValue(TagLifeCorrectionsDisabledKey, false);
    SorelSettingsWidget panel;
    SignalOrder order(panel);
    QSignalSpy refused(settings, &zor::ZorSettings::writeRefused);
    // Only the one key is refused; the precision and the width could be written without trouble.
    // RAISE(ABORT) backs out just the failing statement, so finding 7 and 600 still stored
    // afterwards shows that Apply treats its fields as one unit.
    exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = "
         "'tag_life_corrections_disabled' BEGIN SELECT RAISE(ABORT, 'database is full'); END");

    panel.precisionEstSpin_->setValue(5);
    panel.graphWidthSpin_->setValue(700);
    panel.disableTagsCheckBox_->setChecked(true);
    panel.applyButton_->click();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(panel.applyButton_->isEnabled());
    EXPECT_EQ(stored(PrecisionEstKey), 7);
    EXPECT_EQ(stored(GraphOutputWidthKey), 600);
    EXPECT_FALSE(settings->value(TagLifeCorrectionsDisabledKey).toBool());
    // Asked of the table directly as well, so that the settings object and the database are seen
    // to agree on 7.
    EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'precision_est'").toString(),
              QStringLiteral("7"));
    // An assertion, because the next lines index the first signal. It carries the key's name in
    // the database and the message raised by the trigger.
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused[0][0].toString(), QStringLiteral("tag_life_corrections_disabled"));
    EXPECT_EQ(refused[0][1].toString(), QStringLiteral("database is full"));

    // The refused edits are still in the fields, so a second click is enough. Both signals come
    // this time, as the store still differed from the fields.
    exec("DROP TRIGGER refuse");
    panel.applyButton_->click();
    EXPECT_EQ(order, (QList<QString>{QStringLiteral("precision"), QStringLiteral("disabled")}));
    EXPECT_FALSE(panel.applyButton_->isEnabled());
    EXPECT_EQ(stored(PrecisionEstKey), 5);
    EXPECT_EQ(stored(GraphOutputWidthKey), 700);
    EXPECT_TRUE(settings->value(TagLifeCorrectionsDisabledKey).toBool());
}

TEST_F(SettingsWidgetTest, AStoredValueOutOfRangeIsClampedAndCountsAsAChange)
{
    // 12 is above what the spin box allows, so the field shows 10 while the store keeps 12. That
    // difference alone makes the panel count as changed, without any edit by the user.
    SorelSettings::instance()->setValue(PrecisionEstKey, 12);
    SorelSettingsWidget panel;
    EXPECT_EQ(panel.precisionEstSpin_->value(), 10);
    EXPECT_TRUE(panel.hasUnappliedChanges());
    sorel_test::ScriptedPrompter prompter;
    EXPECT_FALSE(closeAccepted(&panel)); // the empty queue answers Cancel
    EXPECT_EQ(prompter.asked.size(), 1);
    // Applying writes the clamped 10 over the stored 12. The slot is called directly, so the state
    // of the button plays no part.
    panel.onApplyClicked();
    EXPECT_EQ(stored(PrecisionEstKey), 10);
}

TEST_F(SettingsWidgetTest, ClosingWithUnappliedEditsAsks)
{
    SorelSettingsWidget panel;
    sorel_test::ScriptedPrompter prompter;
    EXPECT_TRUE(closeAccepted(&panel));
    EXPECT_TRUE(prompter.asked.isEmpty());

    const int before = panel.tagLifeBootIterationSpinBox_->value();
    panel.tagLifeBootIterationSpinBox_->setValue(before + 100);
    // One answer is used per question, in this order: No keeps the panel open with its edit, Yes
    // lets it close. The close above asked nothing and would have used none.
    prompter.buttons << QMessageBox::No << QMessageBox::Yes;
    EXPECT_FALSE(closeAccepted(&panel));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Confirm exit"));
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("You have un-applied changes. Quit anyway?"));
    EXPECT_EQ(prompter.asked[0].icon, QMessageBox::Warning);
    EXPECT_EQ(panel.tagLifeBootIterationSpinBox_->value(), before + 100);

    // Yes drops the edit: the field goes back to the stored value, and before + 100 never reached
    // the store.
    EXPECT_TRUE(closeAccepted(&panel));
    EXPECT_EQ(panel.tagLifeBootIterationSpinBox_->value(), before);
    EXPECT_EQ(stored(TagLifeBootstrapIterationsKey), before);

    // Picks a value that is sure to differ: 1 becomes 2, anything else becomes 1.
    panel.precisionEstSpin_->setValue(panel.precisionEstSpin_->value() == 1 ? 2 : 1);
    // The queued answers are used up, so a question here would get Cancel. Done leaves no
    // unapplied change all the same.
    panel.onDoneClicked();
    EXPECT_FALSE(panel.hasUnappliedChanges());
}

// A setting written elsewhere (the full variance's iterations question) shows in the panel when
// it comes back: opened again in its sub-window after a close, or, left open, enabled again at
// the end of the run the window disabled it for. Edits of the user's stay as they were.
TEST_F(SettingsWidgetTest, ThePanelComingBackShowsWhatIsStoredUnlessTheUserEditedIt)
{
    enum class Back { OpenedAgain, EnabledAgain };
    const struct {
        const char* name;
        Back back;
        bool edit;
    } cases[] = {{"opened again, no edits", Back::OpenedAgain, false},
                 {"opened again, an edit", Back::OpenedAgain, true},
                 {"enabled again, no edits", Back::EnabledAgain, false},
                 {"enabled again, an edit", Back::EnabledAgain, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SorelSettings* settings = SorelSettings::instance();
        // Written again on each pass, because the pass before left 999999 in the shared settings.
        settings->setValue(FullVarianceBootstrapIterationsKey, 1000);
        settings->setValue(GraphOutputWidthKey, 600);
        QMdiArea area;
        // The sub-window takes the panel as its child and the area owns the sub-window, so the
        // panel is freed with the area at the end of the pass.
        auto* panel = new SorelSettingsWidget;
        QMdiSubWindow* sub = area.addSubWindow(panel);
        area.show();
        sub->show();
        if (c.edit)
            panel->graphWidthSpin_->setValue(800);
        if (c.back == Back::OpenedAgain) {
            sorel_test::ScriptedPrompter prompter;
            prompter.buttons << QMessageBox::No; // keep the edit
            sub->close();
            // Without an edit the close goes through unasked and the No stays unused; with one, No
            // keeps the sub-window visible. The hide() below brings both cases to the same hidden
            // state.
            ASSERT_EQ(sub->isVisible(), c.edit);
            sub->hide();
            settings->setValue(FullVarianceBootstrapIterationsKey, 999999);
            // As the window shows a panel again: the sub-window and its widget.
            sub->show();
            panel->show();
        } else {
            settings->setValue(FullVarianceBootstrapIterationsKey, 999999);
            panel->setEnabled(false);
            // Disabling alone reloads nothing; the new value may appear only when the panel is
            // enabled again.
            EXPECT_EQ(panel->fullVarianceIterationSpinBox_->value(), 1000);
            panel->setEnabled(true);
        }
        // The edit is to the width, yet it holds back the iterations too: the panel reloads as a
        // whole or not at all.
        EXPECT_EQ(panel->fullVarianceIterationSpinBox_->value(), c.edit ? 1000 : 999999);
        EXPECT_EQ(panel->graphWidthSpin_->value(), c.edit ? 800 : 600);
        EXPECT_EQ(panel->applyButton_->isEnabled(), c.edit);
        EXPECT_EQ(panel->hasUnappliedChanges(), c.edit);
    }
}

// After an Apply the fields show the store: a later write elsewhere shows at the next opening.
TEST_F(SettingsWidgetTest, AfterApplyAWriteElsewhereShowsAtTheNextShow)
{
    SorelSettingsWidget panel;
    panel.show();
    panel.tagLifeBootIterationSpinBox_->setValue(2000);
    panel.applyButton_->click();
    ASSERT_EQ(stored(TagLifeBootstrapIterationsKey), 2000);
    // Hidden first, because show() on a visible widget sends no show event, and it is being shown
    // that makes the panel reload.
    panel.hide();
    SorelSettings::instance()->setValue(TagLifeBootstrapIterationsKey, 5000);
    panel.show();
    EXPECT_EQ(panel.tagLifeBootIterationSpinBox_->value(), 5000);
    EXPECT_FALSE(panel.applyButton_->isEnabled());
}
