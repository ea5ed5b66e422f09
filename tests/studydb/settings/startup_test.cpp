/*
 * Runs the program's start and its data reset against real SQLite files in a temporary folder. The
 * fixture points APPDATA at that folder, the settings derive the study path from it, and
 * openStudyDatabase then creates, opens or refuses the file there. Tests prepare the file first,
 * often by writing a study and closing the connection, and afterwards compare the message, the
 * rows and the file's bytes. DataResetTest builds on the same fixture with a filled study, to show
 * what a reset clears, what it keeps and that a refused one changes nothing.
 */
#include "../support/DatabaseLock.h"
#include "framework/db/DbModel.h"
#include "framework/db/SqliteDb.h"
#include "framework/db/TableData.h"
#include "studydb/schema/SorelDB.h"
#include "studydb/schema/TableId.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"
#include "studydb/settings/StudyDataReset.h"
#include "studydb/settings/StudyStartup.h"
#include "studydb/settings/StudyType.h"
#include "tests/support/InstantLockWait.h"
#include "tests/support/ReadOnlyFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Each test starts the program on its own application-data folder.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appData_.isValid());
        // Saved before it is replaced, so that TearDown can put it back. The study path is worked
        // out from APPDATA, so the new value must be in place before a test opens anything.
        savedAppData_ = qgetenv("APPDATA");
        qputenv("APPDATA", appData_.path().toUtf8());
    }

    void TearDown() override { qputenv("APPDATA", savedAppData_); }

    // Built from the test's own folder and not asked of the settings, so it can serve as the
    // expected value for dbPath.
    QString studyFolder() const { return appData_.path() + QStringLiteral("/ZOR/Sorel"); }
    QString studyFile() const { return studyFolder() + QStringLiteral("/sorel.db"); }

    SorelSettings* settings() { return SorelSettings::instance(); }
    zor::SqliteDb* db() { return SorelDB::instance()->sqliteDb(); }

    int rowCount(const std::string& table)
    {
        return db()->scalar("SELECT COUNT(*) FROM " + table).toInt();
    }

    // A study the program wrote, with a dataset and enough tags for their table to span pages
    // below its root, and the connection closed on it.
    void writeStudy()
    {
        // An ASSERT that fails in here ends this helper but not the calling test.
        ASSERT_EQ(QString(), sorel::openStudyDatabase());
        ASSERT_EQ(0,
                  db()->exec("INSERT INTO datasets (data_template_id, name) VALUES (1, 'kept')"));
        // The recursive query counts i from 1 to 2000 and prints it as eight hex digits, giving
        // G00000001 up to G000007D0.
        ASSERT_EQ(0, db()->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                "WHERE i < 2000) INSERT INTO tags (dataset_id, tagcode) SELECT 1, "
                                "printf('G%08X', i) FROM n"));
        // With the connection closed, callers can read, overwrite or lock the file as another
        // program would find it.
        ASSERT_EQ(0, db()->close());
    }

    QTemporaryDir appData_;
    QByteArray savedAppData_;
};

TEST_F(StartupTest, DatabasePathFollowsTheApplicationDataFolder)
{
    EXPECT_EQ(studyFile(), settings()->dbPath(sorel::DbNameKey));
    // Nothing has been opened yet: working out the path is what creates the folder.
    EXPECT_TRUE(QFileInfo(studyFolder()).isDir());
}

TEST_F(StartupTest, FirstStartKeepsOnlyTheKeepListOfThePerUserKeys)
{
    // The per-user part of the keep list. Its other two ids, 42 and 43, belong to the database,
    // which does not exist before the first start.
    const QVector<int> kept = {2, 4, 5, 6, 17, 39, 44, 46, 47};
    const QVector<int> dropped = {1, 3, 7, 22, 64, 72, 82};
    for (int id : kept + dropped)
        settings()->setValue(id, QStringLiteral("before"));

    // The study file is missing at this point, which makes this a first start: the per-user keys
    // outside the keep list are cleared.
    ASSERT_EQ(QString(), sorel::openStudyDatabase());

    EXPECT_TRUE(QFileInfo::exists(studyFile()));
    for (int id : kept)
        EXPECT_EQ(QStringLiteral("before"), settings()->stringValue(id)) << id;
    // 1 and 82 have no default, so once cleared they read as invalid.
    EXPECT_FALSE(settings()->value(1).isValid());
    EXPECT_FALSE(settings()->value(82).isValid());
    EXPECT_TRUE(settings()->value(sorel::CleanExitKey).toBool());
    EXPECT_TRUE(settings()->value(sorel::ShowStudyDesignDialogKey).toBool());
    // The database keys are registered on the new file.
    EXPECT_EQ(2, settings()->value(sorel::StudyTypeKey).toInt());
    EXPECT_EQ(QStringLiteral("1.5.3"),
              db()->scalar("SELECT value FROM settings WHERE key = 'program_version'").toString());
    EXPECT_EQ(4, rowCount("groups"));
}

