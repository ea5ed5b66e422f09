/*
 * Opens the mixing panel of a study design on a freshly loaded dataset and checks what the panel
 * does to its plot, to the settings and to saved files. The fixture writes the study type and
 * dataset to the settings, creates the plot through the registry and hands it to the panel. Titles
 * change at once, but curves are read in the background, so anything that looks at curves must
 * first wait for curvesShown. File and message dialogs are answered by a ScriptedPrompter.
 */
#include "panels/mixing/ReleaseMixingWidgets.h"
#include "panels/plots/MixingPlot.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/queries/ReleaseGroup.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "tests/support/ScriptedPrompter.h"

#include "../fixtures/TagLifeStudyTest.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qwt_plot_curve.h>

#include <functional>
#include <memory>

using namespace sorel;

namespace {

// Finds a curve by its exact title, or returns null. The item list is filtered by type, which is
// what makes the static_cast valid. Look the curve up again after a redraw, because redrawing
// deletes the earlier curves.
const QwtPlotCurve* curveTitled(const QwtPlot* plot, const QString& title)
{
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        if (item->title().text() == title)
            return static_cast<const QwtPlotCurve*>(item);
    return nullptr;
}

} // namespace

class MixingWidgetTest : public TagLifeStudyTest {
protected:
    // An empty file name opens a dataset without sites. The study type and the current dataset
    // must be in the settings before the panel is created, since the panel is given nothing but
    // the plot.
    std::unique_ptr<MixingWidget> open(const QString& file, int design)
    {
        SorelSettings::instance()->setValue(StudyTypeKey, design);
        const int dataset =
            file.isEmpty() ? addDataset(QStringLiteral("Empty")) : loadStudy(file, design);
        SorelSettings::instance()->setValue(CurrentDatsetKey, dataset);
        plot_ = dynamic_cast<MixingPlot*>(PlotRegistry::create(MixingPlotKind));
        // Empties the registry without deleting the plot, which the panel and the tests go on
        // using.
        PlotRegistry::clear(OnRemove::Forget);
        std::unique_ptr<MixingWidget> panel;
        const auto create = [&] { panel.reset(createMixingWidget(plot_)); };
        // A dataset without sites draws nothing.
        if (file.isEmpty())
            create();
        else
            drawn(create);
        return panel;
    }

    // Runs what redraws the plot and waits until its curves, read in the background, are drawn.
    void drawn(const std::function<void()>& redraw)
    {
        // The spy must exist before the redraw starts, or a signal sent during it would be missed.
        // If the signal has already come, waiting would need a second one and time out, so the
        // count is looked at first.
        QSignalSpy shown(plot_, &MixingPlot::curvesShown);
        redraw();
        ASSERT_TRUE(!shown.isEmpty() || shown.wait());
    }

    // Set by open() and replaced by the next call.
    MixingPlot* plot_ = nullptr;
};

TEST_F(MixingWidgetTest, EachDesignHasItsPanel)
{
    // The panel returned by open() is a temporary that lives until the end of the full expression,
    // so the cast still sees it.
    EXPECT_TRUE(dynamic_cast<SingleReleaseMixingWidget*>(
        open(QStringLiteral("single_per_tag.csv"), 0).get()));
    EXPECT_TRUE(dynamic_cast<PairedReleaseMixingWidget*>(open(QString(), 1).get()));
    EXPECT_TRUE(dynamic_cast<TripleReleaseMixingWidget*>(open(QString(), 2).get()));
    // Study type 7 lies outside the designs 0 to 2 opened above, and the factory answers with
    // null.
    SorelSettings::instance()->setValue(StudyTypeKey, 7);
    EXPECT_EQ(createMixingWidget(nullptr), nullptr);
}

TEST_F(MixingWidgetTest, OpensOnTheFirstSiteOfTheDataset)
{
    const auto panel = open(QStringLiteral("single_per_tag.csv"), 0);
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("detectionSiteCombo_"));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(plot_->title().text(), QStringLiteral("Mixing at Weir"));
    EXPECT_EQ(plot_->siteId(), siteId(QStringLiteral("Weir")));
    EXPECT_TRUE(curveTitled(plot_, QStringLiteral("R1")));
    EXPECT_EQ(panel->doneButton()->text(), QStringLiteral("Done"));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Mixing"));

    drawn([&] { combo->setCurrentIndex(2); });
    EXPECT_EQ(plot_->title().text(), QStringLiteral("Mixing at Mouth"));
    // Reloading the dataset goes back to its first site, even though the third was chosen. No wait
    // is needed, as only the title is checked.
    panel->loadDataset(SorelSettings::instance()->value(CurrentDatsetKey).toInt());
    EXPECT_EQ(plot_->title().text(), QStringLiteral("Mixing at Weir"));
}

