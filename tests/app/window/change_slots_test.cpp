// The window's answers to the set-up panels' change signals: each stores the panel model's
// applied choice in the study database and rebuilds the results; the tag-life list model's
// stored choices at start-up; deleting one of two tag-life datasets.
#include "../../studydb/support/DatabaseLock.h"
#include "WindowTest.h"

#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "framework/jobs/ThreadRunner.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/models/AttributesController.h"
#include "panels/models/ReleaseSiteMappingModel.h"
#include "panels/models/SiteSelectionTableModel.h"
#include "panels/models/StudyIndex.h"
#include "panels/models/TagLifeGroupMappingModel.h"
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/setup/AttributeGroupSelectionWidget.h"
#include "panels/setup/CommonParametersWidget.h"
#include "panels/setup/ConstrainParamsWidget.h"
#include "panels/setup/ReleaseSiteMappingWidget.h"
#include "panels/taglife/TagLifeWidget.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "panels/wizard/ReleaseSiteMappingWizard.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "reports/taglife/TagLifeCorrectionReport.h"
#include "studydb/queries/GroupsReleasesController.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/queries/TagsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/BlockingJob.h"
#include "tests/support/HeldDataMgrRuns.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextStream>

#include <functional>
#include <memory>
#include <ostream>

using namespace sorel;

namespace {

SorelSettings* settings()
{
    return SorelSettings::instance();
}

template <class Model> Model* model(int kind)
{
    return ModelRegistry::get<Model>(kind, IfMissing::Create);
}

} // namespace

class ChangeSlotsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        settings()->setValue(TagLifeCorrectionsDisabledKey, true);
        createWindow(PairedReleaseStudy);
        ASSERT_TRUE(
            load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/paired_per_tag.csv")));
        dataset = settings()->value(CurrentDatsetKey).toInt();
    }
    // Calls the slot and waits for the update run it starts.
    template <class Slot> bool change(Slot slot)
    {
        const int done = output().split(QLatin1Char('\n')).count(QStringLiteral("Done."));
        (window.data()->*slot)();
        return waitForOutput(QStringLiteral("Done."), done + 1);
    }
    int releaseId(const char* name)
    {
        return scalar(std::string("SELECT id FROM releases WHERE name = '") + name + "'").toInt();
    }

    int dataset = -1;
};

TEST_F(ChangeSlotsTest, ActiveSitesAreStoredAndTheStudyIndexFollows)
{
    auto* sites = model<SiteSelectionTableModel>(SiteSelectionModelKind);
    ASSERT_NE(nullptr, sites);
    const int last = sites->rowCount() - 1;
    ASSERT_TRUE(sites->isEditable(last, 0));
    ASSERT_EQ(sites->rowCount(), StudyIndex::instance()->siteIds().size());
    sites->setData(sites->index(last, 0), QVariant());
    ASSERT_FALSE(sites->activeFlags().at(last));

    ASSERT_TRUE(change(&SorelWindow::onActiveSitesChanged));
    EXPECT_EQ(0, scalar("SELECT active FROM sites WHERE id = (SELECT MAX(id) FROM sites)").toInt());
    EXPECT_EQ(last, scalar("SELECT COUNT(*) FROM sites WHERE active = 1").toInt());
    // The end of the update rereads the active sites.
    EXPECT_EQ(last, StudyIndex::instance()->siteIds().size());
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
}

TEST_F(ChangeSlotsTest, ReleaseRolesAreStored)
{
    auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
    ASSERT_NE(nullptr, mapping);
    const int upper = releaseId("Upper");
    const int lower = releaseId("Lower");
    // Swapped roles: Lower stands in R1, Upper in R2.
    mapping->setSelectedPairs({{R1Group, lower}, {R2Group, upper}});
    ASSERT_TRUE(change(&SorelWindow::onReleaseMappingChanged));
    EXPECT_EQ(2, rowCount("groups_releases"));
    EXPECT_EQ(lower, scalar("SELECT release_id FROM groups_releases WHERE group_id = " +
                            std::to_string(R1Group))
                         .toInt());
    EXPECT_EQ(upper, scalar("SELECT release_id FROM groups_releases WHERE group_id = " +
                            std::to_string(R2Group))
                         .toInt());
    EXPECT_FALSE(output().contains(QStringLiteral("Release group definition is incomplete")));
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
}

// An applied equate or constrain grid makes the fit of the earlier grids stale: its estimates
// and their reports go and the estimates count as inactive until the next "Compute"; what the
// fit rests on stays. Applied while a report runs, the change waits for it without holding the
// window open.
// Sets the cell of the panel's grid to the check state and gives the panel's Apply button;
// null when the widget is not such a panel.
template <class Panel>
QAbstractButton* checkCell(QWidget* widget, QTableView* Panel::*grid, int row, Qt::CheckState state)
{
    auto* panel = qobject_cast<Panel*>(widget);
    if (!panel)
        return nullptr;
    QAbstractItemModel* model = (panel->*grid)->model();
    model->setData(model->index(row, 0), state, Qt::CheckStateRole);
    return panel->applyButton_;
}

