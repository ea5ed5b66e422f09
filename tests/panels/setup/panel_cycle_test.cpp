/*
 * Puts four kinds of set-up panel through the same cycle of edit, undo, Apply and close. A builder
 * in the fixture prepares the study and the settings and returns a panel bundled with its models
 * and one edit; the parameterised tests work through that bundle alone and read the result from
 * the grid, the Apply button and SorelSettings. The order inside a builder matters, because a
 * panel starts from what is stored when it is built. The remaining tests cover what the panels do
 * not share, such as their texts and the hidden marks of the equate panel.
 */
#include "../../support/ScriptedPrompter.h"
#include "../support/PanelModelTest.h"

#include "panels/models/CommonParamTableModel.h"
#include "panels/models/ConstrainIndexTableModels.h"
#include "panels/models/SiteSelectionTableModel.h"
#include "panels/models/StudyIndex.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "panels/setup/CommonParametersWidget.h"
#include "panels/setup/ConstrainParamsWidget.h"
#include "panels/setup/SiteWidget.h"
#include "panels/setup/TagLifeGroupMappingWidget.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QPushButton>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <vector>

#include <ostream>

namespace {

using sorel_test::ScriptedPrompter;

// One panel over its models, with one edit (a click on a cell of a grid) that an identical
// second click undoes, the setting Apply writes and the signal Apply emits (none when null).
struct Panel {
    // Declared before the panel and so destroyed after it, since the panel works on these models
    // through plain pointers.
    std::vector<std::unique_ptr<QAbstractItemModel>> models;
    std::unique_ptr<SetUpPanel> panel;
    // Points to one of the models above, which own it. The models live on the heap, so the pointer
    // stays good when the bundle is moved.
    QAbstractItemModel* grid = nullptr;
    std::pair<int, int> cell;
    std::pair<int, int> undo{-1, -1}; // the click that undoes the edit; the same cell by default
    int key = 0;
    // Kept as SIGNAL() text because the signals belong to different panel classes, and one member
    // pointer type could not hold them all.
    const char* appliedSignal = nullptr;
    // False for the panels that close without a question and keep their edits.
    bool prompts = true;
};

// A builder must hand over a panel without unapplied changes, as the cycle tests start from a
// disabled Apply button.
class PanelCycleTest : public PanelModelTest {
public:
    Panel sites()
    {
        setDesign(0, false);
        Panel p;
        // The next line gives the model to the bundle; the plain pointer is kept for the panel and
        // the grid.
        auto* model = new SiteSelectionTableModel(datasetWithSites(4, {3}));
        p.models.emplace_back(model);
        p.panel = std::make_unique<SiteWidget>(model);
        p.grid = model;
        p.cell = {3, 0};
        p.key = sorel::SelectedSitesKey;
        p.appliedSignal = SIGNAL(activeSitesChanged());
        return p;
    }

    Panel tagLife()
    {
        const int dataset = addDataset(QStringLiteral("d"));
        const int t1 = addTagLifeDataset(QStringLiteral("T1"));
        addTagLifeDataset(QStringLiteral("T2"));
        addLot(dataset, QStringLiteral("L1"), t1);
        Panel p;
        auto* model = new TagLifeGroupMappingModel(dataset);
        model->setDatasetId(dataset);
        p.models.emplace_back(model);
        p.panel = std::make_unique<TagLifeGroupMappingWidget>(model);
        p.grid = model;
        // Row 0 is lot L1, which starts on T1. A click in column 2 moves it to T2, and a second
        // click there would not take it back, so the undo is a click in column 1.
        p.cell = {0, 2};
        p.undo = {0, 1}; // a lot keeps its dataset until another one is chosen
        p.key = sorel::TagLifeGroupMappingKey;
        p.appliedSignal = SIGNAL(tagLifeGroupMappingChanged());
        return p;
    }

    Panel common()
    {
        setDesign(1, false);
        // Marks left in the settings could turn the edit into an unmarking.
        SorelSettings::instance()->remove(sorel::CommonParamsKey);
        Panel p;
        auto* model = new CommonParamTableModel(datasetWithSites(4));
        p.models.emplace_back(model);
        p.panel = std::make_unique<CommonParametersWidget>(model);
        p.grid = model;
        p.cell = {2, 1};
        p.key = sorel::CommonParamsKey;
        // appliedSignal also stays null here, so the cycle test counts no signal for this panel.
        p.prompts = false;
        return p;
    }

