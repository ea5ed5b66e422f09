/*
 * Runs the four plot kinds through the plot registry on fixture studies and checks the curves,
 * axes and symbols they draw and the PNG files they write. Each test starts with loadFixture,
 * which stores the study and its settings and gets the TagLifeWidgetModel whose curve sets the
 * tag-life plots show. A test that changes the database afterwards reloads that model, and one
 * that changes a plot's selection, offsets or symbol setting refreshes the plot before reading its
 * curves. Exports need no such preparation: each kind goes through its own selections.
 */
#include "panels/plots/MixingPlot.h"
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/taglife/TagLifeCurve.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/queries/SitesController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include "../fixtures/TagLifeStudyTest.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_symbol.h>

using namespace sorel;

namespace {

// The Rtti filter lets only curve items through, which is what makes the static cast valid; other
// plot items never count in the tests.
QList<QwtPlotCurve*> curves(const QwtPlot* plot)
{
    QList<QwtPlotCurve*> out;
    for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        out.append(static_cast<QwtPlotCurve*>(item));
    return out;
}

QStringList titles(const QwtPlot* plot)
{
    QStringList out;
    for (const QwtPlotCurve* curve : curves(plot))
        out << curve->title().text();
    return out;
}

// Gives the first match, or null when no curve has the title. Callers dereference the result at
// once, so the plot must have been refreshed or exported with a selection that draws that curve.
const QwtPlotCurve* curveTitled(const QwtPlot* plot, const QString& title)
{
    for (const QwtPlotCurve* curve : curves(plot))
        if (curve->title().text() == title)
            return curve;
    return nullptr;
}

void setSetting(int key, const QVariant& value)
{
    SorelSettings::instance()->setValue(key, value);
}

} // namespace

class PlotsTest : public TagLifeStudyTest {
protected:
    // A loaded fixture study as the current dataset and one Weibull tag-life dataset "TL1"
    // with an applied Weibull 2-parameter curve; plot symbols off (the per-user store keeps
    // what an earlier test set).
    void loadFixture(const QString& file, int studyType)
    {
        dataset_ = loadStudy(file, studyType);
        setSetting(CurrentDatsetKey, dataset_);
        setSetting(PlotSymbolsSiteKey, false);
        setSetting(PlotSymbolsReleaseKey, false);
        tagLife_ = addTagLifeTimes(QStringLiteral("TL1"), weibullSample());
        storeChoices({{tagLife_, 2}}, {{tagLife_, 0}});
        // The model comes last because nothing reloads it here: the study, the times and the
        // stored choices have to be in place before it is used.
        model_ = ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::Create);
        // A failed ASSERT returns from this function only, not from the test that called it, and
        // it needs the function to return void.
        ASSERT_TRUE(model_);
    }

    // Creates the plot on first use and gives the same object on later calls, so a test can fetch
    // a plot again and find its selection kept. The result is null if the registry holds another
    // class under that kind.
    template <class Plot> Plot* plot(int kind)
    {
        return dynamic_cast<Plot*>(PlotRegistry::get(kind, IfMissing::Create));
    }

    // Every file of the folder, sorted.
    static QStringList files(const QTemporaryDir& dir)
    {
        return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    }

    // The size is exact: 203 / 25.4 * 100 is 799.2 and 135 / 25.4 * 100 is 531.5, each cut to
    // whole pixels. The path in the message tells which file of a loop failed.
    static void expectPng(const QString& path)
    {
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), QByteArray("png")) << path.toStdString();
        // 600 x 400 asks for 203 x 135 mm at 100 dpi.
        EXPECT_EQ(reader.size(), QSize(799, 531)) << path.toStdString();
    }

    int dataset_ = -1;
    int tagLife_ = -1;
    TagLifeWidgetModel* model_ = nullptr;
};