// The equate grid's second parameter ticked or unticked.
QAbstractButton* equateSecond(QWidget* widget, Qt::CheckState state)
{
    return checkCell<CommonParametersWidget>(widget, &CommonParametersWidget::tableView_, 1, state);
}

// The constrain grid's first survival ticked.
QAbstractButton* constrainFirst(QWidget* widget)
{
    return checkCell<ConstrainParamsWidget>(widget, &ConstrainParamsWidget::survivalTableView_, 0,
                                            Qt::Checked);
}

TEST_F(ChangeSlotsTest, AnEquateOrConstrainChangeDropsTheFitOfTheEarlierGrids)
{
    const struct {
        const char* panel;
        int nav;
        SorelWindow::WindowId window;
        std::function<QAbstractButton*(QWidget*)> edit; // changes one cell, answers Apply
        bool whileAReportRuns;
    } panels[] = {
        {"equate", SorelWindow::EquateParamsNav, SorelWindow::CommonParamsWindow,
         [](QWidget* widget) { return equateSecond(widget, Qt::Checked); }, false},
        {"constrain", SorelWindow::ConstrainParamsNav, SorelWindow::ConstrainParamsWindow,
         constrainFirst, false},
        {"equate back, while a report runs", SorelWindow::EquateParamsNav,
         SorelWindow::CommonParamsWindow,
         [](QWidget* widget) { return equateSecond(widget, Qt::Unchecked); }, true},
    };
    for (const auto& p : panels) {
        SCOPED_TRACE(p.panel);
        prompter.buttons.enqueue(QMessageBox::Ok);
        const int completed =
            output().split(QLatin1Char('\n')).count(QStringLiteral("Estimation complete."));
        window->estimate();
        ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete."), completed + 1))
            << output().toStdString();
        window->navItem(SorelWindow::ModeledReportNav)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 60000));
        ASSERT_NE(nullptr, ReportRegistry::get(ModeledReportKind, IfMissing::GiveNull));
        ASSERT_TRUE(settings()->value(IsEstimateActiveKey).toBool());

        window->navItem(static_cast<sorel::NavId>(p.nav))->trigger();
        QAbstractButton* apply = p.edit(window->subWindowWidget(p.window));
        ASSERT_NE(nullptr, apply);
        ASSERT_TRUE(apply->isEnabled());
        if (p.whileAReportRuns) {
            sorel_test::BlockingJob job;
            window->reportRunner()->setRunnable(&job);
            window->reportRunner()->start();
            apply->click();
            EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());
            EXPECT_FALSE(window->runControl()->isWorking());
            job.gate.open();
            ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 60000));
        } else {
            apply->click();
            ASSERT_TRUE(QTest::qWaitFor([this] { return idle(); }, 60000));
        }

        EXPECT_EQ(nullptr, window->dataMgr()->modeledEstimates());
        EXPECT_EQ(nullptr, window->dataMgr()->likelihood());
        EXPECT_FALSE(settings()->value(IsEstimateActiveKey).toBool());
        EXPECT_FALSE(settings()->value(IsBootstrapActiveKey).toBool());
        EXPECT_EQ(nullptr, ReportRegistry::get(ModeledReportKind, IfMissing::GiveNull));
        EXPECT_FALSE(window->navItem(SorelWindow::ModeledReportNav)->isEnabled());
        EXPECT_NE(nullptr, window->dataMgr()->correctedEstimates());
        EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
        EXPECT_TRUE(window->navItem(SorelWindow::ComputeNav)->isEnabled());
        EXPECT_FALSE(window->subWindow(p.window)->isHidden());
    }
}

// A write the database refuses halfway through a slot's writes leaves the study tables as they
// were, is written as an error line with the database's text, and rebuilds nothing.
class RefusedChangeTest : public ChangeSlotsTest {
protected:
    // The models of this study only, none left for the next test.
    void SetUp() override
    {
        ModelRegistry::clear();
        ChangeSlotsTest::SetUp();
    }
    void TearDown() override
    {
        ChangeSlotsTest::TearDown();
        ModelRegistry::clear();
    }

