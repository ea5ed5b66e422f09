/*
 * Runs capture-history files through DataLoader into a study database and checks what the tables,
 * statuses and warnings then hold. A test usually calls load(), which runs one loader to its end,
 * and reads the result back through detections(), tags(), sites() or SQL of its own. Tests of a
 * refused load build the DataLoader themselves, because load() expects completion. A second load
 * under the same dataset name replaces the rows of the first, so rows to be compared must be read
 * out before it.
 */
#include "LoaderTest.h"

#include "studydb/loaders/DataLoader.h"
#include "studydb/settings/StudyType.h"

#include <QDir>
#include <QFile>

namespace {

// The query helpers give one string per row, with the columns joined by bars and SQL nulls written
// as NULL. None of them selects a database id, so the results of two separate loads can be
// compared directly.
class CaptureHistoryLoaderTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        // The study type decides how many releases a file must have at least. A test that needs
        // another type sets it again before its load.
        setStudyType(sorel::SingleReleaseStudy);
    }

    RunnerReport load(const QString& path, const QString& name = QStringLiteral("study"))
    {
        DataLoader loader(runner());
        loader.setFile(name, path);
        RunnerReport outcome = run(loader);
        // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a
        // value. After a failed load the test therefore goes on, and datasetId_ and the report are
        // still set.
        EXPECT_TRUE(outcome.complete) << loader.errorMessage().toStdString();
        datasetId_ = loader.datasetId();
        return outcome;
    }

    // The detections by tag code and site name: code, time, input line.
    QStringList detections()
    {
        // The inner joins drop a detection whose tag or site is missing, so a broken reference
        // shows up as a missing string. A row reads like "G00000001|Dam A|1|1270281600|1": tag,
        // site, code, seconds, input line.
        return rows("SELECT tags.tagcode, sites.name, dets.hist, dets.time, dets.input_line FROM "
                    "dets JOIN tags ON dets.tag_id = tags.id JOIN sites ON dets.site_id = sites.id "
                    "ORDER BY dets.id");
    }

    // The tags with the names of their bins and releases.
    QStringList tags()
    {
        // A tag reaches its release only through its bin, so this also checks the chain from tag
        // to bin to release.
        return rows("SELECT tags.tagcode, releases.name, bins.name, tags.activation_time, "
                    "tags.release_time, tags.input_line, tags.active FROM tags JOIN bins ON "
                    "tags.bin_id = bins.id JOIN releases ON bins.release_id = releases.id "
                    "ORDER BY tags.id");
    }

    QStringList sites() { return rows("SELECT sequence, name, active FROM sites ORDER BY id"); }

    // Set by load() alone; it stays -1 in tests that run a DataLoader directly.
    int datasetId_ = -1;
};

// Times are kept as text because the rows are compared as text. a1At9 is 3600 seconds after a1,
// and r2 is 86400 seconds after it.
const QString a1 = QStringLiteral("1270108800"); // 2010-04-01 08:00 UTC
const QString a1At9 = QStringLiteral("1270112400");
const QString r2 = QStringLiteral("1270195200"); // 2010-04-02 08:00

