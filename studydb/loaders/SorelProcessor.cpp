/*
 * Runs one file load from start to finish inside a single database transaction and supplies the
 * shared steps of reading, splitting and failing. run() takes the connection, lets load() do its
 * work, and commits when load() returned true and the job is not canceled. lineNumber_ ties the
 * reading pass to the errors: readNextLine() advances it, and messages and kept errors pick it up.
 * A kept error also cancels the job, so reading stops and the commit is skipped.
 */
#include "studydb/loaders/SorelProcessor.h"

#include "framework/db/SqliteDb.h"
#include "framework/db/SqliteQuery.h"
#include "framework/db/SqliteTransaction.h"
#include "studydb/loaders/TextEncoding.h"
#include "studydb/queries/StudyTables.h"
#include "studydb/schema/SorelDB.h"

#include <QFile>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

// ASCII white space only: bytes of UTF-8 sequences are never trimmed away.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Sets field count to the trimmed part [begin, end) of line. The vector's
// strings are reused from line to line, so a long field is not allocated anew.
void setTrimmed(std::vector<std::string>& fields, size_t count, const std::string& line,
                size_t begin, size_t end)
{
    // For an all-blank part this loop runs begin up to end, the next one then does nothing, and
    // the field becomes empty rather than missing.
    while (begin < end && isBlank(line[begin]))
        ++begin;
    while (end > begin && isBlank(line[end - 1]))
        --end;
    if (count < fields.size())
        fields[count].assign(line, begin, end - begin);
    else
        fields.emplace_back(line, begin, end - begin);
}

const char byteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

SorelProcessor::SorelProcessor(const FailureEnds& ends, zor::ThreadRunner* runner)
    : zor::ThreadRunnable(runner), ends_(ends)
{
}

void SorelProcessor::setFile(const QString& name, const QString& path)
{
    name_ = name;
    path_ = path;
}

void SorelProcessor::run()
{
    outcome_ = LoadOutcome();
    lineNumber_ = 0;
    if (!takeConnection())
        return;
    readSettings();
    zor::SqliteTransaction transaction(db_);
    // Without its own transaction a load could neither be undone nor be sure to be stored.
    if (transaction.begun() != 0) {
        keepError(databaseText());
        // load() has not started here, so discardLoad() is not called.
        return;
    }
    busy();
    status(QStringLiteral("Initializing database..."));
    if (loadRows() && !isCanceled())
        outcome_.committed = commit(transaction);
    // Covers a failed load, a cancel and a refused commit alike; the rollback follows when
    // transaction goes out of scope at the end of run().
    if (!outcome_.committed)
        discardLoad();
}

bool SorelProcessor::loadRows()
{
    try {
        return load(db_);
    } catch (const std::exception& e) {
        keepError(failureText(QString::fromStdString(e.what())));
    } catch (...) {
        keepError(failureText(QStringLiteral("Unexpected error")));
    }
    return false;
}

bool SorelProcessor::commit(zor::SqliteTransaction& transaction)
{
    if (transaction.commit() != 0)
        return fail(ends_.commitRefused, databaseText());
    return true;
}

bool SorelProcessor::takeConnection()
{
    manager_ = SorelDB::instance();
    db_ = manager_ ? manager_->sqliteDb() : nullptr;
    if (!db_)
        keepError(sorel::noStudyDatabaseText());
    return db_ != nullptr;
}

zor::DbModel* SorelProcessor::table(int id) const
{
    // Needs the manager that takeConnection() stores, so it can be called from load() but not
    // before run().
    return manager_->model(id);
}

QString SorelProcessor::databaseText() const
{
    return QString::fromStdString(db_->lastErrorText());
}

bool SorelProcessor::prepareInsert(int id, zor::SqliteQuery* statement)
{
    if (db_->prepareInsert(table(id), statement) != 0)
        return fail(ends_.insertNotPrepared, databaseText());
    return true;
}

int SorelProcessor::countLines(std::istream& stream)
{
    int count = 0;
    // The check precedes the read, as in readNextLine(), so both passes agree: "a\nb" counts 2,
    // "a\nb\n" counts 3 and an empty file 1.
    while (stream.good()) {
        if (isCanceled())
            break;
        stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        ++count;
    }
    // The pass normally ends with the end-of-file state set, which would make the second pass stop
    // at once.
    stream.clear();
    stream.seekg(0);
    return count;
}