    // Makes every change of the table the trigger names after its first statement fail.
    void refuse(const std::string& when)
    {
        exec("CREATE TRIGGER refuse " + when + " BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    }
    void expectRefused(void (SorelWindow::*slot)(), const std::string& tables, const QString& what)
    {
        const QString before = scalar(tables).toString();
        const int done = output().count(QStringLiteral("Done."));
        (window.data()->*slot)();
        EXPECT_FALSE(window->runControl()->isWorking());
        EXPECT_EQ(before, scalar(tables).toString());
        EXPECT_TRUE(output().contains(what + QStringLiteral(" could not be stored: refused here")))
            << output().toStdString();
        EXPECT_EQ(done, output().count(QStringLiteral("Done.")));
    }
};

TEST_F(RefusedChangeTest, ActiveSites)
{
    auto* sites = model<SiteSelectionTableModel>(SiteSelectionModelKind);
    const int last = sites->rowCount() - 1;
    ASSERT_TRUE(sites->isEditable(last, 0));
    sites->setData(sites->index(last, 0), QVariant());
    // The first site stored inactive: its write changes a row before the refused one.
    exec("UPDATE sites SET active = 0 WHERE id = (SELECT MIN(id) FROM sites)");
    refuse("BEFORE UPDATE ON sites WHEN NEW.id = (SELECT MAX(id) FROM sites)");
    expectRefused(&SorelWindow::onActiveSitesChanged,
                  "SELECT group_concat(id || ':' || active, ' ') FROM sites",
                  QStringLiteral("The active sites"));
    // The panel's model shows the stored sites again.
    EXPECT_TRUE(sites->activeFlags().at(last));
}

TEST_F(RefusedChangeTest, ReleaseRoles)
{
    auto* mapping = model<ReleaseSiteMappingModel>(ReleaseSiteMappingModelKind);
    mapping->setSelectedPairs({{R1Group, releaseId("Lower")}, {R2Group, releaseId("Upper")}});
    ASSERT_EQ(2, mapping->selectedPairs().size());
    refuse("BEFORE INSERT ON groups_releases WHEN NEW.group_id = " + std::to_string(R2Group));
    expectRefused(&SorelWindow::onReleaseMappingChanged,
                  "SELECT group_concat(group_id || ':' || release_id, ' ') FROM groups_releases",
                  QStringLiteral("The release roles"));
    EXPECT_EQ(2, rowCount("groups_releases"));
}

TEST_F(RefusedChangeTest, TagLifeMappingOfLotsAndBins)
{
    const int tagLife = addTagLifeDataset(QStringLiteral("T"));
    auto* mapping = model<TagLifeGroupMappingModel>(TagLifeGroupMappingModelKind);
    mapping->setDatasetId(dataset);
    QVector<TagLifeGroupMappingModel::LotTagLife> pairs;
    for (int lot : mapping->lotIds())
        pairs.append({lot, tagLife});
    ASSERT_FALSE(pairs.isEmpty());
    mapping->setSelectedPairs(pairs);
    refuse("BEFORE UPDATE ON bins");
    expectRefused(&SorelWindow::onTagLifeGroupMappingChanged,
                  "SELECT (SELECT group_concat(id || ':' || ifnull(tag_life_dataset_id, '-'), ' ') "
                  "FROM lots) || ' / ' || (SELECT group_concat(id || ':' || "
                  "ifnull(tag_life_dataset_id, '-'), ' ') FROM bins)",
                  QStringLiteral("The tag life mapping"));
    EXPECT_TRUE(mapping->selectedPairs().isEmpty());
}

// A deletion of tag-life data that the database refuses is written as an error line with its
// text, and nothing else is done: the dataset, its times and the lots' and bins' mapping stay,
// and nothing is rebuilt.
TEST_F(RefusedChangeTest, TagLifeDataDeletion)
{
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("loaders/tl_values.csv")));
    const int id = scalar("SELECT id FROM tag_life_datasets").toInt();
    const std::string study =
        "SELECT (SELECT COUNT(*) FROM tag_life_datasets) || ' ' || (SELECT COUNT(*) FROM "
        "tag_life_data) || ' / ' || (SELECT group_concat(ifnull(tag_life_dataset_id, '-'), ' ') "
        "FROM lots) || ' / ' || (SELECT group_concat(ifnull(tag_life_dataset_id, '-'), ' ') FROM "
        "bins)";
    const QString before = scalar(study).toString();
    refuse("BEFORE DELETE ON tag_life_data");
    const int done = output().count(QStringLiteral("Done."));
    window->onDeleteTagLifeData(id);
    EXPECT_FALSE(window->runControl()->isWorking());
    EXPECT_EQ(before, scalar(study).toString());
    EXPECT_TRUE(
        output().contains(QStringLiteral("The tag life data could not be deleted: refused here")))
        << output().toStdString();
    EXPECT_EQ(done, output().count(QStringLiteral("Done.")));
    EXPECT_EQ(1, window->navItem(SorelWindow::LoadTagLifeNav)->childCount());
}

