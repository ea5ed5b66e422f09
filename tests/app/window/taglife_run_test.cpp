// The window's runs with tag-life corrections on: a curve chosen through the tag-life list
// model reaches the data manager before the correction is built, and "Compute" and a short
// "Estimate Full Variance" finish on a simulated paired study whatever the bootstraps draw, and a
// canceled one says so.
#include "WindowTest.h"

#include "../../estimation/modeled/SimulatedStudy.h"
#include "app/window/RunController.h"
#include "app/window/SorelWindow.h"
#include "app/window/WorkerModels.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "estimation/taglife/TagLifeCorrectionI.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "panels/plots/TagLifeDataPlot.h"
#include "panels/plots/TagLifeDetsPlot.h"
#include "panels/plots/TagLifeRelsPlot.h"
#include "panels/taglife/TagLifeWidget.h"
#include "reports/SorelReport.h"
#include "reports/estimation/EstimationReport.h"
#include "reports/output/OutputSelectionItem.h"
#include "reports/output/OutputSelectionModel.h"
#include "reports/registry/ModelRegistry.h"
#include "reports/registry/OutputKinds.h"
#include "reports/registry/PlotRegistry.h"
#include "reports/registry/ReportRegistry.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"
#include "studydb/settings/TagLifeCurveType.h"
#include "tests/support/ProgressGate.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextStream>
#include <qwt_plot_curve.h>

#include <cmath>
#include <functional>

using namespace sorel;

namespace {

SorelSettings* settings()
{
    return SorelSettings::instance();
}

// Weibull tag life, scale 30 days, shape 3, displaced by 25 days, at the lower-tail
// probability p: every tag outlasts the at most 20.2 days a fish of the study below travels.
double tagLife(double p)
{
    return 25.0 + 30.0 * std::cbrt(-std::log(1.0 - p));
}

// Two releases of 300 fish above four sites, four days per reach (each +-20 %). Every failure
// time outlasts every travel time, so every correction factor of every bootstrap replicate is 1
// whatever is drawn and every replicate refits the point fit, which succeeds.
SimulatedStudy pairedStudy()
{
    SimulatedStudy s;
    s.sites = {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"),
               QStringLiteral("S4")};
    s.survival = {0.8, 0.9, 0.85, 0.9};
    s.detection = {0.75, 0.8, 0.7, 0.8};
    s.travelDays = QVector<double>(4, 4.0);
    s.releases = {{QStringLiteral("Upper"), {{QStringLiteral("U"), 300}}, 0},
                  {QStringLiteral("Lower"), {{QStringLiteral("L"), 300}}, 0}};
    s.tagLife = tagLife;
    s.seed = 18;
    return s;
}

std::function<int(QDialog*)> iterations(int count)
{
    return [count](QDialog* dialog) {
        qobject_cast<QInputDialog*>(dialog)->setIntValue(count);
        return int(QDialog::Accepted);
    };
}

// What a plot shows: its title, the selection it draws and the curves it holds, which are the
// entries of its legend (sorted).
struct PlotView {
    QString title;
    int selection;
    QStringList curves;
    bool operator==(const PlotView& other) const
    {
        return title == other.title && selection == other.selection && curves == other.curves;
    }
};

std::ostream& operator<<(std::ostream& out, const PlotView& view)
{
    return out << view.title.toStdString() << " [" << view.selection << "] "
               << view.curves.join(QStringLiteral(", ")).toStdString();
}

PlotView viewOf(const QwtPlot* plot, int selection)
{
    PlotView view{plot->title().text(), selection, {}};
    for (const QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotCurve))
        view.curves << item->title().text();
    // The legend's order follows the order the panel attached them in, which may differ.
    view.curves.sort();
    return view;
}

// Ticks every plot leaf of the output selection.
void tickPlots(OutputSelectionModel* model)
{
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            auto* item = static_cast<OutputSelectionItem*>(model->item(index));
            if (item->outputType() == GroupOutput)
                walk(index);
            else if (item->outputType() == PlotOutput)
                model->setData(index, Qt::Checked, Qt::CheckStateRole);
        }
    };
    walk(QModelIndex());
}

} // namespace