TEST_F(CaptureHistoryLoaderTest, OneTagPerLineWithAHeaderNamingTheSites)
{
    const RunnerReport outcome = load(dataPath(QStringLiteral("ch_b_header.csv")));

    EXPECT_EQ(QStringList({QString::number(datasetId_) + "|study"}),
              rows("SELECT id, name FROM datasets"));
    // Nine fields are release, lot, tag code, activation and release date, then a code for each of
    // the two sites, then a date for each of them.
    EXPECT_EQ(QStringList({"9"}), rows("SELECT data_templates.num_fields FROM datasets JOIN "
                                       "data_templates ON datasets.data_template_id = "
                                       "data_templates.id"));
    EXPECT_EQ(QStringList({QString::number(datasetId_) + "|Rel 1"}),
              rows("SELECT dataset_id, name FROM releases"));
    EXPECT_EQ(QStringList({"1|Dam A|1", "2|Dam B|1"}), sites());
    // Lots and bins get the same names here, and neither has a tag-life dataset yet, hence the
    // NULL.
    EXPECT_EQ(QStringList({"NULL|Lot X", "NULL|Lot Y"}),
              rows("SELECT tag_life_dataset_id, name FROM lots ORDER BY id"));
    EXPECT_EQ(QStringList({"NULL|Lot X", "NULL|Lot Y"}),
              rows("SELECT tag_life_dataset_id, name FROM bins ORDER BY id"));
    EXPECT_EQ(QStringList({"G00000001|Rel 1|Lot X|" + a1 + "|" + r2 + "|1|1",
                           "G00000002|Rel 1|Lot X|" + a1At9 + "|" + r2 + "|2|1",
                           "G00000003|Rel 1|Lot Y|" + a1 + "|" + r2 + "|3|1"}),
              tags());
    // An empty detection date is stored as NULL.
    EXPECT_EQ(QStringList({"G00000001|Dam A|1|1270281600|1", "G00000001|Dam B|1|1270411200|1",
                           "G00000002|Dam A|1|1270288800|2", "G00000002|Dam B|0|NULL|2",
                           "G00000003|Dam A|0|NULL|3", "G00000003|Dam B|2|1270454400|3"}),
              detections());
    // Only the code-1 detections have travel times: one day, 2.5 days and 26 hours
    // after release; Dam A is the first site.
    EXPECT_EQ(QStringList({"G00000001|Dam A|1|1", "G00000001|Dam B|1|2.5",
                           "G00000002|Dam A|1.08333333333333|1.08333333333333"}),
              rows("SELECT tags.tagcode, sites.name, pure_travel_times.time_to_virtual, "
                   "pure_travel_times.time FROM pure_travel_times JOIN tags ON "
                   "pure_travel_times.tag_id = tags.id JOIN sites ON pure_travel_times.site_id = "
                   "sites.id ORDER BY pure_travel_times.id"));
    EXPECT_EQ(3, rowCount("hold_times"));
    EXPECT_EQ(3, rowCount("total_travel_times"));
    // The whole list is compared, so an added, dropped or reordered status fails here. The line
    // count covers the three data rows and leaves out the header.
    EXPECT_EQ(QStringList({"Initializing database...", "Scanning \"ch_b_header.csv\"...",
                           "Loading \"ch_b_header.csv\"...", "Found 1 releases, 2 sites.",
                           "3 lines loaded."}),
              outcome.statuses);
}

TEST_F(CaptureHistoryLoaderTest, WithoutHeaderTheSitesAreNumbered)
{
    load(dataPath(QStringLiteral("ch_b_header.csv")));
    QStringList withHeader = detections();
    // With the sites renamed in the saved rows, the codes, times and input lines of both files
    // must match exactly.
    withHeader.replaceInStrings(QStringLiteral("Dam A"), QStringLiteral("Site 1"));
    withHeader.replaceInStrings(QStringLiteral("Dam B"), QStringLiteral("Site 2"));
    const QStringList tagsWithHeader = tags();

    load(dataPath(QStringLiteral("ch_b.csv")));
    EXPECT_EQ(QStringList({"1|Site 1|1", "2|Site 2|1"}), sites());
    EXPECT_EQ(withHeader, detections());
    EXPECT_EQ(tagsWithHeader, tags());
    // The second load replaced the first.
    EXPECT_EQ(1, rowCount("datasets"));
    EXPECT_EQ(2, rowCount("sites"));
    EXPECT_EQ(1, rowCount("data_templates")); // 9 fields both times
}

TEST_F(CaptureHistoryLoaderTest, OneDetectionPerLineTakesTheSitesOfTheFirstTag)
{
    const RunnerReport outcome = load(dataPath(QStringLiteral("ch_a_header.csv")));
    // The first tag has one line for each of the three sites, and their order gives the sequence
    // numbers. The second tag adds no site.
    EXPECT_EQ(QStringList({"1|Dam A|1", "2|Dam B|1", "3|Dam C|1"}), sites());
    // The header is not a data row: input lines count data rows.
    EXPECT_EQ(QStringList({"G00000001|Rel 1|Lot X|" + a1 + "|" + r2 + "|1|1",
                           "G00000002|Rel 1|Lot Y|" + a1At9 + "|" + r2 + "|4|1"}),
              tags());
    // In this layout a detection row exists only where the file has a line, so the second tag has
    // none for Dam A and Dam C. The nine-field layout stores a row for both sites even when
    // nothing was detected.
    EXPECT_EQ(QStringList({"G00000001|Dam A|1|1270281600|1", "G00000001|Dam B|1|1270368000|2",
                           "G00000001|Dam C|0|NULL|3", "G00000002|Dam B|2|1270454400|4"}),
              detections());
    // Eight fields, because a line carries a single site with its code and date after the five
    // leading fields.
    EXPECT_EQ(QStringList({"8"}), rows("SELECT data_templates.num_fields FROM datasets JOIN "
                                       "data_templates ON datasets.data_template_id = "
                                       "data_templates.id"));
    EXPECT_TRUE(outcome.statuses.contains(QStringLiteral("Found 1 releases, 3 sites.")));
    EXPECT_TRUE(outcome.statuses.contains(QStringLiteral("4 lines loaded.")));
}