TEST_F(ChangeSlotsTest, AttributeGroupsChooseTheActiveTags)
{
    // The paired study again with tag codes an attribute file names (G and eight hex digits);
    // tags of the first release are "F", the others "M".
    const QDir dir = QFileInfo(databasePath()).dir();
    const QString study = dir.filePath(QStringLiteral("paired_g.csv"));
    const QString path = dir.filePath(QStringLiteral("attributes.csv"));
    {
        QFile source(dataFile("estimation/paired_per_tag.csv"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly | QIODevice::Text));
        QFile target(study);
        QFile attributes(path);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Text));
        ASSERT_TRUE(attributes.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream ch(&target);
        QTextStream ag(&attributes);
        ag << "tag,Sex\n";
        int n = 0;
        for (const QString& line : QString::fromUtf8(source.readAll()).split('\n')) {
            QStringList fields = line.split(',');
            if (fields.size() < 3)
                continue;
            fields[2] = QStringLiteral("G%1").arg(++n, 8, 16, QLatin1Char('0')).toUpper();
            ch << fields.join(',') << '\n';
            ag << fields[2] << ',' << (fields[0] == "Upper" ? "F" : "M") << '\n';
        }
    }
    ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, study));
    const int tags = rowCount("tags");
    const int females =
        scalar("SELECT COUNT(*) FROM tags t JOIN bins b ON t.bin_id = b.id WHERE b.release_id = " +
               std::to_string(releaseId("Upper")))
            .toInt();
    ASSERT_GT(females, 0);
    ASSERT_LT(females, tags);
    // The load selects every group of the attribute: every tag stays active.
    ASSERT_TRUE(load(sorel::RunType::AttributeGroupLoad, path)) << output().toStdString();
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Load compelete.")));
    EXPECT_TRUE(output().contains(QStringLiteral("Attributes groups loaded.")));
    EXPECT_EQ(tags, scalar("SELECT COUNT(*) FROM tags WHERE active = 1").toInt());

    auto* groups = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        AttributeGroupSelectionModelKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, groups);
    ASSERT_EQ(2, groups->selectedGroups().size());
    int male = -1;
    for (int row = 0; row < groups->rowCount(); ++row)
        if (groups->data(groups->index(row, 0)).toString() == QStringLiteral("M"))
            male = row;
    ASSERT_NE(-1, male);
    groups->setData(groups->index(male, 2), QVariant());
    ASSERT_EQ(1, groups->selectedGroups().size());

    ASSERT_TRUE(change(&SorelWindow::onAttributeGroupsSelectionChanged));
    EXPECT_EQ(females, scalar("SELECT COUNT(*) FROM tags WHERE active = 1").toInt());
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
}

// What refuses the attribute groups the panel applied.
enum class GroupsRefusal {
    LaterGroup, // a trigger refuses the tags of the second group
    WriteLock,  // another connection holds a write lock on the study file
};

struct RefusedGroups {
    const char* name;
    GroupsRefusal refusal;
    const char* error; // the database's text
};

void PrintTo(const RefusedGroups& c, std::ostream* os)
{
    *os << c.name;
}

// A window of the single-release design, its corrections off, with the multi-run study loaded
// and its attribute groups Origin (Hatchery/Net and Wild) and Sex (F and M), every tag of the
// study in one group of each.
class GroupedStudyTest : public WindowTest {
protected:
    void openGroupedStudy()
    {
        settings()->setValue(TagLifeCorrectionsDisabledKey, true);
        createWindow(SingleReleaseStudy);
        ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile("app/multirun.study.csv")));
        ASSERT_TRUE(loadGroups());
    }
    // Loads the attribute-group file (again): its groups replace those there were.
    bool loadGroups()
    {
        return load(sorel::RunType::AttributeGroupLoad, dataFile("app/multirun_groups.csv"));
    }
};

// The grouped study, every group selected, the attribute-group panel open on Origin.
class RefusedAttributeGroupsTest : public GroupedStudyTest,
                                   public ::testing::WithParamInterface<RefusedGroups> {
protected:
    void SetUp() override
    {
        GroupedStudyTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openGroupedStudy());
        window->navItem(SorelWindow::SelectAttributeGroupNav)->trigger();
        panel = qobject_cast<AttributeGroupSelectionWidget*>(
            window->subWindowWidget(SorelWindow::AttributeSelectionWindow));
        ASSERT_NE(nullptr, panel);
        groups = model<AttributeGroupSelectionTableModel>(AttributeGroupSelectionModelKind);
        attributes = model<AttributesController>(AttributesModelKind);
        origin = scalar("SELECT id FROM attributes WHERE name = 'Origin'").toInt();
        sex = scalar("SELECT id FROM attributes WHERE name = 'Sex'").toInt();
        ASSERT_EQ(origin, groups->attributeId());
        ASSERT_EQ(2, groups->selectedGroups().size());
    }

    int groupId(const char* name)
    {
        return scalar(std::string("SELECT id FROM attribute_groups WHERE name = '") + name + "'")
            .toInt();
    }
    QString activeTags()
    {
        return scalar("SELECT group_concat(id, ' ') FROM tags WHERE active = 1").toString();
    }

    AttributeGroupSelectionWidget* panel = nullptr;
    AttributeGroupSelectionTableModel* groups = nullptr;
    AttributesController* attributes = nullptr;
    int origin = -1;
    int sex = -1;
};