class TagLifeRunTest : public WindowTest {
protected:
    // Loads 60 failure times and the simulated study through the window; returns the tag-life
    // dataset id.
    int loadStudy()
    {
        const QDir dir = QFileInfo(databasePath()).dir();
        const QString times = dir.filePath(QStringLiteral("failure_times.txt"));
        {
            QFile file(times);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
            QTextStream out(&file);
            for (int k = 1; k <= 60; ++k)
                out << QString::number(tagLife((k - 0.5) / 60), 'f', 3) << '\n';
        }
        const QString study = dir.filePath(QStringLiteral("simulated.csv"));
        EXPECT_TRUE(pairedStudy().write(study));
        EXPECT_TRUE(load(sorel::RunType::TagLifeLoad, times));
        EXPECT_TRUE(load(sorel::RunType::CaptureHistoryLoad, study));
        return scalar("SELECT id FROM tag_life_datasets").toInt();
    }
    bool navEnabled(int id) const
    {
        return window->navItem(static_cast<sorel::NavId>(id))->isEnabled();
    }
    // "Calculate Tag Correction Table" with 100 iterations, waited for to its "Done.".
    bool calculateCorrection()
    {
        const int done = output().count(QStringLiteral("Done."));
        prompter.dialogs.enqueue(iterations(100));
        window->calculateTagCorrectionTable();
        return waitForOutput(QStringLiteral("Done."), done + 1);
    }
    // "Estimate Full Variance" with the given iterations, waited for to its "Bootstrapping
    // complete." box.
    bool completeFullVariance(int count)
    {
        prompter.dialogs.enqueue(iterations(count));
        window->estimateFullVariance();
        return QTest::qWaitFor(
            [this] {
                return idle() &&
                       prompter.messages().contains(QStringLiteral("Bootstrapping complete."));
            },
            120000);
    }
    // "Estimate Full Variance" with the given iterations, cancelled at its first progress
    // report and waited for to its "Bootstrapping canceled.".
    bool cancelFullVarianceAtItsFirstReport(int count)
    {
        sorel_test::ProgressGate gate(window->runner(), 1);
        prompter.dialogs.enqueue(iterations(count));
        window->estimateFullVariance();
        if (!gate.waitUntilHeld())
            return false;
        emit window->progressDialog()->canceled();
        gate.open();
        return waitForOutput(QStringLiteral("Bootstrapping canceled."));
    }
    // The paired study with its nonparametric correction built and "Compute" completed.
    void computeWithTheCorrection()
    {
        createWindow(PairedReleaseStudy);
        const int tagLife = loadStudy();
        ASSERT_TRUE(chooseCurve(tagLife, NonParametricCurve));
        ASSERT_TRUE(calculateCorrection());
        ASSERT_TRUE(window->dataMgr()->correctionComplete()) << output().toStdString();
        prompter.buttons.enqueue(QMessageBox::Ok);
        window->estimate();
        ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete.")))
            << output().toStdString();
    }
};