TEST_F(MixingWidgetTest, OffsetsAreStoredAtOnceAndDrawnWhenEditingFinishes)
{
    // The settings outlive a single panel. Starting from 0 makes the first R2 curve unshifted, so
    // that r2 + 12 is the right position later.
    SorelSettings::instance()->setValue(R2offsetKey, 0);
    const auto panel = open(QStringLiteral("triple_per_tag.csv"), 2);
    auto* triple = dynamic_cast<TripleReleaseMixingWidget*>(panel.get());
    ASSERT_TRUE(triple);
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("detectionSiteCombo_"));
    drawn([&] { combo->setCurrentIndex(2); }); // Bend: every group is seen there
    // The positions are copied as numbers because the redraw below deletes the curves they come
    // from.
    const double r2 = curveTitled(plot_, QStringLiteral("R2"))->sample(0).x();
    const double v1 = curveTitled(plot_, QStringLiteral("V1"))->sample(0).x();
    EXPECT_EQ(triple->r2OffsetSpin()->maximum(), 720);

    // Setting the value stores it but leaves the drawn curve where it was.
    triple->r2OffsetSpin()->setValue(12);
    EXPECT_EQ(SorelSettings::instance()->value(R2offsetKey).toInt(), 12);
    EXPECT_EQ(curveTitled(plot_, QStringLiteral("R2"))->sample(0).x(), r2);
    // QSpinBox sends editingFinished on Enter or loss of focus, not on setValue, so the test emits
    // it itself.
    drawn([&] { emit triple->r2OffsetSpin()->editingFinished(); });
    EXPECT_EQ(curveTitled(plot_, QStringLiteral("R2"))->sample(0).x(), r2 + 12);
    // Only the R2 curve moves; V1 keeps its place.
    EXPECT_EQ(curveTitled(plot_, QStringLiteral("V1"))->sample(0).x(), v1);
    EXPECT_EQ(plot_->offsets(), (QMap<int, int>{{R2Group, 12}, {R3Group, 0}}));
}

TEST_F(MixingWidgetTest, ADatasetWithoutSitesLeavesThePlotAlone)
{
    const auto panel = open(QString(), 1);
    EXPECT_EQ(panel->findChild<QComboBox*>(QStringLiteral("detectionSiteCombo_"))->count(), 0);
    // With no site to choose, the plot keeps the site id -1 and is not drawn.
    EXPECT_EQ(plot_->siteId(), -1);
    EXPECT_TRUE(plot_->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
}

TEST_F(MixingWidgetTest, CancellingSavePlotWritesNothing)
{
    const auto panel = open(QStringLiteral("single_per_tag.csv"), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    sorel_test::ScriptedPrompter prompter;
    // With no file name queued, the file dialog counts as cancelled: savePlot asks once and
    // returns an empty path.
    EXPECT_TRUE(panel->savePlot(dir.filePath(QStringLiteral("m")), 600, 400).isEmpty());
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Save Plot"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A queued name is the answer to the next file dialog, and savePlot returns it once the file
    // is written.
    prompter.files << dir.filePath(QStringLiteral("m.png"));
    EXPECT_EQ(panel->savePlot(dir.filePath(QStringLiteral("m")), 600, 400),
              dir.filePath(QStringLiteral("m.png")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("m.png"))));
}

TEST_F(MixingWidgetTest, APlotThatCannotBeWrittenIsReportedAndNotPassedOffAsSaved)
{
    const auto panel = open(QStringLiteral("single_per_tag.csv"), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "missing" does not exist, so the file cannot be opened for writing.
    const QString file = dir.filePath(QStringLiteral("missing/m.png"));
    sorel_test::ScriptedPrompter prompter;
    prompter.files << file;
    EXPECT_TRUE(panel->savePlot(dir.filePath(QStringLiteral("m")), 600, 400).isEmpty());
    // The first prompt is the file dialog, the second the error message.
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[1].icon, QMessageBox::Critical);
    EXPECT_EQ(prompter.asked[1].title, SorelSettings::instance()->stringValue(ProgramNameKey));
    EXPECT_EQ(prompter.asked[1].text,
              QStringLiteral("Can't open \"") + file + QStringLiteral("\" for writing."));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MixingWidgetTest, AClosedPanelDrawsNothingUntilShownAgain)
{
    const auto panel = open(QStringLiteral("single_per_tag.csv"), 0);
    // Showing and then hiding is what makes the panel count as closed. A panel that was never
    // shown does draw, as the other tests rely on.
    panel->show();
    panel->hide();
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("detectionSiteCombo_"));
    QSignalSpy shown(plot_, &MixingPlot::curvesShown);
    // As the window refreshes its panels after an update.
    panel->loadDataset(SorelSettings::instance()->value(CurrentDatsetKey).toInt());
    combo->setCurrentIndex(2);
    EXPECT_EQ(plot_->title().text(), QStringLiteral("Mixing at Weir"));
    EXPECT_TRUE(shown.isEmpty());

    // Being shown again catches up with the choice made while hidden: the combo stands on the
    // third site, Mouth.
    drawn([&] { panel->show(); });
    EXPECT_EQ(plot_->title().text(), QStringLiteral("Mixing at Mouth"));
    EXPECT_TRUE(curveTitled(plot_, QStringLiteral("R1")));
}

TEST_F(MixingWidgetTest, BackgroundCurvesAreThoseARefreshDraws)
{
    const auto panel = open(QStringLiteral("triple_per_tag.csv"), 2);
    auto* combo = panel->findChild<QComboBox*>(QStringLiteral("detectionSiteCombo_"));
    drawn([&] { combo->setCurrentIndex(2); });
    const auto samples = [this] {
        QStringList out;
        for (const QwtPlotItem* item : plot_->itemList(QwtPlotItem::Rtti_PlotCurve)) {
            const auto* curve = static_cast<const QwtPlotCurve*>(item);
            // Title, colour and points go into one text per curve, so a single comparison covers
            // them all. 17 significant digits tell any two different doubles apart.
            QString text = curve->title().text() + QLatin1Char(':') + curve->pen().color().name();
            for (size_t i = 0; i < curve->dataSize(); ++i)
                text += QStringLiteral(" (%1, %2)")
                            .arg(curve->sample(static_cast<int>(i)).x(), 0, 'g', 17)
                            .arg(curve->sample(static_cast<int>(i)).y(), 0, 'g', 17);
            out << text;
        }
        return out;
    };
    const QStringList inBackground = samples();
    // Guards against comparing two empty lists, which would be equal too.
    EXPECT_GE(inBackground.size(), 3);
    // refresh() draws before it returns, so its curves can be read without waiting.
    plot_->refresh();
    EXPECT_EQ(inBackground, samples());
}
