/*
 * Checks the model that holds one TagLifeCurveSet per tag-life dataset and keeps its working
 * choices apart from the stored ones. Curve type and truncation are stored in two maps keyed by
 * dataset id; reading, saving, restoring and isModified all work against these maps. On the GUI
 * thread, survivalFunctions first returns to the stored choices, refits curves that no longer
 * match and then gathers pointers to functions owned by the curve sets. On another thread it
 * returns the last gathered map, because fitting belongs to the GUI thread.
 */
#include "panels/taglife/TagLifeCurve.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include "../fixtures/TagLifeStudyTest.h"

#include <QColor>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

using sorel::SurvivalFunction;
using sorel::TagLifeWidgetModel;

namespace {

QVariantMap stored(int key)
{
    return SorelSettings::instance()->value(key).toMap();
}

} // namespace

class TagLifeModelTest : public TagLifeStudyTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the inserts below need its database. Id 12 is
        // inserted before 3, so rows in ascending order cannot come from the order of insertion.
        TagLifeStudyTest::SetUp();
        addTagLifeTimes(QStringLiteral("Late"), weibullSample(), 12);
        addTagLifeTimes(QStringLiteral("Early"), {0, 5, 10}, 3);
    }
};

TEST_F(TagLifeModelTest, RowsFollowAscendingIdsAndKeysHaveNoLeadingZeros)
{
    TagLifeWidgetModel model;
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.tagLifeDatasetId(0), 3);
    EXPECT_EQ(model.tagLifeDatasetId(1), 12);
    // A row past the end gives id 0, and an unknown id gives a null curve set.
    EXPECT_EQ(model.tagLifeDatasetId(2), 0);
    EXPECT_EQ(model.tagLifeDatasetIds(), (QList<int>{3, 12}));
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("Early"));
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("Late"));
    EXPECT_EQ(model.data(model.index(0), Qt::TextAlignmentRole), QVariant(1));
    EXPECT_EQ(model.data(model.index(0), Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
    EXPECT_EQ(model.curveSet(12)->failureTimes().size(), 80);
    EXPECT_EQ(model.curveSet(7), nullptr);
    // reload writes the current datasets, each with 0 (no curve, no truncation).
    EXPECT_EQ(stored(sorel::TagLifeCurveKey),
              (QVariantMap{{QStringLiteral("3"), 0}, {QStringLiteral("12"), 0}}));
    EXPECT_EQ(stored(sorel::TagLifeTruncationKey),
              (QVariantMap{{QStringLiteral("3"), 0}, {QStringLiteral("12"), 0}}));
}

TEST_F(TagLifeModelTest, ApplyRevertAndModifiedFollowTheStoredMaps)
{
    // Stored before the model is built, because the constructor loads the choices. The first map
    // holds the curve types, the second the truncations.
    storeChoices({{3, 1}, {12, 2}}, {{3, 0}, {12, 4}});
    TagLifeWidgetModel model;
    EXPECT_EQ(model.curveSet(12)->curveType(), 2);
    EXPECT_EQ(model.curveSet(12)->truncation(), 4);
    EXPECT_FALSE(model.isModified());

    model.curveSet(12)->setCurveType(4);
    EXPECT_TRUE(model.isModified());
    // isModified compares values, so setting the stored type again clears the change without a
    // save or a restore.
    model.curveSet(12)->setCurveType(2);
    EXPECT_FALSE(model.isModified());

    model.curveSet(3)->setTruncation(1);
    EXPECT_TRUE(model.isModified());
    // Brings back the stored truncation, 0, in place of the unapplied 1.
    model.restoreFromSettings();
    EXPECT_EQ(model.curveSet(3)->truncation(), 0);
    EXPECT_FALSE(model.isModified());

    model.curveSet(3)->setCurveType(3);
    model.saveToSettings();
    EXPECT_FALSE(model.isModified());
    EXPECT_EQ(stored(sorel::TagLifeCurveKey).value(QStringLiteral("3")).toInt(), 3);

    // A stored id the model no longer has counts as a difference.
    QVariantMap types = stored(sorel::TagLifeCurveKey);
    types.insert(QStringLiteral("99"), 0);
    SorelSettings::instance()->setValue(sorel::TagLifeCurveKey, types);
    EXPECT_TRUE(model.isModified());
}

TEST_F(TagLifeModelTest, AnEmptyModelWritesNothing)
{
    TagLifeWidgetModel model;
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    // Stored after the model was emptied. If saving wrote the model's empty maps, the choice for
    // dataset 3 would be lost.
    storeChoices({{3, 4}}, {{3, 1}});
    model.saveToSettings();
    EXPECT_EQ(stored(sorel::TagLifeCurveKey), (QVariantMap{{QStringLiteral("3"), 4}}));
    // Dataset 3 is in the settings but not in the model, which counts as a difference.
    EXPECT_TRUE(model.isModified());
    EXPECT_TRUE(model.survivalFunctions().empty());
}

TEST_F(TagLifeModelTest, ReloadDropsDatasetsThatAreGoneAndAnnouncesIt)
{
    storeChoices({{3, 1}, {12, 2}, {40, 4}}, {{3, 0}, {12, 0}, {40, 2}});
    TagLifeWidgetModel model;
    // No dataset 40 exists, so building the model already removes its entry from the stored map.
    EXPECT_FALSE(stored(sorel::TagLifeCurveKey).contains(QStringLiteral("40")));
    // The spies are made after the constructor has loaded the datasets, so the counts of 1 belong
    // to the reload below.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &TagLifeWidgetModel::modelChanged);
    // The row is deleted behind the model's back; reload is what makes the model notice. The
    // choice stored for dataset 12 must survive it.
    exec("DELETE FROM tag_life_datasets WHERE id = 3");
    model.reload();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.tagLifeDatasetIds(), (QList<int>{12}));
    EXPECT_EQ(stored(sorel::TagLifeCurveKey), (QVariantMap{{QStringLiteral("12"), 2}}));
}

