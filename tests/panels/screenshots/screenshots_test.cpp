// The tag-life panel and the mixing panel as a person sees them, on fixture studies: each tab's
// plot shown in the panel with every one of its curves drawn on the canvas, and the images of
// every plot kind written. The pictures go to SOREL_SCREENSHOT_DIR when it is set (under
// xvfb-run with QT_QPA_PLATFORM=xcb, to look at them), else to a temporary folder.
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
#include <QDir>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include <memory>

using namespace sorel;

namespace {

QStringList curveTitles(const QwtPlot* plot)
{
    QStringList titles;
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        titles << item->title().text();
    return titles;
}

// What the shown widget shows inside the plot's canvas frame, the plot drawn afresh.
QImage canvasAsShown(QWidget* shown, QwtPlot* plot)
{
    plot->replot();
    const QImage whole = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QWidget* canvas = plot->canvas();
    return whole.copy(canvas->contentsRect().translated(canvas->mapTo(shown, QPoint())));
}

// The plot is shown in the widget, and each of its curves draws on the canvas: hiding the curve
// changes what the canvas shows.
void expectEveryCurveDrawn(QWidget* shown, QwtPlot* plot)
{
    ASSERT_TRUE(plot->isVisible());
    ASSERT_TRUE(shown->isAncestorOf(plot));
    const QImage drawn = canvasAsShown(shown, plot);
    for (QwtPlotItem* curve : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        SCOPED_TRACE(curve->title().text().toStdString());
        curve->setVisible(false);
        EXPECT_TRUE(canvasAsShown(shown, plot) != drawn);
        curve->setVisible(true);
    }
    EXPECT_TRUE(canvasAsShown(shown, plot) == drawn);
}

// The colours the plot's curves are drawn in (their lines and their symbols' fill).
QSet<QRgb> curveColours(const QwtPlot* plot)
{
    QSet<QRgb> colours;
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        colours.insert(curve->pen().color().rgb());
        if (curve->symbol())
            colours.insert(curve->symbol()->brush().color().rgb());
    }
    return colours;
}

bool showsAnyOf(const QImage& image, const QSet<QRgb>& colours)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (colours.contains(rgb.pixel(x, y)))
                return true;
    return false;
}

} // namespace

class ScreenshotsTest : public TagLifeStudyTest {
protected:
    void SetUp() override
    {
        TagLifeStudyTest::SetUp();
        const QString wanted = qEnvironmentVariable("SOREL_SCREENSHOT_DIR");
        folder_ = wanted.isEmpty() ? temp_.path() : wanted;
    }

    static void show(QWidget* widget)
    {
        widget->resize(900, 600);
        widget->show();
        QCoreApplication::processEvents();
    }