TEST_F(TagLifeRunTest, ComputeAndFullVarianceCompleteWithTheModelsCurve)
{
    createWindow(PairedReleaseStudy);
    const int tagLife = loadStudy();
    ASSERT_GT(tagLife, 0);
    EXPECT_EQ(1, cachedTagLifeDatasetCount());
    EXPECT_TRUE(navEnabled(SorelWindow::FitTagLifeNav));
    // No curve chosen yet: no correction, nothing to compute.
    EXPECT_FALSE(navEnabled(SorelWindow::CalcTagCorrectionNav));
    EXPECT_FALSE(navEnabled(SorelWindow::ComputeNav));

    // Without stored tag-life estimates the curve change rebuilds nothing: the curves wait
    // for the correction run.
    ASSERT_TRUE(chooseCurve(tagLife, NonParametricCurve));
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    EXPECT_TRUE(window->dataMgr()->survivalFunctions().empty());
    EXPECT_TRUE(navEnabled(SorelWindow::CalcTagCorrectionNav));
    EXPECT_FALSE(navEnabled(SorelWindow::ComputeNav));

    ASSERT_TRUE(calculateCorrection());
    ASSERT_TRUE(window->dataMgr()->correctionComplete()) << output().toStdString();
    ASSERT_EQ(1u, window->dataMgr()->survivalFunctions().count(tagLife));
    EXPECT_TRUE(TagLifeDatasetsController().estimatesExist());
    for (int r = 0; r < 2; ++r) {
        for (int s = 1; s <= 4; ++s)
            EXPECT_EQ(1.0, window->dataMgr()->correction()->correction(r, 0, s)) << r << " " << s;
    }
    EXPECT_TRUE(navEnabled(SorelWindow::ComputeNav));
    EXPECT_TRUE(navEnabled(SorelWindow::ViewTagCorrectionNav));

    // "Compute" fits on the correction just built: no hand-over replaces it.
    const void* correction = window->dataMgr()->correction();
    prompter.buttons.enqueue(QMessageBox::Ok);
    window->navItem(SorelWindow::ComputeNav)->trigger();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete."))) << output().toStdString();
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Estimation complete.")));
    EXPECT_EQ(correction, window->dataMgr()->correction());
    EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_TRUE(navEnabled(SorelWindow::ModeledReportNav));

    prompter.dialogs.enqueue(iterations(100));
    prompter.buttons.enqueue(QMessageBox::Ok);
    window->navItem(SorelWindow::FullVarianceNav)->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !window->runControl()->isWorking() &&
                   (prompter.messages().contains(QStringLiteral("Bootstrapping complete.")) ||
                    output().contains(QStringLiteral("Bootstrapping failed")));
        },
        120000))
        << output().toStdString();
    EXPECT_TRUE(prompter.messages().contains(QStringLiteral("Bootstrapping complete.")))
        << output().toStdString();
    EXPECT_FALSE(output().contains(QStringLiteral("Bootstrapping failed")));
    EXPECT_TRUE(window->dataMgr()->bootstrapper()->isComplete());
    EXPECT_TRUE(settings()->value(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(100, settings()->value(FullVarianceBootstrapIterationsKey).toInt());
    EXPECT_EQ(correction, window->dataMgr()->correction());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());

    // A new curve choice drops the correction, its stored tables and the fit: the table is
    // calculated again before the next "Compute".
    ASSERT_TRUE(chooseCurve(tagLife, Weibull2Curve));
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    EXPECT_EQ(nullptr, window->dataMgr()->modeledEstimates());
    EXPECT_FALSE(TagLifeDatasetsController().estimatesExist());
    EXPECT_FALSE(navEnabled(SorelWindow::ComputeNav));
    EXPECT_FALSE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_FALSE(settings()->value(IsBootstrapActiveKey).toBool());
}

// Ids restart after "Clear Data": the curve of the old study's first tag-life dataset must not
// stay with the data manager for the new study, whose first tag-life dataset has the same id
// and no curve yet (the correction stage of its first update would use it).
TEST_F(TagLifeRunTest, CurvesOfAClearedStudyNeverCorrectTheNextOne)
{
    createWindow(PairedReleaseStudy);
    const int tagLife = loadStudy();
    ASSERT_TRUE(chooseCurve(tagLife, NonParametricCurve));
    ASSERT_TRUE(calculateCorrection());
    ASSERT_TRUE(window->dataMgr()->correctionComplete());

    prompter.buttons.enqueue(QMessageBox::Ok);
    window->onResetData();
    ASSERT_TRUE(output().contains(QStringLiteral("Data reset.")));
    EXPECT_EQ(tagLife, loadStudy());
    EXPECT_TRUE(window->dataMgr()->survivalFunctions().empty());
    EXPECT_EQ(nullptr, window->dataMgr()->correction());
    EXPECT_FALSE(navEnabled(SorelWindow::ComputeNav));
}

// The researcher's road through the window: "Fit Tag Life Curves" opens the tag-life panel with
// its plots, a curve chosen there and applied reaches the correction table, and the table's
// report opens in its own sub-window.
TEST_F(TagLifeRunTest, ACurveChosenInThePanelCorrectsAndItsTableReportOpens)
{
    createWindow(PairedReleaseStudy);
    const int tagLife = loadStudy();
    ASSERT_GT(tagLife, 0);
    window->navItem(SorelWindow::FitTagLifeNav)->trigger();
    auto* panel = qobject_cast<TagLifeWidget*>(window->subWindowWidget(SorelWindow::TagLifeWindow));
    ASSERT_NE(nullptr, panel);
    EXPECT_FALSE(window->subWindow(SorelWindow::TagLifeWindow)->isHidden());
    for (int kind : {TagLifeDataPlotKind, TagLifeByDetPlotKind, TagLifeByRelPlotKind})
        EXPECT_NE(nullptr, PlotRegistry::get(kind, IfMissing::GiveNull)) << kind;

    panel->form().tagLifeCurveCombo_->setCurrentIndex(NonParametricCurve);
    ASSERT_TRUE(panel->form().applyButton_->isEnabled());
    const int done = output().count(QStringLiteral("Done."));
    panel->form().applyButton_->click();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();
    EXPECT_FALSE(panel->form().applyButton_->isEnabled());
    EXPECT_EQ(NonParametricCurve,
              settings()->value(TagLifeCurveKey).toMap().value(QString::number(tagLife)).toInt());

    prompter.dialogs.enqueue(iterations(50));
    window->calculateTagCorrectionTable();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 2)) << output().toStdString();
    ASSERT_TRUE(window->dataMgr()->correctionComplete()) << output().toStdString();

    window->navItem(SorelWindow::ViewTagCorrectionNav)->trigger();
    SorelReport* report = ReportRegistry::get(TagLifeReportKind, IfMissing::GiveNull);
    ASSERT_NE(nullptr, report);
    ASSERT_TRUE(QTest::qWaitFor([report] { return !report->getDirty(); }, 60000));
    const QString text = QTextDocumentFragment::fromHtml(report->html()).toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tag Correction Report")))
        << text.left(600).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Detection Site Key:")));
    // The correction table report lives in sub-window 22.
    ASSERT_NE(nullptr, window->subWindow(windowKey(SorelWindow::TagLifeReportWindow)));
    EXPECT_FALSE(window->subWindow(windowKey(SorelWindow::TagLifeReportWindow))->isHidden());
}

