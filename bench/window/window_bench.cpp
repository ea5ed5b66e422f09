// Responsiveness of the main window through every step a researcher takes.
//
// Drives the real window (offscreen unless a platform is set) in the triple design, with
// tag-life corrections on, on the benchmarks' simulated triple study (bench/triple_study.h) at
// 10 detection sites, one detection per line: the tag-life load (its 80 failure times) with its
// update; the capture-history load with its update; a second update (the Sites panel's Apply);
// the vitality curve chosen and applied in the tag-life panel ("Fit Tag Life Curves"); "Calculate
// Tag Correction Table" (100 iterations); "Compute"; "Estimate Full Variance" (100 iterations);
// opening every report window; a report refresh with all of them open (a new precision); a
// change of study design (to the paired design); the load again in that design; "Clear Data".
// Dialogs are answered by a scripted prompter; each step ends on the window's own signals (its
// output lines, its dialogs, its workers' ends) with the window idle, never after a sleep. A step
// of several clicks (the tag-life panel's) gives the window 50 ms for its events between them.
//
// A 10 ms timer on the GUI thread gives each step's longest gap between its ticks (goal: under
// 50 ms). A watchdog thread samples the GUI thread's stack in every gap longer than 20 ms and
// names the longest: a wait (for a worker thread, for a lock) or GUI-thread work (a report's
// text pushed to its widget, a database statement, other work), with the program's functions
// it happened in.
//
// The 1,000,000-line study (100,000 tags) and the 5 times larger one each run in a process of
// their own (this program again, with --study-scale), which prints its results' fingerprint and
// its peak memory; "goal met" is printed only when every step's longest gap is under 50 ms on
// both.
//
// Usage: window_bench [--study-scale N] [--skip-larger-study] [--screenshot file.png]
//                     [--print-stacks]
//   --study-scale N       only the study N times the size of the first (1 or 5)
//   --skip-larger-study   only the first study, for a quick run
//   --screenshot file     grabs the window after the report refresh (of the first study)
//   --print-stacks        prints every sampled stack of each step's longest gap
#include "bench/bench_util.h"
#include "bench/study_home.h"
#include "bench/triple_study.h"
#include "bench/window/GapMeter.h"
#include "bench/window/GuiStackSampler.h"
#include "bench/window/WindowWatch.h"
#include "tests/support/ScriptedPrompter.h"

#include "app/dialogs/StudyDesignDialog.h"
#include "app/window/ReportWindows.h"
#include "app/window/SorelWindow.h"
#include "estimation/estimates/ModeledEstimates.h"
#include "estimation/jobs/DataMgr.h"
#include "estimation/jobs/VarianceBootstrapper.h"
#include "framework/mainwindow/NavPanelItem.h"
#include "numerics/statistics/Random.h"
#include "panels/taglife/TagLifeWidget.h"
#include "reports/SorelReport.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyStartup.h"
#include "studydb/settings/StudyType.h"
#include "studydb/settings/TagLifeCurveType.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int baseTags = 100000;
constexpr int siteCount = 10;
constexpr int iterations = 100;
constexpr std::int64_t goalNs = 50'000'000;
constexpr int stepTimeoutMs = 30 * 60 * 1000;
constexpr unsigned seed = 20240917;
// The time between a researcher's clicks of one step, at the least.
constexpr int clickIntervalMs = 50;

enum ExitCode { GoalMetOnStudy = 0, Failed = 1, GoalMissedOnStudy = 3 };

struct Options {
    int scale = 0; // 0: both studies, each in a process of its own
    bool skipLarger = false;
    bool printStacks = false;
    QString screenshot;
};

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--study-scale" && i + 1 < argc)
            options.scale = QByteArray(argv[++i]).toInt();
        else if (arg == "--skip-larger-study")
            options.skipLarger = true;
        else if (arg == "--print-stacks")
            options.printStacks = true;
        else if (arg == "--screenshot" && i + 1 < argc)
            options.screenshot = QString::fromLocal8Bit(argv[++i]);
        else
            qFatal("usage: window_bench [--study-scale 1|5] [--skip-larger-study] "
                   "[--screenshot file.png] [--print-stacks]");
    }
    return options;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