TEST_F(CaptureHistoryLoaderTest, CachesMakeOneRowPerReleaseBinLotAndTag)
{
    // Replaces the single-release type from SetUp(), as this file has two releases.
    setStudyType(sorel::PairedReleaseStudy);
    load(dataPath(QStringLiteral("ch_b_two_releases.csv")));
    EXPECT_EQ(QStringList({"R1", "R2"}), rows("SELECT name FROM releases ORDER BY id"));
    // One lot; a bin of that name under each release.
    EXPECT_EQ(QStringList({"Lot X"}), rows("SELECT name FROM lots"));
    // A bin belongs to one release while a lot does not, so one lot name gives one lot but two
    // bins.
    EXPECT_EQ(QStringList({"R1|Lot X", "R2|Lot X"}),
              rows("SELECT releases.name, bins.name FROM bins JOIN releases ON bins.release_id = "
                   "releases.id ORDER BY bins.id"));
    // The tag named twice keeps its first row; the 6-field line is skipped.
    EXPECT_EQ(QStringList({"G00000001|R1|Lot X|" + a1 + "|" + r2 + "|1|1",
                           "G00000002|R2|Lot X|" + a1 + "|1270198800|2|1",
                           "G00000003|R2|Lot X|" + a1 + "|1270198800|3|1"}),
              tags());
    EXPECT_EQ(QStringList({"G00000001|Site 1|1|1270281600|1", "G00000001|Site 2|0|NULL|1",
                           "G00000002|Site 1|1|1270285200|2", "G00000002|Site 2|1|1270371600|2",
                           "G00000003|Site 1|0|NULL|3", "G00000003|Site 2|0|NULL|3",
                           "G00000001|Site 1|0|NULL|4", "G00000001|Site 2|1|1270454400|4"}),
              detections());
}

TEST_F(CaptureHistoryLoaderTest, CrLfFilesLoadLikeLfFiles)
{
    for (const QString& file : {QStringLiteral("ch_b_header.csv"), QStringLiteral("ch_a.csv")}) {
        load(dataPath(file));
        // Read before the next load replaces these rows. A carriage return left on a line would
        // become part of its last field.
        const QStringList lf = detections() + tags() + sites();
        load(crlfCopy(file));
        EXPECT_EQ(lf, detections() + tags() + sites()) << file.toStdString();
    }
}