    void keep(QWidget* widget, const QString& name)
    {
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder_ + QLatin1Char('/') + name, "PNG")) << name.toStdString();
    }

    // Writes the images of a plot kind, as the exporter does: every one written, and each shows
    // curves in the colours they were drawn in on the panel.
    void exportImages(int kind, int images, const QSet<QRgb>& colours)
    {
        SCOPED_TRACE(kind);
        QTemporaryDir into;
        ASSERT_TRUE(into.isValid());
        const QString prefix = into.filePath(QStringLiteral("export"));
        EXPECT_EQ(QStringList(), PlotRegistry::create(kind)->exportImages(prefix, 600, 400));
        const QStringList written = QDir(into.path()).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(images, written.size()) << written.join(QLatin1Char(' ')).toStdString();
        for (const QString& file : written) {
            SCOPED_TRACE(file.toStdString());
            const QImage image(into.filePath(file));
            ASSERT_FALSE(image.isNull());
            EXPECT_TRUE(showsAnyOf(image, colours));
            const QString kept = folder_ + QLatin1Char('/') + file;
            QFile::remove(kept);
            EXPECT_TRUE(QFile::copy(into.filePath(file), kept)) << kept.toStdString();
        }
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
    auto* bySite = dynamic_cast<TagLifeDetsPlot*>(PlotRegistry::create(TagLifeByDetPlotKind));
    auto* byRelease = dynamic_cast<TagLifeRelsPlot*>(PlotRegistry::create(TagLifeByRelPlotKind));
    TagLifeWidget panel(model,
                        dynamic_cast<TagLifeDataPlot*>(PlotRegistry::create(TagLifeDataPlotKind)),
                        bySite, byRelease);
    PlotRegistry::clear(OnRemove::Forget);
    // The detection plots read their curves in the background.
    QSignalSpy siteCurves(bySite, &TagLifeDetectionsPlot::detectionCurvesShown);
    QSignalSpy releaseCurves(byRelease, &TagLifeDetectionsPlot::detectionCurvesShown);
    panel.setDatasetId(dataset);
    panel.updateWidget(true);
    show(&panel);
    ASSERT_TRUE(!siteCurves.isEmpty() || siteCurves.wait());
    ASSERT_TRUE(!releaseCurves.isEmpty() || releaseCurves.wait());

    const QString fitted = QStringLiteral("Tag Life Curve (Weibull 2-Parameter)");
    const struct {
        const char* file;
        const char* tab;
        QStringList curves;
    } tabs[] = {
        {"taglife_panel_data.png",
         "Tag Life Data vs Curve",
         {QStringLiteral("Data"), QStringLiteral("Truncated Data"), fitted}},
        {"taglife_panel_by_site.png",
         "Curve vs Data by Detection",
         {QStringLiteral("Rel1"), fitted}},
        {"taglife_panel_by_release.png",
         "Curve vs Data by Release",
         {QStringLiteral("Weir"), QStringLiteral("Bridge"), QStringLiteral("Mouth"), fitted}},
    };
    auto* tabWidget = panel.findChild<QTabWidget*>(QStringLiteral("tabWidget_"));
    ASSERT_NE(nullptr, tabWidget);
    ASSERT_EQ(3, tabWidget->count());
    QSet<QRgb> fittedColour;
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tabs[tab].tab);
        tabWidget->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(QString::fromLatin1(tabs[tab].tab), tabWidget->tabText(tab));
        auto* plot = tabWidget->widget(tab)->findChild<QwtPlot*>();
        ASSERT_NE(nullptr, plot);
        EXPECT_EQ(tabs[tab].curves, curveTitles(plot));
        expectEveryCurveDrawn(&panel, plot);
        keep(&panel, QString::fromLatin1(tabs[tab].file));
        for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
            if (item->title().text() == fitted)
                fittedColour.insert(static_cast<const QwtPlotCurve*>(item)->pen().color().rgb());
    }
    ASSERT_EQ(1, fittedColour.size());
    // The images of the three tag-life kinds, each with the fitted curve: one of the tag-life
    // dataset, one per site, one per release.
    exportImages(TagLifeDataPlotKind, 1, fittedColour);
    exportImages(TagLifeByDetPlotKind, 3, fittedColour);
    exportImages(TagLifeByRelPlotKind, 1, fittedColour);
    PlotRegistry::clear(OnRemove::Delete);
}

TEST_F(ScreenshotsTest, MixingPanelOnATripleStudy)
{
    SorelSettings::instance()->setValue(R2offsetKey, 6);
    const int dataset = loadStudy(QStringLiteral("triple_per_tag.csv"), TripleReleaseStudy);
    SorelSettings::instance()->setValue(CurrentDatsetKey, dataset);
    auto* plot = dynamic_cast<MixingPlot*>(PlotRegistry::create(MixingPlotKind));
    PlotRegistry::clear(OnRemove::Forget);
    // The plot reads its curves in the background: the panel draws its first site, then the
    // third.
    QSignalSpy drawn(plot, &MixingPlot::curvesShown);
    std::unique_ptr<MixingWidget> panel(createMixingWidget(plot));
    ASSERT_TRUE(!drawn.isEmpty() || drawn.wait());
    drawn.clear();
    auto* site = panel->findChild<QComboBox*>(QStringLiteral("detectionSiteCombo_"));
    ASSERT_NE(nullptr, site);
    site->setCurrentIndex(2);
    ASSERT_TRUE(!drawn.isEmpty() || drawn.wait());
    show(panel.get());

    EXPECT_EQ(QStringLiteral("Mixing at ") + site->currentText(), plot->title().text());
    EXPECT_GE(curveTitles(plot).size(), 3) << curveTitles(plot).join(' ').toStdString();
    expectEveryCurveDrawn(panel.get(), plot);
    keep(panel.get(), QStringLiteral("mixing_panel.png"));
    // One image per site of the study.
    exportImages(MixingPlotKind, site->count(), curveColours(plot));
    PlotRegistry::clear(OnRemove::Delete);
}