std::function<int(QDialog*)> answerIterations(int count)
{
    return [count](QDialog* dialog) {
        qobject_cast<QInputDialog*>(dialog)->setIntValue(count);
        return int(QDialog::Accepted);
    };
}

// The modeled estimates of the three releases and their full variances, bit for bit.
std::uint64_t resultFingerprint(const sorel::DataMgr& dataMgr)
{
    std::vector<double> values;
    if (const sorel::ModeledEstimates* estimates = dataMgr.modeledEstimates()) {
        values.push_back(estimates->logLikelihood());
        for (int release = 0; release < 3; ++release)
            for (int reach = 1; reach <= siteCount; ++reach) {
                values.push_back(estimates->survival(release, reach));
                values.push_back(estimates->survivalVariance(release, reach));
            }
    }
    if (const sorel::VarianceBootstrapper* bootstrap = dataMgr.bootstrapper())
        for (int release = 0; release < 3; ++release)
            for (int reach = 1; reach <= siteCount; ++reach)
                values.push_back(bootstrap->survivalFullVariance(release, reach));
    return bench::fingerprint(values);
}

struct Step {
    const char* name;
    std::function<void()> start;
    // Whether the step has ended (the window idle is checked besides); sets how it ended.
    std::function<bool(QString* end)> ended;
};

struct Measured {
    QString name;
    double seconds = 0;
    bench::GapMeter::Gap longest;
    QString where;
    QStringList stacks;
    QString end;
};

// The benchmark's study and the steps it takes through the window.
class Study {
public:
    Study(int scale, const QString& folder) : scale_(scale), folder_(folder) {}

    // Writes the input files; returns the capture-history line count.
    long long writeFiles()
    {
        failures_ = folder_ + QStringLiteral("/failures.csv");
        detections_ = folder_ + QStringLiteral("/detections.csv");
        if (!bench::writeFailureTimes(failures_))
            qFatal("cannot write %s", qPrintable(failures_));
        SimulatedStudy study = bench::tripleStudy(baseTags * scale_, siteCount);
        study.perDetection = true;
        if (!study.write(detections_))
            qFatal("cannot write %s", qPrintable(detections_));
        return static_cast<long long>(baseTags) * scale_ * siteCount;
    }
    QString detections() const { return detections_; }