// The refused groups leave the tags as they were, are written as an error line with the
// database's text, and start no update; the selection the tags follow is stored again and shown
// by the panel, and the window is enabled.
TEST_P(RefusedAttributeGroupsTest, TheTagsTheSettingsAndThePanelKeepTheEarlierSelection)
{
    const RefusedGroups& c = GetParam();
    const QVariant attribute = settings()->value(SelectedAttributeKey);
    const QVariant selection = settings()->value(SelectedAttributeGroupsKey);
    ASSERT_EQ(origin, attribute.toInt());
    const QString tags = activeTags();
    const int updates = output().count(QStringLiteral("Updating..."));

    std::unique_ptr<DatabaseLock> lock;
    if (c.refusal == GroupsRefusal::LaterGroup)
        exec("CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN NEW.active = 1 AND NEW.id IN "
             "(SELECT tag_id FROM attributes_groups_tags WHERE attribute_group_id = " +
             std::to_string(groupId("M")) + ") BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    else
        lock = std::make_unique<DatabaseLock>(databasePath(), DatabaseLock::Write, db());
    // Hatchery/Net unticked, then Sex (F and M) chosen and applied: the panel stores both
    // before it announces them.
    for (int row = 0; row < groups->rowCount(); ++row)
        if (groups->data(groups->index(row, 0)).toString() == QStringLiteral("Hatchery/Net"))
            groups->setData(groups->index(row, 2), QVariant());
    panel->attributeComboBox_->setCurrentIndex(attributes->rowOf(sex));
    ASSERT_EQ(2, groups->selectedGroups().size());
    ASSERT_TRUE(panel->applyButton_->isEnabled());
    panel->applyButton_->click();
    lock.reset();

    EXPECT_TRUE(output().contains(QStringLiteral("The attribute groups could not be stored: ") +
                                  QString::fromLatin1(c.error)))
        << output().toStdString();
    EXPECT_EQ(tags, activeTags());
    EXPECT_FALSE(window->runControl()->isWorking());
    EXPECT_EQ(updates, output().count(QStringLiteral("Updating...")));
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(selection, settings()->value(SelectedAttributeGroupsKey));
    EXPECT_EQ(attribute, settings()->value(SelectedAttributeKey));
    EXPECT_EQ(origin, groups->attributeId());
    EXPECT_EQ(QList<int>({groupId("Hatchery/Net"), groupId("Wild")}), groups->selectedGroups());
    EXPECT_EQ(attributes->rowOf(origin), panel->attributeComboBox_->currentIndex());
    EXPECT_FALSE(panel->hasUnappliedChanges());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedAttributeGroupsTest,
    ::testing::Values(RefusedGroups{"LaterGroupRefused", GroupsRefusal::LaterGroup, "refused here"},
                      RefusedGroups{"FileLockedForWriting", GroupsRefusal::WriteLock,
                                    "database is locked"}),
    [](const ::testing::TestParamInfo<RefusedGroups>& info) { return info.param.name; });

// The grouped study, every tag active.
class AttributeGroupReloadTest : public GroupedStudyTest {
protected:
    void SetUp() override
    {
        GroupedStudyTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(openGroupedStudy());
        tags = rowCount("tags");
        ASSERT_EQ(tags, activeTags());
    }
    int attributeId(const char* name)
    {
        return scalar(std::string("SELECT id FROM attributes WHERE name = '") + name + "'").toInt();
    }
    int activeTags() { return scalar("SELECT COUNT(*) FROM tags WHERE active = 1").toInt(); }

    int tags = 0;
};

// A stored attribute names one of the groups a new load replaced (ids are never used again): the
// selection models take the new first attribute, with all its groups, as the tags do.
TEST_F(AttributeGroupReloadTest, AReloadPicksTheNewFirstAttributeWhenTheStoredOneWentWithTheOld)
{
    // Sex, as an earlier session's Apply left it; the panel is not opened in this one.
    settings()->setValue(SelectedAttributeKey, attributeId("Sex"));
    ASSERT_TRUE(loadGroups());
    const int origin = attributeId("Origin");
    EXPECT_EQ(origin, settings()->value(SelectedAttributeKey).toInt());
    auto* groups = model<AttributeGroupSelectionTableModel>(AttributeGroupSelectionModelKind);
    EXPECT_EQ(origin, groups->attributeId());
    EXPECT_EQ(2, groups->selectedGroups().size());
    EXPECT_TRUE(groups->allSelected());
    EXPECT_EQ(tags, activeTags());
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
}

// A load replaces the groups the tags followed, so that no earlier choice names any of them: it
// makes every tag active with the groups. When the database then refuses the tags of the new
// groups, that is what the study holds, and the panel, the settings and the results say so.
TEST_F(AttributeGroupReloadTest, AReloadWhoseSelectionIsRefusedLeavesEveryTagActiveAndSaysSo)
{
    window->navItem(SorelWindow::SelectAttributeGroupNav)->trigger();
    auto* panel = qobject_cast<AttributeGroupSelectionWidget*>(
        window->subWindowWidget(SorelWindow::AttributeSelectionWindow));
    ASSERT_NE(nullptr, panel);
    auto* groups = model<AttributeGroupSelectionTableModel>(AttributeGroupSelectionModelKind);
    for (int row = 0; row < groups->rowCount(); ++row)
        if (groups->data(groups->index(row, 0)).toString() == QStringLiteral("Hatchery/Net"))
            groups->setData(groups->index(row, 2), QVariant());
    const int done = output().count(QStringLiteral("Done."));
    panel->applyButton_->click();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    const int wild = scalar("SELECT COUNT(*) FROM attributes_groups_tags m JOIN attribute_groups "
                            "g ON m.attribute_group_id = g.id WHERE g.name = 'Wild'")
                         .toInt();
    ASSERT_EQ(wild, activeTags());
    ASSERT_LT(wild, tags);

    // The window's first step, every tag inactive, is refused. The load waits for the window to
    // be idle: the update that follows it, if any, has ended.
    exec("CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN NEW.active = 0 BEGIN SELECT "
         "RAISE(ABORT, 'refused here'); END");
    const int updates = output().count(QStringLiteral("Updating..."));
    ASSERT_TRUE(load(sorel::RunType::AttributeGroupLoad, dataFile("app/multirun_groups.csv"),
                     QStringLiteral("Attributes groups loaded.")));

    const QStringList lines = output().split(QLatin1Char('\n'));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("The attribute groups could not be stored: refused here")))
        << output().toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Every tag is active and every attribute group is selected.")));
    EXPECT_EQ(tags, activeTags());
    const int origin = attributeId("Origin");
    EXPECT_EQ(origin, settings()->value(SelectedAttributeKey).toInt());
    EXPECT_EQ(origin, groups->attributeId());
    EXPECT_TRUE(groups->allSelected());
    EXPECT_EQ(QVariant(groups->checkMapAsVariantMap()),
              settings()->value(SelectedAttributeGroupsKey));
    EXPECT_EQ(2, groups->selectedGroups().size());
    EXPECT_FALSE(panel->hasUnappliedChanges());
    EXPECT_TRUE(panel->isEnabled());
    // The results are those of every tag.
    EXPECT_EQ(updates + 1, output().count(QStringLiteral("Updating...")));
    EXPECT_EQ(done + 2, output().count(QStringLiteral("Done.")));
    EXPECT_EQ(tags, TagsController().activeTagCounts(window->currentDataset()).first());
    EXPECT_NE(nullptr, window->dataMgr()->cjsEstimates());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
}

