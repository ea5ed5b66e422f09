/*
 * Exercises the models that offer the reports and plots a user can tick, against a study database
 * and the shared settings. Study type, corrections switch and bins decide which groups and leaves
 * the tree has, while the estimate flag and the chosen tag life curves decide which groups yield
 * their ticks. Tests therefore write the settings first and then build the model or call update or
 * updateAvailability. Ticks are stored as text, one digit for each leaf by its position, so a
 * stored text has meaning only for the tree it was taken from.
 */
#include "reports/output/OutputSelectionItem.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/studydb/support/StudyDbTest.h"
#include "tests/support/ScriptedPrompter.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sorel;

namespace {

// Sets up one dataset with releases R1 and R2. The settings are one shared instance, so SetUp puts
// the keys these tests depend on back to a known start. The study type is the exception: each test
// sets it before building its model.
class OutputSelection : public StudyDbTest {
protected:
    void SetUp() override
    {
        StudyDbTest::SetUp();
        dataset = addDataset(QStringLiteral("study.one.csv"));
        r1 = addRelease(dataset, QStringLiteral("R1"));
        const int r2 = addRelease(dataset, QStringLiteral("R2"));
        // One bin for each release is the starting point. In the cases of the tree test the closed
        // form leaves are offered with these bins and are gone once R1 has a second one.
        addBin(r1, QStringLiteral("L1"));
        addBin(r2, QStringLiteral("L1"));
        set(CurrentDatsetKey, dataset);
        set(TagLifeCorrectionsDisabledKey, false);
        set(SelectedOutputSingleKey, QString());
        set(SelectedOutputMultiKey, QString());
        set(R2offsetKey, 0);
        set(R3offsetKey, 0);
        set(TagLifeCurveKey, QVariantMap());
        set(IsEstimateActiveKey, false);
    }
    static void set(int key, const QVariant& value) { SorelSettings::instance()->setValue(key, value); }

    // Each top-level group's text, then its leaves, indented.
    static QStringList shape(const QAbstractItemModel& model)
    {
        QStringList out;
        for (int g = 0; g < model.rowCount(); ++g) {
            const QModelIndex group = model.index(g, 0);
            out << model.data(group, Qt::DisplayRole).toString();
            for (int l = 0; l < model.rowCount(group); ++l)
                out << QStringLiteral("  ") + model.data(model.index(l, 0, group), Qt::DisplayRole).toString();
        }
        return out;
    }
    // Toggles a leaf, so a second call on the same leaf unticks it. Group and leaf are rows, and
    // their meaning shifts with the design: group 1 is the tag life curve group only while the
    // corrections are on.
    static void tick(OutputSelectionModel& model, int group, int leaf)
    {
        model.setData(model.index(leaf, 0, model.index(group, 0)), Qt::Checked, Qt::CheckStateRole);
    }

    int dataset = -1;
    int r1 = -1;
};

} // namespace