TEST_F(StartupTest, LaterStartLeavesThePerUserKeysAlone)
{
    ASSERT_EQ(QString(), sorel::openStudyDatabase());
    settings()->setValue(sorel::GeomMainWindowKey, QStringLiteral("geometry"));
    settings()->setValue(sorel::StudyTypeKey, sorel::PairedReleaseStudy);
    // The file exists now, so this opening clears no per-user keys, and the study type comes back
    // as the 1 stored in the database, not as its default of 2.
    ASSERT_EQ(QString(), sorel::openStudyDatabase());
    EXPECT_EQ(QStringLiteral("geometry"), settings()->stringValue(sorel::GeomMainWindowKey));
    EXPECT_EQ(1, settings()->value(sorel::StudyTypeKey).toInt());
}

TEST_F(StartupTest, FolderThatCannotBeCreatedIsReportedAndNothingOpens)
{
    // A file where the folder ZOR should be.
    QFile blocker(appData_.path() + QStringLiteral("/ZOR"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // An unchanged pointer afterwards shows that SorelDB did not take up another connection for
    // the refused start.
    const zor::SqliteDb* before = db();

    // dbPath signals failure by an empty path and leaves the reason in errorText;
    // openStudyDatabase returns the same text.
    EXPECT_EQ(QString(), settings()->dbPath(sorel::DbNameKey));
    EXPECT_EQ(QStringLiteral("Unable to create db path."), settings()->errorText());
    EXPECT_EQ(QStringLiteral("Unable to create db path."), sorel::openStudyDatabase());
    EXPECT_EQ(before, db());
}

TEST_F(StartupTest, EmptyDatabaseNameIsRefused)
{
    settings()->setValue(sorel::DbNameKey, QString());
    const QString error = sorel::openStudyDatabase();
    // Taken back before the checks: the name is a per-user key, and left empty it would have later
    // starts refused as well.
    settings()->remove(sorel::DbNameKey);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QDir(studyFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(StartupTest, DatabaseFileThatCannotBeOpenedIsReported)
{
    ASSERT_TRUE(QDir().mkpath(studyFile())); // a folder in place of the file
    const QString error = sorel::openStudyDatabase();
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to open the study database \"") +
                                 studyFile() + QStringLiteral("\"")))
        << error.toStdString();
}

// The bytes of a file, to show that a refused file is left as it was.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

// Messages and paths hold characters such as *, dots and parentheses, which a pattern would
// otherwise read as operators.
QString escaped(const QString& text)
{
    return QRegularExpression::escape(text);
}

TEST_F(StartupTest, ADamagedFileOrAnotherProgramsDatabaseIsRefusedUntouched)
{
    const QString unable = escaped(QStringLiteral("Unable to open the study database \"") +
                                   studyFile() + QStringLiteral("\": "));
    const QString moveAside = escaped(
        QStringLiteral("\nMove the file aside and start the program again to begin a new study."));
    const struct {
        const char* name;
        // Writes the file at the study path; the pattern of the message it must give.
        std::function<QString()> write;
    } cases[] = {
        {"a study with garbage over the root page of its tags",
         [&] {
             writeStudy();
             EXPECT_EQ(0, db()->open(studyFile().toStdString()));
             // Root page and page size have to be asked of the file while it is intact. Both go
             // into the offset below, and the page number into the expected message.
             const int root =
                 db()->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'tags'").toInt();
             const int pageSize = db()->scalar("PRAGMA page_size").toInt();
             EXPECT_EQ(0, db()->close());
             QFile file(studyFile());
             // SQLite numbers pages from 1, so page n starts at (n - 1) * pageSize: with pages of
             // 4096 bytes, page 5 starts at 16384. Exactly one page is overwritten, so the file
             // keeps its length and its other pages.
             EXPECT_TRUE(file.open(QIODevice::ReadWrite) && file.seek((root - 1) * pageSize));
             EXPECT_EQ(pageSize, file.write(QByteArray(pageSize, char(0xA5))));
             // SQLite's own text, which names the page, line by line.
             return unable + escaped(QStringLiteral("the file is damaged.\n")) +
                    escaped(QStringLiteral("*** in database main ***\nPage %1: ").arg(root)) +
                    QStringLiteral("[^\n]+(\n[^\n]+)*") + moveAside;
         }},
        {"another program's database",
         [&] {
             // A connection of its own, apart from the one SorelDB holds. The study folder is
             // already there from the first case; SQLite itself creates no folders.
             zor::SqliteDb other(QStringLiteral("other_program"));
             EXPECT_EQ(0, other.open(studyFile().toStdString()));
             EXPECT_EQ(0, other.exec("CREATE TABLE invoices (id INTEGER PRIMARY KEY, amount "
                                     "DOUBLE)"));
             EXPECT_EQ(0, other.exec("INSERT INTO invoices (amount) VALUES (12.5)"));
             EXPECT_EQ(0, other.close());
             return unable +
                    escaped(QStringLiteral("the file holds tables, none of them a study's; it "
                                           "may be another program's database.")) +
                    moveAside;
         }},
        {"a study with its tags table dropped",
         [&] {
             writeStudy();
             EXPECT_EQ(0, db()->open(studyFile().toStdString()));
             // The other tables stay, so the file still passes for part of a study and the message
             // can name the missing one.
             EXPECT_EQ(0, db()->exec("DROP TABLE tags"));
             EXPECT_EQ(0, db()->close());
             return unable +
                    escaped(QStringLiteral(
                        "the file holds only some of a study's tables; it lacks tags.")) +
                    moveAside;
         }},
        {"another program's database with a table named as a study's",
         [&] {
             zor::SqliteDb other(QStringLiteral("other_program"));
             EXPECT_EQ(0, other.open(studyFile().toStdString()));
             // The name is that of a study's table but the columns are not. The file lacks the
             // study's other tables too, yet the message expected is the one about columns, so
             // that finding takes precedence.
             EXPECT_EQ(0, other.exec("CREATE TABLE tags (id INTEGER PRIMARY KEY, label TEXT, "
                                     "colour TEXT)"));
             EXPECT_EQ(0, other.exec("INSERT INTO tags (label, colour) VALUES ('urgent', "
                                     "'red')"));
             EXPECT_EQ(0, other.close());
             return unable +
                    escaped(QStringLiteral("the file's table tags does not have a study's "
                                           "columns; it may be another program's database.")) +
                    moveAside;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(studyFile());
        // write() creates the file and returns the pattern, so it must run before the bytes are
        // read. The anchors make the pattern cover the whole message and not just a part of it.
        const QRegularExpression expected(QStringLiteral("^") + c.write() + QStringLiteral("$"));
        const QByteArray before = contents(studyFile());

        const QString error = sorel::openStudyDatabase();

        EXPECT_TRUE(expected.match(error).hasMatch())
            << error.toStdString() << "\nexpected: " << expected.pattern().toStdString();
        EXPECT_TRUE(contents(studyFile()) == before);
    }
}

// Another copy of the program, or a backup tool, in the middle of its commit: the study is sound,
// and the advice is to let the other program go, not to put the study aside.
TEST_F(StartupTest, AStudyAnotherProgramHoldsLockedIsInUseAndLeftUntouched)
{
    writeStudy();
    const QByteArray before = contents(studyFile());
    QString error;
    {
        // Lock and wait helper last until the end of the block; the second opening, further down,
        // comes after both and must succeed on the same file.
        DatabaseLock other(studyFile(), DatabaseLock::Exclusive, nullptr);
        sorel_test::InstantLockWait instant;
        error = sorel::openStudyDatabase();
    }

    EXPECT_EQ(QStringLiteral("Unable to open the study database \"") + studyFile() +
                  QStringLiteral("\": the study is in use by another program (database is "
                                 "locked).\nClose the other program and start this program "
                                 "again."),
              error);
    EXPECT_TRUE(contents(studyFile()) == before);
    EXPECT_EQ(QString(), sorel::openStudyDatabase());
    EXPECT_EQ(1, rowCount("datasets"));
}

TEST_F(StartupTest, AnEmptyFileIsANewStudyAndAStudyTheProgramWroteOpens)
{
    const struct {
        const char* name;
        std::function<void()> write;
        int datasets;
    } cases[] = {
        {"a zero-length file",
         [&] {
             // Opening for writing creates the file with no bytes, and QFile closes it as the
             // lambda ends. The folder is made first, since nothing in this test has worked out
             // the study path yet.
             QFile file(studyFile());
             EXPECT_TRUE(QDir().mkpath(studyFolder()) && file.open(QIODevice::WriteOnly));
         },
         0},
        {"a study the program wrote", [&] { writeStudy(); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(studyFile());
        c.write();

        EXPECT_EQ(QString(), sorel::openStudyDatabase());

        // Four in both cases: a new study gets its groups, and opening an existing one does not
        // add them again.
        EXPECT_EQ(4, rowCount("groups"));
        EXPECT_EQ(c.datasets, rowCount("datasets"));
        EXPECT_EQ(2, settings()->value(sorel::StudyTypeKey).toInt());
    }
}

// A study on a read-only file (or mount) opens as it is, and says once that nothing it changes
// can be saved; a writable one says nothing.
TEST_F(StartupTest, AReadOnlyStudyOpensAndSaysThatChangesCannotBeSaved)
{
    writeStudy();
    ASSERT_EQ(QString(), sorel::openStudyDatabase());
    EXPECT_EQ(QString(), sorel::readOnlyStudyNotice());
    ASSERT_EQ(0, db()->close());
    const QByteArray before = contents(studyFile());

    QString error;
    {
        // The study is opened while its file is read-only, and the checks after the block go on
        // using that connection.
        sorel_test::ReadOnlyFile readOnly(studyFile());
        error = sorel::openStudyDatabase();
    }

    EXPECT_EQ(QString(), error);
    EXPECT_EQ(QStringLiteral("The study database \"") + studyFile() +
                  QStringLiteral("\" is read-only: changes cannot be saved."),
              sorel::readOnlyStudyNotice());
    EXPECT_EQ(1, rowCount("datasets"));
    EXPECT_EQ(2000, rowCount("tags"));
    // Reads work on this connection, but a write fails with SQLite's own message.
    EXPECT_NE(0, db()->exec("DELETE FROM tags"));
    EXPECT_EQ("attempt to write a readonly database", db()->lastErrorText());
    EXPECT_EQ(0, db()->close());
    EXPECT_TRUE(contents(studyFile()) == before);
}

// Starts each test on an open study with one dataset, one tag and settings that differ from their
// defaults, such as a precision of 7 against 4 or a criterion of 0.5 against 0.0001. A value that
// was reset can thus be told from one that was kept.
class DataResetTest : public StartupTest {
protected:
    void SetUp() override
    {
        // The base part comes first because it points APPDATA at the new folder, where the study
        // is then opened.
        StartupTest::SetUp();
        ASSERT_EQ(QString(), sorel::openStudyDatabase());
        ASSERT_EQ(0, db()->exec("INSERT INTO datasets (data_template_id, name) VALUES (1, 'd')"));
        ASSERT_EQ(0, db()->exec("INSERT INTO tags (dataset_id, tagcode) VALUES (1, 'G00000001')"));
        settings()->setValue(sorel::PrecisionEstKey, 7);
        settings()->setValue(sorel::CurrentDatsetKey, 1);
        settings()->setValue(sorel::GeomCjsReportKey, QStringLiteral("geometry"));
        settings()->setValue(sorel::OptimizerKey, QStringLiteral("3"));
        settings()->setValue(sorel::EstimationEndingCriterionKey, 0.5);
    }
};

TEST_F(DataResetTest, DataResetEmptiesTheStudyAndKeepsTheDesign)
{
    // The paired design is 1 and the default is 2, so the value after the reset shows whether it
    // was carried over.
    settings()->setValue(sorel::StudyTypeKey, sorel::PairedReleaseStudy);
    zor::DbModel* oldTags = SorelDB::instance()->model(sorel::TagsTable);

    EXPECT_EQ(QString(), sorel::resetStudyData(false));

    for (const char* table : {"datasets", "tags", "dets", "sites", "releases"})
        EXPECT_EQ(0, rowCount(table)) << table;
    EXPECT_EQ(4, rowCount("groups"));
    EXPECT_EQ(6, db()->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                              "name LIKE 'idx_%'")
                     .toInt());
    // A reset replaces the models, so code must fetch them from SorelDB again afterwards and not
    // hold on to older pointers.
    EXPECT_NE(oldTags, SorelDB::instance()->model(sorel::TagsTable));

    // The study type is not on the keep list; a reset of the data alone preserves it all the same.
    EXPECT_EQ(1, settings()->value(sorel::StudyTypeKey).toInt());
    EXPECT_FALSE(settings()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(-1, settings()->value(sorel::CurrentDatsetKey).toInt());
    EXPECT_EQ(7, settings()->value(sorel::PrecisionEstKey).toInt());
    EXPECT_EQ(QStringLiteral("geometry"), settings()->stringValue(sorel::GeomCjsReportKey));
    // The optimizer goes back to the (reset) default optimizer's text.
    EXPECT_EQ(QStringLiteral("0"), settings()->stringValue(sorel::OptimizerKey));
    EXPECT_EQ(0.0001, settings()->value(sorel::EstimationEndingCriterionKey).toDouble());
}

// Another program's lock refuses the reset at its first drop (a write lock) or, every table
// dropped and created again, at its commit (a read lock): either way the tables, their rows and
// indexes, and every setting are as they were, and the database's text says why.
TEST_F(DataResetTest, ARefusedResetLeavesTheStudyAndItsSettingsAsTheyWere)
{
    settings()->setValue(sorel::StudyTypeKey, sorel::PairedReleaseStudy);
    // Four rounds run on the same study with no set-up in between, which works because each
    // refused reset leaves it as it was.
    for (const DatabaseLock::Kind kind : {DatabaseLock::Write, DatabaseLock::Read}) {
        for (const bool all : {false, true}) {
            SCOPED_TRACE(::testing::Message() << (kind == DatabaseLock::Write ? "write" : "read")
                                              << " lock, all " << all);
            QString refusal;
            {
                // The lock ends with the block, so the reads below do not run into it.
                DatabaseLock other(studyFile(), kind, db());
                refusal = sorel::resetStudyData(all);
            }

            EXPECT_EQ(QStringLiteral("database is locked"), refusal);
            EXPECT_EQ(1, rowCount("datasets"));
            EXPECT_EQ(1, rowCount("tags"));
            EXPECT_EQ(4, rowCount("groups"));
            EXPECT_EQ(23, db()->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite_%'")
                              .toInt());
            EXPECT_EQ(6, db()->scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                                      "AND name LIKE 'idx_%'")
                             .toInt());
            EXPECT_EQ(1, settings()->value(sorel::StudyTypeKey).toInt());
            EXPECT_EQ(1, settings()->value(sorel::CurrentDatsetKey).toInt());
            EXPECT_EQ(7, settings()->value(sorel::PrecisionEstKey).toInt());
            EXPECT_EQ(QStringLiteral("geometry"), settings()->stringValue(sorel::GeomCjsReportKey));
            EXPECT_EQ(QStringLiteral("3"), settings()->stringValue(sorel::OptimizerKey));
            EXPECT_EQ(0.5, settings()->value(sorel::EstimationEndingCriterionKey).toDouble());
            // Read from the table as well, so that a value correct only in memory would not pass.
            EXPECT_EQ(
                QStringLiteral("1"),
                db()->scalar("SELECT value FROM settings WHERE key = 'current_datset'").toString());
        }
    }

    // Once the other program lets go, the same reset goes through.
    EXPECT_EQ(QString(), sorel::resetStudyData(false));
    EXPECT_EQ(0, rowCount("datasets"));
    EXPECT_EQ(-1, settings()->value(sorel::CurrentDatsetKey).toInt());
}

TEST_F(DataResetTest, FullResetForgetsTheKeepListTooAndTheTripleDesignUsesV1)
{
    settings()->setValue(sorel::StudyTypeKey, sorel::TripleReleaseStudy);

    EXPECT_EQ(QString(), sorel::resetStudyData(true));

    // The precision is on the keep list, yet a full reset takes it from 7 back to its default of
    // 4.
    EXPECT_EQ(4, settings()->value(sorel::PrecisionEstKey).toInt());
    EXPECT_FALSE(settings()->value(sorel::GeomCjsReportKey).isValid());
    EXPECT_EQ(2, settings()->value(sorel::StudyTypeKey).toInt());
    // The key's own default is false, so true shows that the reset sets it to suit the triple
    // design, which uses V1 and not R1.
    EXPECT_TRUE(settings()->value(sorel::UsingVirtualReleaseKey).toBool());
    EXPECT_EQ(QStringLiteral("0"), settings()->stringValue(sorel::OptimizerKey));
    EXPECT_EQ(0, rowCount("datasets"));
}

} // namespace