TEST_F(ChangeSlotsTest, TagLifeMappingGoesToLotsAndBinsAndDeletionsReachThePanel)
{
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("loaders/tl_values.csv")));
    ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("app/tag_lives.csv")));
    const int first = scalar("SELECT MIN(id) FROM tag_life_datasets").toInt();
    const int second = scalar("SELECT MAX(id) FROM tag_life_datasets").toInt();
    ASSERT_NE(first, second);
    EXPECT_EQ(
        0, scalar("SELECT COUNT(*) FROM lots WHERE tag_life_dataset_id <> " + std::to_string(first))
               .toInt());
    EXPECT_EQ(2, cachedTagLifeDatasetCount());

    auto* mapping = model<TagLifeGroupMappingModel>(TagLifeGroupMappingModelKind);
    ASSERT_NE(nullptr, mapping);
    QVector<TagLifeGroupMappingModel::LotTagLife> pairs;
    for (int lot : mapping->lotIds())
        pairs.append({lot, second});
    ASSERT_FALSE(pairs.isEmpty());
    mapping->setSelectedPairs(pairs);
    ASSERT_TRUE(change(&SorelWindow::onTagLifeGroupMappingChanged));
    EXPECT_EQ(0, scalar("SELECT COUNT(*) FROM lots WHERE tag_life_dataset_id IS NULL OR "
                        "tag_life_dataset_id <> " +
                        std::to_string(second))
                     .toInt());
    EXPECT_EQ(0, scalar("SELECT COUNT(*) FROM bins WHERE tag_life_dataset_id IS NULL OR "
                        "tag_life_dataset_id <> " +
                        std::to_string(second))
                     .toInt());

    // The tag-life panel, built as its sub-window is, shows the first dataset.
    auto* panel = new TagLifeWidget(
        ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::GiveNull),
        dynamic_cast<TagLifeDataPlot*>(PlotRegistry::create(TagLifeDataPlotKind)),
        dynamic_cast<TagLifeDetsPlot*>(PlotRegistry::create(TagLifeByDetPlotKind)),
        dynamic_cast<TagLifeRelsPlot*>(PlotRegistry::create(TagLifeByRelPlotKind)));
    window->createSubWindow(SorelWindow::TagLifeWindow, panel);
    ASSERT_EQ(first, panel->tagLifeDatasetId());

    // Deleting the shown dataset switches the panel to the first one left and reloads the
    // list and mapping models.
    int done = output().count(QStringLiteral("Done."));
    window->onDeleteTagLifeData(first);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    EXPECT_EQ(second, panel->tagLifeDatasetId());
    EXPECT_EQ(second, settings()->value(CurrentTagLifeKey).toInt());
    EXPECT_EQ(1, cachedTagLifeDatasetCount());
    EXPECT_EQ(QList<int>{second},
              ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::GiveNull)
                  ->tagLifeDatasetIds());
    EXPECT_EQ(QVector<int>{second}, mapping->tagLifeDatasetIds());
    EXPECT_EQ(1, window->navItem(SorelWindow::LoadTagLifeNav)->childCount());

    // The last one takes the panel and its plots with it.
    done = output().count(QStringLiteral("Done."));
    window->onDeleteTagLifeData(second);
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    EXPECT_EQ(nullptr, window->subWindow(SorelWindow::TagLifeWindow));
    EXPECT_EQ(nullptr, PlotRegistry::get(TagLifeDataPlotKind, IfMissing::GiveNull));
    EXPECT_EQ(0, cachedTagLifeDatasetCount());
}