// The report generator draws its images on the plots the tag-life panel shows: right after the
// export the panel shows its own selection again, its fitted curves and legends included.
TEST_F(TagLifeRunTest, AfterAnExportTheTagLifePanelShowsItsOwnSelection)
{
    createWindow(PairedReleaseStudy);
    ASSERT_GT(loadStudy(), SingleReleaseStudy);
    window->navItem(SorelWindow::FitTagLifeNav)->trigger();
    auto* panel = qobject_cast<TagLifeWidget*>(window->subWindowWidget(SorelWindow::TagLifeWindow));
    ASSERT_NE(nullptr, panel);
    panel->form().tagLifeCurveCombo_->setCurrentIndex(Weibull2Curve);
    const int done = output().count(QStringLiteral("Done."));
    panel->form().applyButton_->click();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Done."), done + 1)) << output().toStdString();
    // Not the last site or release: the export ends on those.
    panel->form().detectionSiteCombo_->setCurrentIndex(1);
    panel->form().releaseCombo_->setCurrentIndex(0);

    auto* data =
        dynamic_cast<TagLifeDataPlot*>(PlotRegistry::get(TagLifeDataPlotKind, IfMissing::GiveNull));
    auto* bySite = dynamic_cast<TagLifeDetsPlot*>(
        PlotRegistry::get(TagLifeByDetPlotKind, IfMissing::GiveNull));
    auto* byRelease = dynamic_cast<TagLifeRelsPlot*>(
        PlotRegistry::get(TagLifeByRelPlotKind, IfMissing::GiveNull));
    ASSERT_TRUE(data && bySite && byRelease);
    auto views = [&] {
        return std::vector<PlotView>{viewOf(data, data->tagLifeDatasetId()),
                                     viewOf(bySite, bySite->siteId()),
                                     viewOf(byRelease, byRelease->releaseId())};
    };
    // The detection plots draw their curves once read.
    const auto drawn = [&] {
        for (TagLifeDetectionsPlot* plot : {static_cast<TagLifeDetectionsPlot*>(bySite),
                                            static_cast<TagLifeDetectionsPlot*>(byRelease)})
            if (plot->detectionCurvesPending()) {
                QSignalSpy shown(plot, &TagLifeDetectionsPlot::detectionCurvesShown);
                ASSERT_TRUE(shown.wait());
            }
    };
    drawn();
    const std::vector<PlotView> before = views();
    EXPECT_EQ(QStringLiteral("Detections at S2"), before[1].title);
    for (const PlotView& view : before)
        EXPECT_TRUE(view.curves.filter(QStringLiteral("Tag Life Curve")).size() == 1) << view;

    auto* selection =
        ModelRegistry::get<OutputSelectionModel>(OutputSelectionSingleModelKind, IfMissing::Create);
    ASSERT_NE(nullptr, selection);
    tickPlots(selection);
    ASSERT_EQ(4, selection->selectedPlots().size()); // the mixing plot too
    QTemporaryDir folder;
    window->onExportRequested(folder.filePath(QStringLiteral("simulated")));
    EXPECT_EQ(QStringLiteral("Reports Created"), prompter.messages().last());
    EXPECT_EQ(11, QDir(folder.path()).entryList(QDir::Files).size());
    drawn();
    EXPECT_EQ(before, views());
}

