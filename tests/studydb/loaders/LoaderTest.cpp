/*
 * Runs a loader on a real runner's worker thread, gathers what it signaled into a RunnerReport,
 * and reads the study back as text that tests can compare. run() attaches its spies before the
 * start and reads them after the wait. rows() and studyDump() use the program's own connection and
 * hold its mutex while they read. Input files are either fixtures or are written to a temporary
 * folder that lives as long as the test object.
 */
#include "LoaderTest.h"

#include "framework/db/SqliteDb.h"
#include "studydb/loaders/SorelProcessor.h"
#include "studydb/settings/SettingKey.h"
#include "studydb/settings/SorelSettings.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>

#include <mutex>

namespace {

// One minute; a load still running after that leaves RunnerReport::finished false instead of
// hanging the test.
constexpr unsigned long loadBoundMs = 60000;

// The type name keeps apart values that print alike, such as the number 1 and the text "1", and a
// real NULL from the text "NULL".
QString cellText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    return QString::fromLatin1(value.typeName()) + QLatin1Char(':') + value.toString();
}

} // namespace

void LoaderTest::SetUp()
{
    StudyDbTest::SetUp();
    ASSERT_TRUE(files_.isValid());
}

RunnerReport LoaderTest::run(SorelProcessor& loader,
                            const std::function<void(zor::ThreadRunner&)>& beforeStart)
{
    // A spy records only what is emitted after its creation, so all five exist before start().
    QSignalSpy complete(&runner_, &zor::ThreadRunner::runComplete);
    QSignalSpy canceled(&runner_, &zor::ThreadRunner::runCanceled);
    QSignalSpy errors(&runner_, &zor::ThreadRunner::error);
    QSignalSpy statuses(&runner_, &zor::ThreadRunner::status);
    QSignalSpy warnings(&runner_, &zor::ThreadRunner::warning);
    runner_.setRunnable(&loader);
    // An empty std::function throws when called. The hook runs before start(), so its connections
    // miss no signal of the load.
    if (beforeStart)
        beforeStart(runner_);
    runner_.start();
    RunnerReport outcome;
    outcome.finished = runner_.wait(loadBoundMs);
    // Exactly one signal counts; a repeated one leaves the flag false, as a missing one does.
    outcome.complete = complete.count() == 1;
    outcome.canceled = canceled.count() == 1;
    for (const QList<QVariant>& signal : errors)
        outcome.errors << signal.at(0).toString();
    for (const QList<QVariant>& signal : statuses)
        outcome.statuses << signal.at(0).toString();
    for (const QList<QVariant>& signal : warnings)
        outcome.warnings << signal.at(0).toString();
    return outcome;
}

QString LoaderTest::dataPath(const QString& file)
{
    // The macro has to be a string literal, since it is joined with the literal next to it at
    // compile time.
    return QStringLiteral(SOREL_TEST_DATA_DIR "/loaders/") + file;
}

QString LoaderTest::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = files_.filePath(name);
    QFile file(path);
    // Opened without text mode, so the bytes, line ends included, reach the disk unchanged. The
    // file is closed on return, before a loader opens it.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QString LoaderTest::crlfCopy(const QString& file)
{
    QFile source(dataPath(file));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    // A fixture that already had CR LF would end up with CR CR LF after the replacement.
    EXPECT_FALSE(bytes.contains('\r'));
    bytes.replace("\n", "\r\n");
    return writeFile(QStringLiteral("crlf-") + file, bytes);
}

void LoaderTest::setStudyType(int studyType)
{
    SorelSettings::instance()->setValue(sorel::StudyTypeKey, studyType);
}

QStringList LoaderTest::rows(const std::string& sql)
{
    std::lock_guard<zor::ConnectionMutex> lock(db()->mutex());
    QSqlQuery query(db()->handle());
    // A failed query is recorded with its SQL and yields an empty list; the test goes on.
    EXPECT_TRUE(query.exec(QString::fromStdString(sql))) << sql;
    QStringList result;
    while (query.next()) {
        QStringList cells;
        for (int column = 0; column < query.record().count(); ++column) {
            const QVariant value = query.value(column);
            cells << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        }
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

QString LoaderTest::studyDump()
{
    std::lock_guard<zor::ConnectionMutex> lock(db()->mutex());
    QSqlQuery tables(db()->handle());
    // The fixed order makes two dumps comparable line by line.
    EXPECT_TRUE(tables.exec(
        QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name")));
    QStringList dump;
    QStringList tableNames;
    while (tables.next()) {
        dump << tables.value(0).toString() + QLatin1Char(' ') + tables.value(1).toString() +
                    QLatin1Char(' ') + tables.value(2).toString();
        if (tables.value(0).toString() == QLatin1String("table"))
            tableNames << tables.value(1).toString();
    }
    for (const QString& table : tableNames) {
        QSqlQuery content(db()->handle());
        // Ordering by rowid keeps the row order independent of the query plan; it requires every
        // table to have a rowid.
        EXPECT_TRUE(content.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)));
        while (content.next()) {
            QStringList cells;
            for (int column = 0; column < content.record().count(); ++column)
                cells << cellText(content.value(column));
            dump << table + QLatin1String(": ") + cells.join(QLatin1Char('|'));
        }
    }
    return dump.join(QLatin1Char('\n'));
}
