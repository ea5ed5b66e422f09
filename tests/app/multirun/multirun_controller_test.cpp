// The multi-run loop on the fixture study: one run per group and a pooled one, the files each
// writes, their content against single runs of the same group, the bootstrap flag and Cancel.
#include "MultiRunTest.h"

#include "app/multirun/MultiRunController.h"
#include "app/multirun/MultiRunPlan.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "reports/SorelReport.h"
#include "reports/export/SorelExporter.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/queries/TagsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "tests/support/ScriptedPrompter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

#include <gtest/gtest.h>

using namespace sorel;

namespace {

const QList<int> Kinds{CaptHistReportKind, CjsReportKind, ModeledReportKind, ModeledCumReportKind};

class MultiRunControllerTest : public MultiRunTest {
protected:
    void SetUp() override
    {
        MultiRunTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        hostPtr = std::make_unique<RecordingHost>(manager_.get());
        controllerPtr =
            std::make_unique<MultiRunController>(manager_.get(), &exporter, hostPtr.get());
        outputs = ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind,
                                                           IfMissing::Create);
        ASSERT_NE(nullptr, outputs);
        tickReports(outputs, Kinds);
        ASSERT_EQ(Kinds, outputs->selectedReports());
        hatchery = groupId(QStringLiteral("Hatchery/Net"));
        wild = groupId(QStringLiteral("Wild"));
        ASSERT_GT(hatchery, 0);
        ASSERT_GT(wild, 0);
    }

    // Runs the loop over the groups and waits for its closing box.
    void runGroups(const QList<int>& groups)
    {
        QSignalSpy ended(hostPtr.get(), &RecordingHost::ended);
        controllerPtr->start(groups, prefix());
        if (ended.isEmpty()) {
            ASSERT_TRUE(ended.wait(120000));
        }
        ASSERT_EQ(1, ended.count());
    }

    QString prefix() const { return folder.path() + QStringLiteral("/out/multirun"); }

    QString activeTags()
    {
        return scalar("SELECT group_concat(id, ' ') FROM tags WHERE active = 1").toString();
    }
    QString tagsOf(int group)
    {
        return scalar("SELECT group_concat(tag_id, ' ') FROM (SELECT tag_id FROM "
                      "attributes_groups_tags WHERE attribute_group_id = " +
                      std::to_string(group) + " ORDER BY tag_id)")
            .toString();
    }

    QStringList writtenFiles() const
    {
        return QDir(folder.path() + QStringLiteral("/out")).entryList(QDir::Files, QDir::Name);
    }

    static QString readFile(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("<unreadable>");
        return QString::fromUtf8(file.readAll());
    }

    // The reports of the kinds after a single run with only the group's tags active (every tag
    // for PooledGroupId), run here by hand, as the files are written: HTML and one line end.
    QMap<int, QString> singleRunReports(int group)
    {
        if (group == PooledGroupId)
            TagsController().setAllActive(datasetId, true);
        else
            TagsController().activateAttributeGroup(datasetId, group);
        runStages(requiredUpdateFlags(Kinds));
        QMap<int, QString> html;
        for (int kind : Kinds) {
            SorelReport* report = ReportRegistry::get(kind, IfMissing::Create);
            if (!report)
                report = ReportRegistry::create(kind, nullptr);
            report->setDataMgr(manager_.get());
            report->run();
            html[kind] = report->html() + QLatin1Char('\n');
        }
        return html;
    }

    QTemporaryDir folder;
    OutputSelectionModel* outputs = nullptr;
    int hatchery = -1;
    int wild = -1;
    sorel_test::ScriptedPrompter prompter;
    std::unique_ptr<RecordingHost> hostPtr;
    SorelExporter exporter;
    std::unique_ptr<MultiRunController> controllerPtr;
};

