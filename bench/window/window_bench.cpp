// Responsiveness of the main window while it works.
//
// Drives the real window (offscreen unless a platform is set) in the triple design through a
// capture-history load of 1,000,000 lines (100,000 tags at 10 sites, one detection per line;
// its end starts the update run), a second update run and a "Compute", each with its
// end-of-run refreshes. A 10 ms timer on the GUI thread records the longest gap between its
// ticks in each phase; the goal is under 100 ms. With --screenshot <file.png> the window is
// grabbed after the Compute.
//
// Usage: window_bench [tags (default 100000)] [--screenshot file.png]
#include "bench/bench_util.h"
#include "bench/loaders/CaptureHistoryFiles.h"
#include "bench/study_home.h"

#include "app/window/SorelWindow.h"
#include "estimation/jobs/DataMgr.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyStartup.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/ScriptedPrompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The longest gap between the ticks of a 10 ms timer on the GUI thread.
class GapMeter {
public:
    GapMeter()
    {
        timer_.setInterval(10);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 stop()
    {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

int lineCount(const SorelWindow& window, const QString& line)
{
    return window.outputDock()->textEdit()->toPlainText().split(QLatin1Char('\n')).count(line);
}

// Runs the event loop until the window is idle and the output holds the line count times.
bool waitFor(const SorelWindow& window, const QString& line, int count)
{
    QElapsedTimer limit;
    limit.start();
    while (window.isWorking() || lineCount(window, line) < count) {
        if (limit.elapsed() > 30 * 60 * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct Phase {
    const char* name;
    double seconds;
    qint64 longestGapMs;
};

Phase measure(const char* name, const std::function<void()>& start,
              const std::function<bool()>& done)
{
    GapMeter meter;
    bench::Stopwatch watch;
    meter.start();
    start();
    if (!done())
        qFatal("%s did not end", name);
    return {name, watch.seconds(), meter.stop()};
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    bench::isolateUserFolders(home.path());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::setProgramNames();
    const QStringList args = app.arguments();
    int tags = 100000;
    QString screenshot;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size())
            screenshot = args[++i];
        else
            tags = args[i].toInt();
    }

    const QString error = sorel::openStudyDatabase();
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(sorel::StudyTypeKey, sorel::TripleReleaseStudy);
    // Compute needs a complete correction: without tag-life data, corrections switched off.
    settings->setValue(sorel::TagLifeCorrectionsDisabledKey, true);

    const QString detections = home.filePath(QStringLiteral("detections.csv"));
    const long long lines =
        bench::writeFiles(tags, detections, home.filePath(QStringLiteral("tags.csv")));

    sorel_test::ScriptedPrompter prompter; // answers the file dialog and the message boxes
    auto* window = new SorelWindow(sorel::TripleReleaseStudy);
    window->resize(1200, 800);
    window->show();
    waitFor(*window, QStringLiteral("Done."), 1);
    // The tag-life warning box comes a second after start; let it pass before measuring.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    std::printf("Main window responsiveness, triple design, %d tags at %d sites\n", tags,
                bench::siteCount);
    const Phase phases[] = {
        measure(
            "load + update",
            [&] {
                prompter.files.enqueue(detections);
                window->loadDataFile(SorelWindow::CaptureHistoryLoadRun);
            },
            [&] { return waitFor(*window, QStringLiteral("Done."), 2); }),
        measure(
            "update", [&] { window->updateData(7, false); },
            [&] { return waitFor(*window, QStringLiteral("Done."), 3); }),
        measure(
            "compute",
            [&] {
                prompter.buttons.enqueue(QMessageBox::Ok);
                window->estimate();
            },
            [&] {
                const bool idle = waitFor(*window, QStringLiteral("Estimating parameters..."), 1);
                const QString text = window->outputDock()->textEdit()->toPlainText();
                return idle && (text.contains(QStringLiteral("Estimation complete.")) ||
                                text.contains(QStringLiteral("Estimation failed")) ||
                                text.contains(QStringLiteral("Estimation canceled.")));
            }),
    };
    std::printf("  %lld lines loaded (%.1f MiB file)\n", lines,
                QFile(detections).size() / 1048576.0);
    qint64 longest = 0;
    for (const Phase& phase : phases) {
        std::printf("  %-14s %8.2f s   longest GUI gap %5lld ms\n", phase.name, phase.seconds,
                    static_cast<long long>(phase.longestGapMs));
        longest = std::max(longest, phase.longestGapMs);
    }
    std::printf("  longest GUI gap overall: %lld ms (goal: under 100 ms)\n",
                static_cast<long long>(longest));
    std::printf("  modeled estimates %s; peak memory %.1f MiB\n",
                window->dataMgr()->modeledEstimates() ? "built" : "not built",
                bench::peakMemoryMiB());

    if (!screenshot.isEmpty()) {
        QCoreApplication::processEvents();
        window->grab().save(screenshot);
        std::printf("  screenshot: %s\n", qPrintable(screenshot));
    }
    delete window;
    return 0;
}