TEST_F(OutputSelection, TreeFollowsTheDesignTheCorrectionsSwitchAndTheBins)
{
    struct Case {
        int studyType;
        bool disabled;
        bool severalBins;
        QStringList expected;
        // The number of leaves, read from the colons in the selection text because groups have no
        // digit. The first case has 3 + 3 + 2 + 1 = 9, the second 5 + 2 = 7.
        int pairs;
    };
    const QString g1 = QStringLiteral("Output capture history data dependencies");
    const QString g2 = QStringLiteral("Output tag life curve dependencies");
    const QString g3 = QStringLiteral("Output tag life correction estimate dependencies");
    const QString g4 = QStringLiteral("Output modeled estimate dependencies");
    const QStringList tagLifePlots{"  Tag Life Curve vs Tag Life Data",
                                   "  Tag Life Curve vs Detection Sites",
                                   "  Tag Life Curve vs Release Group"};
    // With the corrections on, the closed form leaves stand in the estimate group. With them off,
    // both tag life groups go and those leaves move up to the first group. Cumulative leaves
    // belong to the single release cases, the mixing plot to the paired and triple ones.
    const Case cases[] = {
        {PairedReleaseStudy, false, false,
         QStringList{g1, "  Capture Histories", "  CJS Estimates", "  Mixing Plot", g2} + tagLifePlots +
             QStringList{g3, "  Tag Life Correction Estimates", "  Closed Form Parameter Estimates", g4,
                         "  Modeled Parameter Estimates"},
         9},
        {SingleReleaseStudy, true, false,
         {g1, "  Capture Histories", "  CJS Estimates", "  CJS Cumulative Survival Estimates",
          "  Closed Form Parameter Estimates", "  Cumulative Closed Form Survival Estimates", g4,
          "  Modeled Parameter Estimates", "  Cumulative Modeled Survival Estimates"},
         7},
        {SingleReleaseStudy, false, true,
         QStringList{g1, "  Capture Histories", "  CJS Estimates", "  CJS Cumulative Survival Estimates", g2} +
             tagLifePlots +
             QStringList{g3, "  Tag Life Correction Estimates", g4, "  Modeled Parameter Estimates",
                         "  Cumulative Modeled Survival Estimates"},
         9},
        {TripleReleaseStudy, true, true,
         {g1, "  Capture Histories", "  CJS Estimates", "  Mixing Plot", g4, "  Modeled Parameter Estimates"},
         4},
    };
    for (const Case& c : cases) {
        set(StudyTypeKey, c.studyType);
        set(TagLifeCorrectionsDisabledKey, c.disabled);
        if (c.severalBins)
            addBin(r1, QStringLiteral("L2"));
        // Built after the settings and bins are in place, because the tree is laid out on
        // construction.
        OutputSelectionModelSingle model;
        EXPECT_EQ(shape(model), c.expected) << c.studyType;
        EXPECT_EQ(model.selectionString().count(QLatin1Char(':')), c.pairs) << c.studyType;
        // Takes the extra bin away again, so that the next case starts from one bin for each
        // release.
        if (c.severalBins)
            exec("DELETE FROM bins WHERE name = 'L2'");
    }
}

TEST_F(OutputSelection, UpdateRebuildsInsideAResetForgetsTicksAndAnnouncesANewDataset)
{
    set(StudyTypeKey, PairedReleaseStudy);
    OutputSelectionModelSingle model;
    tick(model, 0, 0);
    model.saveSelection();
    EXPECT_TRUE(SorelSettings::instance()->value(SelectedOutputSingleKey).toString().startsWith("1:"));

    QSignalSpy reset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutAboutToBeChanged);
    // From here on this spy hides the fixture's dataset number of the same name.
    QSignalSpy dataset(&model, &OutputSelectionModel::datasetChanged);
    // Same design and flags, another dataset: ticks kept, dataset announced.
    const int second = addDataset(QStringLiteral("second"));
    set(CurrentDatsetKey, second);
    model.update();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(dataset.count(), 1);
    EXPECT_TRUE(model.selectionString().startsWith("1:"));

    set(TagLifeCorrectionsDisabledKey, true);
    model.update();
    EXPECT_EQ(reset.count(), 1);
    // The rebuild has to be a model reset: a layout change would tell views that their persistent
    // indexes can be carried over to the new tree.
    EXPECT_EQ(layout.count(), 0);
    EXPECT_FALSE(model.selectionString().contains('1'));
    // The stored text goes too, as its digits count by position: the fourth is a tag life plot
    // while the corrections are on, and no such plot exists with them off.
    EXPECT_TRUE(SorelSettings::instance()->value(SelectedOutputSingleKey).toString().isEmpty());
}

TEST_F(OutputSelection, WithoutADatasetEveryUpdateRebuilds)
{
    set(CurrentDatsetKey, -1);
    set(StudyTypeKey, SingleReleaseStudy);
    OutputSelectionModelMulti model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelAboutToBeReset);
    model.update();
    model.update();
    // Nothing changes between the two calls, yet both rebuild: a missing dataset does not count as
    // an unchanged one.
    EXPECT_EQ(reset.count(), 2);
}