    Panel constrain(bool editCapture)
    {
        setDesign(1, false);
        const int dataset = datasetWithSites(3);
        assignRole(2, addRelease(dataset, QStringLiteral("A")));
        assignRole(3, addRelease(dataset, QStringLiteral("B")));
        SorelSettings::instance()->setValue(sorel::CurrentDatsetKey, dataset);
        SorelSettings::instance()->remove(sorel::ConstrainSurvivalParamsKey);
        SorelSettings::instance()->remove(sorel::ConstrainCaptureParamsKey);
        // Refreshed after the roles and the current dataset are set and before the models are
        // made, so that they find this study in the index and not an earlier one.
        StudyIndex::instance()->refresh();
        Panel p;
        auto* survival = new ConstrainSurvivalTableModel(dataset);
        auto* capture = new ConstrainCaptureTableModel(dataset);
        // The casts give the braced list a single element type, which could not be deduced from
        // two different classes. The loop fills both tables, so the cell clicked later has an
        // estimate beside its check box.
        for (ConstrainTableModel* model : {static_cast<ConstrainTableModel*>(survival),
                                           static_cast<ConstrainTableModel*>(capture)}) {
            for (int r = 0; r < model->rowCount(); ++r)
                for (int c = 0; c < model->columnCount(); ++c)
                    model->setCellText(r, c, QStringLiteral("0.5"));
        }
        p.models.emplace_back(survival);
        p.models.emplace_back(capture);
        p.panel = std::make_unique<ConstrainParamsWidget>(survival, capture);
        // The cast gives both branches a common type, as pointers to sibling classes do not
        // convert to each other. The panel always gets both tables, but the edit goes to just one.
        p.grid = editCapture ? static_cast<QAbstractItemModel*>(capture) : survival;
        p.cell = {1, 1};
        p.key = editCapture ? sorel::ConstrainCaptureParamsKey : sorel::ConstrainSurvivalParamsKey;
        p.prompts = false;
        return p;
    }

protected:
    void clickCell(Panel& p) { click(*p.grid, p.cell.first, p.cell.second); }
    void undoCell(Panel& p)
    {
        // A negative row means that no separate undo cell was set, and the edited cell is clicked
        // again.
        const auto cell = p.undo.first < 0 ? p.cell : p.undo;
        click(*p.grid, cell.first, cell.second);
    }
    static bool applyEnabled(const Panel& p)
    {
        // findChild gives null for an unknown name, so each panel under test must have a button
        // with this object name.
        return p.panel->findChild<QPushButton*>(QStringLiteral("applyButton_"))->isEnabled();
    }
    static bool marked(const Panel& p)
    {
        return p.grid->data(p.grid->index(p.cell.first, p.cell.second), Qt::CheckStateRole) ==
               Qt::Checked;
    }
};

using Build = std::function<Panel(PanelCycleTest&)>;

struct CycleCase {
    const char* name;
    // A recipe and not a finished panel: the cases are created when the tests are registered,
    // before there is a fixture to build on.
    Build build;
};

// Googletest finds this overload through the argument's type and prints the name of the case
// instead of its raw bytes.
void PrintTo(const CycleCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs the recipe on this very fixture from inside the test body, so its set-up is already done.
struct PanelCycles : PanelCycleTest, ::testing::WithParamInterface<CycleCase> {
    Panel panel() { return GetParam().build(*this); }
};

TEST_P(PanelCycles, ApplyFollowsTheComparisonWithTheSettings)
{
    Panel p = panel();
    EXPECT_FALSE(applyEnabled(p));
    // The cell may start marked or unmarked, depending on the panel, so later checks compare with
    // this value and assume neither.
    const bool before = marked(p);
    clickCell(p);
    EXPECT_NE(marked(p), before);
    EXPECT_TRUE(applyEnabled(p));
    EXPECT_TRUE(p.panel->hasUnappliedChanges());
    undoCell(p);
    EXPECT_EQ(marked(p), before);
    EXPECT_FALSE(applyEnabled(p)) << "editing back is no change";
    // Edited once more, so that Apply has something to store.
    clickCell(p);

    // Made after the edits, so that it counts only what Apply emits. It stays empty for a panel
    // without such a signal.
    std::unique_ptr<QSignalSpy> applied;
    if (p.appliedSignal)
        applied = std::make_unique<QSignalSpy>(p.panel.get(), p.appliedSignal);
    p.panel->findChild<QPushButton*>(QStringLiteral("applyButton_"))->click();
    EXPECT_FALSE(applyEnabled(p));
    EXPECT_FALSE(p.panel->hasUnappliedChanges());
    if (applied) {
        EXPECT_EQ(applied->count(), 1);
    }
    const QVariantMap stored = SorelSettings::instance()->value(p.key).toMap();
    const auto storedMap = SorelTableModel::checkMapFromVariantMap(stored);
    // The stored map lists marked cells. If the cell began unmarked, the edit marked it and it
    // must be in the map; if it began marked, it must be gone.
    EXPECT_EQ(storedMap.count({p.cell.first, p.cell.second}) > 0, !before);
}

TEST_P(PanelCycles, CloseAsksOnlyWhereThePanelPromptsAndKeepsOrDropsEdits)
{
    Panel p = panel();
    p.panel->show();
    ScriptedPrompter prompter;
    // For the panels that ask: No to the first close keeps the edit and the window, Yes to the
    // second drops both.
    prompter.buttons << QMessageBox::No << QMessageBox::Yes;
    const bool before = marked(p);
    clickCell(p);
    // These panels take neither answer from the queue. The edit is still pending after the close,
    // which is why Apply stays enabled.
    if (!p.prompts) {
        EXPECT_TRUE(p.panel->close());
        EXPECT_TRUE(prompter.asked.isEmpty());
        EXPECT_NE(marked(p), before) << "the equate and constrain panels keep their edits";
        EXPECT_TRUE(applyEnabled(p));
        return;
    }
    EXPECT_FALSE(p.panel->close());
    EXPECT_TRUE(p.panel->isVisible());
    EXPECT_NE(marked(p), before);
    EXPECT_TRUE(p.panel->close());
    EXPECT_FALSE(p.panel->isVisible());
    EXPECT_EQ(marked(p), before) << "Yes reloads the stored state";
    ASSERT_EQ(prompter.asked.size(), 2);
    for (const auto& asked : prompter.asked) {
        EXPECT_EQ(asked.title, QStringLiteral("Confirm exit"));
        EXPECT_EQ(asked.text, QStringLiteral("You have un-applied changes. Quit anyway?"));
        EXPECT_EQ(asked.icon, QMessageBox::Warning);
    }
    // The reload after Yes left nothing to apply, so this third close adds no question and the
    // count stays at 2. With the queue empty, a question would have been answered Cancel.
    p.panel->show();
    EXPECT_TRUE(p.panel->close()) << "nothing changed: no question";
    EXPECT_EQ(prompter.asked.size(), 2);
}

// The last argument turns each case name into part of a test name, so the names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelCycles,
    ::testing::Values(
        CycleCase{"sites", [](PanelCycleTest& t) { return t.sites(); }},
        CycleCase{"tagLife", [](PanelCycleTest& t) { return t.tagLife(); }},
        CycleCase{"common", [](PanelCycleTest& t) { return t.common(); }},
        CycleCase{"constrainSurvival", [](PanelCycleTest& t) { return t.constrain(false); }},
        CycleCase{"constrainCapture", [](PanelCycleTest& t) { return t.constrain(true); }}),
    [](const ::testing::TestParamInfo<CycleCase>& info) { return info.param.name; });

TEST_F(PanelCycleTest, PanelTextsAndTitles)
{
    Panel site = sites();
    EXPECT_EQ(site.panel->windowTitle(), QStringLiteral("Active Sites"));
    // sites() puts a SiteWidget into the bundle, which makes this downcast valid. The casts
    // further down depend on their builders in the same way.
    EXPECT_EQ(static_cast<SiteWidget*>(site.panel.get())->description_->text(),
              QStringLiteral("Select the active sites."));
    EXPECT_EQ(site.panel->doneButton()->objectName(), QStringLiteral("doneButton_"));
    Panel equate = common();
    EXPECT_EQ(equate.panel->windowTitle(), QStringLiteral("Equate Parameters Across Releleases"));
    Panel lots = tagLife();
    EXPECT_EQ(static_cast<TagLifeGroupMappingWidget*>(lots.panel.get())->label->text(),
              QStringLiteral("Note:  Closed form estimates are not available for datasets with "
                             "multiple lots per release"));
    Panel constraints = constrain(false);
    auto* widget = static_cast<ConstrainParamsWidget*>(constraints.panel.get());
    EXPECT_EQ(widget->survivalDescription_->text(),
              QStringLiteral("Check the box next to a survival estimate to logisticize the "
                             "survival parameter."));
    EXPECT_EQ(widget->captureDescription_->text(),
              QStringLiteral("Check the box next to a capture estimate to fix the capture "
                             "parameter at 1.0."));
    EXPECT_EQ(widget->tabWidget_->currentIndex(), 0);
}

TEST_F(PanelCycleTest, EquateApplyStoresNoMarkWithoutACheckBox)
{
    setDesign(2, true);
    SorelSettings::instance()->remove(sorel::CommonParamsKey);
    CommonParamTableModel model(datasetWithSites(6));
    CommonParametersWidget panel(&model);
    click(model, 3, 0); // spreads down to (5, 0), a cell without a check box
    EXPECT_TRUE(model.isChecked(5, 0));
    panel.applyButton_->click();
    // (5, 0) is left out: without a check box the user could neither see that mark nor take it
    // away.
    EXPECT_EQ(SorelSettings::instance()->value(sorel::CommonParamsKey).toMap(),
              (QVariantMap{{"3:0", true}, {"4:0", true}}));
    // Apply removes the hidden mark from the model as well, so that the grid and the settings
    // agree again.
    EXPECT_FALSE(model.isChecked(5, 0));
    EXPECT_FALSE(panel.applyButton_->isEnabled());
    click(model, 3, 0); // unmarks (3, 0) only
    click(model, 3, 0); // marks (3, 0) and, again, (5, 0)
    EXPECT_TRUE(model.isChecked(5, 0));
    // The model now has (3, 0), (4, 0) and (5, 0) marked and the settings only the first two. The
    // comparison passes over the cell without a check box, or the panel would ask for an Apply
    // that changes nothing.
    EXPECT_FALSE(panel.hasUnappliedChanges()) << "the hidden mark is no change";
}

TEST_F(PanelCycleTest, ConstrainPanelStartsFromTheStoredMarksAndAppliesBoth)
{
    Panel p = constrain(false);
    auto* survival = static_cast<ConstrainTableModel*>(p.models[0].get());
    auto* capture = static_cast<ConstrainTableModel*>(p.models[1].get());
    // One mark exists only in the model and the next only in the settings. Building a panel must
    // drop the first and take up the second, as the settings decide.
    survival->setChecked(0, 0, true);
    SorelSettings::instance()->setValue(sorel::ConstrainCaptureParamsKey,
                                        QVariantMap{{"2:1", true}});
    // A second panel over the models that the bundle's panel uses too; building it loads both
    // tables from the settings.
    ConstrainParamsWidget fresh(survival, capture);
    EXPECT_FALSE(survival->isChecked(0, 0));
    EXPECT_TRUE(capture->isChecked(2, 1));
    EXPECT_FALSE(fresh.applyButton_->isEnabled());
    click(*survival, 1, 0);
    fresh.applyButton_->click();
    EXPECT_EQ(SorelSettings::instance()->value(sorel::ConstrainSurvivalParamsKey).toMap(),
              (QVariantMap{{"1:0", true}}));
    // The only edit was in the survival table, and the capture mark stored earlier must come
    // through the shared Apply unchanged.
    EXPECT_EQ(SorelSettings::instance()->value(sorel::ConstrainCaptureParamsKey).toMap(),
              (QVariantMap{{"2:1", true}}));
}

} // namespace