    std::vector<Step> steps(SorelWindow* window, sorel_test::ScriptedPrompter* prompter,
                            bench::WindowWatch* watch, const QString& screenshot)
    {
        window_ = window;
        prompter_ = prompter;
        watch_ = watch;
        screenshot_ = screenshot;
        const QStringList updateEnds{QStringLiteral("Done."), QStringLiteral("Load canceled."),
                                     QStringLiteral("Release group definition is incomplete")};
        return {
            {"tag-life load + update", load(failures_, sorel::RunType::TagLifeLoad),
             lineAfter(updateEnds)},
            {"load + update", load(detections_, sorel::RunType::CaptureHistoryLoad),
             lineAfter(updateEnds)},
            {"second update (Sites Apply)", [this] { window_->onActiveSitesChanged(); },
             lineAfter(updateEnds)},
            {"tag-life curve (panel Apply)", [this] { applyCurve(); }, lineAfter(updateEnds)},
            {"Calculate Tag Correction Table",
             [this] {
                 zor::Random::instance().seed(seed);
                 prompter_->dialogs.enqueue(answerIterations(iterations));
                 window_->calculateTagCorrectionTable();
             },
             lineAfter(updateEnds)},
            {"Compute",
             [this] {
                 prompter_->buttons.enqueue(QMessageBox::Ok);
                 window_->estimate();
             },
             lineAfter({QStringLiteral("Estimation complete."), QStringLiteral("Estimation failed"),
                        QStringLiteral("Estimation canceled."),
                        QStringLiteral("Roles are not completely defined.")})},
            {"Estimate Full Variance",
             [this] {
                 zor::Random::instance().seed(seed);
                 prompter_->dialogs.enqueue(answerIterations(iterations));
                 prompter_->buttons.enqueue(QMessageBox::Ok);
                 window_->estimateFullVariance();
             },
             [this, line = lineAfter({QStringLiteral("Bootstrapping complete."),
                                      QStringLiteral("Bootstrapping canceled."),
                                      QStringLiteral("Bootstrapping failed")})](QString* end) {
                 // Its completion is a message box only; a failure or cancel is a line too.
                 for (int i = askedAtStart_; i < prompter_->asked.size(); ++i)
                     if (prompter_->asked[i].text == QLatin1String("Bootstrapping complete.")) {
                         *end = prompter_->asked[i].text;
                         return true;
                     }
                 return line(end);
             }},
            {"open every report window",
             [this] {
                 for (int kind : window_->reportWindowMap().keys())
                     window_->reportWindows()->open(kind);
             },
             [this](QString* end) { return reportsShown(end); }},
            {"report refresh (all windows open)",
             [this] {
                 // As the settings panel's Apply of a new precision does.
                 SorelSettings* settings = SorelSettings::instance();
                 settings->setValue(sorel::PrecisionEstKey,
                                    settings->value(sorel::PrecisionEstKey).toInt() + 1);
                 window_->onPrecisionChanged();
             },
             [this](QString* end) {
                 if (watch_->reportRunsEnded() <= runsAtStart_)
                     return false;
                 *end = QStringLiteral("reports refreshed");
                 return true;
             }},
            {"design change (to paired)", [this] { changeDesign(); },
             [this](QString* end) {
                 *end = window_->windowTitle();
                 return window_->studyDesign() == sorel::PairedReleaseStudy;
             }},
            {"load + update (paired)", load(detections_, sorel::RunType::CaptureHistoryLoad),
             lineAfter(updateEnds)},
            {"Clear Data",
             [this] {
                 prompter_->buttons.enqueue(QMessageBox::Ok);
                 window_->onResetData();
             },
             lineAfter({QStringLiteral("Data reset.")})},
        };
    }

    const QList<sorel_test::ScriptedPrompter::Asked>& prompts() const { return prompter_->asked; }

    // Called before each step starts: its end is looked for in what follows.
    void markStart()
    {
        linesAtStart_ = watch_->lines().size();
        askedAtStart_ = prompter_->asked.size();
        runsAtStart_ = watch_->reportRunsEnded();
    }

    // Grabs the window when a file was asked for (after the report refresh).
    void screenshotAfter(const QString& step)
    {
        if (!screenshot_.isEmpty() && step == QLatin1String("report refresh (all windows open)"))
            window_->grab().save(screenshot_);
    }

private:
    std::function<void()> load(const QString& path, sorel::RunType kind)
    {
        return [this, path, kind] {
            prompter_->files.enqueue(path);
            window_->loadDataFile(static_cast<int>(kind));
        };
    }

    // Ended when a line written since the step's start begins with one of the prefixes.
    std::function<bool(QString*)> lineAfter(const QStringList& prefixes)
    {
        return [this, prefixes](QString* end) {
            const int at = watch_->find(prefixes, linesAtStart_);
            if (at >= 0)
                *end = watch_->lines()[at];
            return at >= 0;
        };
    }

    // "Fit Tag Life Curves": the tag-life panel opened, the vitality curve chosen, then applied
    // and the panel closed again; the window handles its events between these clicks, as
    // between a researcher's.
    void applyCurve()
    {
        window_->navItem(SorelWindow::FitTagLifeNav)->trigger();
        auto* panel =
            qobject_cast<TagLifeWidget*>(window_->subWindowWidget(SorelWindow::TagLifeWindow));
        if (!panel)
            qFatal("the tag-life panel did not open");
        QTimer::singleShot(clickIntervalMs, panel, [this, panel] {
            panel->form().tagLifeCurveCombo_->setCurrentIndex(sorel::VitalityCurve);
            QTimer::singleShot(clickIntervalMs, panel, [this, panel] {
                if (!panel->form().applyButton_->isEnabled())
                    qFatal("the tag-life panel has nothing to apply");
                panel->form().applyButton_->click();
                window_->subWindow(SorelWindow::TagLifeWindow)->close();
            });
        });
    }