// Two groups and the pooled run: three runs in queue order, each writing every chosen report
// under "<folder>/<dataset up to its first '.'>_<group>_<short name>.rtf", the group name made
// safe; the content is that of a single run of the same group.
TEST_F(MultiRunControllerTest, EveryGroupWritesItsReportsAsASingleRunWould)
{
    runGroups({hatchery, wild, PooledGroupId});

    QStringList expected;
    for (const char* group : {"Hatchery_Net", "Wild", "Pooled"})
        for (const char* shortName : {"CaptHist", "Cjs", "Modeled", "ModeledCum"})
            expected << QStringLiteral("multirun_%1_%2.rtf")
                            .arg(QLatin1String(group), QLatin1String(shortName));
    expected.sort();
    EXPECT_EQ(expected, writtenFiles());

    const int all = requiredUpdateFlags(Kinds);
    EXPECT_EQ((QList<int>{all, all, all}), hostPtr->startedFlags);
    EXPECT_EQ((QStringList{QString(), QStringLiteral("Processing Hatchery/Net..."),
                           QStringLiteral("Writing output for Hatchery/Net..."),
                           QStringLiteral("Processing Wild..."),
                           QStringLiteral("Writing output for Wild..."),
                           QStringLiteral("Processing Pooled..."),
                           QStringLiteral("Writing output for Pooled...")}),
              hostPtr->progressLabels);
    EXPECT_EQ(QStringLiteral("Multi-run complete."),
              hostPtr->lines.value(hostPtr->lines.size() - 1));
    EXPECT_EQ((QStringList{QStringLiteral("actions off"), QStringLiteral("subwindows off"),
                           QStringLiteral("cancelProgress"), QStringLiteral("reapplySelection")}),
              hostPtr->calls);
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run complete.")}, prompter.messages());
    EXPECT_TRUE(hostPtr->warnings.isEmpty()) << hostPtr->warnings.join('\n').toStdString();
    EXPECT_FALSE(controllerPtr->isRunning());
    EXPECT_EQ(0, controllerPtr->runFlags());
    EXPECT_FALSE(SorelSettings::instance()->value(IsBootstrapActiveKey).toBool());

    for (const auto& [group, name] :
         {std::pair<int, QString>{wild, QStringLiteral("Wild")},
          std::pair<int, QString>{PooledGroupId, QStringLiteral("Pooled")}}) {
        const QMap<int, QString> single = singleRunReports(group);
        for (int kind : Kinds) {
            const QString file = prefix() + QLatin1Char('_') + name + QLatin1Char('_') +
                                 reportShortName(kind) + QStringLiteral(".rtf");
            EXPECT_EQ(single.value(kind), readFile(file)) << file.toStdString();
        }
    }
    // The modeled estimation ran for every group (its report has a fit to show), and the groups
    // differ, so the comparison above tells them apart.
    for (const char* group : {"Hatchery_Net", "Wild", "Pooled"})
        EXPECT_TRUE(readFile(prefix() + QStringLiteral("_%1_Modeled.rtf").arg(QLatin1String(group)))
                        .contains(QStringLiteral("AIC: ")))
            << group;
    EXPECT_NE(readFile(prefix() + QStringLiteral("_Wild_Cjs.rtf")),
              readFile(prefix() + QStringLiteral("_Hatchery_Net_Cjs.rtf")));
}

// No group chosen: the loop completes at once and writes nothing.
TEST_F(MultiRunControllerTest, NoGroupCompletesAtOnce)
{
    runGroups({});
    EXPECT_TRUE(writtenFiles().isEmpty());
    EXPECT_TRUE(hostPtr->startedFlags.isEmpty());
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run complete.")}, prompter.messages());
    EXPECT_EQ(QStringLiteral("reapplySelection"), hostPtr->calls.value(hostPtr->calls.size() - 1));
}