TEST_F(TagLifeModelTest, SurvivalFunctionsFollowTheAppliedChoices)
{
    storeChoices({{3, 0}, {12, 2}}, {{3, 0}, {12, 0}});
    TagLifeWidgetModel model;
    const auto& functions = model.survivalFunctions();
    // Dataset 3 has type 0, no curve, and so has no entry at all rather than a null one.
    ASSERT_EQ(functions.size(), 1u);
    ASSERT_EQ(functions.count(12), 1u);
    EXPECT_EQ(functions.at(12)->name(), QStringLiteral("Weibull2"));
    EXPECT_EQ(functions.at(12), model.curveSet(12)->curveAt(0)->survivalFunction());
    EXPECT_TRUE(functions.at(12)->isFitted());
}

TEST_F(TagLifeModelTest, UnappliedEditsAreDiscardedBeforeTheFunctionsAreGathered)
{
    storeChoices({{3, 0}, {12, 2}}, {{3, 0}, {12, 0}});
    TagLifeWidgetModel model;
    model.curveSet(12)->setCurveType(4);
    // Had this edit survived, dataset 3 would add a second function. The restore puts it back to
    // type 0, so one entry remains.
    model.curveSet(3)->setCurveType(1);
    QSignalSpy changed(&model, &TagLifeWidgetModel::modelChanged);
    const auto& functions = model.survivalFunctions();
    // Two discarded edits are announced by one signal.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(model.isModified());
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions.at(12)->name(), QStringLiteral("Weibull2"));
}