    // "Change Study Design" of the "Edit" menu, the paired design chosen and confirmed.
    void changeDesign()
    {
        window_->showStudyDesignWidget();
        auto* dialog = qobject_cast<StudyDesignDialog*>(
            window_->subWindowWidget(SorelWindow::StudyDesignWindow));
        if (!dialog)
            qFatal("the study-design dialog did not open");
        dialog->setDesign(sorel::PairedReleaseStudy);
        prompter_->buttons.enqueue(QMessageBox::Ok);
        dialog->okButton()->click();
    }

    bool reportsShown(QString* end) const
    {
        const QList<int> kinds = window_->reportWindowMap().keys();
        for (int kind : kinds) {
            auto* report = qobject_cast<SorelReport*>(window_->report(kind));
            if (!report || report->getDirty())
                return false;
        }
        *end = QStringLiteral("%1 reports shown").arg(kinds.size());
        return true;
    }

    int scale_;
    QString folder_;
    QString failures_;
    QString detections_;
    SorelWindow* window_ = nullptr;
    sorel_test::ScriptedPrompter* prompter_ = nullptr;
    bench::WindowWatch* watch_ = nullptr;
    QString screenshot_;
    int linesAtStart_ = 0;
    int askedAtStart_ = 0;
    int runsAtStart_ = 0;
};

Measured measure(const Step& step, Study& study, bench::GapMeter& meter,
                 bench::GuiStackSampler& sampler, bench::WindowWatch& watch, bool printStacks)
{
    Measured result;
    result.name = QString::fromLatin1(step.name);
    study.markStart();
    sampler.beginStep();
    bench::Stopwatch clock;
    meter.start();
    step.start();
    const bool ended = watch.waitUntil([&] { return step.ended(&result.end); }, stepTimeoutMs);
    result.longest = meter.stop();
    result.seconds = clock.seconds();
    sampler.endStep();
    if (!ended) {
        // What the window last wrote and asked, to tell why.
        std::printf("  %s did not end; its last lines and prompts:\n", step.name);
        for (const QString& line : watch.lines().mid(std::max(0, int(watch.lines().size()) - 5)))
            std::printf("    line: %s\n", qPrintable(line));
        const auto& prompts = study.prompts();
        for (const auto& asked : prompts.mid(std::max(0, prompts.size() - 5)))
            std::printf("    %s: %s\n", qPrintable(asked.kind), qPrintable(asked.text));
        std::printf("    window %s\n", watch.idle() ? "idle" : "not idle");
        std::fflush(stdout);
        qFatal("%s did not end", step.name);
    }
    if (result.longest.lengthNs >= bench::GuiStackSampler::thresholdNs)
        result.where =
            sampler.describeGap(result.longest.startNs, printStacks ? &result.stacks : nullptr);
    return result;
}

QString resultsText(const sorel::DataMgr& dataMgr)
{
    const sorel::VarianceBootstrapper* bootstrap = dataMgr.bootstrapper();
    return QStringLiteral("correction %1, modeled estimates %2, full variance %3; fingerprint %4")
        .arg(dataMgr.correctionComplete() ? "complete" : "incomplete")
        .arg(dataMgr.modeledEstimates() ? "built" : "not built")
        .arg(bootstrap && bootstrap->isComplete() ? "complete" : "not complete")
        .arg(resultFingerprint(dataMgr), 16, 16, QLatin1Char('0'));
}