// Corrections switched off leave no tag-life correction to resample: the bootstrap the modeled
// reports ask for does not finish, so the reports are written with the model's standard errors
// and the bootstrap is not marked active while they are written.
TEST_F(MultiRunControllerTest, GroupWhoseBootstrapDidNotFinishKeepsTheModelErrors)
{
    SorelSettings::instance()->setValue(IsBootstrapActiveKey, true);
    runGroups({wild});
    ASSERT_EQ(1, hostPtr->startedFlags.size());
    EXPECT_TRUE(hostPtr->startedFlags[0] & DataMgr::VarianceBootstrap);
    EXPECT_EQ(QList<bool>{false}, hostPtr->bootstrapActiveAtOutputs);
    const QString modeled = readFile(prefix() + QStringLiteral("_Wild_Modeled.rtf"));
    EXPECT_FALSE(modeled.contains(QStringLiteral("Standard error is based on bootstrapping")));
    EXPECT_FALSE(SorelSettings::instance()->value(IsBootstrapActiveKey).toBool());
}

// Cancel during the first group's computation ends the multi-run there: that group writes
// nothing, no later group runs, the warning goes to the pane and a box, the stored output
// selection and the single-run group choice are restored and re-applied.
TEST_F(MultiRunControllerTest, CancelEndsTheMultiRunAfterTheCurrentGroup)
{
    outputs->saveSelection();
    tickReports(outputs, {CjsReportKind});
    auto* single = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        AttributeGroupSelectionModelKind, IfMissing::Create);
    ASSERT_NE(nullptr, single);
    single->setAllSelected(false);
    ASSERT_TRUE(single->isModified());

    hostPtr->afterStart = [this](int run) {
        if (run == 1)
            controllerPtr->cancel();
    };
    runGroups({hatchery, wild, PooledGroupId});

    EXPECT_TRUE(writtenFiles().isEmpty());
    EXPECT_EQ(1, hostPtr->startedFlags.size());
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run canceled")}, hostPtr->warnings);
    ASSERT_EQ(1, prompter.asked.size());
    EXPECT_EQ(QMessageBox::Warning, prompter.asked[0].icon);
    EXPECT_EQ(QStringLiteral("Multi-run canceled"), prompter.asked[0].text);
    EXPECT_EQ(QStringLiteral("reapplySelection"), hostPtr->calls.value(hostPtr->calls.size() - 1));
    EXPECT_TRUE(hostPtr->calls.contains(QStringLiteral("cancelProgress")));
    EXPECT_EQ(Kinds, outputs->selectedReports());
    EXPECT_FALSE(single->isModified());
    EXPECT_TRUE(controllerPtr->queue().isEmpty());
    EXPECT_FALSE(controllerPtr->isRunning());
    EXPECT_FALSE(SorelSettings::instance()->value(IsBootstrapActiveKey).toBool());
}