TEST_F(CaptureHistoryLoaderTest, Utf8NamesSurvive)
{
    QFile source(dataPath(QStringLiteral("ch_utf8.csv")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString name = QStringLiteral("\u00c9tude \u00fc");
    // The accented name serves as both file name and dataset name, so the path, the stored name
    // and the status text are all covered.
    const QString path = writeFile(name + QStringLiteral(".csv"), source.readAll());

    const RunnerReport outcome = load(path, name);
    EXPECT_EQ(QStringList({name}), rows("SELECT name FROM datasets"));
    EXPECT_EQ(QStringList({QStringLiteral("Rivi\u00e8re")}), rows("SELECT name FROM releases"));
    EXPECT_EQ(QStringList({QStringLiteral("Lot \u00df")}), rows("SELECT name FROM lots"));
    EXPECT_EQ(QStringList(
                  {QStringLiteral("1|\u00c9cluse Nord|1"), QStringLiteral("2|Barrage S\u00fcd|1")}),
              sites());
    EXPECT_TRUE(outcome.statuses.contains("Scanning \"" + name + ".csv\"..."));
}

// Lines from older tools come in Windows-1252: each byte keeps its character, so two releases
// that differ in one such byte stay two. A valid UTF-8 line of the same file reads as UTF-8: its
// euro sign names the same lot as the Windows-1252 one.
TEST_F(CaptureHistoryLoaderTest, LinesThatAreNotUtf8AreReadAsWindows1252)
{
    // The bytes FF and FE cannot occur in UTF-8. Decoded as such, both would become the same
    // replacement character and the first two releases would merge into one.
    const RunnerReport outcome = load(
        writeFile(QStringLiteral("cp1252.csv"),
                  "R\xff,Lot \x80,G00000001,2010-4-1 8:00,2010-4-2 8:00,1,1,,\n"
                  "R\xfe,Lot \x80,G00000002,2010-4-1 8:00,2010-4-2 8:00,1,1,,\n"
                  "Rivi\xc3\xa8re,Lot \xe2\x82\xac,G00000003,2010-4-1 8:00,2010-4-2 8:00,1,1,,\n"));
    EXPECT_EQ(QStringList({QStringLiteral("R\u00ff"), QStringLiteral("R\u00fe"),
                           QStringLiteral("Rivi\u00e8re")}),
              rows("SELECT name FROM releases ORDER BY id"));
    EXPECT_EQ(QStringList({QStringLiteral("Lot \u20ac")}), rows("SELECT name FROM lots"));
    EXPECT_TRUE(outcome.statuses.contains(QStringLiteral("Found 3 releases, 2 sites.")));
}

// A refused line is named in a warning before the load ends; the kept text quotes at most the
// first 80 characters of the field, however long it is.
TEST_F(CaptureHistoryLoaderTest, ARefusedLineIsNamedAndItsFieldCut)
{
    const std::string longDate(100000, '7');
    // Each of the 100 letters takes two bytes, so the expected 80 letters are 160 bytes. A cut
    // that counted bytes would keep only 40.
    const std::string accents = [] {
        std::string text;
        for (int i = 0; i < 100; ++i)
            text += "\xc3\xa9";
        return text;
    }();
    struct Case {
        std::string date;
        QString quoted;
    };
    const Case cases[] = {
        {longDate, QString(80, QLatin1Char('7'))},
        {accents, QString(80, QChar(0x00e9))},
        {"2010-4-33 8:00", QStringLiteral("2010-4-33 8:00")},
    };
    for (const Case& c : cases) {
        const std::string file = "Rel 1,Lot X,G00000001,2010-4-1 8:00,2010-4-2 8:00,1,1,,\n\n"
                                 "Rel 1,Lot X,G00000002,2010-4-1 8:00,2010-4-2 8:00,1,1,," +
                                 c.date + "\n";
        DataLoader loader(runner());
        loader.setFile(QStringLiteral("study"),
                       writeFile(QStringLiteral("long.csv"), QByteArray::fromStdString(file)));
        const RunnerReport outcome = run(loader);
        EXPECT_TRUE(outcome.canceled);
        const QString kept = QStringLiteral("Invalid date format: ") + c.quoted;
        EXPECT_EQ(kept, loader.errorMessage());
        EXPECT_EQ(QStringList({QStringLiteral("Line 3: ") + kept}), outcome.warnings);
    }
}

// A load needs a transaction of its own: when none can begin (one is open already), the load
// keeps the database's text and writes nothing, and the open transaction is not committed.
TEST_F(CaptureHistoryLoaderTest, ALoadWhoseTransactionDoesNotBeginWritesNothing)
{
    // Taken before BEGIN, so it shows the state that the final ROLLBACK must bring back.
    const QString before = studyDump();
    exec("BEGIN");
    DataLoader loader(runner());
    loader.setFile(QStringLiteral("study"), dataPath(QStringLiteral("ch_b.csv")));
    const RunnerReport outcome = run(loader);
    EXPECT_TRUE(outcome.canceled);
    EXPECT_TRUE(loader.errorMessage().contains(QStringLiteral("transaction")))
        << loader.errorMessage().toStdString();
    // Counted while the outer transaction is still open. After the ROLLBACK the table would be
    // empty even if the load had written to it.
    EXPECT_EQ(0, rowCount("datasets"));
    exec("ROLLBACK");
    EXPECT_EQ(before, studyDump());
}

// A detection coded 1 without a date has a NULL time and no travel time; a
// byte-order mark before the first line is not part of the first release's name.
TEST_F(CaptureHistoryLoaderTest, DetectionWithoutDateAndByteOrderMark)
{
    // Both sites have code 1, but the first date is empty and only the second site gets one.
    load(writeFile(QStringLiteral("bom.csv"),
                   "\xEF\xBB\xBFRel 1,Lot X,G00000001,2010-4-1 8:00,2010-4-2 8:00,1,1,,"
                   "2010-4-4 8:00\n"));
    EXPECT_EQ(QStringList({"Rel 1"}), rows("SELECT name FROM releases"));
    EXPECT_EQ(QStringList({"G00000001|Site 1|1|NULL|1", "G00000001|Site 2|1|1270368000|1"}),
              detections());
    // 1270368000 minus the release time 1270195200 is 172800 seconds, which is 2 days.
    EXPECT_EQ(QStringList({"Site 2|2"}),
              rows("SELECT sites.name, pure_travel_times.time FROM pure_travel_times JOIN sites "
                   "ON pure_travel_times.site_id = sites.id"));
}

TEST_F(CaptureHistoryLoaderTest, PathWithoutSlashIsShownWhole)
{
    // The current directory belongs to the whole process, so it is put back for later tests, but
    // only after the run, which opens the file by its relative name.
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QStringLiteral(SOREL_TEST_DATA_DIR "/loaders")));
    DataLoader loader(runner());
    loader.setFile(QStringLiteral("study"), QStringLiteral("ch_b.csv"));
    const RunnerReport outcome = run(loader);
    QDir::setCurrent(current);
    EXPECT_TRUE(outcome.complete);
    EXPECT_TRUE(outcome.statuses.contains(QStringLiteral("Loading \"ch_b.csv\"...")));
}

} // namespace