// One study in this process: prints its steps; returns whether every step's longest gap was
// under the goal.
int runStudy(int scale, const QString& screenshot, bool printStacks)
{
    const QString error = sorel::openStudyDatabase();
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::StudyTypeKey, sorel::TripleReleaseStudy);
    settings->setValue(sorel::TagLifeCorrectionsDisabledKey, false);

    QTemporaryDir files;
    Study study(scale, files.path());
    const long long lines = study.writeFiles();
    std::printf("Study x%d: %d tags at %d sites, %lld capture-history lines (%.1f MiB), "
                "%d iterations per bootstrap\n",
                scale, baseTags * scale, siteCount, lines,
                QFile(study.detections()).size() / 1048576.0, iterations);
    std::printf("  load average at start: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    sorel_test::ScriptedPrompter prompter;
    auto* window = new SorelWindow(sorel::TripleReleaseStudy);
    window->resize(1200, 800);
    window->show();
    bench::WindowWatch watch(*window);
    if (!watch.waitUntil([&] { return watch.count(QStringLiteral("Done.")) >= 1; }, stepTimeoutMs))
        qFatal("the window's first update did not end");

    bench::GapMeter meter;
    bench::GuiStackSampler sampler(meter.heartbeat());
    std::printf("  %-36s %9s   %s\n", "step", "wall", "longest GUI gap   (how it ended)");
    std::vector<Measured> results;
    QString outcome;
    for (const Step& step : study.steps(window, &prompter, &watch, screenshot)) {
        const Measured m = measure(step, study, meter, sampler, watch, printStacks);
        std::printf("  %-36s %7.2f s   %6.0f ms   (%s)\n", qPrintable(m.name), m.seconds,
                    m.longest.lengthNs / 1e6, qPrintable(m.end));
        if (!m.where.isEmpty())
            std::printf("      longest gap: %s\n", qPrintable(m.where));
        for (const QString& stack : m.stacks)
            std::printf("        %s\n", qPrintable(stack));
        std::fflush(stdout);
        results.push_back(m);
        study.screenshotAfter(m.name);
        if (m.name == QLatin1String("Estimate Full Variance"))
            outcome = resultsText(*window->dataMgr());
    }
    const auto worst =
        std::max_element(results.begin(), results.end(), [](const Measured& a, const Measured& b) {
            return a.longest.lengthNs < b.longest.lengthNs;
        });
    const bool met = worst->longest.lengthNs < goalNs;
    std::printf("  results: %s\n", qPrintable(outcome));
    if (!screenshot.isEmpty())
        std::printf("  screenshot (after the report refresh): %s\n", qPrintable(screenshot));
    std::printf("  every step's longest GUI gap under 50 ms on this study: %s (longest %.0f ms, "
                "%s)\n",
                met ? "yes" : "no", worst->longest.lengthNs / 1e6, qPrintable(worst->name));
    std::printf("  peak memory (VmHWM) %.1f MiB; load average at end: %s\n", bench::peakMemoryMiB(),
                qPrintable(loadAverage()));
    std::fflush(stdout);
    delete window;
    return met ? GoalMetOnStudy : GoalMissedOnStudy;
}

// Runs each study in a process of its own and judges the goal over both.
int runStudies(const Options& options)
{
    std::printf("Main window responsiveness: every step a researcher takes (triple design), each "
                "with its longest GUI gap; goal: under 50 ms on both studies\n");
    std::fflush(stdout);
    QList<int> scales{1};
    if (!options.skipLarger)
        scales << 5;
    bool met = true;
    for (int scale : scales) {
        QStringList args{QStringLiteral("--study-scale"), QString::number(scale)};
        if (scale == 1 && !options.screenshot.isEmpty())
            args << QStringLiteral("--screenshot") << options.screenshot;
        if (options.printStacks)
            args << QStringLiteral("--print-stacks");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), args);
        child.waitForFinished(-1);
        const int code = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : Failed;
        if (code != GoalMetOnStudy && code != GoalMissedOnStudy) {
            std::printf("Study x%d did not complete.\n", scale);
            return Failed;
        }
        met = met && code == GoalMetOnStudy;
    }
    if (options.skipLarger)
        std::printf("goal not judged: the larger study was skipped\n");
    else
        std::printf("%s\n", met ? "goal met" : "goal not met");
    return met ? GoalMetOnStudy : GoalMissedOnStudy;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (options.scale == 0) {
        QCoreApplication app(argc, argv);
        return runStudies(options);
    }
    if (options.scale < 1)
        qFatal("the study scale must be 1 or more");

    QTemporaryDir home;
    bench::isolateUserFolders(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::setProgramNames();
    return runStudy(options.scale, options.screenshot, options.printStacks);
}
