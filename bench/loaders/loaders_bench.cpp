// Capture-history load speed and memory.
//
// Generates one study of T tags at 10 detection sites twice: as a file of one
// detection per line (T x 10 lines) and as a file of one tag per line, plus both
// at a quarter of the size. Each file is loaded into a fresh study database by a
// child process of this program (so that each peak memory is the load's own),
// on a real runner thread as the application does. Then the rows the load wrote
// are exported and inserted into a fresh database of the same schema by the
// sqlite3 shell's own CSV import, which is timed for comparison.
//
// Usage: loaders_bench [tags (default 100000)] [work folder (default: a temporary one)]
#include "bench/bench_util.h"
#include "bench/loaders/CaptureHistoryFiles.h"
#include "bench/study_home.h"

#include "framework/jobs/ThreadRunner.h"
#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/DatasetsController.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyType.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace {

using namespace bench;

// The tables a capture-history load writes, in the order they are imported.
const char* const loadedTables[] = {
    "data_templates",    "datasets",           "releases",  "lots", "bins", "tags", "sites", "dets",
    "pure_travel_times", "total_travel_times", "hold_times"};

void writeTagLifeFile(int values, const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file)
        qFatal("cannot write the files");
    Random random;
    for (int i = 0; i < values; ++i)
        std::fprintf(file, "%u.%u\n", 20 + random.next() % 80, random.next() % 10);
    std::fclose(file);
}

// The tags of writeFiles with a sex and an origin each.
void writeAttributeFile(int tags, const QString& path)
{
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file)
        qFatal("cannot write the files");
    std::fputs("Tag,Sex,Origin\n", file);
    for (int t = 0; t < tags; ++t)
        std::fprintf(file, "G%08X,%s,%s\n", static_cast<unsigned>(t), t % 2 ? "F" : "M",
                     t % 3 ? "Wild" : "Hatchery");
    std::fclose(file);
}

void openStudy(const QString& dbPath)
{
    if (!bench::openStudyDatabase(dbPath))
        qFatal("cannot open the study database");
    SorelSettings::instance()->setValue(sorel::StudyTypeKey, sorel::TripleReleaseStudy);
}

std::unique_ptr<SorelProcessor> makeLoader(const QString& kind, zor::ThreadRunner* runner)
{
    if (kind == QLatin1String("--load-tag-life"))
        return std::make_unique<TagLifeDataLoader>(runner);
    if (kind == QLatin1String("--load-attributes")) {
        auto loader = std::make_unique<AttributeGroupDataLoader>(runner);
        loader->setDatasetId(DatasetsController().names().firstKey());
        return loader;
    }
    return std::make_unique<DataLoader>(runner);
}

// Child: loads the file into the study database and prints what it measured.
int loadChild(const QString& kind, const QString& dbPath, const QString& csvPath)
{
    openStudy(dbPath);
    const double before = bench::peakMemoryMiB();
    zor::ThreadRunner runner;
    std::unique_ptr<SorelProcessor> job = makeLoader(kind, &runner);
    SorelProcessor& loader = *job;
    loader.setFile(QFileInfo(csvPath).completeBaseName(), csvPath);
    runner.setRunnable(&loader);
    bool complete = false;
    QObject::connect(&runner, &zor::ThreadRunner::runComplete, [&complete] { complete = true; });
    // Moments of the load's stages, taken on the runner's thread as it reports.
    bench::Stopwatch watch;
    double loading = 0;
    double lastLine = 0;
    double checked = 0;
    QObject::connect(&runner, &zor::ThreadRunner::status, [&](const QString& text) {
        if (text.startsWith(QLatin1String("Loading")))
            loading = watch.seconds();
        else if (text.startsWith(QLatin1String("Found")))
            checked = watch.seconds();
    });
    QObject::connect(&runner, &zor::ThreadRunner::percentComplete, [&](int percent) {
        if (percent == 100)
            lastLine = watch.seconds();
    });
    runner.start();
    runner.wait();
    const double seconds = watch.seconds();
    if (!complete) {
        std::printf("failed: %s\n", loader.errorMessage().toUtf8().constData());
        return 1;
    }
    std::printf("seconds %.3f\npeak %.1f\nbefore %.1f\n", seconds, bench::peakMemoryMiB(), before);
    std::printf("scan %.3f\nlines %.3f\ntimes %.3f\ncommit %.3f\n", loading, lastLine - loading,
                checked - lastLine, seconds - checked);
    return 0;
}

// Child: a new, empty study database (tables and indexes as the program makes them).
int createChild(const QString& dbPath)
{
    openStudy(dbPath);
    return 0;
}

QString runProcess(const QString& program, const QStringList& arguments,
                   const QByteArray& input = QByteArray(), const QString& outputFile = QString())
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    if (!process.waitForStarted())
        qFatal("cannot start %s", qPrintable(program));
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray errors = process.readAllStandardError();
    if (process.exitCode() != 0 || !errors.isEmpty())
        qFatal("%s failed: %s", qPrintable(program), errors.constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}

double valueOf(const QString& output, const QString& key)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(' ')))
            return line.mid(key.size() + 1).toDouble();
    }
    qFatal("no %s in: %s", qPrintable(key), qPrintable(output));
    return 0;
}

struct LoadResult {
    double seconds;
    double peakMiB;
    double startMiB;
    // Stages: first pass; second pass (reading, parsing and inserting); travel
    // times written; final checks and commit.
    double scan, lines, times, commit;
};