// A report file that cannot be written is named in the output pane and the loop goes on; the
// multi-run then ends with the report generator's box naming every such file and the system's
// reason for the first, not with "Multi-run complete.", and the same text goes to the output
// pane.
TEST_F(MultiRunControllerTest, UnwritableFolderIsReported)
{
    QFile blocker(folder.path() + QStringLiteral("/out"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    tickReports(outputs, {CjsReportKind});
    runGroups({wild, PooledGroupId});
    const QStringList files{prefix() + QStringLiteral("_Wild_Cjs.rtf"),
                            prefix() + QStringLiteral("_Pooled_Cjs.rtf")};
    EXPECT_EQ((QStringList{QStringLiteral("Could not write ") + files[0],
                           QStringLiteral("Could not write ") + files[1]}),
              hostPtr->warnings);
    const QString text = QStringLiteral("These files could not be written:\n") + files.join('\n') +
                         QStringLiteral("\nWhy the first could not be written: Not a directory");
    ASSERT_EQ(1, prompter.asked.size());
    EXPECT_EQ(QMessageBox::Critical, prompter.asked[0].icon);
    EXPECT_EQ(QStringLiteral("Report Generator"), prompter.asked[0].title);
    EXPECT_EQ(text, prompter.asked[0].text);
    EXPECT_EQ(QStringList{text}, hostPtr->errors);
    EXPECT_FALSE(hostPtr->lines.contains(QStringLiteral("Multi-run complete.")));
    EXPECT_EQ(QStringLiteral("reapplySelection"), hostPtr->calls.value(hostPtr->calls.size() - 1));
}

// Group names that differ only in what the file-name rule replaces each write their own files:
// the later ones get a number, and a warning says which prefix their files got.
TEST_F(MultiRunControllerTest, GroupsWhoseFileNamesWouldClashGetNumberedOnes)
{
    const int female = groupId(QStringLiteral("F"));
    const int male = groupId(QStringLiteral("M"));
    ASSERT_GT(female, 0);
    ASSERT_GT(male, 0);
    const struct {
        int group;
        const char* name;
    } renames[] = {{hatchery, "a\\b"}, {wild, "a/b"}, {female, "a_b"}, {male, "Pooled"}};
    for (const auto& r : renames)
        exec("UPDATE attribute_groups SET name = '" + std::string(r.name) +
             "' WHERE id = " + std::to_string(r.group));
    tickReports(outputs, {CjsReportKind});
    runGroups({hatchery, wild, female, male, PooledGroupId});

    EXPECT_EQ((QStringList{"multirun_Pooled_2_Cjs.rtf", "multirun_Pooled_Cjs.rtf",
                           "multirun_a_b_2_Cjs.rtf", "multirun_a_b_3_Cjs.rtf",
                           "multirun_a_b_Cjs.rtf"}),
              writtenFiles());
    auto warning = [this](const char* group, const char* fileName) {
        return QStringLiteral("The files of group \"%1\" would replace those of another group; "
                              "they are written under the prefix %2_%3.")
            .arg(QLatin1String(group), prefix(), QLatin1String(fileName));
    };
    EXPECT_EQ((QStringList{warning("a/b", "a_b_2"), warning("a_b", "a_b_3"),
                           warning("Pooled", "Pooled_2")}),
              hostPtr->warnings);
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run complete.")}, prompter.messages());
    // Each file holds its own group's run: the five runs differ in their tags.
    EXPECT_NE(readFile(prefix() + QStringLiteral("_a_b_Cjs.rtf")),
              readFile(prefix() + QStringLiteral("_a_b_2_Cjs.rtf")));
}

// After every group's outputs the window's panels draw their own selection again (this
// single-release study without corrections offers no plots: the list is empty).
TEST_F(MultiRunControllerTest, EveryGroupsExportIsFollowedByARedrawOfThePanels)
{
    tickReports(outputs, {CjsReportKind});
    const QList<int> plots = outputs->selectedPlots();
    runGroups({wild, PooledGroupId});
    EXPECT_EQ((QList<QList<int>>{plots, plots}), hostPtr->redrawnPlots);
}

// A multi-run whose single-run selection is refused after its last group says whose tags stay
// active.
TEST_F(MultiRunControllerTest, ARefusedSingleRunSelectionAtTheEndNamesTheTagsLeftActive)
{
    tickReports(outputs, {CjsReportKind});
    hostPtr->refuseReapply = true;
    runGroups({hatchery, wild});
    EXPECT_EQ(QStringList{QStringLiteral("The tags of group \"Wild\" are still active.")},
              hostPtr->errors);
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run complete.")}, prompter.messages());
    EXPECT_EQ(tagsOf(wild), activeTags());
}

// A group whose tags the database refuses to make active.
struct RefusedSwitch {
    const char* name;
    // The queue, by group name ("Pooled" for the pooled run).
    QStringList queue;
    // Run before the refusal is set up.
    const char* before;
    // When the trigger refuses a change of a tag's row.
    const char* refusedWhen;
    // The database refuses the single-run selection when it is re-applied, too.
    bool reapplyRefused;
    // The report files written, and the error lines.
    QStringList files;
    QStringList errors;
};

void PrintTo(const RefusedSwitch& c, std::ostream* os)
{
    *os << c.name;
}

class RefusedSwitchTest : public MultiRunControllerTest,
                          public ::testing::WithParamInterface<RefusedSwitch> {};

const char* const WildTagsWhen =
    "NEW.active = 1 AND NEW.id IN (SELECT tag_id FROM attributes_groups_tags g JOIN "
    "attribute_groups a ON a.id = g.attribute_group_id WHERE a.name = 'Wild')";

// The refused group ends the multi-run as Cancel does: its error line names it, the groups
// before it keep their files, nothing later runs, the tags of the last group made active stay
// so (never a mix), and the single-run selection is re-applied; when that is refused as well, a
// line says whose tags are still active.
TEST_P(RefusedSwitchTest, EndsTheMultiRunAndSaysWhichTagsAreActive)
{
    const RefusedSwitch& c = GetParam();
    tickReports(outputs, {CjsReportKind});
    QList<int> queue;
    for (const QString& name : c.queue)
        queue << (name == QStringLiteral("Pooled") ? PooledGroupId : groupId(name));
    if (*c.before)
        exec(c.before);
    exec(std::string("CREATE TRIGGER refuse BEFORE UPDATE ON tags WHEN ") + c.refusedWhen +
         " BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    hostPtr->refuseReapply = c.reapplyRefused;
    const QString activeBefore = activeTags();
    runGroups(queue);

    EXPECT_EQ(c.files, writtenFiles());
    EXPECT_EQ(c.files.size(), hostPtr->startedFlags.size());
    EXPECT_EQ(c.errors, hostPtr->errors);
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run canceled")}, hostPtr->warnings);
    EXPECT_EQ(QStringList{QStringLiteral("Multi-run canceled")}, prompter.messages());
    EXPECT_EQ(QStringLiteral("reapplySelection"), hostPtr->calls.value(hostPtr->calls.size() - 1));
    EXPECT_TRUE(controllerPtr->queue().isEmpty());
    EXPECT_FALSE(controllerPtr->isRunning());
    // The host here does not re-apply: the tags are those the loop left, and it names their
    // group to the host.
    if (c.files.isEmpty()) {
        EXPECT_EQ(activeBefore, activeTags());
        EXPECT_EQ(std::nullopt, hostPtr->leftActive);
    } else {
        EXPECT_EQ(tagsOf(groupId(c.queue[0])), activeTags());
        EXPECT_EQ(std::optional<int>(groupId(c.queue[0])), hostPtr->leftActive);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedSwitchTest,
    ::testing::Values(
        RefusedSwitch{"LaterGroup",
                      {"Hatchery/Net", "Wild", "Pooled"},
                      "",
                      WildTagsWhen,
                      false,
                      {"multirun_Hatchery_Net_Cjs.rtf"},
                      {"The tags of group \"Wild\" could not be activated: refused here"}},
        RefusedSwitch{"LaterGroupAndTheSingleRunSelection",
                      {"Hatchery/Net", "Wild", "Pooled"},
                      "",
                      WildTagsWhen,
                      true,
                      {"multirun_Hatchery_Net_Cjs.rtf"},
                      {"The tags of group \"Wild\" could not be activated: refused here",
                       "The tags of group \"Hatchery/Net\" are still active."}},
        RefusedSwitch{"FirstGroupAndTheSingleRunSelection",
                      {"Wild", "Hatchery/Net"},
                      "",
                      WildTagsWhen,
                      true,
                      {},
                      {"The tags of group \"Wild\" could not be activated: refused here"}},
        RefusedSwitch{"PooledRun",
                      {"Pooled"},
                      "UPDATE tags SET active = 0 WHERE id = (SELECT MIN(id) FROM tags)",
                      "NEW.active = 1 AND OLD.active = 0",
                      false,
                      {},
                      {"The tags of group \"Pooled\" could not be activated: refused here"}}),
    [](const ::testing::TestParamInfo<RefusedSwitch>& info) { return info.param.name; });

} // namespace