TEST_F(PlotsTest, TheRegistryBuildsEachKindWithItsShortName)
{
    loadFixture(QStringLiteral("single_per_tag.csv"), 0);
    EXPECT_TRUE(plot<MixingPlot>(MixingPlotKind));
    EXPECT_TRUE(plot<TagLifeDataPlot>(TagLifeDataPlotKind));
    EXPECT_TRUE(plot<TagLifeDetsPlot>(TagLifeByDetPlotKind));
    EXPECT_TRUE(plot<TagLifeRelsPlot>(TagLifeByRelPlotKind));
    // GiveNull creates nothing, so this relies on the line above having built the plot.
    EXPECT_EQ(PlotRegistry::get(TagLifeByRelPlotKind, IfMissing::GiveNull)->shortName,
              QStringLiteral("TagLifeByRel"));
    EXPECT_EQ(plot<TagLifeDataPlot>(TagLifeDataPlotKind)->model(), model_);
}

TEST_F(PlotsTest, DataPlotShowsDataTruncatedPointsAndTheFittedCurve)
{
    loadFixture(QStringLiteral("single_per_tag.csv"), 0);
    const int small = addTagLifeTimes(QStringLiteral("Small"), {10, 20, 30, 40, 45.7});
    // The model was created before this dataset was added, so it has to reload before it can give
    // a curve set for it.
    model_->reload();
    TagLifeCurveSet* set = model_->curveSet(small);
    set->setCurveType(1);
    set->setTruncation(2);
    // Type and truncation are set before the curves are built, so that both the truncated points
    // and the fitted curve reflect them.
    set->buildDataCurves();
    ASSERT_TRUE(set->buildModelCurves());

    auto* data = plot<TagLifeDataPlot>(TagLifeDataPlotKind);
    data->setTagLifeDatasetId(small);
    data->refresh();
    EXPECT_EQ(titles(data), (QStringList{QStringLiteral("Data"), QStringLiteral("Truncated Data"),
                                         QStringLiteral("Tag Life Curve (Non-Parametric)")}));
    const QwtScaleDiv& axis = data->axisScaleDiv(QwtPlot::xBottom);
    EXPECT_DOUBLE_EQ(axis.lowerBound(), 0);
    EXPECT_DOUBLE_EQ(axis.upperBound(), 49.5);

    // The plot only shows the set's curves: clearing them leaves it empty, and destroying the
    // plot leaves the set's curves alone.
    set->clearCurves();
    set->clearDataCurves();
    EXPECT_TRUE(curves(data).isEmpty());
    set->buildDataCurves();
    data->refresh();
    // This destroys the plot, so data must not be used afterwards and the checks go through the
    // set: its curve is attached to no plot and still has its five points.
    PlotRegistry::clear(OnRemove::Delete);
    EXPECT_EQ(set->dataCurve()->plot(), nullptr);
    EXPECT_EQ(set->dataCurve()->dataSize(), 5u);
}

TEST_F(PlotsTest, ADatasetWithoutTimesGetsTheTimeAxisOfAnEmptyPlot)
{
    loadFixture(QStringLiteral("single_per_tag.csv"), 0);
    const int none = addTagLifeTimes(QStringLiteral("None"), {});
    model_->reload();
    // Copied by value, because the temporary plot it comes from is gone at the end of this
    // statement.
    const QwtScaleDiv empty = TagLifeDataPlot(model_).axisScaleDiv(QwtPlot::xBottom);

    auto* data = plot<TagLifeDataPlot>(TagLifeDataPlotKind);
    // The dataset with times goes first on purpose: the second refresh then has to drop the range
    // the first one left on the axis.
    for (int id : {tagLife_, none}) {
        model_->curveSet(id)->buildDataCurves();
        data->setTagLifeDatasetId(id);
        data->refresh();
    }
    const QwtScaleDiv& axis = data->axisScaleDiv(QwtPlot::xBottom);
    EXPECT_DOUBLE_EQ(axis.lowerBound(), empty.lowerBound());
    EXPECT_DOUBLE_EQ(axis.upperBound(), empty.upperBound());
    EXPECT_GT(axis.upperBound(), axis.lowerBound());
}

