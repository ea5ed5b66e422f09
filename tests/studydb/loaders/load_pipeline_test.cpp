// What the load pipeline decides for every loader: when a load commits or is rolled back, how
// each failure ends, and what its outcome says, through a loader of this test's own.
#include "../support/DatabaseLock.h"
#include "LoaderTest.h"

#include "framework/db/SqliteDb.h"
#include "studydb/loaders/DataLoader.h"
#include "studydb/loaders/SorelProcessor.h"
#include "studydb/loaders/TagLifeDataLoader.h"
#include "studydb/queries/TagLifeDatasetsController.h"
#include "studydb/settings/StudyType.h"

#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

using FailureEnd = SorelProcessor::FailureEnd;

// How the loader's load goes after it has added a tag-life dataset and read the file's lines.
enum class Step {
    Writes,
    CancelsBeforeTheCommit, // writes, then a cancel comes
    KeepsAtTheThirdLine,    // a kept error while the third line is read
    ReportsAfterThePass,    // a reported error once the lines are read
    Throws,
};

class PipelineLoader : public SorelProcessor {
public:
    PipelineLoader(Step step, FailureEnd commitRefused, zor::ThreadRunner* runner)
        : SorelProcessor({FailureEnd::Kept, FailureEnd::Kept, commitRefused}, runner), step_(step)
    {
    }

    bool settingsReadInTransaction = true;
    bool loadedInTransaction = false;

protected:
    void readSettings() override { settingsReadInTransaction = inTransaction(); }

    bool load(zor::SqliteDb*) override
    {
        loadedInTransaction = inTransaction();
        if (TagLifeDatasetsController().addDataset(name()) < 0)
            return fail(FailureEnd::Kept, databaseText());
        std::ifstream stream;
        if (!openFile(stream))
            return false;
        scanFile(stream);
        std::string line;
        while (readNextLine(stream, line)) {
            if (step_ == Step::KeepsAtTheThirdLine && lineNumber() == 3) {
                keepError(QStringLiteral("kept"));
                return false;
            }
        }
        switch (step_) {
        case Step::CancelsBeforeTheCommit:
            setCanceled(true);
            return true;
        case Step::ReportsAfterThePass:
            return fail(FailureEnd::Reported, QStringLiteral("reported"));
        case Step::Throws:
            throw std::runtime_error("thrown");
        default:
            return true;
        }
    }

private:
    bool inTransaction() const
    {
        std::lock_guard<zor::ConnectionMutex> hold(connection()->mutex());
        return connection()->inTransaction();
    }

    Step step_;
};

struct Case {
    const char* name;
    Step step;
    bool commitRefused; // another connection reads, so the commit cannot write
    FailureEnd commitEnd;
    bool committed;
    const char* kept; // the outcome's error
    int line;         // the outcome's line
    const char* reported;
    bool complete; // runComplete(), else runCanceled()
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const Case cases[] = {
    {"ACompleteLoadCommits", Step::Writes, false, FailureEnd::Kept, true, "", 0, "", true},
    {"ACancelBeforeTheCommitRollsBack", Step::CancelsBeforeTheCommit, false, FailureEnd::Kept, false, "", 0, "", false},
    {"AKeptErrorNamesItsLine", Step::KeepsAtTheThirdLine, false, FailureEnd::Kept, false, "kept", 3, "", false},
    {"AReportedErrorRollsBackAndCompletes", Step::ReportsAfterThePass, false, FailureEnd::Kept, false, "", 0, "reported", true},
    {"AnExceptionIsKept", Step::Throws, false, FailureEnd::Kept, false, "thrown", 0, "", false},
    {"ARefusedCommitKept", Step::Writes, true, FailureEnd::Kept, false, "database is locked", 0, "", false},
    {"ARefusedCommitReported", Step::Writes, true, FailureEnd::Reported, false, "", 0, "database is locked", true},
};
// clang-format on

class LoadPipelineTest : public LoaderTest, public ::testing::WithParamInterface<Case> {};
using LoadPipelineLinesTest = LoaderTest;

TEST_P(LoadPipelineTest, CommitsOrRollsBackAsTheLoadEnds)
{
    const Case& c = GetParam();
    PipelineLoader loader(c.step, c.commitEnd, runner());
    loader.setFile(QStringLiteral("loaded"),
                   writeFile(QStringLiteral("lines.csv"), "first\nsecond\nthird\nfourth\n"));
    const QString before = studyDump();
    RunnerReport report;
    {
        // The commit gives up after a short wait, not the connection's five seconds.
        std::unique_ptr<DatabaseLock> lock;
        if (c.commitRefused)
            lock = std::make_unique<DatabaseLock>(databasePath(), DatabaseLock::Read, db());
        report = run(loader);
    }
    ASSERT_TRUE(report.finished);
    EXPECT_FALSE(loader.settingsReadInTransaction);
    EXPECT_TRUE(loader.loadedInTransaction);
    const LoadOutcome outcome = loader.outcome();
    EXPECT_EQ(c.committed, outcome.committed);
    EXPECT_EQ(QString::fromLatin1(c.kept), outcome.error);
    EXPECT_EQ(outcome.error, loader.errorMessage());
    EXPECT_EQ(c.line, outcome.line);
    EXPECT_EQ(QString::fromLatin1(c.reported), report.errors.join(QLatin1Char('\n')));
    EXPECT_EQ(c.complete, report.complete);
    EXPECT_EQ(!c.complete, report.canceled);
    EXPECT_EQ(c.committed ? 1 : 0, rowCount("tag_life_datasets"));
    if (!c.committed) {
        EXPECT_EQ(before, studyDump());
    }
}

INSTANTIATE_TEST_SUITE_P(Loads, LoadPipelineTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// The line of a loader's kept error is the one its text names; an error kept once the lines
// were read belongs to none.
TEST_F(LoadPipelineLinesTest, AreTheLinesTheErrorsName)
{
    setStudyType(sorel::TripleReleaseStudy);
    struct LineCase {
        bool tagLife;
        const char* file;
        int line;
    };
    const LineCase cases[] = {
        {false, "ch_second_header.csv", 3},      // "Invalid row: line 3: date missing."
        {false, "ch_first_line_blank.csv", 1},   // met at a later line, about the first
        {false, "ch_bad_detection_date.csv", 3}, // "Line 3: Invalid date format: ..."
        {false, "ch_b.csv", 0},                  // "Not enough releases in data. ..."
        {true, "tl_two_values.csv", 2},          // "Line 2: Incorrect number of fields ..."
        {true, "tl_zeros.csv", 0},               // "No lines loaded. ..."
    };
    for (const LineCase& c : cases) {
        std::unique_ptr<SorelProcessor> loader;
        if (c.tagLife)
            loader = std::make_unique<TagLifeDataLoader>(runner());
        else
            loader = std::make_unique<DataLoader>(runner());
        loader->setFile(QStringLiteral("loaded"), dataPath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(run(*loader).finished) << c.file;
        const LoadOutcome outcome = loader->outcome();
        EXPECT_FALSE(outcome.committed) << c.file;
        EXPECT_FALSE(outcome.error.isEmpty()) << c.file;
        EXPECT_EQ(c.line, outcome.line) << c.file;
    }
}

} // namespace
