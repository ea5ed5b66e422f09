// The tag-life detection plots of attribute groups in the real window, offscreen, with the
// tag-life panel open on them: each group of a multi-run writes images of its own detections,
// and after a change of the attribute groups the panel and the report generator show those of
// the chosen groups.
#include "MultiRunTest.h"
#include "tests/app/window/WindowTest.h"

#include "app/multirun/MultiRunController.h"
#include "app/multirun/MultiRunPlan.h"
#include "app/window/SorelWindow.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "panels/models/AttributeGroupSelectionTableModel.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/taglife/TagLifeWidget.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/settings/StudyType.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

using namespace sorel;

namespace {

// The images of the detections: the tag-life dataset "tag_lives" against each site and
// against the one release.
const QStringList DetectionImages{
    QStringLiteral("TagLifeByDet_tag_lives_Weir"), QStringLiteral("TagLifeByDet_tag_lives_Bridge"),
    QStringLiteral("TagLifeByDet_tag_lives_Mouth"), QStringLiteral("TagLifeByRel_tag_lives_Rel1")};

// Cumulative percent of the detections at the weir by day of tag age: every fish is seen
// there on day 2 of its tag, then moved by the fixture: of the Hatchery/Net fish 4 stay on day 2
// and 5 move to day 4, of the Wild fish 5 move to day 3 and 3 to day 5.
const QVector<QPointF> PooledAtWeir{
    {2, 4 * 100.0 / 17}, {3, 9 * 100.0 / 17}, {4, 14 * 100.0 / 17}, {5, 100}};
const QVector<QPointF> WildAtWeir{{3, 5 * 100.0 / 8}, {5, 100}};

class GroupPlotsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        createWindow(SingleReleaseStudy);
        ASSERT_TRUE(load(sorel::RunType::CaptureHistoryLoad, dataFile("app/multirun.study.csv")));
        ASSERT_TRUE(load(sorel::RunType::AttributeGroupLoad, dataFile("app/multirun_groups.csv")));
        ASSERT_TRUE(load(sorel::RunType::TagLifeLoad, dataFile("app/tag_lives.csv")));
        hatchery = scalar("SELECT id FROM attribute_groups WHERE name = 'Hatchery/Net'").toInt();
        wild = scalar("SELECT id FROM attribute_groups WHERE name = 'Wild'").toInt();
        ASSERT_GT(hatchery, 0);
        ASSERT_GT(wild, 0);
        // Fish number n (tag code G0000000n) reaches every site n mod 4 days later than the
        // file has it: the Hatchery/Net fish (even numbers) are seen on two days of tag age at
        // each site, the Wild fish (odd) on two others.
        exec("UPDATE dets SET time = time + 86400 * (SELECT CAST(substr(tagcode, 2) AS INTEGER) "
             "% 4 FROM tags WHERE tags.id = dets.tag_id)");
        ASSERT_TRUE(
            chooseCurve(scalar("SELECT id FROM tag_life_datasets").toInt(), NonParametricCurve));

        window->navItem(SorelWindow::FitTagLifeNav)->trigger();
        ASSERT_NE(nullptr, qobject_cast<TagLifeWidget*>(
                               window->subWindowWidget(SorelWindow::TagLifeWindow)));
        bySite = dynamic_cast<TagLifeDetsPlot*>(
            PlotRegistry::get(TagLifeByDetPlotKind, IfMissing::GiveNull));
        byRelease = dynamic_cast<TagLifeRelsPlot*>(
            PlotRegistry::get(TagLifeByRelPlotKind, IfMissing::GiveNull));
        ASSERT_TRUE(bySite && byRelease);
        prompter.asked.clear();
    }

    // The samples of the panel's detection curve at its site (the first, the weir), once the
    // panel's plots have drawn what they are reading.
    QVector<QPointF> shownAtWeir()
    {
        for (TagLifeDetectionsPlot* plot : {static_cast<TagLifeDetectionsPlot*>(bySite),
                                            static_cast<TagLifeDetectionsPlot*>(byRelease)})
            if (plot->detectionCurvesPending()) {
                QSignalSpy shown(plot, &TagLifeDetectionsPlot::detectionCurvesShown);
                if (!shown.wait(60000))
                    return {};
            }
        EXPECT_EQ(QStringLiteral("Detections at Weir"), bySite->title().text());
        QVector<QPointF> samples;
        for (const QwtPlotItem* item : bySite->itemList(QwtPlotItem::Rtti_PlotCurve))
            if (item->title().text() == QStringLiteral("Rel1")) {
                const auto* curve = static_cast<const QwtPlotCurve*>(item);
                for (size_t i = 0; i < curve->dataSize(); ++i)
                    samples << curve->sample(static_cast<int>(i));
            }
        return samples;
    }

    QImage image(const QString& prefix, const QString& suffix) const
    {
        return QImage(folder.filePath(prefix + QLatin1Char('_') + suffix + QStringLiteral(".png")));
    }

    QTemporaryDir folder;
    int hatchery = -1;
    int wild = -1;
    TagLifeDetsPlot* bySite = nullptr;
    TagLifeRelsPlot* byRelease = nullptr;
};