TEST_F(PlotsTest, DetectionsPlotsDrawOneCurvePerReleaseOrSiteWithDetections)
{
    loadFixture(QStringLiteral("paired_per_tag.csv"), 1);
    TagLifeCurveSet* set = model_->curveSet(tagLife_);
    ASSERT_TRUE(set->buildModelCurves());

    auto* bySite = plot<TagLifeDetsPlot>(TagLifeByDetPlotKind);
    bySite->setTagLifeDatasetId(tagLife_);
    bySite->setSiteId(SitesController().siteIds(dataset_).first());
    bySite->refresh();
    QStringList drawn = titles(bySite);
    // Two releases and the fitted curve make three.
    EXPECT_EQ(drawn.size(), 3) << drawn.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(drawn.contains(QStringLiteral("Upper")));
    EXPECT_TRUE(drawn.contains(QStringLiteral("Lower")));
    EXPECT_TRUE(drawn.contains(QStringLiteral("Tag Life Curve (Weibull 2-Parameter)")));
    for (const QwtPlotCurve* curve : curves(bySite)) {
        // loadFixture turned the symbols off; the fitted curve is passed over since the setting is
        // checked on detection curves.
        if (!curve->title().text().startsWith(QLatin1String("Tag Life"))) {
            EXPECT_EQ(curve->symbol(), nullptr);
        }
    }
    // The setting takes effect at the next refresh, not when it is stored.
    setSetting(PlotSymbolsSiteKey, true);
    bySite->refresh();
    EXPECT_NE(curveTitled(bySite, QStringLiteral("Upper"))->symbol(), nullptr);

    // A site outside the dataset draws only the fitted curve.
    bySite->setSiteId(9999);
    bySite->refresh();
    EXPECT_EQ(titles(bySite), QStringList{QStringLiteral("Tag Life Curve (Weibull 2-Parameter)")});
    EXPECT_EQ(bySite->detectionCurveCount(), 0);

    auto* byRelease = plot<TagLifeRelsPlot>(TagLifeByRelPlotKind);
    byRelease->setTagLifeDatasetId(tagLife_);
    byRelease->setReleaseId(releaseId(QStringLiteral("Upper")));
    byRelease->refresh();
    // The one curve subtracted is the fitted curve, which isn't a detection curve.
    EXPECT_EQ(byRelease->detectionCurveCount(), static_cast<int>(curves(byRelease).size()) - 1);
    EXPECT_GT(byRelease->detectionCurveCount(), 0);
    // Compares pointers: the plot shows the set's own curve for type 2, not a copy.
    EXPECT_NE(byRelease->itemList().indexOf(set->curveAt(2)), -1);
}

TEST_F(PlotsTest, MixingPlotShiftsTheGroupsByTheirOffsets)
{
    loadFixture(QStringLiteral("triple_per_tag.csv"), 2);
    auto* mixing = plot<MixingPlot>(MixingPlotKind);
    // No site is selected yet, so a refresh draws nothing.
    mixing->refresh();
    EXPECT_TRUE(curves(mixing).isEmpty());

    mixing->setSiteId(siteId(QStringLiteral("Bend")));
    mixing->refresh();
    const QStringList groups = titles(mixing);
    EXPECT_EQ(groups,
              (QStringList{QStringLiteral("V1"), QStringLiteral("R2"), QStringLiteral("R3")}));
    const double r2 = curveTitled(mixing, QStringLiteral("R2"))->sample(0).x();
    const double r3 = curveTitled(mixing, QStringLiteral("R3"))->sample(0).x();
    const double v1 = curveTitled(mixing, QStringLiteral("V1"))->sample(0).x();

    // An offset is added to the x values of its group, so the first point of R3 moves from r3 to
    // r3 + 5. V1 has no entry and must stay where it was.
    mixing->setOffsets({{R2Group, 2}, {R3Group, 5}});
    mixing->refresh();
    EXPECT_EQ(curveTitled(mixing, QStringLiteral("R2"))->sample(0).x(), r2 + 2);
    EXPECT_EQ(curveTitled(mixing, QStringLiteral("R3"))->sample(0).x(), r3 + 5);
    EXPECT_EQ(curveTitled(mixing, QStringLiteral("V1"))->sample(0).x(), v1);
}