void SorelProcessor::splitFields(const std::string& line, std::vector<std::string>& fields)
{
    // Example: "a, b||c" gives "a", "b", "|", "", "|", "c". The part after the last separator is
    // added below the loop, so "a," gives "a" and an empty field.
    size_t count = 0;
    if (!line.empty()) {
        size_t begin = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == ',' || c == '\t' || c == '\n') {
                setTrimmed(fields, count++, line, begin, i);
                begin = i + 1;
            } else if (c == '|') {
                setTrimmed(fields, count++, line, begin, i);
                setTrimmed(fields, count++, line, i, i + 1);
                begin = i + 1;
            }
        }
        setTrimmed(fields, count++, line, begin, line.size());
    }
    // Drops strings left from a longer earlier line; until here fields may hold more than count
    // entries.
    fields.resize(count);
}

bool SorelProcessor::openFile(std::ifstream& stream)
{
    stream.open(QFile::encodeName(path_).toStdString(), std::ios::in);
    if (!stream.is_open())
        return fail(ends_.fileNotOpened, QStringLiteral("Can't open data file: ") + path_);
    return true;
}

void SorelProcessor::readLine(std::istream& stream, std::string& line, bool firstLine)
{
    std::getline(stream, line);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // Must come before the line is counted as text to convert; a line shorter than the mark, even
    // an empty one, simply compares unequal.
    if (firstLine && line.compare(0, 3, byteOrderMark) == 0)
        line.erase(0, 3);
    textEncoding::toUtf8(line);
}

bool SorelProcessor::readNextLine(std::istream& stream, std::string& line)
{
    if (!stream.good() || isCanceled()) {
        // Errors raised after the pass, such as those of final checks, then belong to no line. End
        // of file and cancel both return false; run() tells them apart through isCanceled().
        lineNumber_ = 0;
        return false;
    }
    // The count is still 0 only for the first line, so it is raised after the read.
    readLine(stream, line, lineNumber_ == 0);
    ++lineNumber_;
    setProgress(lineNumber_);
    return true;
}

bool SorelProcessor::stepRow(zor::SqliteQuery& statement)
{
    if (statement.step() == zor::SQL_DONE)
        return true;
    return fail(FailureEnd::Kept, databaseText() + lineSuffix());
}

QString SorelProcessor::lineSuffix() const
{
    return lineNumber_ > 0 ? QStringLiteral("(line %1)").arg(lineNumber_) : QString();
}

QString SorelProcessor::fileLabel() const
{
    // Without a "/" lastIndexOf() gives -1, so mid(0) returns the whole path.
    return path_.mid(path_.lastIndexOf(QLatin1Char('/')) + 1);
}

int SorelProcessor::scanFile(std::istream& stream)
{
    busy();
    status(QStringLiteral("Scanning \"") + fileLabel() + QStringLiteral("\"..."));
    const int count = countLines(stream);
    setProgressTotal(count);
    status(QStringLiteral("Loading \"") + fileLabel() + QStringLiteral("\"..."));
    return count;
}

QString SorelProcessor::fieldCountMessage() const
{
    return QStringLiteral("Incorrect number of fields in \"") + path() + QStringLiteral("\"");
}

QString SorelProcessor::quotedField(const std::string& field)
{
    // UTF-8 needs at most 4 bytes a character: the first 80 characters lie in these bytes.
    constexpr size_t maxBytes = 4 * quotedFieldLength;
    QString text =
        QString::fromUtf8(field.data(), static_cast<int>(std::min(field.size(), maxBytes)));
    if (text.size() > quotedFieldLength) {
        int length = quotedFieldLength;
        // Lengths count UTF-16 units; a character that takes two of them and straddles the limit
        // is left out whole, giving 79 units.
        if (text.at(length - 1).isHighSurrogate())
            --length;
        text.truncate(length);
    }
    return text;
}

bool SorelProcessor::fail(FailureEnd end, const QString& text)
{
    // A reported error does not cancel the job; the load then ends because callers pass the false
    // on up to run().
    if (end == FailureEnd::Kept)
        keepError(text);
    else
        error(text);
    return false;
}

bool SorelProcessor::refuseLine(int lineNumber, const QString& text)
{
    warning(QStringLiteral("Line %1: ").arg(lineNumber) + text);
    keepError(text, lineNumber);
    return false;
}

QString SorelProcessor::noLinesMessage()
{
    return QStringLiteral("No lines loaded. Check data file format.");
}

void SorelProcessor::keepError(const QString& text)
{
    keepError(text, lineNumber_);
}

void SorelProcessor::keepError(const QString& text, int line)
{
    // The first error wins, since later ones often follow from it; the cancel below is set either
    // way.
    if (outcome_.error.isEmpty()) {
        outcome_.error = text;
        outcome_.line = line;
    }
    setCanceled(true);
}

void SorelProcessor::clearKeptError()
{
    // Leaves the cancel of keepError() in place, so a load cleared this way is still not
    // committed.
    outcome_.error.clear();
    outcome_.line = 0;
}
