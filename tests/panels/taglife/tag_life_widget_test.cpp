/*
 * Drives the tag-life panel through its form controls, with three plots and the model behind it. A
 * changed curve type or truncation goes into the working choice of the selected TagLifeCurveSet,
 * is fitted at once and updates the mean, its error and the Apply button; Apply stores it, while a
 * confirmed close or a gathering of the survival functions puts the stored choice back. The
 * detection plots read in the background and signal when their curves are drawn, so a test sets up
 * its spies before it starts a read. Choices in the settings must be stored before the panel is
 * made.
 */
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/taglife/TagLifeCurve.h"
#include "panels/taglife/TagLifeCurveSet.h"
#include "panels/taglife/TagLifeWidget.h"
#include "panels/taglife/TagLifeWidgetModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/ScriptedPrompter.h"

#include "../fixtures/TagLifeStudyTest.h"

#include <qwt_plot_curve.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace sorel;

namespace {

const QString CannotFitText =
    QStringLiteral("This tag life curve cannot be fit properly under this distribution.\nTry "
                   "truncating the last tag(s), or try another tag life function.");

// Records the name each save question proposes.
class SavePrompter : public sorel_test::ScriptedPrompter {
public:
    QStringList proposed;
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                         const QString& filter) override
    {
        // The proposed file name arrives in the dir argument. It is noted here, and the scripted
        // answer still comes from the base class.
        proposed << dir;
        return ScriptedPrompter::saveFileName(parent, caption, dir, filter);
    }
};

// Both detection plots' curves drawn since it was made.
class DetectionsShown {
public:
    DetectionsShown(TagLifeDetectionsPlot* bySite, TagLifeDetectionsPlot* byRelease)
        : bySite_(bySite, &TagLifeDetectionsPlot::detectionCurvesShown),
          byRelease_(byRelease, &TagLifeDetectionsPlot::detectionCurvesShown)
    {
    }
    bool waitForBoth()
    {
        // wait() looks for a new signal, so a plot that has already drawn must not be waited for:
        // its signal would not come again. The release plot may well draw during the wait for the
        // site plot.
        return (!bySite_.isEmpty() || bySite_.wait()) &&
               (!byRelease_.isEmpty() || byRelease_.wait());
    }
    int count() const { return bySite_.count() + byRelease_.count(); }

private:
    QSignalSpy bySite_;
    QSignalSpy byRelease_;
};

// Each curve's title and samples, in the plot's order.
std::vector<std::string> drawn(const QwtPlot* plot)
{
    std::vector<std::string> out;
    for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        const auto* curve = static_cast<const QwtPlotCurve*>(item);
        QString text = curve->title().text() + QLatin1Char(':');
        for (size_t i = 0; i < curve->dataSize(); ++i) {
            const QPointF point = curve->sample(static_cast<int>(i));
            // Seventeen significant digits are enough to tell any two different doubles apart, so
            // equal strings mean equal samples.
            text +=
                QStringLiteral(" (%1, %2)").arg(point.x(), 0, 'g', 17).arg(point.y(), 0, 'g', 17);
        }
        out.push_back(text.toStdString());
    }
    return out;
}