TEST_F(PlotsTest, EveryKindExportsOnePngPerSelection)
{
    loadFixture(QStringLiteral("single_per_tag.csv"), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.filePath(QStringLiteral("out"));
    // Relies on the kinds being numbered from 0 without a gap.
    for (int kind = 0; kind < PlotKindCount; ++kind)
        PlotRegistry::get(kind, IfMissing::Create)->exportImages(prefix, 600, 400);

    QStringList expected;
    for (const char* site : {"Weir", "Bridge", "Mouth"})
        expected << QStringLiteral("out_Mixing_%1.png").arg(QLatin1String(site));
    expected << QStringLiteral("out_TagLifeData_TL1.png");
    for (const char* site : {"Weir", "Bridge", "Mouth"})
        expected << QStringLiteral("out_TagLifeByDet_TL1_%1.png").arg(QLatin1String(site));
    expected << QStringLiteral("out_TagLifeByRel_TL1_Rel1.png");
    // The names were gathered kind by kind, while files lists them by name.
    expected.sort();
    EXPECT_EQ(files(dir), expected);
    for (const QString& file : files(dir))
        expectPng(dir.filePath(file));

    // The plots keep the last image's selection and title; the sets' curves are gone again.
    auto* byRelease = plot<TagLifeRelsPlot>(TagLifeByRelPlotKind);
    EXPECT_EQ(byRelease->title().text(),
              QStringLiteral("TL1: Tag Life Curve vs Detections fro Release Rel1"));
    EXPECT_EQ(byRelease->releaseId(), releaseId(QStringLiteral("Rel1")));
    EXPECT_EQ(plot<MixingPlot>(MixingPlotKind)->title().text(),
              QStringLiteral("Downstream Mixing at Mouth"));
    EXPECT_EQ(model_->curveSet(tagLife_)->curveCount(), 0);
    EXPECT_EQ(model_->curveSet(tagLife_)->dataCurve(), nullptr);
}

// Each kind names every image it could not write: all of them in a read-only folder or under a
// prefix too long for the file system, none where they were written.
TEST_F(PlotsTest, EveryKindReturnsTheImagesItCouldNotWrite)
{
    loadFixture(QStringLiteral("single_per_tag.csv"), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("locked"));
    const struct {
        int kind;
        QStringList suffixes;
    } kinds[] = {{MixingPlotKind, {"_Mixing_Weir", "_Mixing_Bridge", "_Mixing_Mouth"}},
                 {TagLifeDataPlotKind, {"_TagLifeData_TL1"}},
                 {TagLifeByDetPlotKind,
                  {"_TagLifeByDet_TL1_Weir", "_TagLifeByDet_TL1_Bridge", "_TagLifeByDet_TL1_Mouth"}},
                 {TagLifeByRelPlotKind, {"_TagLifeByRel_TL1_Rel1"}}};
    // With 250 characters before it, even the shortest ending, "_Mixing_Weir.png" with 16, makes a
    // name of 266, beyond the 255 that common file systems allow.
    const QString longPrefix = dir.path() + QLatin1Char('/') + QString(250, QLatin1Char('p'));
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // Builds the full paths in the order of the suffixes; the lists are compared in order, so
        // failures have to be reported in the order of the selections.
        auto images = [&](const QString& prefix) {
            QStringList names;
            for (const QString& suffix : k.suffixes)
                names << prefix + suffix + QStringLiteral(".png");
            return names;
        };
        const QString locked = folder + QStringLiteral("/out");
        {
            // The guard lives only for this block, so the exports after it and the removal of the
            // temporary folder run without it.
            const sorel_test::ReadOnlyFolder readOnly(folder);
            EXPECT_EQ(PlotRegistry::get(k.kind, IfMissing::Create)->exportImages(locked, 600, 400),
                      images(locked));
        }
        EXPECT_EQ(PlotRegistry::get(k.kind, IfMissing::Create)->exportImages(longPrefix, 600, 400),
                  images(longPrefix));
        EXPECT_TRUE(PlotRegistry::get(k.kind, IfMissing::Create)
                        ->exportImages(dir.filePath("out"), 600, 400)
                        .isEmpty());
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    // The eight are the successful exports, 3 + 1 + 3 + 1 over the kinds. Files left by the long
    // prefix would be counted here as well, since it points into the same folder.
    EXPECT_EQ(files(dir).size(), 8);
}

TEST_F(PlotsTest, MixingImagesUseTheStoredOffsetsWithoutAPanel)
{
    loadFixture(QStringLiteral("paired_per_tag.csv"), 1);
    // Only the setting is stored and setOffsets isn't called before the export, so the offsets
    // found below must come from the settings.
    setSetting(R2offsetKey, 12);
    auto* mixing = plot<MixingPlot>(MixingPlotKind);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    mixing->exportImages(dir.filePath(QStringLiteral("out")), 600, 400);
    EXPECT_EQ(mixing->offsets(), (QMap<int, int>{{R2Group, 12}}));
    // The plot keeps the curves of the last image, so the shifted position can be read without a
    // refresh.
    const double shifted = curveTitled(mixing, QStringLiteral("R2"))->sample(0).x();
    // An empty map means no shift, even though the setting still holds 12: the point returns to
    // shifted - 12.
    mixing->setOffsets({});
    mixing->refresh();
    EXPECT_EQ(curveTitled(mixing, QStringLiteral("R2"))->sample(0).x(), shifted - 12);
}

TEST_F(PlotsTest, ImageNamesFromTheStudyStayInTheChosenFolder)
{
    loadFixture(QStringLiteral("single_per_tag.csv"), 0);
    exec("UPDATE tag_life_datasets SET name = '../up/..\\x' WHERE id = " +
         std::to_string(tagLife_));
    model_->reload();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    plot<TagLifeDataPlot>(TagLifeDataPlotKind)
        ->exportImages(dir.filePath(QStringLiteral("out")), 600, 400);
    // Each ".." and each slash or backslash becomes one underscore. "../up/..\x" thus turns into
    // "__up___x", and the underscore that joins it to the prefix makes three before "up".
    EXPECT_EQ(files(dir), QStringList{QStringLiteral("out_TagLifeData___up___x.png")});
}

// A detection curve keeps the symbol it was paired with at the first draw, after every redraw
// and in every exported image: with the symbol and the pen in one colour, as a legend shows them.
TEST_F(PlotsTest, RedrawsAndImagesKeepEachCurvesSymbolWithItsPen)
{
    loadFixture(QStringLiteral("single_per_tag.csv"), 0);
    // Needed for looks below, which passes over curves without a symbol and would otherwise find
    // none.
    setSetting(PlotSymbolsReleaseKey, true);
    auto* byRelease = plot<TagLifeRelsPlot>(TagLifeByRelPlotKind);
    byRelease->setReleaseId(releaseId(QStringLiteral("Rel1")));
    // Title -> pen colour, symbol style and symbol colour of each detection curve drawn.
    const auto looks = [byRelease] {
        QMap<QString, QStringList> out;
        for (const QwtPlotCurve* curve : curves(byRelease))
            if (const QwtSymbol* symbol = curve->symbol())
                out.insert(curve->title().text(),
                           {curve->pen().color().name(), QString::number(symbol->style()),
                            symbol->brush().color().name()});
        return out;
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.filePath(QStringLiteral("out"));
    const QString image = prefix + QStringLiteral("_TagLifeByRel_TL1_Rel1.png");
    // Reads the file anew on each call, as every export overwrites the same path. A file that
    // can't be opened gives empty bytes, so the first result is asserted to be non-empty;
    // otherwise two failed reads would count as equal images.
    const auto contents = [&image] {
        QFile file(image);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    byRelease->exportImages(prefix, 600, 400);
    const QMap<QString, QStringList> first = looks();
    const QByteArray firstImage = contents();
    ASSERT_GE(first.size(), 2);
    // Entry 0 is the pen colour and entry 2 the symbol's fill; entry 1, the style, is only
    // compared between draws.
    for (const QStringList& look : first)
        EXPECT_EQ(look[0], look[2]) << look.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(firstImage.isEmpty());
    // Exports right after one another and after one or two redraws.
    for (int redraws = 0; redraws < 3; ++redraws) {
        SCOPED_TRACE(redraws);
        for (int i = 0; i < redraws; ++i) {
            byRelease->refresh();
            EXPECT_EQ(looks(), first);
        }
        byRelease->exportImages(prefix, 600, 400);
        EXPECT_EQ(looks(), first);
        // Compared inside EXPECT_TRUE so that a failure doesn't print the bytes of both images.
        EXPECT_TRUE(contents() == firstImage);
    }
}