// The stale-curve fault: curves fitted for a panel edit that was then discarded must not be
// what the estimation receives.
TEST_F(TagLifeModelTest, CurvesBuiltForADiscardedEditAreRebuilt)
{
    storeChoices({{3, 0}, {12, 2}}, {{3, 0}, {12, 0}});
    TagLifeWidgetModel model;
    struct Edit {
        int type;
        int truncation;
    };
    // The edits differ from the stored choice (2, 0) in different ways: another type, the same
    // type with five tags cut, and the curve without parameters. In the second the name stays
    // Weibull2, so just the truncation count gives a stale curve away.
    for (const Edit edit : {Edit{3, 0}, Edit{2, 5}, Edit{1, 0}}) {
        sorel::TagLifeCurveSet* set = model.curveSet(12);
        set->setCurveType(edit.type);
        set->setTruncation(edit.truncation);
        ASSERT_TRUE(set->buildModelCurves());
        model.restoreFromSettings(); // the panel closed with Yes: nothing rebuilt
        const auto& functions = model.survivalFunctions();
        ASSERT_EQ(functions.count(12), 1u);
        EXPECT_EQ(functions.at(12)->name(), QStringLiteral("Weibull2")) << edit.type;
        EXPECT_EQ(functions.at(12)->truncationCount(), 0) << edit.truncation;
    }
    // Curves that match the applied choice are used as they are.
    const SurvivalFunction* first = model.survivalFunctions().at(12);
    EXPECT_EQ(model.survivalFunctions().at(12), first);
}

TEST_F(TagLifeModelTest, ADatasetWhoseFitFailsIsLeftOut)
{
    // With no failure times the Weibull fit for dataset 20 fails. Dataset 3 is left out for its
    // type 0, so 12 is the one entry.
    addTagLifeTimes(QStringLiteral("Empty"), {}, 20);
    storeChoices({{3, 0}, {12, 2}, {20, 2}}, {});
    TagLifeWidgetModel model;
    const auto& functions = model.survivalFunctions();
    EXPECT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions.count(20), 0u);
}

TEST_F(TagLifeModelTest, NoCurveIsFittedOffTheGuiThread)
{
    storeChoices({{3, 1}, {12, 2}}, {});
    TagLifeWidgetModel model;
    const int before = sorel::TagLifeCurve::fitsOffGuiThread();
    // Taken by value, so that the worker's result is compared with a snapshot and not with a map
    // the model may still change.
    const auto onGui = model.survivalFunctions();
    ASSERT_EQ(onGui.size(), 2u);

    // A worker asking for the functions gets the ones gathered on the GUI thread, even with
    // unapplied edits and stale curves, and nothing is fitted or restored there.
    model.curveSet(12)->setCurveType(4);
    model.curveSet(3)->clearCurves();
    std::map<int, const SurvivalFunction*> onWorker;
    std::thread worker([&] { onWorker = model.survivalFunctions(); });
    // The join comes before the main thread reads onWorker, which the worker writes by reference.
    worker.join();
    // Compares ids and addresses; no function is called through these pointers, as the curves of
    // dataset 3 were cleared just before.
    EXPECT_EQ(onWorker, onGui);
    // The unapplied edit is still there, so the worker's call did not restore the settings.
    EXPECT_EQ(model.curveSet(12)->curveType(), 4);
    EXPECT_EQ(sorel::TagLifeCurve::fitsOffGuiThread(), before);
    EXPECT_EQ(sorel::TagLifeCurve::fitsOffGuiThread(), 0);
}

TEST_F(TagLifeModelTest, TheRegistryBuildsModelKindTen)
{
    auto* model = sorel::ModelRegistry::get<TagLifeWidgetModel>(sorel::TagLifeWidgetModelKind,
                                                                sorel::IfMissing::Create);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->rowCount(), 2);
    // GiveNull creates nothing, so getting the same pointer shows that the registry kept the model
    // from the first call.
    EXPECT_EQ(sorel::ModelRegistry::get(sorel::TagLifeWidgetModelKind, sorel::IfMissing::GiveNull),
              model);
}

TEST_F(TagLifeModelTest, ClearingForgetsTheFunctionsItsCurvesOwned)
{
    storeChoices({{3, 1}, {12, 2}}, {});
    TagLifeWidgetModel model;
    ASSERT_EQ(model.survivalFunctions().size(), 2u);
    // Clearing destroys the curve sets and with them the functions, so the gathered pointers have
    // to go too.
    model.clear();
    // Starts with a dummy entry: an empty map afterwards shows that the worker really assigned its
    // result.
    std::map<int, const SurvivalFunction*> onWorker{{1, nullptr}};
    std::thread worker([&] { onWorker = model.survivalFunctions(); });
    worker.join();
    EXPECT_TRUE(onWorker.empty());
}