TEST_F(OutputSelection, StoredSelectionIsAppliedAndTickedLeavesOfDisabledGroupsAreNotCollected)
{
    set(StudyTypeKey, SingleReleaseStudy);
    set(TagLifeCorrectionsDisabledKey, true);
    // group 1: CaptHist Cjs CjsCum CF CFCum; group 4: Modeled ModeledCum
    set(SelectedOutputSingleKey, QStringLiteral("1:1:0:1:0:1:1:"));
    OutputSelectionModelSingle model;
    model.loadSelection();
    // The text ticks leaves 1, 2 and 4 of the first group, which gives these three reports. Its
    // last two digits tick both modeled leaves, but their group is disabled while no estimate is
    // active.
    EXPECT_EQ(model.selectedReports(), (QList<int>{CaptHistReportKind, CjsReportKind, ClosedFormReportKind}));
    set(IsEstimateActiveKey, true);
    model.updateAvailability();
    // The modeled ticks were kept while their group was disabled, so enabling it brings them out
    // without loading the selection again.
    EXPECT_EQ(model.selectedReports(),
              (QList<int>{CaptHistReportKind, CjsReportKind, ClosedFormReportKind, ModeledReportKind,
                          ModeledCumReportKind}));
    EXPECT_TRUE(model.selectedPlots().isEmpty());
}

TEST_F(OutputSelection, TagLifeGroupsNeedEveryCurveChosen)
{
    set(StudyTypeKey, PairedReleaseStudy);
    OutputSelectionModelMulti model;
    // Ticks the plot against tag life data while no curve is chosen. The tick is kept, though
    // nothing is collected yet.
    tick(model, 1, 0);
    EXPECT_TRUE(model.selectedPlots().isEmpty());
    set(TagLifeCurveKey, QVariantMap{{"1", 4}, {"2", 0}});
    model.updateAvailability();
    // A curve number of 0 counts as not chosen, so one 0 holds the group back although the other
    // entry is 4.
    EXPECT_TRUE(model.selectedPlots().isEmpty());
    set(TagLifeCurveKey, QVariantMap{{"1", 4}, {"2", 2}});
    model.updateAvailability();
    EXPECT_EQ(model.selectedPlots(), QList<int>{TagLifeDataPlotKind});
}

TEST_F(OutputSelection, TickingTheMixingPlotWarnsWhileItsOffsetsAreZero)
{
    set(StudyTypeKey, TripleReleaseStudy);
    // Has to exist before the first tick, because the warning is raised from inside setData.
    sorel_test::ScriptedPrompter prompter;
    OutputSelectionModelSingle model;
    tick(model, 0, 2); // "Mixing Plot"
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Mixing plot offsets are zero"));
    EXPECT_EQ(prompter.asked[0].text,
              QStringLiteral("Make sure you have set the offsets in the \"View Mixing\" dialog before continuing"));
    EXPECT_EQ(prompter.asked[0].icon, QMessageBox::Warning);
    tick(model, 0, 2); // unticking says nothing
    EXPECT_EQ(prompter.asked.size(), 1);
    // The mixing plot was unticked just before, so ticking the group ticks it again and brings the
    // second prompt.
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole); // the whole group
    EXPECT_EQ(prompter.asked.size(), 2);
    // A stored selection with the mixing plot ticked is checked as well.
    model.applySelectionString(QStringLiteral("0:0:1:"));
    EXPECT_EQ(prompter.asked.size(), 3);
    // The triple design needs R3's offset of 1 or more too; R2's above 0 alone is enough.
    set(R3offsetKey, 1);
    tick(model, 0, 0);
    tick(model, 0, 0);
    set(R2offsetKey, 5);
    set(R3offsetKey, 0);
    // Only the mixing plot is ticked here, so the group is partial: the first click ticks all
    // three leaves and the second unticks them. Neither prompts with R2's offset at 5.
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(prompter.asked.size(), 3);
}
