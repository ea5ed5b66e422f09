// The mixing plot owns the curves it draws: the registry's plots do not delete their items, so
// a deleted or redrawn plot must delete its own.
#include "panels/plots/MixingPlot.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/FreedMemory.h"

#include "../fixtures/TagLifeStudyTest.h"

#include <gtest/gtest.h>
#include <qwt_plot_item.h>

#include <vector>

using namespace sorel;

namespace {

class MixingPlotCurvesTest : public TagLifeStudyTest {
protected:
    // A mixing plot of the registry, handed over to the test, drawing the single study at Weir.
    MixingPlot* drawnPlot()
    {
        const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), SingleReleaseStudy);
        SorelSettings::instance()->setValue(CurrentDatsetKey, dataset);
        auto* plot = dynamic_cast<MixingPlot*>(PlotRegistry::create(MixingPlotKind));
        PlotRegistry::forget(MixingPlotKind);
        if (plot) {
            plot->setSiteId(siteId(QStringLiteral("Weir")));
            plot->refresh();
        }
        return plot;
    }
    static std::vector<const void*> curves(const MixingPlot* plot)
    {
        std::vector<const void*> blocks;
        for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
            blocks.push_back(dynamic_cast<const void*>(item));
        return blocks;
    }
};

TEST_F(MixingPlotCurvesTest, RedrawingDeletesTheEarlierCurves)
{
    MixingPlot* plot = drawnPlot();
    ASSERT_NE(nullptr, plot);
    const std::vector<const void*> drawn = curves(plot);
    ASSERT_FALSE(drawn.empty());
    freed_memory::watch();
    plot->refresh();
    freed_memory::stop();
    for (const void* curve : drawn)
        EXPECT_TRUE(freed_memory::wasFreed(curve));
    delete plot;
}

TEST_F(MixingPlotCurvesTest, DeletingThePlotDeletesItsCurves)
{
    MixingPlot* plot = drawnPlot();
    ASSERT_NE(nullptr, plot);
    EXPECT_FALSE(plot->autoDelete());
    const std::vector<const void*> drawn = curves(plot);
    ASSERT_FALSE(drawn.empty());
    freed_memory::watch();
    delete plot;
    freed_memory::stop();
    for (const void* curve : drawn)
        EXPECT_TRUE(freed_memory::wasFreed(curve));
}

} // namespace
