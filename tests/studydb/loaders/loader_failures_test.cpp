// Every way a load can end, one row each: the file, what the loader keeps and
// reports, how the runner ends, and whether the study is exactly as before.
#include "../support/DatabaseLock.h"
#include "LoaderTest.h"

#include "studydb/loaders/AttributeGroupDataLoader.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/settings/StudyType.h"

#include <memory>

namespace {

enum class Kind { CaptureHistory, TagLife, AttributeGroups };

// What is set against the load. prepare makes the table, column and trigger changes before the
// first dump, so both dumps contain them; LockDatabase is applied in the test around the run
// alone; the three Cancel values act through signals hooked up in connectCancel. A new value needs
// a branch in one of these places, or its row runs as None would.
enum class Setup {
    None,
    DropTable,    // arg: the table
    RenameColumn, // arg: "table.column": the loader's insert then cannot be prepared
    RefuseInsert, // arg: "table=n": a trigger refuses an insert into a table of n rows
    RefuseDelete, // arg: the table, which a trigger keeps from being emptied
    RefuseUpdate, // arg: the table, whose rows a trigger keeps from being changed
    LockDatabase, // another connection reads, so the commit cannot write
    CancelWhileScanning,
    CancelAfterSecondLine,
    CancelAtTheFinalStatus,
};

// How the runner ended, which is not whether the load succeeded. A failed commit of tag-life data
// ends Complete with the error sent as a signal, while the same failure for capture histories ends
// Canceled with the text kept in errorMessage(). A row therefore states the end, both texts and
// unchanged separately.
enum class End { Complete, Canceled };

// The rows are written by position, so a field added anywhere but at the end shifts the values
// after it in the whole table.
struct Case {
    const char* name;
    Kind kind;
    const char* file; // under tests/data/loaders; "missing.csv" does not exist
    Setup setup;
    // Read according to setup: a table, "table.column", "table=n" or, for CancelAtTheFinalStatus,
    // the status text to wait for.
    const char* arg;
    int studyType;
    const char* kept;     // errorMessage(); %PATH% stands for the file's path
    const char* reported; // the runner's error signals, joined by "\n"
    End end;
    bool unchanged;
    // Loads the file through crlfCopy. This and warned have defaults so that a row can leave them
    // out, but a row that expects a warning has to write crlf as well.
    bool crlf = false;
    const char* warned = ""; // the runner's warning signals, joined by "\n"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the row as raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int single = sorel::SingleReleaseStudy;
constexpr int paired = sorel::PairedReleaseStudy;
constexpr int triple = sorel::TripleReleaseStudy;
const char* const noLines = "No lines loaded. Check data file format.";

// clang-format off
const Case cases[] = {
    // Capture histories.
    {"ChTagPerLineWithHeader", Kind::CaptureHistory, "ch_b_header.csv", Setup::None, "", single, "", "", End::Complete, false},
    {"ChTagPerLineCrLf", Kind::CaptureHistory, "ch_b_header.csv", Setup::None, "", single, "", "", End::Complete, false, true},
    {"ChDetectionPerLine", Kind::CaptureHistory, "ch_a_header.csv", Setup::None, "", single, "", "", End::Complete, false},
    {"ChDetectionPerLineCrLf", Kind::CaptureHistory, "ch_a.csv", Setup::None, "", single, "", "", End::Complete, false, true},
    {"ChTableMissing", Kind::CaptureHistory, "ch_b.csv", Setup::DropTable, "dets", single, "no such table: dets", "", End::Canceled, true},
    {"ChInsertCannotBePrepared", Kind::CaptureHistory, "ch_b.csv", Setup::RenameColumn, "dets.hist", single, "table dets has no column named hist", "", End::Canceled, true},
    {"ChClearRefused", Kind::CaptureHistory, "ch_b.csv", Setup::RefuseDelete, "sites", single, "refused", "", End::Canceled, true},
    {"ChFileDoesNotOpen", Kind::CaptureHistory, "missing.csv", Setup::None, "", single, "Can't open data file: %PATH%", "", End::Canceled, true},
    {"ChSecondHeader", Kind::CaptureHistory, "ch_second_header.csv", Setup::None, "", single, "Invalid row: line 3: date missing.", "", End::Canceled, true},
    {"ChDateMissing", Kind::CaptureHistory, "ch_release_date_missing.csv", Setup::None, "", single, "Invalid row: line 2: date missing.", "", End::Canceled, true},
    {"ChFirstTagAtTooFewSites", Kind::CaptureHistory, "ch_a_first_tag_one_site.csv", Setup::None, "", single, "Not enough sites in data (for first tag). Should be 2", "", End::Canceled, true, false, "Line 2: Not enough sites in data (for first tag). Should be 2"},
    {"ChBadDetectionDateAfterASkippedLine", Kind::CaptureHistory, "ch_bad_detection_date.csv", Setup::None, "", single, "Invalid date format: 2010-4-33 8:00", "", End::Canceled, true, false, "Line 3: Invalid date format: 2010-4-33 8:00"},
    {"ChInsertRefused", Kind::CaptureHistory, "ch_b.csv", Setup::RefuseInsert, "dets=1", single, "refused(line 1)", "", End::Canceled, true},
    // The study holds three rows of each travel-time table: the second or third of the load's
    // three is refused.
    {"ChPureTravelTimeRefused", Kind::CaptureHistory, "ch_b.csv", Setup::RefuseInsert, "pure_travel_times=4", single, "refused", "", End::Canceled, true},
    {"ChTotalTravelTimeRefused", Kind::CaptureHistory, "ch_b.csv", Setup::RefuseInsert, "total_travel_times=5", single, "refused", "", End::Canceled, true},
    {"ChHoldTimeRefused", Kind::CaptureHistory, "ch_b.csv", Setup::RefuseInsert, "hold_times=4", single, "refused", "", End::Canceled, true},
    {"ChEmptyFile", Kind::CaptureHistory, "empty.csv", Setup::None, "", single, noLines, "", End::Canceled, true},
    {"ChNoTakenLine", Kind::CaptureHistory, "ch_no_taken_lines.csv", Setup::None, "", single, noLines, "", End::Canceled, true},
    {"ChNotEnoughReleases", Kind::CaptureHistory, "ch_b.csv", Setup::None, "", triple, "Not enough releases in data. Should be 3", "", End::Canceled, true},
    {"ChOneReleaseShort", Kind::CaptureHistory, "ch_b_two_releases.csv", Setup::None, "", triple, "Not enough releases in data. Should be 3", "", End::Canceled, true},
    {"ChNotEnoughSites", Kind::CaptureHistory, "ch_one_site.csv", Setup::None, "", single, "Not enough sites in data. Should be 2", "", End::Canceled, true},
    {"ChEnoughForPaired", Kind::CaptureHistory, "ch_b_two_releases.csv", Setup::None, "", paired, "", "", End::Complete, false},
    {"ChShortRow", Kind::CaptureHistory, "ch_short_row.csv", Setup::None, "", single, "Invalid row: line 3: 7 fields where the file's layout needs 9.", "", End::Canceled, true},
    {"ChRowOneFieldShort", Kind::CaptureHistory, "ch_row_one_field_short.csv", Setup::None, "", single, "Invalid row: line 2: 8 fields where the file's layout needs 9.", "", End::Canceled, true},
    {"ChFirstLineNotTaken", Kind::CaptureHistory, "ch_first_line_blank.csv", Setup::None, "", single, "Invalid row: line 1: the first line must have 8 fields, or 5 + 2n fields with n at least 1; it has 0.", "", End::Canceled, true},
    {"ChSiteOutsideTheFirstTag", Kind::CaptureHistory, "ch_a_unknown_site.csv", Setup::None, "", single, "Invalid row: line 4: site \"Dam Z\" is not one of the sites of the first tag.", "", End::Canceled, true},
    {"ChCommitFails", Kind::CaptureHistory, "ch_b.csv", Setup::LockDatabase, "", single, "database is locked", "", End::Canceled, true},
    {"ChCanceledWhileScanning", Kind::CaptureHistory, "ch_b.csv", Setup::CancelWhileScanning, "", single, noLines, "", End::Canceled, true},
    {"ChCanceledWhileLoading", Kind::CaptureHistory, "ch_b.csv", Setup::CancelAfterSecondLine, "", single, "", "", End::Canceled, true},
    {"ChCanceledBeforeCommit", Kind::CaptureHistory, "ch_b.csv", Setup::CancelAtTheFinalStatus, "3 lines loaded.", single, "", "", End::Canceled, true},
    // Tag-life data.
    {"TlValues", Kind::TagLife, "tl_values.csv", Setup::None, "", single, "", "", End::Complete, false},
    {"TlValuesCrLf", Kind::TagLife, "tl_values.csv", Setup::None, "", single, "", "", End::Complete, false, true},
    {"TlDatasetCannotBeAdded", Kind::TagLife, "tl_values.csv", Setup::DropTable, "tag_life_datasets", single, "no such table: tag_life_datasets", "", End::Canceled, true},
    {"TlInsertCannotBePrepared", Kind::TagLife, "tl_values.csv", Setup::DropTable, "tag_life_data", single, "", "no such table: tag_life_data", End::Complete, true},
    {"TlFileDoesNotOpen", Kind::TagLife, "missing.csv", Setup::None, "", single, "", "Can't open data file: %PATH%", End::Complete, true},
    {"TlTwoValuesOnALine", Kind::TagLife, "tl_two_values.csv", Setup::None, "", single, "Incorrect number of fields in \"%PATH%\"", "", End::Canceled, true, false, "Line 2: Incorrect number of fields in \"%PATH%\""},
    {"TlInsertRefused", Kind::TagLife, "tl_values.csv", Setup::RefuseInsert, "tag_life_data=3", single, "refused(line 5)", "", End::Canceled, true},
    {"TlOnlyZeros", Kind::TagLife, "tl_zeros.csv", Setup::None, "", single, noLines, "", End::Canceled, true},
    {"TlEmptyFile", Kind::TagLife, "empty.csv", Setup::None, "", single, noLines, "", End::Canceled, true},
    {"TlCommitFails", Kind::TagLife, "tl_values.csv", Setup::LockDatabase, "", single, "", "database is locked", End::Complete, true},
    {"TlCanceledWhileLoading", Kind::TagLife, "tl_values.csv", Setup::CancelAfterSecondLine, "", single, "", "", End::Canceled, true},
    // Attribute groups.
    {"AgWithoutHeader", Kind::AttributeGroups, "ag_no_header.csv", Setup::None, "", single, "", "", End::Complete, false},
    {"AgCrLf", Kind::AttributeGroups, "ag_header.csv", Setup::None, "", single, "", "", End::Complete, false, true},
    // A table that cannot be emptied, or tags that cannot be made active, end the load as a
    // failed commit does.
    {"AgTableMissing", Kind::AttributeGroups, "ag_header.csv", Setup::DropTable, "attribute_groups", single, "", "no such table: attribute_groups", End::Complete, true},
    {"AgClearRefused", Kind::AttributeGroups, "ag_header.csv", Setup::RefuseDelete, "attributes_groups_tags", single, "", "refused", End::Complete, true},
    {"AgTagsNotMadeActive", Kind::AttributeGroups, "ag_header.csv", Setup::RefuseUpdate, "tags", single, "", "refused", End::Complete, true},
    {"AgInsertCannotBePrepared", Kind::AttributeGroups, "ag_header.csv", Setup::RenameColumn, "attribute_groups.selected", single, "table attribute_groups has no column named selected", "", End::Canceled, true},
    {"AgAttributeInsertCannotBePrepared", Kind::AttributeGroups, "ag_header.csv", Setup::RenameColumn, "attributes.name", single, noLines, "", End::Canceled, true, false, "Line 1: table attributes has no column named name"},
    {"AgFileDoesNotOpen", Kind::AttributeGroups, "missing.csv", Setup::None, "", single, noLines, "Can't open data file: %PATH%", End::Canceled, true},
    {"AgTagCodeAlone", Kind::AttributeGroups, "ag_tag_alone.csv", Setup::None, "", single, "Incorrect number of fields in \"%PATH%\"", "", End::Canceled, true, false, "Line 3: Incorrect number of fields in \"%PATH%\""},
    {"AgInsertRefused", Kind::AttributeGroups, "ag_header.csv", Setup::RefuseInsert, "attributes_groups_tags=1", single, "refused(line 2)", "", End::Canceled, true},
    {"AgNoTagOfTheDataset", Kind::AttributeGroups, "ag_unknown_tags.csv", Setup::None, "", single, noLines, "", End::Canceled, true},
    {"AgEmptyFile", Kind::AttributeGroups, "empty.csv", Setup::None, "", single, noLines, "", End::Canceled, true},
    {"AgCommitFails", Kind::AttributeGroups, "ag_header.csv", Setup::LockDatabase, "", single, "", "database is locked", End::Complete, true},
    {"AgCanceledWhileScanning", Kind::AttributeGroups, "ag_header.csv", Setup::CancelWhileScanning, "", single, noLines, "", End::Canceled, true},
};
// clang-format on

class LoaderFailuresTest : public LoaderTest, public ::testing::WithParamInterface<Case> {
protected:
    // A study that holds a dataset, a tag-life dataset and attribute groups.
    void SetUp() override
    {
        LoaderTest::SetUp();
        setStudyType(single);
        DataLoader history(runner());
        history.setFile(QStringLiteral("baseline"), dataPath(QStringLiteral("ch_b.csv")));
        // A baseline load that fails is fatal here, and GoogleTest then skips the test body.
        ASSERT_TRUE(run(history).complete);
        // Attribute groups are loaded for the tags of one dataset, so the id is needed for the
        // groups below and again in makeLoader.
        datasetId_ = history.datasetId();
        TagLifeDataLoader tagLife(runner());
        tagLife.setFile(QStringLiteral("baseline"), dataPath(QStringLiteral("tl_values.csv")));
        ASSERT_TRUE(run(tagLife).complete);
        AttributeGroupDataLoader groups(runner());
        groups.setFile(QString(), dataPath(QStringLiteral("ag_odd_rows.csv")));
        groups.setDatasetId(datasetId_);
        ASSERT_TRUE(run(groups).complete);
    }