class StoredTagLifeChoicesTest : public WindowTest {};

TEST_F(StoredTagLifeChoicesTest, StoredChoicesAreAppliedToTheListModelAtStart)
{
    const int a = addTagLifeDataset(QStringLiteral("a"));
    const int b = addTagLifeDataset(QStringLiteral("b"));
    const QVariantMap curves{{QString::number(a), 2}, {QString::number(b), 4}};
    const QVariantMap truncations{{QString::number(a), 3}, {QString::number(b), 0}};
    settings()->setValue(TagLifeCurveKey, curves);
    settings()->setValue(TagLifeTruncationKey, truncations);
    createWindow(PairedReleaseStudy);
    auto* tagLife =
        ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, tagLife);
    EXPECT_EQ(curves, tagLife->curveTypes());
    EXPECT_EQ(truncations, tagLife->truncations());
    EXPECT_EQ(curves, settings()->value(TagLifeCurveKey).toMap());
}

TEST_F(StoredTagLifeChoicesTest, WithoutStoredChoicesTheModelsAreStored)
{
    const int a = addTagLifeDataset(QStringLiteral("a"));
    createWindow(PairedReleaseStudy);
    const QVariantMap none{{QString::number(a), 0}};
    EXPECT_EQ(none, settings()->value(TagLifeCurveKey).toMap());
    EXPECT_EQ(none, settings()->value(TagLifeTruncationKey).toMap());
}

TEST_F(StoredTagLifeChoicesTest, WithoutTagLifeDataOnlyTheCurveChoicesAreRemoved)
{
    const QVariantMap stored{{QStringLiteral("7"), 2}};
    settings()->setValue(TagLifeCurveKey, stored);
    settings()->setValue(TagLifeTruncationKey, stored);
    createWindow(PairedReleaseStudy);
    EXPECT_FALSE(settings()->value(TagLifeCurveKey).isValid() &&
                 !settings()->value(TagLifeCurveKey).toMap().isEmpty());
    EXPECT_EQ(stored, settings()->value(TagLifeTruncationKey).toMap());
}

// The tag-life correction report held by the window says the curves changed, and that the
// correction is being rebuilt while the update run goes on.
TEST_F(ChangeSlotsTest, TheCorrectionReportFollowsTheCurveChange)
{
    auto* report = new TagLifeCorrectionReport(window->reportRunner());
    window->setReport(TagLifeReportKind, report);

    GroupsReleasesController().clearGroupReleases(dataset);
    window->onTagLifeCurveChanged(); // no run: the release roles are incomplete
    EXPECT_FALSE(window->runControl()->isWorking());
    EXPECT_EQ(TagLifeCorrectionReport::FunctionChanged, report->state());

    GroupsReleasesController().setDefaultGroupReleases(dataset, PairedReleaseStudy);
    const int done = output().count(QStringLiteral("Done."));
    {
        // The held run goes on while the state is read.
        const sorel_test::HeldDataMgrRuns held(window->dataMgr());
        window->onTagLifeCurveChanged();
        ASSERT_TRUE(window->dataMgr()->isRunning());
        EXPECT_EQ(TagLifeCorrectionReport::Updating, report->state());
    }
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1));
    window->closeReport(TagLifeReportKind); // deletes the report
}

