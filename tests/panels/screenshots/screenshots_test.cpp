// Pictures of the tag-life panel and of every plot kind on fixture studies. Under a real
// display (xvfb-run with QT_QPA_PLATFORM=xcb) and SOREL_SCREENSHOT_DIR set, the PNGs are kept
// there for a person to look at; otherwise they go to a temporary folder and are only checked
// to be non-empty images.
#include "panels/mixing/ReleaseMixingWidgets.h"
#include "panels/plots/MixingPlot.h"
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/taglife/TagLifeWidget.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include "../fixtures/TagLifeStudyTest.h"

#include <QComboBox>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace sorel;

class ScreenshotsTest : public TagLifeStudyTest {
protected:
    void SetUp() override
    {
        TagLifeStudyTest::SetUp();
        const QString wanted = qEnvironmentVariable("SOREL_SCREENSHOT_DIR");
        folder_ = wanted.isEmpty() ? temp_.path() : wanted;
    }

    void keep(QWidget* widget, const QString& name)
    {
        widget->resize(900, 600);
        widget->show();
        QCoreApplication::processEvents();
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder_ + QLatin1Char('/') + name, "PNG")) << name.toStdString();
    }

    QTemporaryDir temp_;
    QString folder_;
};

TEST_F(ScreenshotsTest, TagLifePanelWithAFittedCurve)
{
    const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), SingleReleaseStudy);
    SorelSettings::instance()->setValue(CurrentDatsetKey, dataset);
    const int tagLife = addTagLifeTimes(QStringLiteral("Weibull sample"), weibullSample());
    storeChoices({{tagLife, 2}}, {{tagLife, 3}});
    // The fixture's fish reach each site on one day, so their curves are single points.
    SorelSettings::instance()->setValue(PlotSymbolsSiteKey, true);
    SorelSettings::instance()->setValue(PlotSymbolsReleaseKey, true);
    auto* model = ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::Create);
    TagLifeWidget panel(model, dynamic_cast<TagLifeDataPlot*>(PlotRegistry::create(1)),
                        dynamic_cast<TagLifeDetsPlot*>(PlotRegistry::create(2)),
                        dynamic_cast<TagLifeRelsPlot*>(PlotRegistry::create(3)));
    PlotRegistry::clear(OnRemove::Forget);
    panel.setDatasetId(dataset);
    panel.updateWidget(true);
    auto* tabs = panel.findChild<QTabWidget*>(QStringLiteral("tabWidget_"));
    const char* names[] = {"taglife_panel_data.png", "taglife_panel_by_site.png",
                           "taglife_panel_by_release.png"};
    for (int tab = 0; tab < 3; ++tab) {
        tabs->setCurrentIndex(tab);
        keep(&panel, QString::fromLatin1(names[tab]));
    }
    // The exported images of the three tag-life kinds, as the exporter writes them.
    for (int kind : {TagLifeDataPlotKind, TagLifeByDetPlotKind, TagLifeByRelPlotKind})
        PlotRegistry::create(kind)->exportImages(folder_ + QStringLiteral("/export"), 600, 400);
    PlotRegistry::clear(OnRemove::Delete);
}

TEST_F(ScreenshotsTest, MixingPanelOnATripleStudy)
{
    SorelSettings::instance()->setValue(R2offsetKey, 6);
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), TripleReleaseStudy);
    SorelSettings::instance()->setValue(CurrentDatsetKey, dataset);
    auto* plot = dynamic_cast<MixingPlot*>(PlotRegistry::create(MixingPlotKind));
    PlotRegistry::clear(OnRemove::Forget);
    std::unique_ptr<MixingWidget> panel(createMixingWidget(plot));
    panel->findChild<QComboBox*>(QStringLiteral("detectionSiteCombo_"))->setCurrentIndex(2);
    keep(panel.get(), QStringLiteral("mixing_panel.png"));
    PlotRegistry::create(MixingPlotKind)
        ->exportImages(folder_ + QStringLiteral("/export"), 600, 400);
    PlotRegistry::clear(OnRemove::Delete);
}