    // Gives the loader what its kind needs besides the file, which the test sets through the
    // common base. The caller owns the result.
    std::unique_ptr<SorelProcessor> makeLoader(Kind kind)
    {
        switch (kind) {
        case Kind::CaptureHistory:
            return std::make_unique<DataLoader>(runner());
        case Kind::TagLife:
            return std::make_unique<TagLifeDataLoader>(runner());
        case Kind::AttributeGroups: {
            auto loader = std::make_unique<AttributeGroupDataLoader>(runner());
            loader->setDatasetId(datasetId_);
            return loader;
        }
        }
        // Reached only with a value outside the enumerators, since each of the three cases
        // returns.
        return nullptr;
    }

    // Runs after SetUp has filled the study. A row has one setup, so at most one branch is taken
    // and the single trigger name "refuse" cannot clash.
    void prepare(const Case& c)
    {
        const std::string arg = c.arg;
        if (c.setup == Setup::DropTable)
            exec("DROP TABLE " + arg);
        if (c.setup == Setup::RenameColumn) {
            // "dets.hist" gives the table "dets" and the column "hist". The table and its rows
            // stay, so only a statement that names the old column fails.
            const std::string table = arg.substr(0, arg.find('.'));
            const std::string column = arg.substr(arg.find('.') + 1);
            exec("ALTER TABLE " + table + " RENAME COLUMN " + column + " TO renamed");
        }
        // The trigger runs for each row about to be deleted, so an empty table would refuse
        // nothing; the baseline loads provide the rows. RAISE(ABORT) fails the statement with the
        // text "refused", which the cases expect as the error.
        if (c.setup == Setup::RefuseDelete)
            exec("CREATE TRIGGER refuse BEFORE DELETE ON " + arg +
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        if (c.setup == Setup::RefuseUpdate)
            exec("CREATE TRIGGER refuse BEFORE UPDATE ON " + arg +
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // A BEFORE INSERT trigger counts the rows without the new one, so "dets=1" lets an insert
        // into an empty table pass and refuses the next. The comparison is for equality: a table
        // that already holds more than n rows is not refused, so n has to allow for rows that the
        // load leaves in place.
        if (c.setup == Setup::RefuseInsert) {
            const std::string table = arg.substr(0, arg.find('='));
            const std::string rows = arg.substr(arg.find('=') + 1);
            exec("CREATE TRIGGER refuse BEFORE INSERT ON " + table +
                 " WHEN (SELECT COUNT(*) FROM " + table + ") = " + rows +
                 " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        // Replaces the type SetUp used. The baseline file itself has too few releases for triple,
        // so setting this any earlier would fail the baseline and not the load under test.
        setStudyType(c.studyType);
    }

    // Ties the cancel to the runner's own signals, so that it comes at a fixed point of the load
    // and not after some time. A lambda connected without a context object is called directly in
    // the thread that emits the signal, so cancel() is called before that thread goes on.
    void connectCancel(const Case& c, zor::ThreadRunner& runner)
    {
        // The lambdas outlive this call, so they copy the pointer and the status text; references
        // to these locals would dangle once the function returns.
        zor::ThreadRunner* target = &runner;
        const QString finalStatus = QString::fromLatin1(c.arg);
        switch (c.setup) {
        case Setup::CancelWhileScanning:
            QObject::connect(&runner, &zor::ThreadRunner::status, [target](const QString& text) {
                if (text.startsWith(QLatin1String("Scanning")))
                    target->cancel();
            });
            break;
        case Setup::CancelAfterSecondLine:
            // The files of these cases have five lines or fewer: 2/6 is 33 %.
            QObject::connect(&runner, &zor::ThreadRunner::percentComplete, [target](int percent) {
                // A threshold and not an exact value, as the percentages depend on the number of
                // lines. The first of five lines gives 1/6, about 17 %, and does not cancel;
                // signals after the second pass the test again and may repeat the cancel.
                if (percent >= 33)
                    target->cancel();
            });
            break;
        case Setup::CancelAtTheFinalStatus:
            QObject::connect(&runner, &zor::ThreadRunner::status,
                             [target, finalStatus](const QString& text) {
                                 // The whole text is compared, so "3 lines loaded." cancels after
                                 // the last line and before the commit. If the wording changes,
                                 // nothing cancels and the row fails because the load completes.
                                 if (text == finalStatus)
                                     target->cancel();
                             });
            break;
        default:
            break;
        }
    }

    int datasetId_ = -1;
};

// Runs one row on a filled study: change the database, dump, load, dump again, then compare texts,
// end and contents. Between the two dumps there is only the load and its lock, so a difference
// comes from the loader.
TEST_P(LoaderFailuresTest, EndsAsTheTableSays)
{
    const Case& c = GetParam();
    prepare(c);
    // With crlf the loader reads the copy, so %PATH% has to become the copy's path; expected puts
    // this same path into the texts.
    const QString path =
        c.crlf ? crlfCopy(QString::fromLatin1(c.file)) : dataPath(QString::fromLatin1(c.file));
    const auto expected = [&path](const char* text) {
        return QString::fromUtf8(text).replace(QStringLiteral("%PATH%"), path);
    };
    std::unique_ptr<SorelProcessor> loader = makeLoader(c.kind);
    loader->setFile(QStringLiteral("loaded"), path);

    const QString before = studyDump();
    RunnerReport outcome;
    {
        // The commit gives up after a short wait, not the connection's five seconds.
        std::unique_ptr<DatabaseLock> lock;
        // A reader does not stop the load from making its changes inside its own transaction. The
        // commit needs the file to itself and fails with "database is locked".
        if (c.setup == Setup::LockDatabase)
            lock = std::make_unique<DatabaseLock>(databasePath(), DatabaseLock::Read, db());
        outcome = run(*loader, [&](zor::ThreadRunner& r) { connectCancel(c, r); });
    }
    // The lock ended with the block above, so this dump is read without another connection in the
    // way.
    const QString after = studyDump();

    ASSERT_TRUE(outcome.finished);
    // The kept text and the signals are compared separately, also when a row expects them empty,
    // so an error that goes to the wrong one of the two fails the row.
    EXPECT_EQ(expected(c.kept), loader->errorMessage());
    EXPECT_EQ(expected(c.reported), outcome.errors.join(QLatin1Char('\n')));
    EXPECT_EQ(expected(c.warned), outcome.warnings.join(QLatin1Char('\n')));
    EXPECT_EQ(c.end == End::Complete, outcome.complete);
    EXPECT_EQ(c.end == End::Canceled, outcome.canceled);
    // Only a load that committed changed the study, whatever its runner's end.
    EXPECT_EQ(!c.unchanged, loader->outcome().committed);
    // Equal dumps also show that any clearing of old data was undone along with the inserts.
    if (c.unchanged)
        EXPECT_EQ(before, after);
    else
        EXPECT_NE(before, after);
    // The cast is valid because makeLoader returns a DataLoader for this kind. A canceled load
    // must not leave a positive id behind, which a caller could take for a stored dataset.
    if (c.kind == Kind::CaptureHistory) {
        auto* history = static_cast<DataLoader*>(loader.get());
        EXPECT_EQ(c.end == End::Complete, history->datasetId() > 0);
    }
}

// Makes one test per row, named for example
// Loads/LoaderFailuresTest.EndsAsTheTableSays/ChEmptyFile, so a filter can pick a single row.
// GoogleTest accepts only unique names of letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(Loads, LoaderFailuresTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