bool closeAccepted(QWidget* widget)
{
    QCloseEvent event;
    // Sends the event straight to the widget, which needs no visible window and does not hide it.
    // The event starts out accepted, and the panel refuses by ignoring it.
    QCoreApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace

class TagLifeWidgetTest : public TagLifeStudyTest {
protected:
    void SetUp() override
    {
        TagLifeStudyTest::SetUp();
        weibull_ = addTagLifeTimes(QStringLiteral("Weib"), weibullSample(), 3);
        four_ = addTagLifeTimes(QStringLiteral("Four"), {1, 2, 3, 4}, 5);
        ten_ = addTagLifeTimes(QStringLiteral("Ten"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 7);
        // The first dataset has a Weibull curve and the other two have none. This must be stored
        // before makePanel, because the model reads the choices when it is created.
        storeChoices({{weibull_, 2}, {four_, 0}, {ten_, 0}}, {});
    }

    void makePanel()
    {
        // The registry creates the model on the first call and hands out the same one afterwards,
        // so model_ is a borrowed pointer, whereas panel_ is owned.
        model_ = ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::Create);
        auto* data = dynamic_cast<TagLifeDataPlot*>(PlotRegistry::create(TagLifeDataPlotKind));
        auto* site = dynamic_cast<TagLifeDetsPlot*>(PlotRegistry::create(TagLifeByDetPlotKind));
        auto* rel = dynamic_cast<TagLifeRelsPlot*>(PlotRegistry::create(TagLifeByRelPlotKind));
        panel_ = std::make_unique<TagLifeWidget>(model_, data, site, rel);
        PlotRegistry::clear(OnRemove::Forget); // the panel owns them now
    }

    // The detections study loaded as the current dataset and the panel made; its dataset.
    int makePanelOnDetectionsStudy()
    {
        const int dataset = loadStudy(QStringLiteral("single_per_tag.csv"), SingleReleaseStudy);
        SorelSettings::instance()->setValue(CurrentDatsetKey, dataset);
        makePanel();
        return dataset;
    }

    void TearDown() override { panel_.reset(); }

    const Ui_TagLifeWidget& ui() const { return panel_->form(); }
    void selectDataset(int id)
    {
        // The box lists the datasets in the order of the model's ids. An unknown id gives index
        // -1, which clears the selection.
        const_cast<QComboBox*>(ui().tagLifeDatasetComboBox_)
            ->setCurrentIndex(model_->tagLifeDatasetIds().indexOf(id));
    }
    TagLifeCurveSet* set(int id) const { return model_->curveSet(id); }
    // Once the registry has forgotten the plots, they are found by type inside the frames of their
    // tabs.
    TagLifeDetsPlot* bySitePlot() const { return ui().plotFrame2_->findChild<TagLifeDetsPlot*>(); }
    TagLifeRelsPlot* byReleasePlot() const
    {
        return ui().plotFrame3_->findChild<TagLifeRelsPlot*>();
    }

    int weibull_ = 0;
    int four_ = 0;
    int ten_ = 0;
    TagLifeWidgetModel* model_ = nullptr;
    std::unique_ptr<TagLifeWidget> panel_;
};

TEST_F(TagLifeWidgetTest, OpensOnTheFirstDatasetWithItsFittedCurve)
{
    // The two precisions differ, so a mix-up between the mean and its standard error would show in
    // the texts.
    SorelSettings::instance()->setValue(PrecisionEstKey, 4);
    SorelSettings::instance()->setValue(PrecisionErrKey, 6);
    makePanel();
    EXPECT_EQ(panel_->tagLifeDatasetId(), weibull_);
    EXPECT_EQ(SorelSettings::instance()->value(CurrentTagLifeKey).toInt(), weibull_);
    // Index and curve type agree: 0 is no curve and 2 is the Weibull 2-parameter curve.
    EXPECT_EQ(ui().tagLifeCurveCombo_->currentIndex(), 2);
    EXPECT_EQ(ui().tagLifeCurveCombo_->itemText(3), QStringLiteral("Weibull 3-parameter"));
    EXPECT_EQ(ui().tagLifeDatasetComboBox_->currentText(), QStringLiteral("Weib"));
    EXPECT_FALSE(ui().applyButton_->isEnabled());
    ASSERT_EQ(set(weibull_)->curveCount(), 3);
    const SurvivalFunction* function = set(weibull_)->curveAt(0)->survivalFunction();
    EXPECT_EQ(ui().meanEdit_->text(), QString::number(function->meanTagLife(), 'f', 4));
    EXPECT_EQ(ui().seEdit_->text(), QString::number(function->meanTagLifeStandardError(), 'f', 6));
    EXPECT_TRUE(ui().meanEdit_->isEnabled());
    // The sample has 80 times, so at least five stay.
    EXPECT_EQ(ui().removeTagsSpinBox_->maximum(), 75);
    // No capture-history dataset: the detection tabs are off.
    EXPECT_FALSE(ui().tabWidget_->isTabEnabled(1));
    EXPECT_FALSE(ui().tabWidget_->isTabEnabled(2));
}

TEST_F(TagLifeWidgetTest, TruncationRangeFollowsTheNumberOfTimes)
{
    // The 12 stored for ten_ exceeds its ten times and is shown as 0, while the 3 for four_ is
    // within range and shown as stored.
    storeChoices({{weibull_, 2}, {four_, 0}, {ten_, 0}}, {{four_, 3}, {ten_, 12}});
    makePanel();
    // Ten times allow at most 5 to be cut, four times allow all 4. In the last case the set holds
    // 7 and the box shows its limit, 5.
    const struct {
        int id;
        int truncation; // -1: as stored
        int maximum;
        int shown;
    } cases[] = {{4, -1, 4, 3}, {7, -1, 5, 0}, {7, 7, 5, 5}};
    for (const auto& c : cases) {
        // The 4 and 7 of the table choose between the two datasets; they are not looked up as ids.
        const int id = c.id == 4 ? four_ : ten_;
        if (c.truncation >= 0)
            set(id)->setTruncation(c.truncation);
        selectDataset(id);
        // The third case selects the dataset that is already selected, which sends no signal, so
        // the controls need this call to pick up the new truncation.
        panel_->updateWidget(true);
        EXPECT_EQ(ui().removeTagsSpinBox_->minimum(), 0);
        EXPECT_EQ(ui().removeTagsSpinBox_->maximum(), c.maximum) << c.id;
        EXPECT_EQ(ui().removeTagsSpinBox_->value(), c.shown) << c.id;
    }
    // The limit applies to what the box shows. The set keeps its 7, so filling the control must
    // not write back into the set.
    EXPECT_EQ(set(ten_)->truncation(), 7);
}

TEST_F(TagLifeWidgetTest, ChoosingCurvesEditsTheWorkingCopyUntilApply)
{
    makePanel();
    QSignalSpy selected(panel_.get(), &TagLifeWidget::curveSelected);
    auto* curveCombo = const_cast<QComboBox*>(ui().tagLifeCurveCombo_);

    // Without a curve there is no mean to show, so both fields are emptied and not left with the
    // numbers of the old fit.
    curveCombo->setCurrentIndex(0);
    EXPECT_EQ(set(weibull_)->curveType(), 0);
    EXPECT_TRUE(ui().applyButton_->isEnabled());
    EXPECT_FALSE(ui().meanEdit_->isEnabled());
    EXPECT_TRUE(ui().meanEdit_->text().isEmpty());
    EXPECT_TRUE(ui().seEdit_->text().isEmpty());

    curveCombo->setCurrentIndex(1);
    // The curve without parameters takes no truncation, so the spin box is off until a parametric
    // type is chosen again.
    EXPECT_FALSE(ui().removeTagsSpinBox_->isEnabled());
    curveCombo->setCurrentIndex(2);
    EXPECT_TRUE(ui().removeTagsSpinBox_->isEnabled());
    EXPECT_FALSE(ui().applyButton_->isEnabled()); // back to the stored type

    const_cast<QSpinBox*>(ui().removeTagsSpinBox_)->setValue(2);
    EXPECT_EQ(set(weibull_)->truncation(), 2);
    // The count inside the fitted function shows that the curves were refitted at once, not just
    // the choice changed.
    EXPECT_EQ(set(weibull_)->curveAt(0)->survivalFunction()->truncationCount(), 2);
    EXPECT_TRUE(ui().applyButton_->isEnabled());

    const_cast<QPushButton*>(ui().applyButton_)->click();
    // The spy has been there since the first change, yet counts 1: the signal belongs to Apply,
    // not to choosing in the box.
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(ui().applyButton_->isEnabled());
    EXPECT_FALSE(model_->isModified());
    EXPECT_EQ(SorelSettings::instance()
                  ->value(TagLifeTruncationKey)
                  .toMap()
                  .value(QString::number(weibull_))
                  .toInt(),
              2);
}

TEST_F(TagLifeWidgetTest, ACurveThatCannotBeFitIsRefusedOnce)
{
    // A dataset without failure times cannot be fitted by any parametric curve. It starts with the
    // stored type 1, which is what a refusal has to return to.
    const int bad = addTagLifeTimes(QStringLiteral("Bad"), {}, 9);
    storeChoices({{weibull_, 2}, {bad, 1}}, {});
    makePanel();
    selectDataset(bad);
    ASSERT_EQ(panel_->tagLifeDatasetId(), bad);
    sorel_test::ScriptedPrompter prompter;
    // Counts the box's own signals. If putting the index back were signalled too, the panel would
    // handle it as a second choice.
    QSignalSpy changed(ui().tagLifeCurveCombo_, qOverload<int>(&QComboBox::currentIndexChanged));
    const_cast<QComboBox*>(ui().tagLifeCurveCombo_)->setCurrentIndex(4);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Error"));
    EXPECT_EQ(prompter.asked[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompter.asked[0].text, CannotFitText);
    EXPECT_EQ(set(bad)->curveType(), 1);
    EXPECT_EQ(ui().tagLifeCurveCombo_->currentIndex(), 1);
    EXPECT_EQ(changed.count(), 1); // the user's choice only; the reset is silent
    EXPECT_TRUE(ui().removeTagsSpinBox_->isEnabled());
}

TEST_F(TagLifeWidgetTest, ATruncationTheCurveCannotBeFitUnderIsRefused)
{
    // The Weibull 3-parameter curve fits the ten times with one truncated, not with two.
    storeChoices({{weibull_, 2}, {four_, 0}, {ten_, 3}}, {{ten_, 1}});
    makePanel();
    selectDataset(ten_);
    ASSERT_EQ(set(ten_)->curveCount(), 3);
    sorel_test::ScriptedPrompter prompter;
    auto* spinBox = const_cast<QSpinBox*>(ui().removeTagsSpinBox_);
    spinBox->setValue(2);
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Error"));
    EXPECT_EQ(prompter.asked[0].icon, QMessageBox::Critical);
    EXPECT_EQ(prompter.asked[0].text, CannotFitText);
    // The refused 2 goes back to 1 in the set as well as in the spin box. As 1 is also the stored
    // value, Apply stays disabled, and three fitted curves are still there.
    EXPECT_EQ(set(ten_)->truncation(), 1);
    EXPECT_EQ(spinBox->value(), 1);
    EXPECT_EQ(spinBox->maximum(), 5);
    EXPECT_EQ(set(ten_)->curveCount(), 3);
    EXPECT_FALSE(ui().applyButton_->isEnabled());

    // This truncation can be fitted, so the number of questions stays at one and the change counts
    // as an unapplied edit.
    spinBox->setValue(0);
    EXPECT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(set(ten_)->truncation(), 0);
    EXPECT_TRUE(ui().applyButton_->isEnabled());
}

TEST_F(TagLifeWidgetTest, ClosingWithUnappliedEditsAsks)
{
    makePanel();
    sorel_test::ScriptedPrompter prompter;
    // Nothing has been edited yet, so the close goes through without a question.
    EXPECT_TRUE(closeAccepted(panel_.get()));
    EXPECT_TRUE(prompter.asked.isEmpty());

    const_cast<QComboBox*>(ui().tagLifeCurveCombo_)->setCurrentIndex(3);
    ASSERT_EQ(set(weibull_)->curveType(), 3);
    prompter.buttons << QMessageBox::No;
    EXPECT_FALSE(closeAccepted(panel_.get()));
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].title, QStringLiteral("Confirm exit"));
    EXPECT_EQ(prompter.asked[0].text, QStringLiteral("You have un-applied changes. Quit anyway?"));
    // No keeps the edit along with the panel; the working type is still 3, not the stored 2.
    EXPECT_EQ(set(weibull_)->curveType(), 3);

    prompter.buttons << QMessageBox::Yes;
    EXPECT_TRUE(closeAccepted(panel_.get()));
    // Yes discards the edit: the type returns to the stored 2 and the model no longer counts as
    // modified.
    EXPECT_EQ(set(weibull_)->curveType(), 2);
    EXPECT_FALSE(model_->isModified());
}