// The release-role panel and wizard in the main window of the single-release design: RelA,
// RelB and RelC form the stored virtual release.
class ReleaseRolesWindowTest : public WindowTest {
protected:
    // The models of this study only, none left for the next test.
    void SetUp() override
    {
        ModelRegistry::clear();
        WindowTest::SetUp();
        settings()->setValue(TagLifeCorrectionsDisabledKey, true);
        createWindow(SingleReleaseStudy);
        prompter.dialogs << [](QDialog* dialog) {
            auto* wizard = static_cast<ReleaseSiteMappingWizard*>(dialog);
            wizard->show();
            static_cast<ReleaseTypeSelectionPage*>(wizard->page(0))
                ->virtualReleaseRadioButton->setChecked(true);
            wizard->next();
            QAbstractItemModel* grid =
                static_cast<ReleaseMappingPage*>(wizard->currentPage())->view()->model();
            for (int row : {0, 1, 2})
                if (grid->data(grid->index(row, 0), Qt::CheckStateRole) != Qt::Checked)
                    grid->setData(grid->index(row, 0), QVariant());
            wizard->next();
            wizard->button(QWizard::FinishButton)->click();
            return wizard->result();
        };
        ASSERT_TRUE(
            load(sorel::RunType::CaptureHistoryLoad, dataFile("estimation/triple_per_tag.csv")));
        ASSERT_EQ(virtualGroup, storedRoles());
        ASSERT_TRUE(settings()->value(UsingVirtualReleaseKey).toBool());
    }

    // The stored roles as group:release name, in release order.
    QString storedRoles()
    {
        return scalar("SELECT group_concat(g, ' ') FROM (SELECT gr.group_id || ':' || r.name AS g "
                      "FROM groups_releases gr JOIN releases r ON r.id = gr.release_id "
                      "ORDER BY r.id, gr.group_id)")
            .toString();
    }

    ReleaseSiteMappingWidget* openPanel()
    {
        window->navItem(static_cast<sorel::NavId>(37))->trigger();
        return qobject_cast<ReleaseSiteMappingWidget*>(
            window->subWindowWidget(SorelWindow::ReleaseSiteMappingWindow));
    }

    // Applies as the panel's button does, enabled or not, and waits for the update run's end
    // or its refusal.
    void apply(ReleaseSiteMappingWidget* panel)
    {
        const int done = output().count(QStringLiteral("Done."));
        panel->onApplyButtonClicked();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !window->runControl()->isWorking() &&
                       (output().count(QStringLiteral("Done.")) > done ||
                        output().contains(incompleteRoles));
            },
            60000));
        EXPECT_FALSE(output().contains(incompleteRoles));
        EXPECT_EQ(done + 1, output().count(QStringLiteral("Done.")));
    }

    void TearDown() override
    {
        WindowTest::TearDown();
        ModelRegistry::clear();
    }

    const QString virtualGroup = QStringLiteral("1:RelA 1:RelB 1:RelC");
    const QString incompleteRoles =
        QStringLiteral("Release group definition is incomplete or invalid.");
};

TEST_F(ReleaseRolesWindowTest, ClosingAfterUntickingTheVirtualReleaseKeepsTheRoles)
{
    ReleaseSiteMappingWidget* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    ASSERT_TRUE(panel->virtualCheckBox()->isChecked());
    panel->virtualCheckBox()->click();
    prompter.buttons << QMessageBox::Yes;
    window->subWindow(SorelWindow::ReleaseSiteMappingWindow)->close();
    ASSERT_FALSE(window->subWindow(SorelWindow::ReleaseSiteMappingWindow)->isVisible());

    ASSERT_EQ(panel, openPanel());
    EXPECT_TRUE(panel->virtualCheckBox()->isChecked());
    EXPECT_FALSE(panel->applyButton_->isEnabled());
    apply(panel);
    EXPECT_EQ(virtualGroup, storedRoles());
    EXPECT_TRUE(settings()->value(UsingVirtualReleaseKey).toBool());
}

TEST_F(ReleaseRolesWindowTest, AWizardClosedWithoutFinishLeavesThePanelOnTheStoredRoles)
{
    prompter.dialogs << [](QDialog* dialog) {
        auto* wizard = static_cast<ReleaseSiteMappingWizard*>(dialog);
        wizard->show();
        static_cast<ReleaseTypeSelectionPage*>(wizard->page(0))
            ->actualReleaseRadioButton->setChecked(true);
        wizard->next();
        wizard->close();
        return wizard->result();
    };
    window->showReleaseSiteWizard();
    EXPECT_EQ(virtualGroup, storedRoles());

    ReleaseSiteMappingWidget* panel = openPanel();
    ASSERT_NE(nullptr, panel);
    auto* grid = panel->tableView_->model();
    EXPECT_EQ(QStringLiteral("V1"), grid->headerData(0, Qt::Horizontal).toString());
    grid->setData(grid->index(2, 0), QVariant());
    ASSERT_TRUE(panel->applyButton_->isEnabled());
    apply(panel);
    EXPECT_EQ(QStringLiteral("1:RelA 1:RelB"), storedRoles());
    EXPECT_TRUE(settings()->value(UsingVirtualReleaseKey).toBool());
}
