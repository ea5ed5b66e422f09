/*
 * Builds the data and the manager that the compute tests share. SetUp fixes the settings and the
 * random seed, loadDesign fills the database and points the manager at it, handOverCurve fits a
 * curve to the failure times loaded there, and run starts the manager and waits. They are called
 * in that order, since each step uses ids or objects left by the one before; a test may leave out
 * the curve.
 */
#include "ComputeTest.h"

#include "estimation/taglife/NonParametricSurvivalFunction.h"
#include "estimation/taglife/SurvivalFunction.h"
#include "numerics/statistics/Random.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/BinsController.h"
#include "studydb/queries/TagLifeDataController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

using namespace sorel;

namespace {

// Weibull tag life, scale 30 days, shape 3, at the lower-tail probability p.
double tagLife(double p)
{
    // Inverts p = 1 - exp(-(t / 30)^3). For p = 0.5, -log(0.5) is 0.693, its cube root 0.885, and
    // the life 26.5 days. p must stay below 1, where the result is infinite.
    return 30.0 * std::cbrt(-std::log(1.0 - p));
}

} // namespace

void ComputeTest::SetUp()
{
    SimulatedStudyTest::SetUp();
    SorelSettings* settings = SorelSettings::instance();
    settings->setValue(TagLifeBootstrapIterationsKey, tagLifeIterations);
    settings->setValue(FullVarianceBootstrapIterationsKey, fullVarianceIterations);
    // The grids live in the per-user store, which outlives one test in the process.
    for (int grid : {CommonParamsKey, ConstrainSurvivalParamsKey, ConstrainCaptureParamsKey})
        settings->remove(grid);
    // The generator is one per process, so it is seeded anew for each test; otherwise results
    // would depend on the tests run before.
    zor::Random::instance().seed(2718);
    manager = std::make_unique<DataMgr>(&runner);
}

void ComputeTest::TearDown()
{
    // The manager goes first, while what the base fixture set up is still there.
    manager.reset();
    SimulatedStudyTest::TearDown();
}

SimulatedStudy ComputeTest::designStudy(int studyType, bool perDetection)
{
    SimulatedStudy s;
    const auto lot = [](const char* name, int fish) {
        return SimulatedStudy::Lot{QString::fromLatin1(name), fish};
    };
    // Types other than 0 and 1 get the triple-release design. The 2 that ends R2 and R3 places
    // them below the second site.
    switch (studyType) {
    case 0:
        s = study({0.9, 0.85, 0.8, 0.9}, {0.8, 0.7, 0.75, 0.85});
        s.releases = {{QStringLiteral("Rel"), {lot("A", 300), lot("B", 200)}, 0}};
        break;
    case 1:
        s = study({0.8, 0.9, 0.85, 0.9}, {0.75, 0.8, 0.7, 0.8});
        s.releases = {{QStringLiteral("Upper"), {lot("U", 300)}, 0},
                      {QStringLiteral("Lower"), {lot("L", 300)}, 0}};
        break;
    default:
        s = study({0.95, 0.9, 0.85, 0.9, 0.9}, {0.9, 0.8, 0.75, 0.8, 0.85});
        s.releases = {{QStringLiteral("V1a"), {lot("a", 200)}, 0},
                      {QStringLiteral("V1b"), {lot("b", 200)}, 0},
                      {QStringLiteral("R2"), {lot("c", 200)}, 2},
                      {QStringLiteral("R3"), {lot("d", 200)}, 2}};
        break;
    }
    // Set after the switch, because its assignments replace the whole of s.
    s.travelDays.fill(4.0);
    s.tagLife = tagLife;
    s.perDetection = perDetection;
    s.seed = 17 + static_cast<unsigned>(studyType);
    return s;
}

// A failed assertion returns from this helper only, not from the test that called it.
void ComputeTest::loadDesign(int studyType, bool usingVirtualRelease, bool perDetection)
{
    datasetId = load(designStudy(studyType, perDetection), studyType, usingVirtualRelease);
    ASSERT_GT(datasetId, 0);

    const QString path =
        QFileInfo(databasePath()).dir().filePath(QStringLiteral("failure_times.txt"));
    {
        // The inner block ends before the loader runs, so that the stream is flushed and the file
        // closed by then.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&file);
        // Takes 60 evenly spaced quantiles instead of random draws. The half step keeps p between
        // 0.008 and 0.992, giving lives from about 6.1 to 50.6 days.
        for (int k = 1; k <= 60; ++k)
            out << QString::number(tagLife((k - 0.5) / 60), 'f', 3) << '\n';
    }
    TagLifeDataLoader tagLifeLoader;
    tagLifeLoader.setFile(QStringLiteral("failure_times"), path);
    tagLifeLoader.run();
    ASSERT_TRUE(tagLifeLoader.errorMessage().isEmpty())
        << tagLifeLoader.errorMessage().toStdString();
    // The highest id is that of the dataset just loaded. On an empty table MAX gives NULL, which
    // becomes 0 and fails the next check.
    tagLifeDatasetId = scalar("SELECT MAX(id) FROM tag_life_datasets").toInt();
    ASSERT_GT(tagLifeDatasetId, 0);
    BinsController().setDefaultTagLifeDataset(datasetId, tagLifeDatasetId);
    manager->setDataset(datasetId);
}

void ComputeTest::handOverCurve()
{
    // The manager keeps clones, so a second call may replace this curve without touching those in
    // use.
    fittedCurve = std::make_unique<NonParametricSurvivalFunction>(0);
    fittedCurve->fitAndStore(TagLifeDataController().failureTimes(tagLifeDatasetId));
    manager->setSurvivalFunctions({{tagLifeDatasetId, fittedCurve.get()}});
}

void ComputeTest::run(int flags)
{
    manager->start(flags);
    ASSERT_TRUE(manager->wait(120000));
    // Signals from the manager's thread are queued for this one, and spies see them only once they
    // are delivered here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QString ComputeTest::binName(int binId)
{
    return scalar("SELECT name FROM bins WHERE id = " + std::to_string(binId)).toString();
}