TEST_F(TagLifeWidgetTest, DetectionTabsFollowTheCurrentDataset)
{
    const int dataset = makePanelOnDetectionsStudy();
    // Made before updateWidget, which starts the background reads; otherwise a signal could be
    // missed.
    DetectionsShown shown(bySitePlot(), byReleasePlot());
    panel_->setDatasetId(dataset);
    panel_->updateWidget(true);
    EXPECT_TRUE(ui().tabWidget_->isTabEnabled(1));
    EXPECT_EQ(ui().detectionSiteCombo_->count(), 3);
    EXPECT_EQ(ui().releaseCombo_->currentText(), QStringLiteral("Rel1"));
    ASSERT_TRUE(shown.waitForBoth());
    TagLifeDetsPlot* bySite = bySitePlot();
    EXPECT_EQ(bySite->title().text(), QStringLiteral("Detections at Weir"));
    // One curve for the single release at this site, against three below for that release, one for
    // each site in the box.
    EXPECT_EQ(bySite->detectionCurveCount(), 1);
    TagLifeRelsPlot* byRelease = byReleasePlot();
    EXPECT_EQ(byRelease->title().text(), QStringLiteral("Detections of Rel1"));
    EXPECT_EQ(byRelease->detectionCurveCount(), 3);
    // The third of the set's fitted curves lies in the release plot, beside the detection curves.
    EXPECT_NE(byRelease->itemList().indexOf(set(weibull_)->curveAt(2)), -1);
}