// A bootstrap stores the count of iterations it used and its flag together. When the study
// refuses them, its variances are not the study's: the refusal is an error line with the
// database's text, the run says it failed, and the flag stays off, never set without its count.
TEST_F(TagLifeRunTest, ABootstrapWhoseResultIsRefusedNeverSaysItIsComplete)
{
    ASSERT_NO_FATAL_FAILURE(computeWithTheCorrection());
    settings()->setValue(FullVarianceBootstrapIterationsUsedKey, 7);
    exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = "
         "'full_variance_bootstrap_iterations_used' BEGIN SELECT RAISE(ABORT, 'refused here'); "
         "END");
    prompter.dialogs.enqueue(iterations(100));
    window->estimateFullVariance();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return idle() && window->menu(SorelWindow::AnalysisMenu)->isEnabled() &&
                   (output().contains(QStringLiteral("Bootstrapping failed")) ||
                    prompter.messages().contains(QStringLiteral("Bootstrapping complete.")));
        },
        120000))
        << output().toStdString();

    const QStringList lines = output().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "Unable to save the setting \"full_variance_bootstrap_iterations_used\": refused here")))
        << output().toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("Bootstrapping failed: its completion could not be stored.")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Bootstrapping complete.")));
    EXPECT_FALSE(settings()->value(IsBootstrapActiveKey).toBool());
    EXPECT_FALSE(scalar("SELECT value FROM settings WHERE key = 'is_bootstrap_active'").toBool());
    EXPECT_EQ(7, settings()->value(FullVarianceBootstrapIterationsUsedKey).toInt());
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_TRUE(navEnabled(SorelWindow::FullVarianceNav));
}