// Between two groups the panel draws its own selection again, reading while the next group's
// tags are switched in; every group's images still show its own detections: the two groups and
// the pooled run differ in every detections image, and only there, and the pooled run's images
// are those the report generator writes with every tag active.
TEST_F(GroupPlotsTest, EachGroupOfAMultiRunWritesItsOwnDetections)
{
    EXPECT_EQ(PooledAtWeir, shownAtWeir());
    const QList<int> plots{TagLifeDataPlotKind, TagLifeByDetPlotKind, TagLifeByRelPlotKind};
    auto* single =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, IfMissing::Create);
    auto* outputs =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionMultiModelKind, IfMissing::Create);
    ASSERT_TRUE(single && outputs);
    tickOutputs(single, {}, plots);
    tickOutputs(outputs, {}, plots);
    ASSERT_EQ(plots, single->selectedPlots());
    ASSERT_EQ(plots, outputs->selectedPlots());
    window->onExportRequested(folder.filePath(QStringLiteral("single")));
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().value(0));

    const int done = output().count(QStringLiteral("Done."));
    window->multiRun()->start({hatchery, wild, PooledGroupId},
                              folder.filePath(QStringLiteral("multirun")));
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();
    EXPECT_EQ(QStringLiteral("Multi-run complete."), prompter.messages().value(1));

    const QStringList groups{QStringLiteral("multirun_Hatchery_Net"),
                             QStringLiteral("multirun_Wild"), QStringLiteral("multirun_Pooled")};
    for (const QString& suffix : DetectionImages) {
        SCOPED_TRACE(suffix.toStdString());
        const QImage hatcheryImage = image(groups[0], suffix);
        const QImage wildImage = image(groups[1], suffix);
        const QImage pooledImage = image(groups[2], suffix);
        ASSERT_FALSE(hatcheryImage.isNull() || wildImage.isNull() || pooledImage.isNull());
        EXPECT_NE(hatcheryImage, wildImage);
        EXPECT_NE(hatcheryImage, pooledImage);
        EXPECT_NE(wildImage, pooledImage);
        EXPECT_EQ(image(QStringLiteral("single"), suffix), pooledImage);
    }
    const QString data = QStringLiteral("TagLifeData_tag_lives");
    ASSERT_FALSE(image(groups[0], data).isNull());
    EXPECT_EQ(image(groups[0], data), image(groups[1], data));
    EXPECT_EQ(image(groups[0], data), image(groups[2], data));

    // The single-run selection, every group, is applied again and the panel reads it.
    EXPECT_EQ(PooledAtWeir, shownAtWeir());
}

// Choosing only the Wild group: the update run's end has the panel read the Wild fish alone,
// and the report generator's image of the weir shows them too, not all fish as before.
TEST_F(GroupPlotsTest, AnAttributeGroupChangeRedrawsThePanelAndTheReportGeneratorsImages)
{
    EXPECT_EQ(PooledAtWeir, shownAtWeir());
    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, IfMissing::Create);
    ASSERT_NE(nullptr, selection);
    tickOutputs(selection, {}, {TagLifeByDetPlotKind});
    ASSERT_EQ(QList<int>{TagLifeByDetPlotKind}, selection->selectedPlots());
    window->onExportRequested(folder.filePath(QStringLiteral("all")));
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().value(0));

    auto* groups = ModelRegistry::get<AttributeGroupSelectionTableModel>(
        AttributeGroupSelectionModelKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, groups);
    for (int row = 0; row < groups->rowCount(); ++row)
        if (groups->data(groups->index(row, 0)).toString() == QStringLiteral("Hatchery/Net"))
            groups->setData(groups->index(row, 2), QVariant());
    ASSERT_EQ(QList<int>{wild}, groups->selectedGroups());
    const int done = output().count(QStringLiteral("Done."));
    window->onAttributeGroupsSelectionChanged();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();
    EXPECT_EQ(WildAtWeir, shownAtWeir());

    window->onExportRequested(folder.filePath(QStringLiteral("wild")));
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().value(1));
    const QString weir = QStringLiteral("TagLifeByDet_tag_lives_Weir");
    ASSERT_FALSE(image(QStringLiteral("all"), weir).isNull());
    ASSERT_FALSE(image(QStringLiteral("wild"), weir).isNull());
    EXPECT_NE(image(QStringLiteral("all"), weir), image(QStringLiteral("wild"), weir));
}

} // namespace