TEST_F(TagLifeWidgetTest, SavePlotProposesTheTabTitleWithoutBlanks)
{
    makePanel();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SavePrompter prompter;
    const_cast<QTabWidget*>(ui().tabWidget_)->setCurrentIndex(1);
    // No file name is scripted yet, so the question counts as cancelled and nothing is saved, but
    // the proposal is still recorded.
    EXPECT_TRUE(panel_->savePlot(QStringLiteral("x"), 600, 400).isEmpty());
    const_cast<QTabWidget*>(ui().tabWidget_)->setCurrentIndex(0);
    const QString file = dir.filePath(QStringLiteral("chosen.png"));
    prompter.files << file;
    EXPECT_EQ(panel_->savePlot(QStringLiteral("out/Tag Life"), 600, 400), file);
    // A proposal is the given prefix, the title of the current tab and .png, with blanks removed
    // from both parts: "out/Tag Life" becomes out/TagLife before the title follows.
    EXPECT_EQ(prompter.proposed,
              (QStringList{QStringLiteral("xCurvevsDatabyDetection.png"),
                           QStringLiteral("out/TagLifeTagLifeDatavsCurve.png")}));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(TagLifeWidgetTest, APlotThatCannotBeWrittenIsReportedAndNotPassedOffAsSaved)
{
    makePanel();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "missing" is never created inside the temporary one, so the file cannot be
    // opened.
    const QString file = dir.filePath(QStringLiteral("missing/chosen.png"));
    sorel_test::ScriptedPrompter prompter;
    prompter.files << file;
    EXPECT_TRUE(panel_->savePlot(QStringLiteral("x"), 600, 400).isEmpty());
    // The question for the file name comes first and the error second. The empty result above
    // keeps the caller from treating the plot as saved.
    ASSERT_EQ(prompter.asked.size(), 2);
    EXPECT_EQ(prompter.asked[1].icon, QMessageBox::Critical);
    EXPECT_EQ(prompter.asked[1].title, SorelSettings::instance()->stringValue(ProgramNameKey));
    EXPECT_EQ(prompter.asked[1].text,
              QStringLiteral("Can't open \"") + file + QStringLiteral("\" for writing."));
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(TagLifeWidgetTest, GatheringTheFunctionsDiscardsTheOpenPanelsEdits)
{
    makePanel();
    // Leaves the panel with a Weibull3 fit that was drawn but not applied, the state a run may
    // start from.
    const_cast<QComboBox*>(ui().tagLifeCurveCombo_)->setCurrentIndex(3);
    ASSERT_TRUE(ui().applyButton_->isEnabled());
    ASSERT_EQ(set(weibull_)->curveAt(0)->survivalFunction()->name(), QStringLiteral("Weibull3"));

    // Before a run the window gathers the functions: the panel follows the stored choice at
    // once, and the estimation gets the stored curve, not the one the panel drew.
    const auto& functions = model_->survivalFunctions();
    EXPECT_EQ(ui().tagLifeCurveCombo_->currentIndex(), 2);
    EXPECT_FALSE(ui().applyButton_->isEnabled());
    ASSERT_EQ(functions.count(weibull_), 1u);
    EXPECT_EQ(functions.at(weibull_)->name(), QStringLiteral("Weibull2"));
    // The same object, not an equal copy: the panel's first curve and the estimation share one
    // fit.
    EXPECT_EQ(functions.at(weibull_), set(weibull_)->curveAt(0)->survivalFunction());
    EXPECT_EQ(TagLifeCurve::fitsOffGuiThread(), 0);
}

class EmptyTagLifeWidgetTest : public TagLifeStudyTest {};

TEST_F(EmptyTagLifeWidgetTest, APanelWithoutDatasetsShowsNothingAndCloses)
{
    auto* model = ModelRegistry::get<TagLifeWidgetModel>(TagLifeWidgetModelKind, IfMissing::Create);
    TagLifeWidget panel(model, dynamic_cast<TagLifeDataPlot*>(PlotRegistry::create(1)),
                        dynamic_cast<TagLifeDetsPlot*>(PlotRegistry::create(2)),
                        dynamic_cast<TagLifeRelsPlot*>(PlotRegistry::create(3)));
    // The panel has taken over the three plots, so the registry must let go of them without
    // deleting them.
    PlotRegistry::clear(OnRemove::Forget);
    const Ui_TagLifeWidget& ui = panel.form();
    EXPECT_EQ(ui.tagLifeDatasetComboBox_->count(), 0);
    EXPECT_FALSE(ui.meanEdit_->isEnabled());
    // With no dataset selected there is no curve set to edit. These changes must neither enable
    // Apply nor make the close ask.
    const_cast<QComboBox*>(ui.tagLifeCurveCombo_)->setCurrentIndex(2);
    const_cast<QSpinBox*>(ui.removeTagsSpinBox_)->setValue(1);
    EXPECT_FALSE(ui.applyButton_->isEnabled());
    sorel_test::ScriptedPrompter prompter;
    EXPECT_TRUE(closeAccepted(&panel));
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_F(TagLifeWidgetTest, BackgroundDetectionCurvesAreThoseARefreshDraws)
{
    const int dataset = makePanelOnDetectionsStudy();
    DetectionsShown shown(bySitePlot(), byReleasePlot());
    panel_->setDatasetId(dataset);
    panel_->updateWidget(true);
    ASSERT_TRUE(shown.waitForBoth());
    const QList<TagLifeDetectionsPlot*> plots{bySitePlot(), byReleasePlot()};
    // Keeps what the background reads drew, as the yardstick for the direct refresh below.
    const std::vector<std::vector<std::string>> inBackground{drawn(plots[0]), drawn(plots[1])};
    // Drawn anew, as when the panel opened.
    for (int index : {1, 2})
        set(weibull_)->curveAt(index)->detach();
    // The fitted curves were taken off both plots, so refresh has to attach them again. This puts
    // them behind the detection curves, and since drawn() follows the plot's order, a different
    // order would fail the comparison.
    for (int i = 0; i < 2; ++i) {
        plots[i]->refresh();
        const auto refreshed = drawn(plots[i]);
        EXPECT_EQ(inBackground[i], refreshed);
        // The fitted curve last, after the detection curves with their samples.
        ASSERT_GE(refreshed.size(), 2u);
        // The one extra curve is the fitted one.
        EXPECT_EQ(refreshed.size(), static_cast<size_t>(plots[i]->detectionCurveCount()) + 1);
        EXPECT_NE(refreshed.front().find('('), std::string::npos);
    }
}

TEST_F(TagLifeWidgetTest, OnlyTheLastBackgroundReadIsShown)
{
    const int dataset = makePanelOnDetectionsStudy();
    panel_->setDatasetId(dataset);
    DetectionsShown shown(bySitePlot(), byReleasePlot());
    panel_->updateWidget(true);
    // Lets the first reads finish, so that their signals cannot be taken for those of the reads
    // started below.
    ASSERT_TRUE(shown.waitForBoth());
    TagLifeDetsPlot* bySite = bySitePlot();
    const int first = bySite->siteId();
    const int last = siteId(QStringLiteral("Bridge"));
    ASSERT_NE(first, last);
    bySite->setSiteId(last);
    bySite->refresh();
    // The direct refresh draws the last site without a background read and gives the expected
    // result.
    const auto lastSite = drawn(bySite);
    QSignalSpy bySiteShown(bySite, &TagLifeDetectionsPlot::detectionCurvesShown);
    // Both reads are started before any event is processed. The one for the first site is outdated
    // as soon as the second begins, so the first signal to arrive must already belong to the last
    // site.
    bySite->setSiteId(first);
    bySite->refreshInBackground();
    bySite->setSiteId(last);
    bySite->refreshInBackground();
    ASSERT_TRUE(bySiteShown.wait());
    EXPECT_EQ(drawn(bySite), lastSite);
}

TEST_F(TagLifeWidgetTest, AClosedPanelReadsNothingUntilShownAgain)
{
    const int dataset = makePanelOnDetectionsStudy();
    // Showing and hiding makes the panel a closed one. A panel that was never shown does read, as
    // the tests without show() rely on.
    panel_->show();
    panel_->hide();
    DetectionsShown shown(bySitePlot(), byReleasePlot());
    // As the window refreshes its panels after an update.
    panel_->setDatasetId(dataset);
    panel_->updateWidget(true);
    panel_->redrawPlots();
    // The site box is empty as well: a closed panel puts off the whole detection update, not just
    // the curves.
    EXPECT_EQ(ui().detectionSiteCombo_->count(), 0);
    EXPECT_EQ(bySitePlot()->detectionCurveCount(), 0);
    EXPECT_EQ(shown.count(), 0);

    panel_->show();
    // Showing the panel fills the site box at once, while the curves still arrive later through
    // the signals.
    EXPECT_EQ(ui().detectionSiteCombo_->count(), 3);
    ASSERT_TRUE(shown.waitForBoth());
    EXPECT_EQ(bySitePlot()->detectionCurveCount(), 1);
    EXPECT_EQ(byReleasePlot()->detectionCurveCount(), 3);
}

TEST_F(TagLifeWidgetTest, APanelClosedWhileReadingStopsAndReadsAgainWhenShown)
{
    const int dataset = makePanelOnDetectionsStudy();
    panel_->show();
    DetectionsShown shown(bySitePlot(), byReleasePlot());
    panel_->setDatasetId(dataset);
    // Starts both reads; they stay pending until the event loop runs, which gives the test time to
    // hide the panel in between.
    panel_->updateWidget(true);
    // Nothing is delivered before the events are processed.
    ASSERT_TRUE(bySitePlot()->detectionCurvesPending());
    ASSERT_TRUE(byReleasePlot()->detectionCurvesPending());

    panel_->hide();
    // Hiding gives up the reads at once, without waiting for their results.
    EXPECT_FALSE(bySitePlot()->detectionCurvesPending());
    EXPECT_FALSE(byReleasePlot()->detectionCurvesPending());

    panel_->show();
    ASSERT_TRUE(shown.waitForBoth());
    EXPECT_EQ(shown.count(), 2); // the reads dropped at the close draw nothing
    EXPECT_EQ(bySitePlot()->detectionCurveCount(), 1);
    EXPECT_EQ(byReleasePlot()->detectionCurveCount(), 3);
}

// The mean and its standard error read from their first digit, and whole at the default
// precisions: each field's image is that of a field wide enough for any number showing the same
// text, up to the end of the text (at a larger precision, over the field's left half).
TEST_F(TagLifeWidgetTest, TheMeanAndItsErrorShowFromTheirFirstDigit)
{
    // At precisions 4 and 6 the whole text has to fit into its field. At 12 and 12 it may run
    // over, so only the left half is compared, which still shows whether the field starts at the
    // first digit.
    const struct {
        int precisionEst;
        int precisionErr;
        bool whole;
    } cases[] = {{4, 6, true}, {12, 12, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.precisionEst);
        SorelSettings::instance()->setValue(PrecisionEstKey, c.precisionEst);
        SorelSettings::instance()->setValue(PrecisionErrKey, c.precisionErr);
        makePanel();
        panel_->show();
        // The fields have their final size only once the window is laid out and on screen, and
        // that size decides how much text is visible.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel_.get()));
        for (QLineEdit* edit : {ui().meanEdit_, ui().seEdit_}) {
            SCOPED_TRACE(edit->objectName().toStdString());
            ASSERT_FALSE(edit->text().isEmpty());
            QLineEdit wide;
            wide.setFont(edit->font());
            wide.setReadOnly(true);
            wide.setText(edit->text());
            // Setting the text leaves the cursor at the end, which can scroll a field; position 0
            // makes the view start with the first digit.
            wide.setCursorPosition(0);
            wide.resize(edit->fontMetrics().horizontalAdvance(edit->text()) + 100, edit->height());
            // Both images are brought to the same pixel format, so that comparing them depends on
            // the colours alone.
            const QImage reference = wide.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shown = edit->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(reference.height(), shown.height());

            // The text ends at the last column that differs from the background right of it.
            const int background = reference.width() - 10;
            // The background column lies ten pixels from the right edge, inside the hundred added
            // beyond the text. Comparing row by row keeps the frame's top and bottom lines from
            // counting as text.
            int textEnd = 0;
            for (int x = 0; x < background; ++x) {
                for (int y = 0; y < reference.height(); ++y) {
                    if (reference.pixel(x, y) != reference.pixel(background, y))
                        textEnd = x;
                }
            }
            // textEnd is a column index, so one is added to get a width.
            const int compared = c.whole ? textEnd + 1 : shown.width() / 2;
            // Fails when the text would reach the right edge of the real field, that is, when it
            // does not fit whole.
            ASSERT_LT(compared, shown.width()) << edit->text().toStdString();
            EXPECT_TRUE(shown.copy(0, 0, compared, shown.height()) ==
                        reference.copy(0, 0, compared, shown.height()))
                << edit->text().toStdString();
        }
        // The next case stores other precisions and needs a new panel to show them.
        panel_.reset();
    }
}