// kind: "--load" (capture history, into a new study), "--load-tag-life" (into a
// new study), "--load-attributes" (for the study's dataset).
LoadResult load(const QString& dbPath, const QString& csvPath,
                const QString& kind = QStringLiteral("--load"))
{
    if (kind != QLatin1String("--load-attributes"))
        QFile::remove(dbPath);
    const QString output =
        runProcess(QCoreApplication::applicationFilePath(), {kind, dbPath, csvPath});
    return {valueOf(output, QStringLiteral("seconds")), valueOf(output, QStringLiteral("peak")),
            valueOf(output, QStringLiteral("before")),  valueOf(output, QStringLiteral("scan")),
            valueOf(output, QStringLiteral("lines")),   valueOf(output, QStringLiteral("times")),
            valueOf(output, QStringLiteral("commit"))};
}

// Exports the loaded rows as CSV, then times the sqlite3 shell's import of them
// into a fresh database of the same schema.
double sqliteImportSeconds(const QString& loadedDb, const QString& folder, long long* rows)
{
    const QString importDb = folder + QStringLiteral("/import.db");
    QFile::remove(importDb);
    runProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--create"), importDb});
    QByteArray commands;
    *rows = 0;
    for (const char* table : loadedTables) {
        const QString csv =
            folder + QStringLiteral("/") + QString::fromLatin1(table) + QStringLiteral(".csv");
        runProcess(QStringLiteral("sqlite3"),
                   {QStringLiteral("-csv"), loadedDb,
                    QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table))},
                   QByteArray(), csv);
        *rows +=
            runProcess(QStringLiteral("sqlite3"),
                       {loadedDb,
                        QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(table))})
                .trimmed()
                .toLongLong();
        commands += ".import --csv " + QFile::encodeName(csv) + " " + table + "\n";
    }
    bench::Stopwatch watch;
    runProcess(QStringLiteral("sqlite3"), {importDb}, commands);
    return watch.seconds();
}

} // namespace

int main(int argc, char** argv)
{
    const bool child = argc > 1 && argv[1][0] == '-' && argv[1][1] == '-';
    const bench::BenchProcess process(argc, argv, !child);
    const QStringList args = QCoreApplication::arguments();
    if (child && args.size() == 4 && args[1].startsWith(QLatin1String("--load")))
        return loadChild(args[1], args[2], args[3]);
    if (child && args.size() == 3 && args[1] == QLatin1String("--create"))
        return createChild(args[2]);

    const int tags = args.size() > 1 ? args[1].toInt() : 100000;
    QTemporaryDir temporary;
    const QString folder = args.size() > 2 ? args[2] : temporary.path();
    QDir().mkpath(folder);

    std::printf("Capture-history load of %d tags at %d sites (%d releases, %d lots)\n", tags,
                siteCount, releaseCount, lotCount);
    for (const int size : {tags / 4, tags}) {
        const QString a = folder + QStringLiteral("/detections_%1.csv").arg(size);
        const QString b = folder + QStringLiteral("/tags_%1.csv").arg(size);
        const long long detectionLines = writeFiles(size, a, b);
        const struct {
            const char* layout;
            QString file;
            long long lines;
        } files[] = {{"one detection per line", a, detectionLines}, {"one tag per line", b, size}};
        for (const auto& file : files) {
            const QString dbPath = folder + QStringLiteral("/study.db");
            const LoadResult result = load(dbPath, file.file);
            std::printf("\n%s, %lld lines (%.1f MiB file):\n", file.layout, file.lines,
                        QFileInfo(file.file).size() / 1048576.0);
            std::printf("  load            %8.2f s  %10.0f lines/s  %10.0f detections/s\n",
                        result.seconds, file.lines / result.seconds,
                        size * double(siteCount) / result.seconds);
            std::printf("    first pass %.2f s, lines %.2f s, travel times %.2f s, commit %.2f s\n",
                        result.scan, result.lines, result.times, result.commit);
            std::printf("  peak memory     %8.1f MiB (%.1f MiB before the load)\n", result.peakMiB,
                        result.startMiB);
            long long rows = 0;
            const double import = sqliteImportSeconds(dbPath, folder, &rows);
            std::printf("  sqlite3 .import %8.2f s  of the %lld rows the load wrote\n", import,
                        rows);
            std::printf("  load / import   %8.2f\n", result.seconds / import);
        }
    }

    // Loaders that keep nothing per line: their memory does not grow with the file.
    const QString dbPath = folder + QStringLiteral("/study.db");
    for (const int size : {tags / 4, tags}) {
        const QString values = folder + QStringLiteral("/tag_life_%1.csv").arg(size * siteCount);
        writeTagLifeFile(size * siteCount, values);
        const LoadResult result = load(dbPath, values, QStringLiteral("--load-tag-life"));
        std::printf("\ntag-life data, %d lines (%.1f MiB file):\n", size * siteCount,
                    QFileInfo(values).size() / 1048576.0);
        std::printf("  load            %8.2f s  %10.0f lines/s\n", result.seconds,
                    size * siteCount / result.seconds);
        std::printf("  peak memory     %8.1f MiB (%.1f MiB before the load)\n", result.peakMiB,
                    result.startMiB);
    }
    load(dbPath, folder + QStringLiteral("/tags_%1.csv").arg(tags));
    const QString groups = folder + QStringLiteral("/attributes_%1.csv").arg(tags);
    writeAttributeFile(tags, groups);
    const LoadResult result = load(dbPath, groups, QStringLiteral("--load-attributes"));
    std::printf("\nattribute groups, %d tags with 2 attributes (%.1f MiB file):\n", tags,
                QFileInfo(groups).size() / 1048576.0);
    std::printf("  load            %8.2f s  %10.0f lines/s\n", result.seconds,
                tags / result.seconds);
    std::printf("  peak memory     %8.1f MiB (%.1f MiB before the load)\n", result.peakMiB,
                result.startMiB);
    return 0;
}