// Canceled after its first iterations, the variance bootstrap ends as canceled: no completion
// box, no flag, the iterations used of the last finished bootstrap kept, the estimates of the
// "Compute" before standing, and the window usable again. The bootstrap is held inside its own
// job, at a progress report, until the cancel has been given.
TEST_F(TagLifeRunTest, CanceledFullVarianceSetsNoFlag)
{
    ASSERT_NO_FATAL_FAILURE(computeWithTheCorrection());
    settings()->setValue(FullVarianceBootstrapIterationsUsedKey, 7);
    prompter.asked.clear();

    sorel_test::ProgressGate gate(window->runner(), 1);
    prompter.dialogs.enqueue(iterations(100));
    window->estimateFullVariance();
    ASSERT_TRUE(gate.waitUntilHeld()) << output().toStdString();
    ASSERT_TRUE(window->dataMgr()->isRunning());
    emit window->progressDialog()->canceled();
    gate.open();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Bootstrapping canceled."))) << output().toStdString();

    EXPECT_TRUE(output().contains(QStringLiteral("Canceling...")));
    EXPECT_FALSE(output().contains(QStringLiteral("Bootstrapping complete.")));
    EXPECT_FALSE(prompter.messages().contains(QStringLiteral("Bootstrapping complete.")));
    EXPECT_FALSE(settings()->value(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(7, settings()->value(FullVarianceBootstrapIterationsUsedKey).toInt());
    EXPECT_FALSE(window->dataMgr()->bootstrapper()->isComplete());
    EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_FALSE(window->progressDialog()->isVisible());
    EXPECT_TRUE(window->menu(SorelWindow::AnalysisMenu)->isEnabled());
    EXPECT_TRUE(navEnabled(SorelWindow::FullVarianceNav));
}

// A variance bootstrap that is cancelled, or stops on failed fits, leaves the last complete one
// of the same fit: the Parameter Report keeps its standard errors and its iterations used, the
// flag stays set, and the run still ends as cancelled or failed, never as complete.
TEST_F(TagLifeRunTest, AStoppedFullVarianceKeepsTheLastCompleteOne)
{
    ASSERT_NO_FATAL_FAILURE(computeWithTheCorrection());

    prompter.buttons.enqueue(QMessageBox::Ok);
    ASSERT_TRUE(completeFullVariance(100)) << output().toStdString();
    // The Parameter Report, opened and written afresh.
    const auto parameterReport = [this]() -> EstimationReport* {
        window->navItem(SorelWindow::ModeledReportNav)->trigger();
        auto* report = dynamic_cast<EstimationReport*>(
            ReportRegistry::get(ModeledReportKind, IfMissing::GiveNull));
        if (!report || !QTest::qWaitFor([&] { return idle() && !report->getDirty(); }, 60000))
            return nullptr;
        return report;
    };
    EstimationReport* report = parameterReport();
    ASSERT_NE(nullptr, report);
    ASSERT_NE(nullptr, report->bootstrapper());
    const QString bootstrapped = QTextDocumentFragment::fromHtml(report->html()).toPlainText();
    ASSERT_TRUE(bootstrapped.contains(QStringLiteral("Standard error is based on bootstrapping.")))
        << bootstrapped.toStdString();
    ASSERT_TRUE(
        bootstrapped.contains(QStringLiteral("Number of Variance Bootstrap Iterations\n100")))
        << bootstrapped.toStdString();
    const int completions = prompter.messages().count(QStringLiteral("Bootstrapping complete."));

    const auto expectKept = [&] {
        EXPECT_EQ(completions,
                  prompter.messages().count(QStringLiteral("Bootstrapping complete.")));
        EXPECT_TRUE(settings()->value(IsBootstrapActiveKey).toBool());
        EXPECT_EQ(100, settings()->value(FullVarianceBootstrapIterationsUsedKey).toInt());
        EXPECT_TRUE(window->dataMgr()->bootstrapper()->isComplete());
        // The run marked the hidden report out of date; opened again, it is written afresh.
        EXPECT_TRUE(report->getDirty());
        ASSERT_EQ(report, parameterReport());
        EXPECT_NE(nullptr, report->bootstrapper());
        EXPECT_EQ(bootstrapped, QTextDocumentFragment::fromHtml(report->html()).toPlainText());
        EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
        EXPECT_TRUE(navEnabled(SorelWindow::FullVarianceNav));
    };

    {
        SCOPED_TRACE("cancelled at its first progress report");
        ASSERT_TRUE(cancelFullVarianceAtItsFirstReport(200)) << output().toStdString();
        expectKept();
    }
    {
        SCOPED_TRACE("every replicate's fit failing");
        // A simplex start that spans nothing: every fit of a replicate fails. The report names
        // the optimizer, so the one of the fit comes back before it is read.
        const QString optimizer = settings()->stringValue(OptimizerKey);
        settings()->setValue(OptimizerKey, QStringLiteral("3;stepSize=0"));
        prompter.dialogs.enqueue(iterations(200));
        window->estimateFullVariance();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return idle() && output().contains(QStringLiteral("Bootstrapping failed")); },
            60000))
            << output().toStdString();
        settings()->setValue(OptimizerKey, optimizer);
        EXPECT_TRUE(output().contains(
            QStringLiteral("Too many consecutive failures - unable to estimate full variance")));
        expectKept();
    }
}

// A cancelled "Estimate Full Variance" stays cancelled: its run says so and leaves the last
// complete bootstrap, and the next "Compute" fits only and completes: no bootstrap runs in it,
// the count of iterations used stays that of the last complete bootstrap, and its variances are
// not marked as standing for the new fit.
TEST_F(TagLifeRunTest, ACancelledFullVarianceIsNotRunByTheNextCompute)
{
    ASSERT_NO_FATAL_FAILURE(computeWithTheCorrection());
    ASSERT_TRUE(completeFullVariance(100)) << output().toStdString();
    ASSERT_TRUE(cancelFullVarianceAtItsFirstReport(300)) << output().toStdString();
    EXPECT_EQ(100, settings()->value(FullVarianceBootstrapIterationsUsedKey).toInt());
    EXPECT_TRUE(settings()->value(IsBootstrapActiveKey).toBool());
    EXPECT_EQ(0, window->dataMgr()->dirtyFlags());

    const int before = output().split(QLatin1Char('\n')).size();
    window->estimate();
    ASSERT_TRUE(waitForOutput(QStringLiteral("Estimation complete."), 2)) << output().toStdString();
    const QStringList lines = output().split(QLatin1Char('\n')).mid(before);
    EXPECT_FALSE(lines.contains(VarianceBootstrapper::startStatus()))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(100, settings()->value(FullVarianceBootstrapIterationsUsedKey).toInt());
    EXPECT_FALSE(settings()->value(IsBootstrapActiveKey).toBool());
    EXPECT_TRUE(settings()->value(IsEstimateActiveKey).toBool());
    EXPECT_NE(nullptr, window->dataMgr()->modeledEstimates());
    EXPECT_EQ(0, window->dataMgr()->dirtyFlags());
}
