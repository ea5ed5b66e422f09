// The study database's open at start-up on a large study: the program's own start-up step
// (sorel::openStudyDatabase: the probe, the open with SQLite's quick_check of the file, the
// check of the tables and indexes, the database-stored settings) on the simulated triple study
// at 10 sites, against the same step on an empty study, the reference: the open reads the same
// few pages of both, so the difference is the check's reading of the large file. Prints both,
// their ratio, and the quick_check alone on a connection of its own, each with the file in the
// page cache and read from the disk (its pages dropped from the cache before each), medians of
// the rounds.
//
// Usage: open_bench [tags (default 100000)] [rounds (default 7)]
#include "bench/bench_util.h"
#include "bench/study_home.h"
#include "bench/triple_study.h"

#include "framework/db/SqliteDb.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyStartup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int sites = 10;

int fail(const char* what)
{
    std::fprintf(stderr, "open_bench: %s\n", what);
    return 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A study database at the path start-up opens for the application-data folder appData.
struct Study {
    QString appData;
    QString path;
};

// Points start-up at the study and opens it as the program does; false when it cannot.
bool openAtStartUp(Study* study)
{
    qputenv("APPDATA", QFile::encodeName(study->appData));
    if (!sorel::openStudyDatabase().isEmpty())
        return false;
    study->path = SorelSettings::instance()->dbPath(sorel::DbNameKey);
    return true;
}

// Drops the file's pages from the page cache (written back first), so that the next read
// comes from the disk. Touches no other file's pages.
bool dropFromPageCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool dropped = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

// The start-up open of the study, in seconds; negative when it failed.
double timeOpen(Study* study, bool fromDisk)
{
    if (fromDisk && !dropFromPageCache(study->path))
        return -1.0;
    bench::Stopwatch watch;
    if (!openAtStartUp(study))
        return -1.0;
    const double seconds = watch.seconds();
    return SorelDB::instance()->sqliteDb()->close() == 0 ? seconds : -1.0;
}

// The quick_check alone on a connection of its own, in seconds; negative when it failed.
double timeQuickCheck(const QString& path, bool fromDisk)
{
    zor::SqliteDb probe(QStringLiteral("open_bench_check"));
    if (probe.open(path.toStdString()) != 0 || (fromDisk && !dropFromPageCache(path)))
        return -1.0;
    bench::Stopwatch watch;
    const int checked = probe.quickCheck();
    const double seconds = watch.seconds();
    return checked == 0 && probe.close() == 0 ? seconds : -1.0;
}

struct Times {
    std::vector<double> large;
    std::vector<double> empty;
    std::vector<double> check;
};

bool timeRound(Study* large, Study* empty, bool fromDisk, Times* times)
{
    times->large.push_back(timeOpen(large, fromDisk));
    times->empty.push_back(timeOpen(empty, fromDisk));
    times->check.push_back(timeQuickCheck(large->path, fromDisk));
    return times->large.back() >= 0.0 && times->empty.back() >= 0.0 && times->check.back() >= 0.0;
}

void report(const char* what, const Times& times)
{
    const double large = median(times.large);
    const double empty = median(times.empty);
    std::printf("  %s: open %.3f s against %.4f s on the empty study, ratio %.0f; quick_check "
                "alone %.3f s\n",
                what, large, empty, large / empty, median(times.check));
}

int run(int argc, char** argv)
{
    bench::BenchProcess process(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int tags = args.size() > 1 ? args[1].toInt() : 100000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 7;
    if (tags <= 0 || rounds <= 0)
        return fail("usage: open_bench [tags] [rounds]");

    const QDir home(process.home());
    Study empty{home.filePath(QStringLiteral("empty")), QString()};
    Study large{home.filePath(QStringLiteral("large")), QString()};
    if (!openAtStartUp(&empty) || SorelDB::instance()->sqliteDb()->close() != 0 ||
        !openAtStartUp(&large))
        return fail("cannot create the study databases");
    bench::LoadedStudy loaded;
    bench::Stopwatch loading;
    if (const char* failed =
            bench::loadTripleStudy(process.home(), bench::tripleStudy(tags, sites), &loaded))
        return fail(failed);
    const double loadSeconds = loading.seconds();
    if (SorelDB::instance()->sqliteDb()->close() != 0)
        return fail("cannot close the study database");

    Times cached;
    Times fromDisk;
    for (int round = 0; round < rounds; ++round) {
        if (!timeRound(&large, &empty, false, &cached) ||
            !timeRound(&large, &empty, true, &fromDisk))
            return fail("an open or its check failed");
    }
    std::printf("open_bench: the start-up open of the simulated triple study, %d tags at %d sites "
                "(loaded in %.1f s; study database %.1f MiB), medians of %d rounds\n",
                tags, sites, loadSeconds, QFileInfo(large.path).size() / (1024.0 * 1024.0), rounds);
    report("file in the page cache", cached);
    report("file read from the disk", fromDisk);
    std::printf("  peak memory %.1f MiB, load average %.2f\n", bench::peakMemoryMiB(),
                bench::loadAverage());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return run(argc, argv);
}
